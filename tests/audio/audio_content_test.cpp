/*
 * Checks the game's rendered audio and the tools that make it. The first test follows sound and
 * music ids through the definitions to clip files and checks their lengths, the second measures
 * the jump where each music loop starts over, and the third runs the command-line tools on faulty
 * recipes and on one good one. The first two replace the global resource roots and open the audio
 * device, then close it and restore the roots at the end. Clips load in the background, so
 * WaitForLoads has to come before their state or samples are read.
 */
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "core/AudioManager.h"
#include "engine/resources/Resources.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

// Exit code and combined output of one command. status stays -1 when the command could not be
// started or did not exit normally, which matches neither the 0 nor the 1 the tests expect.
struct ToolRun {
    int status = -1;
    std::string output;
};

ToolRun RunTool(const std::string& command) {
    ToolRun r;
    // popen reads standard output only, so error output is merged into it; otherwise the tools'
    // messages could be missed.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    // The output is read to its end first, so the command can't get stuck on a full pipe while
    // pclose waits for it.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Every sound the game plays, and every game's music, is a real rendered file in the build.
TEST(AudioContent, EveryPlayedIdResolvesToARenderedClip) {
    auto saved = eng::Resources::Roots();
    // The build's content folder is listed along with the source folder; the check on each
    // effect's path below makes sure the clip came from the build.
    eng::Resources::SetRoots({QUORREL_BINARY_DIR "/content", QUORREL_CONTENT_SOURCE_DIR});
    auto defs = LoadAudioDefinitions(QUORREL_CONTENT_SOURCE_DIR "/data/Audio");
    // gtest evaluates the streamed message only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(defs.errors.empty()) << defs.errors.front();

    std::map<int, AD> byId;
    // emplace keeps the first definition when an id occurs twice.
    for (auto& ad : defs.items) byId.emplace(ad.id, ad);
    std::vector<int> effects = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 21, 23, 24};
    std::vector<int> music = {1};
    // Game music has the ids 101 to 127.
    for (int n = 1; n <= 27; ++n) music.push_back(100 + n);

    eng::AudioDevice::Open(eng::AudioBackend::Null);
    std::map<int, std::shared_ptr<eng::AudioClip>> clips;
    std::set<std::string> musicFiles;
    for (int id : effects) {
        ASSERT_TRUE(byId.count(id)) << "no definition for sound id " << id;
        auto path = FindAudioClipFile(byId[id].clipName);
        ASSERT_TRUE(path) << "sound id " << id << ": " << byId[id].clipName << " was not rendered";
        // rfind with position 0 can match only at the start, so this tests whether the path begins
        // with the build directory.
        EXPECT_EQ(path->rfind(QUORREL_BINARY_DIR, 0), 0u) << *path << " should be a build output";
        clips[id] = eng::AudioClip::Load(*path);
    }
    for (int id : music) {
        ASSERT_TRUE(byId.count(id)) << "no definition for music id " << id;
        auto path = FindAudioClipFile(byId[id].clipName);
        ASSERT_TRUE(path) << "music id " << id << ": " << byId[id].clipName << " was not rendered";
        EXPECT_EQ(fs::path(*path).extension(), ".ogg");
        // Several ids may share one file, so distinct paths are collected for the count at the
        // end.
        musicFiles.insert(*path);
        clips[id] = eng::AudioClip::Load(*path);
    }
    eng::AudioDevice::WaitForLoads();
    for (int id : effects) {
        ASSERT_TRUE(clips[id]->ready()) << id << ": " << clips[id]->error();
        EXPECT_GT(clips[id]->length(), 0.02) << "sound id " << id;
        EXPECT_LT(clips[id]->length(), 1.0) << "sound id " << id;
    }
    for (int id : music) {
        ASSERT_TRUE(clips[id]->ready()) << id << ": " << clips[id]->error();
        EXPECT_GE(clips[id]->length(), 20.0) << "music id " << id;
        EXPECT_LE(clips[id]->length(), 60.0) << "music id " << id;
    }
    EXPECT_GE(musicFiles.size(), 9u) << "the menu and at least eight distinct game loops";
    eng::AudioDevice::Close();
    eng::Resources::SetRoots(saved);
}

// Each music loop, decoded by the mixer as the game streams it, joins its end to its start with no
// larger step than the music itself makes from one sample to the next.
TEST(AudioContent, MusicLoopsJoinWithoutAClick) {
    auto saved = eng::Resources::Roots();
    eng::Resources::SetRoots({QUORREL_BINARY_DIR "/content", QUORREL_CONTENT_SOURCE_DIR});
    // SDL's dummy driver lets the mixer open on machines without a sound card. It must be set
    // before Open.
    testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(eng::AudioDevice::Open(eng::AudioBackend::Mixer), eng::AudioBackend::Mixer);
    // A set, so a loop shared by several ids is decoded and measured once.
    std::set<std::string> files;
    for (auto& ad : LoadAudioDefinitions(QUORREL_CONTENT_SOURCE_DIR "/data/Audio").items)
        if (ad.id == 1 || (ad.id > 100 && ad.id <= 127))  // the menu loop and the 27 game loops
            if (auto p = FindAudioClipFile(ad.clipName)) files.insert(*p);
    ASSERT_FALSE(files.empty());
    std::vector<std::shared_ptr<eng::AudioClip>> clips;
    for (auto& f : files) clips.push_back(eng::AudioClip::Load(f, eng::AudioClip::Mode::Decode));
    eng::AudioDevice::WaitForLoads();
    for (auto& clip : clips) {
        ASSERT_TRUE(clip->ready()) << clip->path() << ": " << clip->error();
        Mix_Chunk* chunk = clip->chunk();
        const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        // Four bytes per frame: a 16-bit sample for each of two interleaved channels. Sample i of
        // channel ch is therefore s[2 * i + ch].
        size_t frames = chunk->alen / 4;
        // Besides demanding more than 44100 frames, this keeps the indexing of the last frame and
        // of the steps below within bounds.
        ASSERT_GT(frames, 44100u);
        for (size_t ch = 0; ch < 2; ++ch) {
            std::vector<int> steps;
            steps.reserve(frames);
            for (size_t i = 1; i < frames; ++i) steps.push_back(std::abs(s[2 * i + ch] - s[2 * (i - 1) + ch]));
            // Finds the 99th percentile without sorting everything. A percentile rather than the
            // maximum keeps a few sharp attacks in the music from raising the limit so far that an
            // audible jump at the join would pass.
            std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100), steps.end());
            int p99 = steps[steps.size() * 99 / 100];
            // The step the listener hears when the loop starts over, from the last frame back to
            // the first.
            int seam = std::abs(s[ch] - s[2 * (frames - 1) + ch]);
            EXPECT_LE(seam, p99) << clip->path() << " channel " << ch;
        }
    }
    // Lets go of the clips, and with them the mixer chunks, while the device is still open.
    clips.clear();
    eng::AudioDevice::Close();
    eng::Resources::SetRoots(saved);
}

// Authoring mistakes in a recipe or a pattern stop the build with the file and the field named.
TEST(AudioContent, ToolsRejectUnknownFieldsAndOutOfRangeValues) {
    auto dir = audiotest::MakeTempDir("audio_tools");
    const std::string sfx = QUORREL_BINARY_DIR "/tools/quorrel_sfx";
    const std::string music = "python3 " QUORREL_CONTENT_SOURCE_DIR "/../tools/music/quorrel_music.py midi";
    // A valid layer without its braces, so a case can append a single mistake to it or wrap it
    // unchanged.
    const std::string layer = R"("wave": "sine", "freq": 440, "duration": 0.1)";
    struct Case { const char* name; std::string tool; std::string text; const char* field; };
    // Each case holds one mistake and the path of the field to be blamed. In sfx_past_end, start
    // 0.15 plus duration 0.1 ends at 0.25, past the length of 0.2, and the duration is the field
    // named.
    const Case cases[] = {
        {"sfx_unknown", sfx, R"({"length": 0.2, "layers": [{)" + layer + R"(, "frequ": 3}]})", "layers[0].frequ"},
        {"sfx_range", sfx, R"({"length": 0.2, "layers": [{"wave": "sine", "freq": 30000, "duration": 0.1}]})", "layers[0].freq"},
        {"sfx_top", sfx, R"({"length": 0.2, "lenght": 1, "layers": [{)" + layer + "}]}", "lenght"},
        {"sfx_long", sfx, R"({"length": 3, "layers": [{)" + layer + "}]}", "length"},
        {"sfx_wave", sfx, R"({"length": 0.2, "layers": [{"wave": "flute", "freq": 440, "duration": 0.1}]})", "layers[0].wave"},
        {"sfx_past_end", sfx, R"({"length": 0.2, "layers": [{)" + layer + R"(, "start": 0.15}]})", "layers[0].duration"},
        {"sfx_filter", sfx, R"({"length": 0.2, "layers": [{)" + layer + R"(, "filter": {"type": "lowpass", "cutoff": 5}}]})", "layers[0].filter.cutoff"},
        {"music_unknown", music, R"({"tempo": 120, "bars": 16, "tempi": 3, "chords": ["C"], "tracks": []})", "tempi"},
        {"music_range", music, R"({"tempo": 400, "bars": 16, "chords": ["C"], "tracks": []})", "tempo"},
        {"music_track", music, R"({"tempo": 120, "bars": 16, "chords": ["C"], "tracks": [{"bass": "1 . . . . . . . . . . . . . . .", "volum": 3}]})", "tracks[0].volum"},
        {"music_chord", music, R"({"tempo": 120, "bars": 16, "chords": ["Cx"], "tracks": [{"bass": "1 . . . . . . . . . . . . . . ."}]})", "chords[0]"},
    };
    for (auto& c : cases) {
        auto file = dir / (std::string(c.name) + ".json");
        audiotest::WriteText(file, c.text);
        auto r = RunTool(c.tool + " " + file.string() + " " + (dir / "out").string());
        EXPECT_EQ(r.status, 1) << c.name << ": " << r.output;
        // Exit status 1 is not enough by itself, since an uncaught Python exception also ends with
        // 1. The message must name the file and the quoted field.
        EXPECT_NE(r.output.find(file.string()), std::string::npos) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find("'" + std::string(c.field) + "'"), std::string::npos) << c.name << ": " << r.output;
    }

    // And a correct recipe renders.
    auto good = dir / "good.json";
    audiotest::WriteText(good, R"({"length": 0.2, "loop": true, "layers": [{)" + layer + "}]}");
    auto r = RunTool(sfx + " " + good.string() + " " + (dir / "good.wav").string());
    EXPECT_EQ(r.status, 0) << r.output;
    // A 44-byte WAV header, then 0.2 s * 44100 = 8820 mono samples of two bytes each.
    EXPECT_EQ(fs::file_size(dir / "good.wav"), 44u + 2u * 8820u);
    fs::remove_all(dir);
}

}  // namespace
