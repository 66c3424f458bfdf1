/*
 * Loads the sound definitions and their clips, then plays them by id or name through a pool of
 * voices that grows on demand. Definitions are read from JSON files in file-name order, and that
 * order decides which of two duplicates is heard. Each play request ends in one routine that
 * reuses a fitting voice or adds one to the manager's object. The two mute flags are shared by all
 * voices and are applied both when a voice starts and when a setting changes.
 */
#include "core/AudioManager.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"

namespace fs = std::filesystem;

AudioDefinitions LoadAudioDefinitions(const std::string& dir) {
    AudioDefinitions out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        out.errors.push_back(dir + ": no audio definition folder");
        return out;
    }
    std::vector<fs::path> files;
    for (auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the first of two duplicate ids the
    // same one on every machine.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });

    std::map<int, std::string> firstFile;
    std::map<std::string, std::string> firstName;
    for (auto& f : files) {
        std::string file = f.string();
        auto read = eng::Resources::ReadJsonFile(file);
        if (!read) {
            out.errors.push_back(read.error);
            continue;
        }
        const auto& j = read.value;
        auto fail = [&](const std::string& what) { out.errors.push_back(file + ": " + what); };
        if (!j.is_object()) {
            fail("an audio definition is an object with id, title and clip");
            continue;
        }
        // The checks below all run before the file is skipped, so a file with several mistakes has
        // each reported in one go.
        bool ok = true;
        for (auto& [key, value] : j.items())
            if (key != "id" && key != "name" && key != "title" && key != "clip") {
                fail("unknown field '" + key + "'");
                ok = false;
            }
        // The type is tested before get, which would throw on a string. The range is compared in
        // 64 bits, so 2147483648 is reported here instead of wrapping when the id is narrowed to
        // int.
        if (!j.contains("id") || !j["id"].is_number_integer() || j["id"].get<int64_t>() < std::numeric_limits<int>::min() ||
            j["id"].get<int64_t>() > std::numeric_limits<int>::max()) {
            fail("'id' must be a 32-bit integer");
            ok = false;
        }
        if (!j.contains("clip") || !j["clip"].is_string() || j["clip"].get<std::string>().empty()) {
            fail("'clip' must name a sound, e.g. \"audio/sfx/click\"");
            ok = false;
        }
        if (j.contains("name") && (!j["name"].is_string() || j["name"].get<std::string>().empty())) {
            fail("'name' must be a word the code plays the sound by, e.g. \"right\"");
            ok = false;
        }
        if (j.contains("title") && !j["title"].is_string()) {
            fail("'title' must be a string");
            ok = false;
        }
        if (!ok) continue;
        AD ad;
        ad.id = j["id"].get<int>();
        ad.name = j.value("name", std::string());
        ad.title = j.value("title", std::string());
        ad.clipName = j["clip"].get<std::string>();
        ad.file = file;
        // emplace leaves an existing entry alone, so the message can name the earlier file. The
        // duplicate still joins the items; it stays unheard because lookups stop at the first
        // match.
        auto [it, inserted] = firstFile.emplace(ad.id, file);
        if (!inserted)
            out.errors.push_back(fmt::format("sound id {} is defined twice: {} and {}; the first one plays", ad.id,
                                             it->second, file));
        if (!ad.name.empty()) {
            auto [named, fresh] = firstName.emplace(ad.name, file);
            if (!fresh)
                out.errors.push_back(fmt::format("sound name '{}' is defined twice: {} and {}; the first one plays", ad.name,
                                                 named->second, file));
        }
        out.items.push_back(std::move(ad));
    }
    return out;
}

// A name ending in .ogg or .wav is looked up as it stands. Any other gets each ending in turn:
// "audio/sfx/click" tries click.ogg, then click.wav, so the .ogg wins when both exist.
std::optional<std::string> FindAudioClipFile(const std::string& clipName) {
    auto ext = fs::path(clipName).extension();
    if (ext == ".ogg" || ext == ".wav") return eng::Resources::Find(clipName);
    for (const char* e : {".ogg", ".wav"})
        if (auto p = eng::Resources::Find(clipName + e)) return p;
    return std::nullopt;
}

// The first content root that has the folder supplies all the definitions; folders in later roots
// are not merged in.
std::optional<std::string> AudioDefinitionFolder() {
    std::string folder = eng::Resources::DefinitionFolder("Data/Audio");
    for (auto& root : eng::Resources::Roots()) {
        fs::path dir = fs::path(root) / folder;
        std::error_code ec;
        if (fs::is_directory(dir, ec)) return dir.string();
    }
    return std::nullopt;
}

// Does nothing if LoadDatabase was already called with a folder of the caller's choice. Without a
// folder the database stays empty and lookups by id give null.
void AudioManager::Awake() {
    if (loaded_) return;
    auto dir = AudioDefinitionFolder();
    if (!dir) {
        eng::Log::Error("audio: no Data/Audio definition folder in the content; every sound is silent");
        loaded_ = true;
        return;
    }
    LoadDatabase(*dir);
}

void AudioManager::Update() { eng::AudioDevice::Update(); }

void AudioManager::LoadDatabase(const std::string& dir) {
    loaded_ = true;
    if (!eng::AudioDevice::IsOpen()) eng::AudioDevice::Open();
    auto defs = LoadAudioDefinitions(dir);
    for (auto& e : defs.errors) eng::Log::Error("audio definitions: {}", e);
    std::vector<std::string> files;  // one per definition; empty when the clip is missing
    for (auto& ad : defs.items) {
        auto path = FindAudioClipFile(ad.clipName);
        if (!path)
            eng::Log::Error("{}: sound id {} names clip '{}', which is not in the content; it plays silence", ad.file,
                            ad.id, ad.clipName);
        files.push_back(path.value_or(std::string()));
    }
    // Short effects are queued before the music, so a click in the first second never waits
    // behind half a minute of decoding.
    for (bool effects : {true, false})
        for (auto& f : files)
            if (!f.empty() && (fs::path(f).extension() == ".wav") == effects && !clips_[f])
                clips_[f] = eng::AudioClip::Load(f);
    // files runs parallel to defs.items, so index i must mean the same definition in both. The
    // clip is set before the item is moved out. Definitions that name the same file share one
    // clip, and one whose file is missing keeps its place without a clip.
    for (size_t i = 0; i < defs.items.size(); ++i) {
        if (!files[i].empty()) defs.items[i].clip = clips_[files[i]];
        audioDatabase.push_back(std::move(defs.items[i]));
    }
}

std::shared_ptr<eng::AudioClip> AudioManager::GetAudio(int _id) {
    for (auto& ad : audioDatabase)
        if (ad.id == _id) return ad.clip;
    return nullptr;
}

// A one-shot voice is reused only once it has stopped, so overlapping effects get voices of their
// own. A looping voice is handed back even while it plays: with one music track running, PlayMusic
// for another takes over the same voice instead of sounding on top of it.
eng::AudioSource* AudioManager::CheckNonPlayingAudioSource(AudioTypes _type, bool _loop) {
    for (auto& panel : audioSourceList) {
        if (panel.audioTypes != _type || !panel.audioSource || panel.audioSource->loop() != _loop) continue;
        if (!panel.audioSource->IsPlaying() || panel.audioSource->loop()) return panel.audioSource;
    }
    return nullptr;
}

// The clip may be null, for an unknown id or a missing file; it is still set on the voice, so a
// reused voice does not repeat its previous sound.
void AudioManager::InitAudioSource(std::shared_ptr<eng::AudioClip> _clip, bool _loop, AudioTypes _type) {
    eng::AudioSource* voice = CheckNonPlayingAudioSource(_type, _loop);
    if (!voice) {
        if (!object()) {
            eng::Log::Error("audio: the audio manager has no object to put voices on");
            return;
        }
        voice = obj().AddComponent<eng::AudioSource>();
        voice->playOnAwake = false;
        // Recorded with its type so that later requests can find it and the mute and stop calls
        // reach it.
        audioSourceList.push_back({_type, voice});
    }
    voice->SetLoop(_loop);
    voice->SetClip(std::move(_clip));
    // Muted before it starts, so a voice reused from the other setting never leaks a buffer.
    voice->SetMute(_type == AudioTypes::bgm ? muteBgm : muteSfx);
    voice->Play();
    MuteAudioSource();
}

void AudioManager::PlaySound(int _id, bool _loop) { InitAudioSource(GetAudio(_id), _loop, AudioTypes::fx); }

// Returns 0 when no definition has the name, so a sound whose id is 0 can be played by number but
// not by name.
int AudioManager::SoundId(std::string_view _name) const {
    for (auto& ad : audioDatabase)
        if (ad.name == _name) return ad.id;
    return 0;
}

void AudioManager::PlaySound(std::string_view _name, bool _loop) {
    const int id = SoundId(_name);
    if (id == 0) {
        // The set remembers names already reported, so a misspelt name requested every frame is
        // logged once.
        if (unknownNames_.emplace(_name).second) eng::Log::Error("audio: no sound is named '{}'", _name);
        return;
    }
    PlaySound(id, _loop);
}

void AudioManager::PlayMusic(int _id) { InitAudioSource(GetAudio(_id), true, AudioTypes::bgm); }

// Passing none stops the voices of every type. Stopped voices stay in the list for reuse.
void AudioManager::Stop(AudioTypes _type) {
    for (auto& panel : audioSourceList)
        if (panel.audioSource && (_type == AudioTypes::none || panel.audioTypes == _type)) panel.audioSource->Stop();
}

// Brings every voice in line with the current flags; a voice of any type other than bgm or fx is
// left as it is.
void AudioManager::MuteAudioSource() {
    for (auto& panel : audioSourceList) {
        if (!panel.audioSource) continue;
        if (panel.audioTypes == AudioTypes::bgm) panel.audioSource->SetMute(muteBgm);
        else if (panel.audioTypes == AudioTypes::fx) panel.audioSource->SetMute(muteSfx);
    }
}

// The argument reads the other way round from the name: true makes music audible and false mutes
// it. Voices keep playing while muted, since only their mute state changes here.
void AudioManager::MuteMusic(bool _off) {
    muteBgm = !_off;
    MuteAudioSource();
}

// Inverted in the same way as MuteMusic: true lets effects be heard.
void AudioManager::MuteSound(bool _off) {
    muteSfx = !_off;
    MuteAudioSource();
}

QUORREL_COMPONENT(AudioManager);
