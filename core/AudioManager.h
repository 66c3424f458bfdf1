#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/scene/Component.h"

// The kind of a voice. none is never a voice's kind: Stop takes it to mean every kind.
enum class AudioTypes { bgm = 0, fx = 1, none = 2 };

// One authored audio definition (content/data/Audio/*.json).
struct AD {
    int id = 0;
    std::string name;   // what the code plays it by ("right"); empty for music, played by id
    std::string title;  // for the authors only
    std::shared_ptr<eng::AudioClip> clip;
    std::string clipName;  // "audio/sfx/click"
    std::string file;      // the definition file, for messages
};

struct AudioDefinitions {
    std::vector<AD> items;            // in file-name order; clips not loaded yet
    std::vector<std::string> errors;  // content errors, each naming its file
};

// Reads every *.json definition in a folder, sorted by file name. A malformed definition is
// reported and left out; a second definition of an id is reported with both files.
AudioDefinitions LoadAudioDefinitions(const std::string& dir);
// Where a clip named in a definition lives: the built content, .ogg or .wav.
std::optional<std::string> FindAudioClipFile(const std::string& clipName);
// The definition folder of "Data/Audio" in the content roots.
std::optional<std::string> AudioDefinitionFolder();

// Plays every sound and piece of music, by sound id. Keeps a growing pool of voices on its own
// object, reuses idle ones and applies the player's music and sound settings as mute flags.
class AudioManager : public eng::Component {
public:
    struct AudioPanel {
        AudioTypes audioTypes = AudioTypes::fx;
        eng::AudioSource* audioSource = nullptr;
    };

    std::vector<AD> audioDatabase;
    std::vector<AudioPanel> audioSourceList;
    bool muteBgm = false;
    bool muteSfx = false;

    void Awake() override;
    void Update() override;

    // Fills audioDatabase from a definition folder and starts loading the clips. Awake does this
    // with "Data/Audio" unless it was done already.
    void LoadDatabase(const std::string& dir);

    std::shared_ptr<eng::AudioClip> GetAudio(int _id);
    eng::AudioSource* CheckNonPlayingAudioSource(AudioTypes _type, bool _loop);
    void InitAudioSource(std::shared_ptr<eng::AudioClip> _clip, bool _loop, AudioTypes _type);
    void PlaySound(int _id, bool _loop = false);
    // By the definition's name; an unknown name is reported once and plays nothing.
    void PlaySound(std::string_view _name, bool _loop = false);
    // The id of a named sound; 0 when none has that name.
    int SoundId(std::string_view _name) const;
    void PlayMusic(int _id);
    void Stop(AudioTypes _type);
    void MuteAudioSource();
    void MuteMusic(bool _off);
    void MuteSound(bool _off);

private:
    bool loaded_ = false;
    std::set<std::string, std::less<>> unknownNames_;
    // Several ids may name the same clip (games sharing a loop); each file is loaded once.
    std::map<std::string, std::shared_ptr<eng::AudioClip>> clips_;
};
