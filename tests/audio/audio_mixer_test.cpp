#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/AudioManager.h"
#include "engine/audio/MasterBus.h"
#include "engine/core/Clock.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Object.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

// Runs the real mixing path through SDL's disk driver, which writes the mixed output (signed
// 16-bit stereo) to a file, with the game's own content.
class AudioMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = audiotest::MakeTempDir("audio_mixer");
        savedRoots_ = eng::Resources::Roots();
        eng::Resources::SetRoots({QUORREL_BINARY_DIR "/content", QUORREL_CONTENT_SOURCE_DIR});
        eng::Time::Reset();
    }
    void TearDown() override {
        eng::AudioDevice::Close();
        eng::Resources::SetRoots(savedRoots_);
        driver_.reset();
        diskFile_.reset();
        fs::remove_all(dir_);
    }

    // Opens the mixer on the disk driver writing to `file`, with a fresh manager.
    void Open(const std::string& file) {
        driver_.emplace("SDL_AUDIODRIVER", "disk");
        diskFile_.emplace("SDL_DISKAUDIOFILE", (dir_ / file).string());
        ASSERT_EQ(eng::AudioDevice::Open(eng::AudioBackend::Mixer), eng::AudioBackend::Mixer)
            << "the disk audio driver did not open: " << SDL_GetError();
        owner_ = std::make_unique<eng::Object>("Audio");
        audio_ = owner_->AddComponent<AudioManager>();
        auto defs = AudioDefinitionFolder();
        ASSERT_TRUE(defs);
        audio_->LoadDatabase(*defs);
        eng::AudioDevice::WaitForLoads();
        ASSERT_TRUE(audio_->GetAudio(1) && audio_->GetAudio(1)->ready());
        ASSERT_TRUE(audio_->GetAudio(10) && audio_->GetAudio(10)->ready());
    }

    void Close() {
        owner_.reset();
        eng::AudioDevice::Close();
    }

    // Lets the driver mix for a while of real time, as frames would.
    void Run(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            eng::Time::BeginFrame(1.0f / 60);
            eng::AudioDevice::Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }

    size_t Bytes(const std::string& file) const {
        std::error_code ec;
        auto n = fs::file_size(dir_ / file, ec);
        return ec ? 0 : size_t(n);
    }

    // Loudest sample in [from, to) bytes of an output file.
    int Peak(const std::string& file, size_t from = 0, size_t to = SIZE_MAX) const {
        std::ifstream in(dir_ / file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        to = std::min(to, bytes.size());
        int peak = 0;
        for (size_t i = from & ~size_t(1); i + 1 < to; i += 2) {
            int16_t v = int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1])) << 8);
            peak = std::max(peak, std::abs(int(v)));
        }
        return peak;
    }

    fs::path dir_;
    std::vector<std::string> savedRoots_;
    std::optional<testsupport::ScopedEnv> driver_, diskFile_;
    std::unique_ptr<eng::Object> owner_;
    AudioManager* audio_ = nullptr;
};

TEST_F(AudioMixerTest, EffectAndMusicReachTheOutput) {
    Open("effect.raw");
    audio_->PlaySound(10, false);
    Run(0.4);
    Close();
    EXPECT_GT(Bytes("effect.raw"), 44100u);  // about a quarter of a second of stereo at least
    EXPECT_GT(Peak("effect.raw"), 2000);

    Open("music.raw");
    audio_->PlayMusic(1);
    Run(0.6);
    EXPECT_TRUE(audio_->audioSourceList.at(0).audioSource->IsPlaying());
    Close();
    EXPECT_GT(Peak("music.raw"), 2000);
}

TEST_F(AudioMixerTest, ThePileUpOfTheLoudestSoundsNeverReachesFullScale) {
    // The count-in's moment and worse: music and every loud effect started in the same frame,
    // twice over.
    Open("loud.raw");
    audio_->PlayMusic(1);
    for (int round = 0; round < 2; ++round) {
        for (int id : {5, 7, 10, 11, 16, 24}) audio_->PlaySound(id, false);
        Run(0.3);
    }
    Run(0.4);
    Close();
    ASSERT_GT(Bytes("loud.raw"), 44100u * 2);
    const int peak = Peak("loud.raw");
    EXPECT_LT(peak, 32767) << "clipped";
    EXPECT_GT(peak, 16000) << "loud, not quietened";
}

TEST(AudioBus, TheMasterBusKeepsEachClipsLoudnessAndHoldsPeaksUnderItsCeiling) {
    // What the mixer hands the bus: voices at the headroom share of their level.
    const float h = eng::AudioDevice::Headroom();
    ASSERT_GT(h, 0.f);
    ASSERT_LT(h, 1.f);
    auto wave = [](int amplitude, size_t frames) {
        std::vector<int16_t> s(frames * 2);
        for (size_t i = 0; i < frames; ++i) s[2 * i] = s[2 * i + 1] = int16_t(i % 100 < 50 ? amplitude : -amplitude);
        return s;
    };
    // A clip made at 8000 arrives at 8000 x h and leaves at 8000 again.
    auto quiet = wave(int(8000 * h), 4410);
    EXPECT_NEAR(eng::AudioDevice::BusPeak(quiet.data(), quiet.size()), 8000, 2);
    // Full scale from the mixer (a pile-up already at its limit) leaves under full scale.
    auto loud = wave(32767, 4410);
    const int peak = eng::AudioDevice::BusPeak(loud.data(), loud.size());
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 28000);
}

TEST(AudioBus, TheMasterVolumeComesBeforeTheLimiterAndQuietSilencesWithoutLosingIt) {
    const float h = eng::AudioDevice::Headroom();
    auto wave = [](int amplitude, size_t frames) {
        std::vector<int16_t> s(frames * 2);
        for (size_t i = 0; i < frames; ++i) s[2 * i] = s[2 * i + 1] = int16_t(i % 100 < 50 ? amplitude : -amplitude);
        return s;
    };
    auto quiet = wave(int(8000 * h), 4410);
    auto loud = wave(32767, 4410);
    struct Restore {
        ~Restore() {
            eng::MasterBus::SetVolume(1);
            eng::MasterBus::SetQuiet(false);
        }
    } restore;
    for (float v : {1.f, 0.5f, 0.1f, 0.f}) {
        SCOPED_TRACE(v);
        eng::MasterBus::SetVolume(v);
        EXPECT_NEAR(eng::AudioDevice::BusPeak(quiet.data(), quiet.size()), 8000 * v, 2) << "scaled, not limited";
        // Turned down, a pile-up is scaled too, and the limiter still holds what is left over
        // its ceiling (about 1 dB under full scale).
        const float made = 32767.f / h * v;
        EXPECT_NEAR(eng::AudioDevice::BusPeak(loud.data(), loud.size()), std::min(made, 0.89f * 32767.f), 16);
    }
    eng::MasterBus::SetVolume(7.f);
    EXPECT_FLOAT_EQ(eng::MasterBus::Volume(), 1.f) << "held to 0..1";
    eng::MasterBus::SetVolume(0.6f);
    eng::MasterBus::SetQuiet(true);
    EXPECT_EQ(eng::AudioDevice::BusPeak(loud.data(), loud.size()), 0);
    EXPECT_FLOAT_EQ(eng::MasterBus::Volume(), 0.6f);
    eng::MasterBus::SetQuiet(false);
    EXPECT_NEAR(eng::AudioDevice::BusPeak(quiet.data(), quiet.size()), 8000 * 0.6, 2);
}

TEST_F(AudioMixerTest, AHalfVolumeOutputIsHalfAsLoudAndAPausedOneStandsStill) {
    struct Restore {
        ~Restore() { eng::MasterBus::SetVolume(1); }
    } restore;
    // Both peaks over the same half second from 0.25 s in: more than one turn of the looped
    // 0.4 s clip, so neither depends on where in the clip the driver's timing puts the window.
    const size_t from = 44100, to = from + 4 * 44100 / 2;
    Open("full.raw");
    audio_->PlaySound(10, true);
    Run(0.8);
    Close();
    ASSERT_GE(Bytes("full.raw"), to);
    const int full = Peak("full.raw", from, to);
    ASSERT_GT(full, 4000);

    eng::MasterBus::SetVolume(0.5f);
    Open("half.raw");
    audio_->PlaySound(10, true);
    Run(0.8);
    // Paused voices add nothing but silence while the driver goes on writing.
    eng::MasterBus::PauseAll(true);
    Run(0.1);
    const size_t pausedFrom = Bytes("half.raw");
    Run(0.3);
    const size_t pausedTo = Bytes("half.raw");
    eng::MasterBus::PauseAll(false);
    Run(0.2);
    Close();
    ASSERT_GE(pausedFrom, to);
    const int half = Peak("half.raw", from, to);
    EXPECT_NEAR(half, full / 2, full / 20);
    ASSERT_GT(pausedTo, pausedFrom + 4 * 4410);
    EXPECT_EQ(Peak("half.raw", pausedFrom + 4 * 2048, pausedTo), 0) << "a paused voice was heard";
    EXPECT_GT(Peak("half.raw", pausedTo + 4 * 4410), 1000) << "the voice goes on after the pause";
}

TEST_F(AudioMixerTest, MutedVoicesAreSilentYetRunAndUnmutingMakesThemAudible) {
    Open("muted.raw");
    audio_->MuteMusic(false);
    audio_->MuteSound(false);
    audio_->PlayMusic(1);
    audio_->PlaySound(6, true);
    Run(0.5);
    for (auto& p : audio_->audioSourceList) EXPECT_TRUE(p.audioSource->IsPlaying());
    size_t mutedBytes = Bytes("muted.raw");

    audio_->MuteMusic(true);
    Run(0.5);
    Close();
    ASSERT_GT(mutedBytes, 0u);
    EXPECT_EQ(Peak("muted.raw", 0, mutedBytes), 0);
    EXPECT_GT(Peak("muted.raw", mutedBytes), 2000);
}

TEST_F(AudioMixerTest, MusicIsStreamedAndEffectsAreDecoded) {
    Open("kinds.raw");
    auto music = audio_->GetAudio(1), effect = audio_->GetAudio(10);
    EXPECT_TRUE(music->streamed());
    EXPECT_FALSE(music->chunk()) << "a track holds no decoded samples";
    EXPECT_TRUE(music->music());
    EXPECT_GT(music->length(), 5.0);
    EXPECT_FALSE(effect->streamed());
    EXPECT_TRUE(effect->chunk());
    Close();
    EXPECT_FALSE(music->music()) << "the stream goes with the mixer";
}

// An effect holds its file (a mono one: half its decoded size, and less at a lower rate) until it
// is first played; then its samples in the output's format and nothing more: the conversion's
// working room (several times the sound) is not kept with it. A file the mixer cannot decode
// fails at loading, as before.
TEST_F(AudioMixerTest, AnEffectHoldsItsFileUntilPlayedThenOnlyWhatItPlays) {
    audiotest::WriteSineWav(dir_ / "mono.wav", 0.25, 440, 0.5, 22050);
    audiotest::WriteText(dir_ / "broken.wav", "this is not a sound");
    driver_.emplace("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(eng::AudioDevice::Open(eng::AudioBackend::Mixer), eng::AudioBackend::Mixer);
    auto clip = eng::AudioClip::Load((dir_ / "mono.wav").string());
    auto broken = eng::AudioClip::Load((dir_ / "broken.wav").string());
    auto missing = eng::AudioClip::Load((dir_ / "missing.wav").string());
    testing::internal::CaptureStderr();
    eng::AudioDevice::WaitForLoads();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(broken->failed());
    EXPECT_TRUE(missing->failed());
    ASSERT_TRUE(clip->ready()) << clip->error();
    EXPECT_NEAR(clip->length(), 0.25, 0.005) << "known before the first play";
    EXPECT_EQ(clip->bytesHeld(), fs::file_size(dir_ / "mono.wav"));
    {
        eng::Object owner("Voice");
        auto* voice = owner.AddComponent<eng::AudioSource>();
        voice->SetClip(clip);
        voice->Play();
        EXPECT_TRUE(voice->IsPlaying()) << "the first play starts at once";
    }
    ASSERT_TRUE(clip->chunk());
    EXPECT_EQ(clip->bytesHeld(), size_t(clip->chunk()->alen)) << "the file goes once decoded";
    const size_t frames = size_t(eng::AudioDevice::sampleRate()) / 4;  // a quarter second, resampled
    const size_t bytes = clip->chunk()->alen;
    const double expected = double(frames * 2 * sizeof(int16_t));
    EXPECT_NEAR(double(bytes), expected, expected / 100) << "stereo 16-bit at the output rate";
    EXPECT_LE(malloc_usable_size(clip->chunk()->abuf), bytes + 64);
    EXPECT_NEAR(clip->length(), 0.25, 0.005);
    clip.reset();
    eng::AudioDevice::Close();
}

// A short track of our own, streamed: it is heard, it ends on its own, and looped it goes on.
TEST_F(AudioMixerTest, AStreamedTrackPlaysLoopsAndEnds) {
    audiotest::WriteSineWav(dir_ / "short.wav", 0.3, 440, 0.5);
    driver_.emplace("SDL_AUDIODRIVER", "disk");
    diskFile_.emplace("SDL_DISKAUDIOFILE", (dir_ / "stream.raw").string());
    ASSERT_EQ(eng::AudioDevice::Open(eng::AudioBackend::Mixer), eng::AudioBackend::Mixer);
    auto clip = eng::AudioClip::Load((dir_ / "short.wav").string(), eng::AudioClip::Mode::Stream);
    eng::AudioDevice::WaitForLoads();
    ASSERT_TRUE(clip->ready()) << clip->error();
    ASSERT_TRUE(clip->streamed());
    EXPECT_NEAR(clip->length(), 0.3, 0.01);
    {
        eng::Object owner("Voice");
        auto* voice = owner.AddComponent<eng::AudioSource>();
        voice->SetClip(clip);
        voice->Play();
        Run(0.1);
        EXPECT_TRUE(voice->IsPlaying());
        Run(0.7);
        EXPECT_FALSE(voice->IsPlaying()) << "played once, it ends";
        const size_t onceBytes = Bytes("stream.raw");
        EXPECT_GT(Peak("stream.raw", 0, onceBytes), 2000);

        voice->SetLoop(true);
        voice->Play();
        Run(0.8);
        EXPECT_TRUE(voice->IsPlaying()) << "looped, it goes on past its length";
        EXPECT_LT(voice->time(), clip->length());
        // The most recent stretch, well after the first pass ended, is still the tone.
        const size_t loopBytes = Bytes("stream.raw");
        EXPECT_GT(Peak("stream.raw", loopBytes - std::min<size_t>(loopBytes, 8820), loopBytes), 2000);

        // The mixer streams one track: a second voice starting one ends the first.
        eng::Object other("Other");
        auto* second = other.AddComponent<eng::AudioSource>();
        second->SetClip(clip);
        second->SetLoop(true);
        second->Play();
        EXPECT_TRUE(second->IsPlaying());
        EXPECT_FALSE(voice->IsPlaying());
        voice->Stop();  // stopping a voice that lost the track leaves the other playing
        Run(0.1);
        EXPECT_TRUE(second->IsPlaying());
    }
    eng::AudioDevice::Close();
}

// Closing the device (the end of the process) with the whole catalogue still queued: nothing is
// waited out but the clip in hand, and no clip is left loading.
TEST_F(AudioMixerTest, ClosingWhileClipsAreLoadingSettlesEveryClip) {
    driver_.emplace("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(eng::AudioDevice::Open(eng::AudioBackend::Mixer), eng::AudioBackend::Mixer);
    owner_ = std::make_unique<eng::Object>("Audio");
    audio_ = owner_->AddComponent<AudioManager>();
    auto defs = AudioDefinitionFolder();
    ASSERT_TRUE(defs);
    audio_->LoadDatabase(*defs);
    eng::AudioDevice::Close();
    int loaded = 0, dropped = 0;
    for (auto& ad : audio_->audioDatabase) {
        if (!ad.clip) continue;
        ASSERT_NE(ad.clip->state(), eng::AudioClip::State::Loading) << ad.clip->path();
        if (ad.clip->ready()) ++loaded;
        else {
            ++dropped;
            EXPECT_NE(ad.clip->error().find("closed"), std::string::npos) << ad.clip->error();
        }
        EXPECT_FALSE(ad.clip->music());
    }
    EXPECT_GT(loaded + dropped, 20);
    owner_.reset();
}

TEST(AudioDeviceTest, FallsBackToTheSilentBackendWhenNoDeviceOpensAndKeepsTheBookkeeping) {
    auto dir = audiotest::MakeTempDir("audio_fallback");
    audiotest::WriteSineWav(dir / "beep.wav", 0.25);
    testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    eng::Time::Reset();
    testing::internal::CaptureStderr();
    auto backend = eng::AudioDevice::Open();
    std::string log = testing::internal::GetCapturedStderr();
    driver.Restore();
    EXPECT_EQ(backend, eng::AudioBackend::Null);
    EXPECT_NE(log.find("no audio device"), std::string::npos) << log;

    auto clip = eng::AudioClip::Load((dir / "beep.wav").string());
    eng::AudioSource voice;
    voice.SetClip(clip);
    voice.Play();  // ready or still loading, the voice counts as playing from here
    EXPECT_TRUE(voice.IsPlaying());
    eng::AudioDevice::WaitForLoads();
    EXPECT_NEAR(clip->length(), 0.25, 1e-3);
    eng::Time::BeginFrame(0.2f);
    EXPECT_TRUE(voice.IsPlaying());
    eng::Time::BeginFrame(0.1f);
    EXPECT_FALSE(voice.IsPlaying());
    eng::AudioDevice::Close();
    fs::remove_all(dir);
}

}  // namespace

// The end of the process: a steady loud tone is taken down to silence along a short ramp (no
// step, so no click), the device is given nothing but silence from then on, and only then does
// the device say it is quiet. The next session is loud again.
TEST_F(AudioMixerTest, FadingOutRampsToSilenceAndStaysSilent) {
    audiotest::WriteSineWav(dir_ / "tone.wav", 1.0, 440, 0.9);
    driver_.emplace("SDL_AUDIODRIVER", "disk");
    diskFile_.emplace("SDL_DISKAUDIOFILE", (dir_ / "fade.raw").string());
    ASSERT_EQ(eng::AudioDevice::Open(eng::AudioBackend::Mixer), eng::AudioBackend::Mixer);
    auto clip = eng::AudioClip::Load((dir_ / "tone.wav").string());
    eng::AudioDevice::WaitForLoads();
    ASSERT_TRUE(clip->ready()) << clip->error();
    {
        eng::Object owner("Voice");
        auto* voice = owner.AddComponent<eng::AudioSource>();
        voice->SetClip(clip);
        voice->SetLoop(true);
        voice->Play();
        Run(0.3);
        EXPECT_FALSE(eng::AudioDevice::Silent()) << "a playing device is not quiet";
        eng::AudioDevice::FadeOut();
        EXPECT_TRUE(eng::AudioDevice::FadingOut());
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!eng::AudioDevice::Silent() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(eng::AudioDevice::Silent()) << "the fade never ended";
        EXPECT_TRUE(voice->IsPlaying()) << "fading touches the bus, not the voices";
        Run(0.15);
    }
    eng::AudioDevice::Close();

    std::ifstream in(dir_ / "fade.raw", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> s(bytes.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
    ASSERT_GT(s.size(), size_t(2 * 44100 / 4));
    size_t end = s.size();  // one past the last sample heard
    while (end > 0 && s[end - 1] == 0) --end;
    ASSERT_GT(end, size_t(2 * 4410)) << "the tone was never heard";
    // Silence to the end: more than the 0.15 s mixed after the device went quiet, less a buffer.
    EXPECT_GT(s.size() - end, size_t(2 * 4410)) << "sound went on after the device said it was quiet";
    // The loudness of each millisecond (44 frames, stereo) before the end.
    auto peakBefore = [&](double fromMs, double toMs) {
        int peak = 0;
        const size_t a = end - std::min(end, size_t(2 * std::lround(fromMs * 44.1)));
        const size_t b = end - std::min(end, size_t(2 * std::lround(toMs * 44.1)));
        for (size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(s[i]));
        return peak;
    };
    const int steady = peakBefore(100, 40);
    ASSERT_GT(steady, 20000);
    // A ramp of about 10 ms: half way down 5 ms before the end, nearly nothing in the last one.
    EXPECT_GT(peakBefore(6, 4), steady / 4) << "the sound was cut, not faded";
    EXPECT_LT(peakBefore(1, 0), steady / 6) << "the sound ended on a step";
    EXPECT_GT(peakBefore(30, 20), steady * 9 / 10) << "the fade is short: the tone was loud 20 ms before";

    // A new session starts loud, and a closed device is quiet.
    EXPECT_FALSE(eng::AudioDevice::FadingOut());
    EXPECT_TRUE(eng::AudioDevice::Silent());
}

TEST(AudioDeviceTest, TheSilentBackendIsQuietAtOnceAndIgnoresAFadeOut) {
    eng::AudioDevice::Open(eng::AudioBackend::Null);
    eng::AudioDevice::FadeOut();
    EXPECT_FALSE(eng::AudioDevice::FadingOut());
    EXPECT_TRUE(eng::AudioDevice::Silent());
    EXPECT_FALSE(eng::AudioDevice::WritesFile());
    eng::AudioDevice::Close();
}
