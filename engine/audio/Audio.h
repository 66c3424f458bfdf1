#pragma once
#include <cstddef>
#include <cstdint>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace eng {

// Mixer plays through SDL2_mixer (any SDL driver, "dummy" and "disk" included); Null keeps the
// same playing/stopped bookkeeping against game time and makes no sound.
enum class AudioBackend { Auto, Mixer, Null };

// The process's one audio output. Main thread only.
class AudioDevice {
public:
    // Auto tries the mixer and falls back to the null backend (and says so in the log) when no
    // device opens. Opening an open device closes it first.
    static AudioBackend Open(AudioBackend wanted = AudioBackend::Auto);
    static void Close();
    static bool IsOpen();
    static AudioBackend backend();  // Mixer or Null while open

    // Once a frame: starts voices whose clip finished loading and reports clips that failed.
    static void Update();
    // Blocks until every queued clip is loaded or failed (tools, tests, benchmarks).
    static void WaitForLoads();

    static int sampleRate();  // of the mixer output; 44100 for the null backend

    // Going away: the master bus takes everything down to silence over about 10 ms, and keeps
    // it silent until the device closes (a later Open starts loud again). Nothing to do without
    // the mixer's bus.
    static void FadeOut();
    static bool FadingOut();
    // True once the device is only ever given silence: then the process may end without closing
    // the device (closing waits out two buffers) and nothing is cut short with a click. Always
    // true for the null backend and a closed device; never true for a mixer without the bus,
    // whose sound only a full Close ends cleanly.
    static bool Silent();
    // The output goes to a file (SDL's "disk" driver): only Close writes all of it.
    static bool WritesFile();

    // The share of full scale each voice is mixed at; the master bus makes it up and limits peaks.
    static float Headroom();
    // The loudest sample the master bus lets out for these interleaved stereo samples.
    static int BusPeak(const int16_t* samples, size_t count);
};

// A sound loaded from an OGG Vorbis or WAV file. Load returns at once; the file is opened on the
// engine's loader thread so start-up never waits for it. Effects are decoded whole, at their first
// play: until then a clip keeps its file's bytes (a mono effect's are half the decoded stereo),
// checked by a trial decode that also gives its length. Music is streamed from its file as it
// plays, so a track costs no memory until then and opening it is quick. The mixer streams one track at a time: a voice starting one ends the other's. Until
// it is ready the clip has no length, and a voice asked to play it starts as soon as it is.
class AudioClip {
public:
    enum class State { Loading, Ready, Failed };
    // Auto streams Ogg Vorbis (the music) and decodes WAV (the effects).
    enum class Mode { Auto, Decode, Stream };

    static std::shared_ptr<AudioClip> Load(const std::string& path, Mode mode = Mode::Auto);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& path() const { return path_; }
    State state() const { return state_.load(std::memory_order_acquire); }
    bool ready() const { return state() == State::Ready; }
    bool failed() const { return state() == State::Failed; }
    // Seconds; 0 until ready.
    double length() const { return ready() ? length_ : 0.0; }
    // Why loading failed, empty otherwise.
    const std::string& error() const { return error_; }
    // Blocks until this clip is ready or failed.
    void Wait() const;

    bool streamed() const { return streamed_; }
    // The decoded sound of a decoded clip, decoded by the first call (main thread; the mixer must
    // be open); the stream of a streamed one (while the device that opened it is open).
    Mix_Chunk* chunk() const;
    _Mix_Music* music() const { return ready() ? music_ : nullptr; }
    // Bytes of sound a decoded clip holds: its file until the first play, then its samples.
    size_t bytesHeld() const;

private:
    friend struct ClipLoader;
    friend class AudioDevice;
    AudioClip(std::string path, bool streamed) : path_(std::move(path)), streamed_(streamed) {}
    void LoadNow(AudioBackend backend);

    std::string path_;
    const bool streamed_;
    std::atomic<State> state_{State::Loading};
    double length_ = 0;
    // Set by the loader before the clip is ready, then by the main thread only.
    mutable Mix_Chunk* chunk_ = nullptr;
    mutable std::vector<unsigned char> file_;
    _Mix_Music* music_ = nullptr;
    std::string error_;
    bool reported_ = false;
};

// One playback voice on an object. Each voice has a mixer channel of its own, so muting it
// (volume 0) keeps it running and unmuting makes it audible where it is.
class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    void SetClip(std::shared_ptr<AudioClip> c);
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void SetLoop(bool on) { loop_ = on; }
    bool loop() const { return loop_; }
    void SetMute(bool on);
    bool mute() const { return mute_; }
    void SetVolume(float v);
    float volume() const { return volume_; }

    // Starts the clip from its beginning (restarting it when it already plays). Without a clip,
    // or with one that failed to load, the voice stops and stays silent.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds of game time since the clip started (wrapped for a loop); 0 when stopped.
    double time() const;

    bool playOnAwake = false;
    void Awake() override;

private:
    friend class AudioDevice;
    void Poll() const;         // starts a pending play once the clip is ready
    void StartChannel() const;
    void ApplyVolume() const;
    void Detach();             // the device closed

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    bool mute_ = false;
    float volume_ = 1.0f;
    // Bookkeeping shared by both backends; mutable because IsPlaying catches up lazily.
    mutable bool pending_ = false;  // asked to play, clip still loading
    mutable bool running_ = false;  // playing (null backend) or channel started (mixer)
    mutable double startTime_ = 0;  // game time of Play
    mutable int channel_ = -1;
};

}  // namespace eng
