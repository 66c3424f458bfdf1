#include "engine/audio/Audio.h"
#include "engine/audio/MasterBus.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

namespace eng {

namespace {
constexpr int kNullRate = 44100;

struct DeviceState {
    bool open = false;
    AudioBackend backend = AudioBackend::Null;
    int freq = kNullRate;
    int channels = 2;
    int bytesPerSample = 2;
    std::vector<AudioSource*> sources;
    std::vector<char> channelUsed;
    float headroom = 0.5f;  // every voice's share of full scale before the master bus
    AudioSource* musicOwner = nullptr;  // the voice whose track the mixer streams
    bool busInstalled = false;  // the master bus runs on the mixer's output
    // Streamed clips alive, so closing the mixer can let go of their streams first.
    std::mutex clipsMutex;
    std::vector<AudioClip*> streamedClips;
};

DeviceState& Dev() {
    static DeviceState d;
    return d;
}

uint32_t Le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// The null backend never decodes; it only needs each clip's length, which both formats state in
// their headers (WAV: the data chunk size; Ogg Vorbis: the last page's granule position).
bool ProbeWav(const std::vector<unsigned char>& f, size_t fileSize, double& seconds, std::string& error) {
    if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 || std::memcmp(f.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    uint32_t rate = 0, align = 0;
    size_t pos = 12;
    while (pos + 8 <= f.size()) {
        uint32_t size = Le32(&f[pos + 4]);
        const unsigned char* body = &f[pos + 8];
        size_t avail = fileSize - (pos + 8);
        if (std::memcmp(&f[pos], "fmt ", 4) == 0 && size >= 16 && f.size() - (pos + 8) >= 16) {
            rate = Le32(body + 4);
            align = Le16(body + 12);
        } else if (std::memcmp(&f[pos], "data", 4) == 0) {
            if (rate == 0 || align == 0) break;
            uint32_t bytes = uint32_t(std::min<size_t>(size, avail));
            seconds = double(bytes / align) / rate;
            return true;
        }
        pos += 8 + size + (size & 1);
    }
    error = "WAV file without a usable fmt and data chunk";
    return false;
}

bool ProbeOgg(const std::vector<unsigned char>& f, const std::vector<unsigned char>& tail, double& seconds,
              std::string& error) {
    if (f.size() < 28 || std::memcmp(f.data(), "OggS", 4) != 0) {
        error = "not an Ogg file";
        return false;
    }
    size_t segments = f[26];
    size_t packet = 27 + segments;
    if (packet + 16 > f.size() || f[packet] != 1 || std::memcmp(&f[packet + 1], "vorbis", 6) != 0) {
        error = "Ogg file without a Vorbis identification header";
        return false;
    }
    uint32_t rate = Le32(&f[packet + 12]);
    if (rate == 0) {
        error = "Vorbis header with a zero sample rate";
        return false;
    }
    for (size_t i = tail.size() >= 27 ? tail.size() - 27 : 0; i-- > 0;) {
        if (std::memcmp(&tail[i], "OggS", 4) != 0) continue;
        uint64_t granule = 0;
        for (int b = 7; b >= 0; --b) granule = granule << 8 | tail[i + 6 + size_t(b)];
        if (granule == ~uint64_t(0)) continue;  // a page where no packet ends
        seconds = double(granule) / rate;
        return true;
    }
    error = "Ogg file without a final page";
    return false;
}

// A sound file's samples in the open mixer's output format; null (and the mixer's error) when
// they cannot be had.
Mix_Chunk* DecodeForOutput(const std::vector<unsigned char>& bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return nullptr;
    Mix_Chunk* c = Mix_LoadWAV_RW(rw, 1);
    // The conversion works in a buffer several times the result's size (room for float samples
    // on the way); the sound keeps only what it plays.
    if (c && c->allocated && c->alen > 0)
        if (auto* fitted = static_cast<Uint8*>(SDL_realloc(c->abuf, c->alen))) c->abuf = fitted;
    return c;
}

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    return std::equal(s.end() - long(n), s.end(), suffix, [](char a, char b) { return std::tolower(a) == b; });
}
}  // namespace

// The engine's one loader thread. Clips go in on the main thread and come out Ready or Failed;
// failures are logged later on the main thread.
struct ClipLoader {
    std::mutex m;
    std::condition_variable wake, idle;
    std::deque<std::shared_ptr<AudioClip>> queue;
    std::vector<std::shared_ptr<AudioClip>> finished;
    int busy = 0;
    bool stop = false;
    std::thread thread;
    AudioBackend backend = AudioBackend::Null;

    // A process may end without closing the device; the thread must not outlive the loader.
    ~ClipLoader() { Shutdown(); }

    void Start(AudioBackend b) {
        backend = b;
        stop = false;
        thread = std::thread([this] {
            Run();
            // SDL keeps per-thread state (its error text) for threads it did not start itself.
            SDL_TLSCleanup();
        });
    }

    void Run() {
        std::unique_lock lock(m);
        for (;;) {
            wake.wait(lock, [this] { return stop || !queue.empty(); });
            if (stop) return;
            auto clip = std::move(queue.front());
            queue.pop_front();
            ++busy;
            lock.unlock();
            clip->LoadNow(backend);
            lock.lock();
            finished.push_back(std::move(clip));
            --busy;
            if (queue.empty() && busy == 0) idle.notify_all();
        }
    }

    void Enqueue(std::shared_ptr<AudioClip> clip) {
        {
            std::lock_guard lock(m);
            queue.push_back(std::move(clip));
        }
        wake.notify_one();
    }

    void WaitIdle() {
        std::unique_lock lock(m);
        idle.wait(lock, [this] { return queue.empty() && busy == 0; });
    }

    void Shutdown() {
        if (!thread.joinable()) return;
        std::deque<std::shared_ptr<AudioClip>> dropped;
        {
            std::lock_guard lock(m);
            stop = true;
            dropped.swap(queue);
        }
        wake.notify_all();
        thread.join();
        for (auto& c : dropped) {
            c->error_ = "the audio device closed before the clip was loaded";
            c->state_.store(AudioClip::State::Failed, std::memory_order_release);
        }
        idle.notify_all();
    }

    // Main thread: logs clips that failed since the last call.
    void Report() {
        std::vector<std::shared_ptr<AudioClip>> done;
        {
            std::lock_guard lock(m);
            done.swap(finished);
        }
        for (auto& c : done)
            if (c->failed() && !c->reported_) {
                c->reported_ = true;
                Log::Error("audio clip {} failed to load: {}", c->path(), c->error());
            }
    }
};

namespace {
ClipLoader& Loader() {
    static ClipLoader loader;
    return loader;
}
}  // namespace

// ---- master bus
//
// Every voice plays at half its volume, so two clips at full scale still sum without clipping in
// the mixer; the bus then makes up the loss and a limiter holds every peak under a ceiling. Each
// clip keeps the loudness it was made with, and no pile-up of sounds reaches full scale.
namespace {

constexpr float kHeadroom = 0.5f;
constexpr float kCeiling = 0.89f * 32767.f;  // about -1 dB below full scale
// The limiter lets go over about 80 ms after a peak.
constexpr float kRelease = 1.f / (0.08f * 44100.f);

struct Limiter {
    float gain = 1.f / kHeadroom;
    float level = 1.f;  // the master volume as heard, gliding to its setting
};
Limiter gLimiter;

// Set from the main thread, read by the mixer's.
std::atomic<float> gMasterVolume{1.f};
std::atomic<bool> gQuiet{false};
// A change of volume glides over about 30 ms instead of clicking.
constexpr float kGlide = 1.f / (0.03f * 44100.f);
// Going away, everything is taken down over about 10 ms: short enough not to hold the exit up,
// long enough not to click.
constexpr float kExitGlide = 1.f / (0.01f * 44100.f);
std::atomic<bool> gFadingOut{false};
// Buffers the bus let out that were silent from their first sample to their last once fading out.
std::atomic<int> gSilentBuffers{0};

void ApplyMasterBus(void*, Uint8* stream, int len) {
    auto* s = reinterpret_cast<Sint16*>(stream);
    const int frames = len / int(2 * sizeof(Sint16));
    const float makeup = 1.f / kHeadroom;
    float g = gLimiter.gain;
    float level = gLimiter.level;
    const bool fading = gFadingOut.load(std::memory_order_acquire);
    const float startLevel = level;
    const float target = fading || gQuiet.load(std::memory_order_relaxed) ? 0.f
                                                                         : gMasterVolume.load(std::memory_order_relaxed);
    const float glide = fading ? kExitGlide : kGlide;
    for (int i = 0; i < frames; ++i) {
        // The volume comes before the limiter, so a quieter game is never squashed by it.
        level += std::clamp(target - level, -glide, glide);
        const float l = float(s[2 * i]) * level, r = float(s[2 * i + 1]) * level;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        // Down at once to what keeps this frame under the ceiling; back up slowly.
        if (peak * g > kCeiling) g = kCeiling / peak;
        else g = std::min(makeup, g + (makeup - g) * kRelease);
        s[2 * i] = Sint16(std::lround(l * g));
        s[2 * i + 1] = Sint16(std::lround(r * g));
    }
    gLimiter.gain = g;
    gLimiter.level = level;
    if (fading && startLevel == 0.f && level == 0.f) gSilentBuffers.fetch_add(1, std::memory_order_release);
}

}  // namespace

float AudioDevice::Headroom() { return kHeadroom; }

int AudioDevice::BusPeak(const int16_t* samples, size_t count) {
    // The same arithmetic on a copy, for tests that feed it the loudest moments.
    std::vector<Sint16> copy(samples, samples + count);
    Limiter saved = gLimiter;
    gLimiter = Limiter{};
    gLimiter.level = gQuiet ? 0.f : gMasterVolume.load();
    ApplyMasterBus(nullptr, reinterpret_cast<Uint8*>(copy.data()), int(copy.size() * sizeof(Sint16)));
    gLimiter = saved;
    int peak = 0;
    for (Sint16 v : copy) peak = std::max(peak, std::abs(int(v)));
    return peak;
}

void MasterBus::SetVolume(float v) { gMasterVolume = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f; }
float MasterBus::Volume() { return gMasterVolume; }
void MasterBus::SetQuiet(bool on) { gQuiet = on; }

void MasterBus::PauseAll(bool on) {
    if (!Dev().open || Dev().backend != AudioBackend::Mixer) return;
    if (on) Mix_Pause(-1);
    else Mix_Resume(-1);
}

// ---- device

AudioBackend AudioDevice::Open(AudioBackend wanted) {
    auto& d = Dev();
    if (d.open) Close();
    d.backend = AudioBackend::Null;
    d.freq = kNullRate;
    d.channels = 2;
    d.bytesPerSample = 2;
    if (wanted != AudioBackend::Null) {
        std::string why;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else {
            Mix_Init(MIX_INIT_OGG);
            // 512 frames: 12 ms a buffer. Closing the device waits out about three of them.
            if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 512) != 0) {
                why = Mix_GetError();
                Mix_Quit();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            } else {
                Uint16 format = 0;
                Mix_QuerySpec(&d.freq, &format, &d.channels);
                d.bytesPerSample = int(SDL_AUDIO_BITSIZE(format) / 8);
                Mix_AllocateChannels(0);
                d.channelUsed.clear();
                d.backend = AudioBackend::Mixer;
                gLimiter = Limiter{};
                d.headroom = kHeadroom;
                // Stereo 16-bit is what was asked; another format gets no bus (and no headroom).
                if (format == AUDIO_S16SYS && d.channels == 2) Mix_SetPostMix(ApplyMasterBus, nullptr);
                else d.headroom = 1.f;
                const char* driver = SDL_GetCurrentAudioDriver();
                Log::Info("audio: mixer on driver '{}', {} Hz, {} channels", driver ? driver : "?", d.freq, d.channels);
            }
        }
        if (d.backend != AudioBackend::Mixer) {
            if (wanted == AudioBackend::Mixer)
                Log::Error("audio: no audio device ({}); sounds are silent", why);
            else
                Log::Warn("audio: no audio device ({}); sounds are silent", why);
        }
    }
    if (d.backend == AudioBackend::Null) Log::Info("audio: silent backend");
    d.open = true;
    d.busInstalled = d.backend == AudioBackend::Mixer && d.headroom < 1.f;
    gFadingOut = false;
    gSilentBuffers = 0;
    Loader().Start(d.backend);
    return d.backend;
}

void AudioDevice::Close() {
    auto& d = Dev();
    if (!d.open) return;
    Loader().Shutdown();
    Loader().Report();
    for (auto* s : d.sources) s->Detach();
    d.musicOwner = nullptr;
    if (d.backend == AudioBackend::Mixer) {
        Mix_HaltMusic();
        // A stream reads through the mixer's decoders, which go with it.
        {
            std::lock_guard lock(d.clipsMutex);
            for (AudioClip* c : d.streamedClips)
                if (c->music_) {
                    Mix_FreeMusic(c->music_);
                    c->music_ = nullptr;
                }
        }
        Mix_HaltChannel(-1);
        Mix_SetPostMix(nullptr, nullptr);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    d.channelUsed.clear();
    d.open = false;
    d.busInstalled = false;
    gFadingOut = false;
    gSilentBuffers = 0;
}

void AudioDevice::FadeOut() {
    auto& d = Dev();
    if (!d.open || !d.busInstalled) return;
    gFadingOut.store(true, std::memory_order_release);
}

bool AudioDevice::FadingOut() { return gFadingOut.load(std::memory_order_acquire); }

bool AudioDevice::Silent() {
    auto& d = Dev();
    if (!d.open || d.backend != AudioBackend::Mixer) return true;
    // Without the bus nothing fades, and what plays is cut: only a full close is quiet then.
    if (!d.busInstalled || !gFadingOut.load(std::memory_order_acquire)) return false;
    // The buffer that reached silence has gone to the device once a wholly silent one is mixed
    // after it: from then on the device is only ever given silence.
    return gSilentBuffers.load(std::memory_order_acquire) > 0;
}

bool AudioDevice::WritesFile() {
    auto& d = Dev();
    if (!d.open || d.backend != AudioBackend::Mixer) return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver && std::strcmp(driver, "disk") == 0;
}

bool AudioDevice::IsOpen() { return Dev().open; }
AudioBackend AudioDevice::backend() { return Dev().backend; }
int AudioDevice::sampleRate() { return Dev().freq; }

void AudioDevice::Update() {
    auto& d = Dev();
    if (!d.open) return;
    Loader().Report();
    for (auto* s : d.sources) s->Poll();
}

void AudioDevice::WaitForLoads() {
    if (!Dev().open) return;
    Loader().WaitIdle();
    Update();
}

// ---- clip

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, Mode mode) {
    const bool stream = mode == Mode::Stream || (mode == Mode::Auto && EndsWith(path, ".ogg"));
    std::shared_ptr<AudioClip> clip(new AudioClip(path, stream));
    if (stream) {
        std::lock_guard lock(Dev().clipsMutex);
        Dev().streamedClips.push_back(clip.get());
    }
    if (!Dev().open) {
        clip->error_ = "the audio device is not open";
        clip->state_.store(State::Failed, std::memory_order_release);
        clip->reported_ = true;
        Log::Error("audio clip {} not loaded: {}", path, clip->error_);
        return clip;
    }
    Loader().Enqueue(clip);
    return clip;
}

AudioClip::~AudioClip() {
    if (chunk_) Mix_FreeChunk(chunk_);
    if (streamed_) {
        auto& d = Dev();
        std::lock_guard lock(d.clipsMutex);
        if (music_) Mix_FreeMusic(music_);
        d.streamedClips.erase(std::remove(d.streamedClips.begin(), d.streamedClips.end(), this), d.streamedClips.end());
    }
}

Mix_Chunk* AudioClip::chunk() const {
    if (!ready()) return nullptr;
    if (!chunk_ && !file_.empty() && Dev().open && Dev().backend == AudioBackend::Mixer) {
        chunk_ = DecodeForOutput(file_);
        if (!chunk_) Log::Error("audio clip {} cannot be decoded: {}; it plays silence", path_, Mix_GetError());
        std::vector<unsigned char>().swap(file_);
    }
    return chunk_;
}

size_t AudioClip::bytesHeld() const { return chunk_ ? size_t(chunk_->alen) : file_.size(); }

void AudioClip::Wait() const {
    while (state() == State::Loading) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void AudioClip::LoadNow(AudioBackend backend) {
    auto& d = Dev();
    if (backend == AudioBackend::Mixer && streamed_) {
        // Opening reads the headers only; the samples are decoded as the track plays.
        Mix_Music* m = Mix_LoadMUS(path_.c_str());
        if (!m) {
            error_ = Mix_GetError();
            state_.store(State::Failed, std::memory_order_release);
            return;
        }
        const double seconds = Mix_MusicDuration(m);
        {
            std::lock_guard lock(d.clipsMutex);
            music_ = m;
        }
        length_ = seconds > 0 ? seconds : 0;
        state_.store(State::Ready, std::memory_order_release);
        return;
    }
    if (backend == AudioBackend::Mixer) {
        std::ifstream file(path_, std::ios::binary);
        std::vector<unsigned char> bytes;
        if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (bytes.empty()) {
            error_ = file ? "empty file" : "cannot open file";
            state_.store(State::Failed, std::memory_order_release);
            return;
        }
        // A trial decode: a file the mixer cannot play fails here, not at its first play.
        Mix_Chunk* c = DecodeForOutput(bytes);
        if (!c) {
            error_ = Mix_GetError();
            state_.store(State::Failed, std::memory_order_release);
            return;
        }
        length_ = double(c->alen) / (double(d.freq) * d.channels * d.bytesPerSample);
        Mix_FreeChunk(c);
        bytes.shrink_to_fit();
        file_ = std::move(bytes);
        state_.store(State::Ready, std::memory_order_release);
        return;
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        error_ = "cannot open file";
        state_.store(State::Failed, std::memory_order_release);
        return;
    }
    // Both formats state their length in the first and the last few kilobytes.
    constexpr size_t kProbe = 64 * 1024;
    in.seekg(0, std::ios::end);
    size_t size = size_t(in.tellg());
    std::vector<unsigned char> head(std::min(size, kProbe)), tail(std::min(size, kProbe));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    in.seekg(std::streamoff(size - tail.size()));
    in.read(reinterpret_cast<char*>(tail.data()), std::streamsize(tail.size()));
    bool ok = false;
    if (!in) error_ = "cannot read file";
    else if (head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0) ok = ProbeOgg(head, tail, length_, error_);
    else if (head.size() >= 4 && std::memcmp(head.data(), "RIFF", 4) == 0) ok = ProbeWav(head, size, length_, error_);
    else error_ = EndsWith(path_, ".ogg") || EndsWith(path_, ".wav") ? "unreadable audio data" : "unsupported audio format";
    state_.store(ok ? State::Ready : State::Failed, std::memory_order_release);
}

// ---- source

AudioSource::AudioSource() { Dev().sources.push_back(this); }

AudioSource::~AudioSource() {
    auto& d = Dev();
    Detach();
    d.sources.erase(std::remove(d.sources.begin(), d.sources.end(), this), d.sources.end());
}

void AudioSource::Awake() {
    if (playOnAwake && clip_) Play();
}

void AudioSource::Detach() {
    auto& d = Dev();
    if (d.musicOwner == this) {
        if (d.open && d.backend == AudioBackend::Mixer) Mix_HaltMusic();
        d.musicOwner = nullptr;
    }
    if (channel_ >= 0 && d.open && d.backend == AudioBackend::Mixer) {
        Mix_HaltChannel(channel_);
        if (size_t(channel_) < d.channelUsed.size()) d.channelUsed[size_t(channel_)] = 0;
    }
    channel_ = -1;
    running_ = false;
    pending_ = false;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
    if (c == clip_) return;
    // The old clip may be freed once nothing points at it, so its channel must let go first.
    Stop();
    clip_ = std::move(c);
}

void AudioSource::SetMute(bool on) {
    mute_ = on;
    ApplyVolume();
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    ApplyVolume();
}

void AudioSource::ApplyVolume() const {
    auto& d = Dev();
    if (!d.open || d.backend != AudioBackend::Mixer) return;
    const int level = mute_ ? 0 : int(volume_ * d.headroom * MIX_MAX_VOLUME + 0.5f);
    if (d.musicOwner == this) Mix_VolumeMusic(level);
    else if (channel_ >= 0) Mix_Volume(channel_, level);
}

void AudioSource::Play() {
    Stop();
    auto& d = Dev();
    if (!d.open || !clip_ || clip_->failed()) return;
    startTime_ = Time::time();
    if (!clip_->ready()) {
        pending_ = true;
        return;
    }
    StartChannel();
}

void AudioSource::StartChannel() const {
    auto& d = Dev();
    if (d.backend == AudioBackend::Null) {
        running_ = true;
        return;
    }
    if (clip_->streamed()) {
        Mix_Music* music = clip_->music();
        if (!music) return;  // opened for another device session
        // The mixer streams one track: the voice that had it is over.
        if (d.musicOwner && d.musicOwner != this) d.musicOwner->running_ = false;
        d.musicOwner = const_cast<AudioSource*>(this);
        ApplyVolume();
        if (Mix_PlayMusic(music, loop_ ? -1 : 0) < 0) {
            Log::Error("audio: cannot play {}: {}", clip_->path(), Mix_GetError());
            d.musicOwner = nullptr;
            return;
        }
        running_ = true;
        return;
    }
    Mix_Chunk* chunk = clip_->chunk();
    if (!chunk) return;  // loaded for another device session
    if (channel_ < 0) {
        auto free = std::find(d.channelUsed.begin(), d.channelUsed.end(), 0);
        if (free == d.channelUsed.end()) {
            Mix_AllocateChannels(int(d.channelUsed.size()) + 1);
            d.channelUsed.push_back(0);
            free = d.channelUsed.end() - 1;
        }
        *free = 1;
        channel_ = int(free - d.channelUsed.begin());
    }
    ApplyVolume();
    if (Mix_PlayChannel(channel_, chunk, loop_ ? -1 : 0) < 0) {
        Log::Error("audio: cannot play {}: {}", clip_->path(), Mix_GetError());
        return;
    }
    running_ = true;
}

void AudioSource::Stop() {
    auto& d = Dev();
    pending_ = false;
    if (d.musicOwner == this) {
        if (d.open && d.backend == AudioBackend::Mixer) Mix_HaltMusic();
        d.musicOwner = nullptr;
    } else if (running_ && channel_ >= 0 && d.open && d.backend == AudioBackend::Mixer) {
        Mix_HaltChannel(channel_);
    }
    running_ = false;
}

void AudioSource::Poll() const {
    if (!pending_) return;
    if (clip_ && clip_->ready()) {
        pending_ = false;
        StartChannel();
    } else if (!clip_ || clip_->failed()) {
        pending_ = false;
    }
}

bool AudioSource::IsPlaying() const {
    Poll();
    if (pending_) return true;
    if (!running_) return false;
    if (Dev().backend == AudioBackend::Null) {
        if (!loop_ && Time::time() - startTime_ >= clip_->length()) running_ = false;
    } else if (clip_ && clip_->streamed()) {
        if (Dev().musicOwner != this || Mix_PlayingMusic() == 0) running_ = false;
    } else if (channel_ < 0 || Mix_Playing(channel_) == 0) {
        running_ = false;
    }
    return running_;
}

double AudioSource::time() const {
    if (!IsPlaying() || pending_) return 0;
    double t = Time::time() - startTime_;
    double len = clip_ ? clip_->length() : 0;
    if (loop_ && len > 0) t = std::fmod(t, len);
    return t;
}

QUORREL_COMPONENT(AudioSource);

}  // namespace eng
