/*
 * Drives the real AudioManager on the Null backend and checks how it picks, reuses, mutes and
 * stops voices. The fixture writes small clips and JSON definitions to a temporary folder, points
 * the resource roots there and loads the database, so a test starts with its clips settled and no
 * voices in the pool. Tests then request sounds, move the engine clock by hand and look at the
 * pool in audioSourceList. The clock, roots and device are process-wide, so setup resets or saves
 * them and teardown puts back what outlives the test. The last test needs no manager or device: it
 * feeds a folder of good and bad definitions straight to the loader.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/AudioManager.h"
#include "engine/core/Clock.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Object.h"
#include "tests/audio/AudioTestFiles.h"

namespace fs = std::filesystem;
using audiotest::WriteSineWav;
using audiotest::WriteText;

namespace {

// The clip text goes into the JSON unescaped, so it must hold no quotes or backslashes. No "name"
// key is written, so these sounds can be requested by id only.
std::string Def(int id, const std::string& clip) {
    return "{\"id\": " + std::to_string(id) + ", \"title\": \"t\", \"clip\": \"" + clip + "\"}";
}

// The real manager on the null backend, with clips and definitions of the test's own.
class AudioManagerTest : public ::testing::Test {
protected:
    // The order matters: files and roots must exist before LoadDatabase resolves clips, and the
    // device is open before the manager is created.
    void SetUp() override {
        dir_ = audiotest::MakeTempDir("audio_manager");
        WriteSineWav(dir_ / "clips/short.wav", 0.5);
        WriteSineWav(dir_ / "clips/tick.wav", 0.1);
        WriteSineWav(dir_ / "clips/song_a.wav", 2.0);
        WriteSineWav(dir_ / "clips/song_b.wav", 3.0);
        WriteText(dir_ / "clips/broken.wav", "RIFF....not really a wave file");
        WriteText(dir_ / "defs/a_01.json", Def(1, "clips/song_a"));
        WriteText(dir_ / "defs/a_02.json", Def(2, "clips/song_b"));
        WriteText(dir_ / "defs/a_05.json", Def(5, "clips/short"));
        // The one definition with a name, which lets the tests ask for "tick" and get id 6.
        WriteText(dir_ / "defs/a_06.json", R"({"id": 6, "name": "tick", "clip": "clips/tick"})");
        WriteText(dir_ / "defs/a_07.json", Def(7, "clips/short.wav"));
        // Two kinds of failure follow: 30 names a file that was never written and ends with a null
        // clip, while 31 names a file that exists but does not decode and ends with a clip in the
        // failed state.
        WriteText(dir_ / "defs/a_30.json", Def(30, "clips/not_there"));
        WriteText(dir_ / "defs/a_31.json", Def(31, "clips/broken"));

        savedRoots_ = eng::Resources::Roots();
        eng::Resources::SetRoots({dir_.string()});
        eng::Time::Reset();
        eng::AudioDevice::Open(eng::AudioBackend::Null);
        owner_ = std::make_unique<eng::Object>("Audio");
        audio_ = owner_->AddComponent<AudioManager>();
        // Capture spans both the database load and the wait, because a clip that fails to decode
        // may be reported only once loading finishes.
        testing::internal::CaptureStderr();
        audio_->LoadDatabase((dir_ / "defs").string());
        eng::AudioDevice::WaitForLoads();
        loadLog_ = testing::internal::GetCapturedStderr();
    }

    // The manager goes before the device closes, and the folder is removed last, once nothing
    // loaded from it is in use.
    void TearDown() override {
        owner_.reset();
        eng::AudioDevice::Close();
        eng::Resources::SetRoots(savedRoots_);
        fs::remove_all(dir_);
    }

    // Moves the clock in one frame of the given length; no real time passes, so playback positions
    // can be checked exactly.
    void Advance(double seconds) { eng::Time::BeginFrame(float(seconds)); }

    size_t Voices(AudioTypes type, bool loop) const {
        size_t n = 0;
        for (auto& p : audio_->audioSourceList)
            if (p.audioTypes == type && p.audioSource->loop() == loop) ++n;
        return n;
    }

    // Gives the first bgm voice in the pool, or null before any music was requested, so callers
    // must have played music first.
    eng::AudioSource* MusicVoice() const {
        for (auto& p : audio_->audioSourceList)
            if (p.audioTypes == AudioTypes::bgm) return p.audioSource;
        return nullptr;
    }

    fs::path dir_;
    std::vector<std::string> savedRoots_;
    std::unique_ptr<eng::Object> owner_;
    AudioManager* audio_ = nullptr;
    std::string loadLog_;
};

TEST_F(AudioManagerTest, DatabaseFollowsFileOrderAndResolvesClipsByName) {
    std::vector<int> ids;
    for (auto& ad : audio_->audioDatabase) ids.push_back(ad.id);
    // The ids follow the sorted file names, a_01 to a_31, and entries whose clips fail to load
    // keep their place.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 5, 6, 7, 30, 31}));
    ASSERT_NE(audio_->GetAudio(5), nullptr);
    EXPECT_TRUE(audio_->GetAudio(5)->ready());
    EXPECT_NEAR(audio_->GetAudio(5)->length(), 0.5, 1e-3);
    // Named with or without the extension, one file is one clip.
    EXPECT_EQ(audio_->GetAudio(5), audio_->GetAudio(7));
    EXPECT_EQ(audio_->GetAudio(404), nullptr);
}

TEST_F(AudioManagerTest, NamedEffectsPlayByNameAndAnUnknownNameIsReportedOnceAndPlaysNothing) {
    EXPECT_EQ(audio_->SoundId("tick"), 6);
    // Zero is the answer for a name that no definition has.
    EXPECT_EQ(audio_->SoundId("tock"), 0);
    audio_->PlaySound("tick");
    ASSERT_EQ(audio_->audioSourceList.size(), 1u);
    EXPECT_TRUE(audio_->audioSourceList[0].audioSource->IsPlaying());
    EXPECT_EQ(audio_->audioSourceList[0].audioSource->clip(), audio_->GetAudio(6));

    testing::internal::CaptureStderr();
    audio_->PlaySound("tock");
    audio_->PlaySound("tock");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(audio_->audioSourceList.size(), 1u) << "nothing was started for it";
    size_t reports = 0;
    // Each search resumes one character past the last match, so every report of the name is
    // counted.
    for (size_t at = log.find("'tock'"); at != std::string::npos; at = log.find("'tock'", at + 1)) ++reports;
    EXPECT_EQ(reports, 1u) << log;
}

TEST_F(AudioManagerTest, ClipsThatCannotLoadAreLoggedWithTheirFileAndPlaySilence) {
    EXPECT_NE(loadLog_.find("a_30.json"), std::string::npos) << loadLog_;
    EXPECT_NE(loadLog_.find("clips/not_there"), std::string::npos) << loadLog_;
    EXPECT_NE(loadLog_.find("broken.wav"), std::string::npos) << loadLog_;
    EXPECT_EQ(audio_->GetAudio(30), nullptr);
    ASSERT_NE(audio_->GetAudio(31), nullptr);
    EXPECT_TRUE(audio_->GetAudio(31)->failed());

    // Covers a null clip, a failed clip and an id with no definition in turn; each must still
    // leave a voice in the pool, but not a playing one.
    for (int id : {30, 31, 404}) {
        audio_->PlaySound(id, false);
        ASSERT_FALSE(audio_->audioSourceList.empty());
        EXPECT_FALSE(audio_->audioSourceList.back().audioSource->IsPlaying()) << "id " << id;
    }
    // The silent voices stayed idle, so they were set up once and reused.
    EXPECT_EQ(Voices(AudioTypes::fx, false), 1u);
}

TEST_F(AudioManagerTest, OneShotVoiceStopsAfterItsClipLength) {
    audio_->PlaySound(5, false);
    auto* voice = audio_->audioSourceList.at(0).audioSource;
    // The clip lasts 0.5 s: at 0.45 s it is still playing, and at 0.55 s it is over.
    Advance(0.45);
    EXPECT_TRUE(voice->IsPlaying());
    Advance(0.1);
    EXPECT_FALSE(voice->IsPlaying());
}

TEST_F(AudioManagerTest, OverlappingEffectsGrowThePoolAndIdleVoicesAreReused) {
    for (int i = 0; i < 3; ++i) audio_->PlaySound(5, false);
    ASSERT_EQ(audio_->audioSourceList.size(), 3u);
    std::set<eng::AudioSource*> first;
    for (auto& p : audio_->audioSourceList) {
        EXPECT_EQ(p.audioTypes, AudioTypes::fx);
        EXPECT_TRUE(p.audioSource->IsPlaying());
        // Gathering the pointers in a set proves that the three entries are distinct voices and
        // not one listed three times.
        first.insert(p.audioSource);
    }
    EXPECT_EQ(first.size(), 3u);

    // 0.6 s outlasts the 0.5 s clip, so all three voices are idle and take the next three
    // requests; the fourth finds them busy and adds a voice.
    Advance(0.6);
    for (int i = 0; i < 3; ++i) audio_->PlaySound(5, false);
    EXPECT_EQ(audio_->audioSourceList.size(), 3u);
    audio_->PlaySound(5, false);
    EXPECT_EQ(audio_->audioSourceList.size(), 4u);

    // A looping request never takes a one-shot voice, even an idle one, and the reverse.
    Advance(0.6);
    audio_->PlaySound(6, true);
    EXPECT_EQ(Voices(AudioTypes::fx, true), 1u);
    EXPECT_EQ(Voices(AudioTypes::fx, false), 4u);
}

TEST_F(AudioManagerTest, MusicReplacesItselfInOneVoiceAndRestartsTheSameId) {
    audio_->PlayMusic(1);
    Advance(0.7);
    audio_->PlayMusic(2);
    ASSERT_EQ(Voices(AudioTypes::bgm, true), 1u);
    auto* music = MusicVoice();
    EXPECT_EQ(music->clip(), audio_->GetAudio(2));
    EXPECT_TRUE(music->IsPlaying());
    // No frame has passed since the track changed, so the position is zero and not the 0.7 s the
    // first track had reached.
    EXPECT_NEAR(music->time(), 0.0, 1e-6);

    Advance(1.2);
    EXPECT_NEAR(music->time(), 1.2, 1e-5);
    audio_->PlayMusic(2);
    EXPECT_EQ(Voices(AudioTypes::bgm, true), 1u);
    EXPECT_NEAR(music->time(), 0.0, 1e-6);

    // Music loops: well past its length it still plays.
    Advance(7.5);
    EXPECT_TRUE(music->IsPlaying());
    // The 3 s track restarted at zero, so 7.5 s is two full turns and 1.5 s into the third.
    EXPECT_NEAR(music->time(), 1.5, 1e-4);
}

TEST_F(AudioManagerTest, MusicOfAnUnknownIdSilencesTheMusicVoice) {
    audio_->PlayMusic(1);
    audio_->PlayMusic(404);
    EXPECT_EQ(Voices(AudioTypes::bgm, true), 1u);
    EXPECT_FALSE(MusicVoice()->IsPlaying());
    // The voice stays in the pool but loses its clip, so the earlier track is not left attached to
    // it.
    EXPECT_EQ(MusicVoice()->clip(), nullptr);
}

TEST_F(AudioManagerTest, LoopingEffectReplacesItsClipInTheSameVoice) {
    audio_->PlaySound(6, true);
    // Only half of the 0.1 s clip has gone by, so the looping voice is replaced while it is busy.
    Advance(0.05);
    audio_->PlaySound(5, true);
    ASSERT_EQ(Voices(AudioTypes::fx, true), 1u);
    auto* voice = audio_->audioSourceList.at(0).audioSource;
    EXPECT_EQ(voice->clip(), audio_->GetAudio(5));
    EXPECT_TRUE(voice->IsPlaying());
    // Six times the length of the 0.5 s clip, which a one-shot would not survive.
    Advance(3.0);
    EXPECT_TRUE(voice->IsPlaying());
}

TEST_F(AudioManagerTest, StopByKindAndStopEverything) {
    audio_->PlayMusic(1);
    audio_->PlaySound(6, true);
    audio_->PlaySound(5, false);
    audio_->PlaySound(5, false);
    ASSERT_EQ(audio_->audioSourceList.size(), 4u);

    audio_->Stop(AudioTypes::fx);
    for (auto& p : audio_->audioSourceList)
        EXPECT_EQ(p.audioSource->IsPlaying(), p.audioTypes == AudioTypes::bgm);

    // One effect is started again so that the next stop has both music and an effect to silence.
    audio_->PlaySound(5, false);
    // Passing none selects every kind, not nothing: the music stops as well.
    audio_->Stop(AudioTypes::none);
    for (auto& p : audio_->audioSourceList) EXPECT_FALSE(p.audioSource->IsPlaying());
    // Stopped voices stay in the pool and serve the next requests.
    audio_->PlayMusic(2);
    // The pool already holds one music voice, one looping voice and two one-shots, which is
    // exactly what these four requests need.
    audio_->PlaySound(6, true);
    audio_->PlaySound(5, false);
    audio_->PlaySound(5, false);
    EXPECT_EQ(audio_->audioSourceList.size(), 4u);
}

TEST_F(AudioManagerTest, SoundStartedWhileSoundsAreOffIsHeardFromWhereItIsOnceSwitchedOn) {
    // The argument is whether sound is on, the reverse of the flag it sets: false leaves muteSfx
    // true.
    audio_->MuteSound(false);
    EXPECT_TRUE(audio_->muteSfx);
    audio_->PlaySound(7, false);
    auto* voice = audio_->audioSourceList.at(0).audioSource;
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_TRUE(voice->mute());

    Advance(0.2);
    audio_->MuteSound(true);
    EXPECT_FALSE(voice->mute());
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_NEAR(voice->time(), 0.2, 1e-6);
    // 0.2 s muted and 0.35 s audible make 0.55 s, past the 0.5 s clip; the muted stretch counted
    // as playing time.
    Advance(0.35);
    EXPECT_FALSE(voice->IsPlaying());
}

TEST_F(AudioManagerTest, MusicSettingMutesOnlyMusicAndKeepsItRunning) {
    audio_->MuteMusic(false);
    audio_->PlayMusic(2);
    audio_->PlaySound(5, false);
    auto* music = MusicVoice();
    EXPECT_TRUE(music->mute());
    // The effect was requested after the music, so its new voice is the last in the pool.
    EXPECT_FALSE(audio_->audioSourceList.back().audioSource->mute());

    Advance(1.0);
    audio_->MuteMusic(true);
    EXPECT_FALSE(music->mute());
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_NEAR(music->time(), 1.0, 1e-6);

    // A voice created after the setting changed takes the current flag.
    audio_->MuteSound(false);
    audio_->PlaySound(5, false);
    // The effect from before the 1 s step has ended, so the first request reuses its voice; this
    // second one overlaps it and forces the new voice that the check below looks at.
    audio_->PlaySound(5, false);
    EXPECT_TRUE(audio_->audioSourceList.back().audioSource->mute());
    EXPECT_FALSE(music->mute());
}

// Bad files must not stop the rest from loading: good entries land in items and each problem
// becomes one message in errors.
TEST(AudioDefinitions, ReportsDuplicateIdsAndMalformedDefinitionsByFile) {
    auto dir = audiotest::MakeTempDir("audio_defs");
    WriteText(dir / "b_first.json", Def(19, "audio/sfx/click"));
    WriteText(dir / "c_second.json", Def(19, "audio/sfx/other"));
    WriteText(dir / "d_unknown.json", R"({"id": 3, "clip": "x", "volume": 2})");
    WriteText(dir / "e_noclip.json", R"({"id": 4, "title": "no clip"})");
    WriteText(dir / "f_realid.json", R"({"id": 4.5, "clip": "x"})");
    // This id is 2 to the power 32, one more than 32 bits can hold; cut down to 32 bits it would
    // turn into 0.
    WriteText(dir / "g_bigid.json", R"({"id": 4294967296, "clip": "x"})");
    WriteText(dir / "h_notjson.json", R"({"id": 4, )");
    WriteText(dir / "i_named.json", R"({"id": 40, "name": "ping", "clip": "x"})");
    WriteText(dir / "j_samename.json", R"({"id": 41, "name": "ping", "clip": "y"})");
    WriteText(dir / "k_emptyname.json", R"({"id": 42, "name": "", "clip": "z"})");
    WriteText(dir / "a_ok.json", Def(2, "audio/sfx/tap"));
    WriteText(dir / "readme.txt", "not a definition");

    auto defs = LoadAudioDefinitions(dir.string());
    ASSERT_EQ(defs.items.size(), 5u);
    EXPECT_EQ(defs.items[0].id, 2);
    EXPECT_EQ(defs.items[1].clipName, "audio/sfx/click");
    // The second file with id 19 is reported yet still kept as an item, after the first.
    EXPECT_EQ(defs.items[2].clipName, "audio/sfx/other");

    struct Case { const char* file; const char* says; };
    const Case cases[] = {
        {"c_second.json", "b_first.json"}, {"d_unknown.json", "volume"}, {"e_noclip.json", "clip"},
        {"f_realid.json", "id"},           {"g_bigid.json", "id"},        {"h_notjson.json", "h_notjson.json"},
        {"j_samename.json", "i_named.json"}, {"k_emptyname.json", "name"},
    };
    // An equal count, together with a match for each case below, leaves no room for extra
    // messages, such as one about readme.txt.
    ASSERT_EQ(defs.errors.size(), std::size(cases));
    for (auto& c : cases) {
        bool found = false;
        for (auto& e : defs.errors)
            if (e.find(c.file) != std::string::npos && e.find(c.says) != std::string::npos) found = true;
        EXPECT_TRUE(found) << c.file << " should be reported mentioning " << c.says;
    }
    fs::remove_all(dir);
}

}  // namespace
