#pragma once
#include <SDL_blendmode.h>
#include <SDL_pixels.h>
#include <SDL_rect.h>
#include <SDL_render.h>

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Surface;

namespace eng {

struct PixelRect;

// Pixels the software renderer draws from, in one of two forms: ARGB8888 with straight alpha
// (pictures: a decoded picture's own pixels, not a copy), or 8-bit coverage (glyphs, drawn in the
// colour of the text). Each row of a picture is known as runs of clear, solid and partly clear
// pixels, so a copy skips the clear ones, copies the solid ones and blends only the rest.
class SoftImage {
public:
    enum class Format : uint8_t { Argb, Coverage };
    // Views an ARGB8888 surface's pixels; `keep` holds whatever owns them.
    SoftImage(const SDL_Surface* surface, std::shared_ptr<const void> keep);
    // An empty coverage image of a fixed size whose rows are stored only once written to.
    SoftImage(int width, int height);

    Format format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // ARGB rows (pitch in pixels).
    const uint32_t* argbRow(int y) const { return argb_ + size_t(y) * size_t(pitch_); }
    // The pixels premultiplied by their alpha, made the first time they are asked for (turned
    // pictures are filtered from them).
    const uint32_t* premultipliedRow(int y) const;
    // Coverage rows; rows never written read as clear.
    const uint8_t* coverageRow(int y) const;
    // Writes coverage into a rectangle (a glyph placed in an atlas).
    void WriteCoverage(int x, int y, int w, int h, const uint8_t* src, int srcPitch);
    // Bytes held for pixels, for the memory figures.
    size_t bytes() const;

    // A row's runs: [x0, x1) with solid or not ("partial" may hold clear and solid pixels too,
    // short runs are joined to keep them few); clear pixels lie between runs.
    struct Run {
        uint16_t x0, x1;
        bool solid;
    };
    const Run* runsBegin(int y) const { return runs_.data() + rowRuns_[size_t(y)]; }
    const Run* runsEnd(int y) const { return runs_.data() + rowRuns_[size_t(y) + 1]; }

private:
    void FindRuns();
    Format format_;
    int width_ = 0, height_ = 0;
    const uint32_t* argb_ = nullptr;
    int pitch_ = 0;
    std::shared_ptr<const void> keep_;
    std::vector<uint8_t> coverage_;  // rows [0, coverage_.size() / width_)
    mutable std::vector<uint32_t> premultiplied_;
    std::vector<Run> runs_;
    std::vector<uint32_t> rowRuns_;
};

// A surface of 32-bit pixels whose colour bytes sit where ARGB8888 has them (ARGB8888 itself,
// or the XRGB of a window): what the software renderer draws into.
struct SoftTarget {
    uint32_t* pixels = nullptr;
    int pitch = 0;  // in pixels
    int width = 0, height = 0;
    // The surface's pixels when its layout is one of those; an empty target otherwise.
    static SoftTarget Of(SDL_Surface* surface);
    explicit operator bool() const { return pixels != nullptr; }
};

// The software renderer's drawing: each call draws only inside `clip`, the way SDL's software
// renderer draws the same call (straight alpha, colour and alpha modulation), several times
// faster; turned pictures and text are filtered between texels where SDL takes the nearest.
namespace soft {

// A solid or translucent rectangle: pixels whose centres lie inside `dst`.
void Fill(const SoftTarget& t, const PixelRect& clip, const SDL_FRect& dst, SDL_Color color, SDL_BlendMode mode);
// A picture, or a part of it, at `dst`: copied 1:1 when the sizes agree, scaled (nearest
// texel) when they do not; `mod` multiplies its colour and alpha.
void Copy(const SoftTarget& t, const PixelRect& clip, const SoftImage& image, const SDL_Rect& src,
          const SDL_FRect& dst, SDL_Color mod, SDL_BlendMode mode);
// Triangles (indexed, or consecutive when `indices` is null) with texture coordinates in 0..1,
// in one colour (the first vertex's); without an image, in that colour alone. Texels are mixed
// bilinearly, premultiplied (no dark fringes from the clear texels round a picture). A pixel belongs to
// the triangle its centre lies in, so triangles sharing an edge never draw a pixel twice.
void Triangles(const SoftTarget& t, const PixelRect& clip, const SoftImage* image, const SDL_Vertex* vertices,
               int count, const int* indices, int indexCount, SDL_Color mod, SDL_BlendMode mode);

// Draws with SSE2 alone, as on processors without SSSE3 and AVX2 (for the tests of that path).
void UseSse2Only(bool on);

}  // namespace soft
}  // namespace eng
