#pragma once
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct SDL_Surface;

namespace eng {

// One picture's pixels, decoded: ARGB8888, straight alpha. Shared and never changed once made,
// so a renderer may read it on the frame thread while the cache drops its own reference.
struct DecodedPicture {
    DecodedPicture(SDL_Surface* s, float zoom);
    ~DecodedPicture();
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;

    SDL_Surface* surface;  // owned
    float zoom;            // pixels per canvas unit of the surface
    int width() const;
    int height() const;
    size_t bytes() const;
};
using PicturePixels = std::shared_ptr<const DecodedPicture>;

// Pictures decoded once, off the frame thread, and kept under a memory budget (least recently
// used out first). The PNGs are rasterised at the build's zoom, the largest density the game
// supports (pictures/), and at their authored size (pictures-1x/); each is decoded from disk once,
// from the smaller file dense enough, and brought down to the output's density; copies at other
// pixel sizes are made from that, in memory.
namespace Pictures {

// Pixels per canvas unit of the PNGs on disk.
float SourceZoom();
void SetSourceZoom(float zoom);
// The output's pixels per canvas unit. Pictures are kept at a density of at least this (in steps
// of an eighth, never above the source's), so they are drawn no larger than they were decoded.
// True when the kept density changed: pictures made for the old one should be let go.
bool SetOutputDensity(float pixelsPerUnit);
float Density();

// Starts decoding these pictures in the background (unknown names are skipped; ones already held
// are marked as just used).
void Preload(const std::vector<std::string>& names);
// The picture names a layout (scene or template) uses: every string that names a picture file.
std::vector<std::string> NamesIn(const nlohmann::json& layout);
// Preloads a layout's pictures; the names are found once per key.
void PreloadLayout(const std::string& key, const nlohmann::json& layout);

enum class Status { Ready, Pending, Missing, Failed };
struct Lookup {
    PicturePixels pixels;  // set when Ready
    Status status = Status::Missing;
    std::string error;     // Missing/Failed: why
};
// Never waits: a picture not held yet is put first in the decoding queue and reported Pending.
Lookup Peek(const std::string& name);
// Waits for the background decoding when the picture is not held yet.
Lookup Get(const std::string& name);
// A copy of the picture at exactly w x h pixels, resampled in memory from the decoded one and
// kept like it. Never waits: Pending while the copy is being made.
Lookup Scaled(const std::string& name, int w, int h);
// Waits for the copy.
Lookup ScaledNow(const std::string& name, int w, int h);

// Preloads since the queue was last empty: how many are done of how many.
struct Progress {
    int done = 0, total = 0;
    bool finished() const { return done >= total; }
    float fraction() const { return total > 0 ? float(done) / float(total) : 1.f; }
};
Progress progress();
// Blocks until nothing is queued or being decoded.
void WaitIdle();

// While set (by a cover over the scene), a windowed renderer draws pictures that are still
// decoding as absent instead of waiting for them.
void SetDrawLate(bool on);
bool DrawLate();

void SetBudget(size_t bytes);
size_t Budget();
size_t BytesHeld();

struct Stats {
    int diskDecodes = 0;  // PNG files read and decoded
    int scaledCopies = 0;
    int evictions = 0;
    int waits = 0;  // asked for with waiting, and not ready: a caller held up
};
Stats stats();

// Lets go of every picture and stops the decoding threads (they start again when needed). The
// process's end does this too; a decode under way is finished, the queue is dropped.
void Reset();
// Holds the decoding threads before their next picture, and lets them go on.
void Pause(bool on);
// Whether the decoding threads are running (tests).
bool Running();

}  // namespace Pictures
}  // namespace eng
