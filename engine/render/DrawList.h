#pragma once
#include <SDL_blendmode.h>
#include <SDL_pixels.h>
#include <SDL_rect.h>
#include <SDL_render.h>

#include <cstdint>
#include <vector>

namespace eng {

class SoftImage;

// A rectangle of output pixels, [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int64_t area() const { return empty() ? 0 : int64_t(x1 - x0) * int64_t(y1 - y0); }
    PixelRect operator&(const PixelRect& o) const;
    PixelRect operator|(const PixelRect& o) const;  // the smallest rectangle holding both
    bool contains(const PixelRect& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
    bool operator==(const PixelRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    // Pixels a float rectangle may touch: a pixel of margin against the renderers' rounding.
    static PixelRect Around(float x, float y, float w, float h);
    // Pixels a float rectangle surely paints, whichever way a renderer rounds its edges.
    static PixelRect Inside(float x, float y, float w, float h);
};

// One drawing call of a frame, as the renderer will make it: enough to make it again later, to
// compare it with the last frame's and to tell which pixels it can change.
struct DrawOp {
    enum class Kind : uint8_t { Fill, Copy, Geometry };
    Kind kind = Kind::Fill;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;  // of the fill, or of the texture for copies
    SDL_Texture* texture = nullptr;
    const SoftImage* image = nullptr;           // the software renderer's own pictures, in place of textures
    SDL_Color color{};                          // fill colour, or the texture's colour and alpha mod
    SDL_Rect src{};
    SDL_FRect dst{};
    PixelRect clip;                             // the output when nothing clips
    uint32_t first = 0, count = 0;              // geometry: vertices in the list's array
    uint32_t firstIndex = 0, indexCount = 0;    // and their indices (none: consecutive triangles)
    PixelRect bounds;                           // every pixel it can change (inside the clip)
    PixelRect covers;                           // pixels it paints over whatever lay below
    bool exactWhenCut = true;                   // a clip leaves the rest of its pixels as they were
    uint64_t hash = 0;
};

// The calls of one frame in order.
class DrawList {
public:
    std::vector<DrawOp> ops;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    void Clear() {
        ops.clear();
        vertices.clear();
        indices.clear();
    }
    // Fills in bounds, covers and hash from the rest of the call and appends it; false (nothing
    // appended) when it cannot change a pixel.
    bool Add(DrawOp op, const SDL_Vertex* verts = nullptr, int count = 0, const int* idx = nullptr, int indexCount = 0);
    // The same call with the same inputs: it draws the same pixels.
    bool Same(const DrawOp& a, const DrawList& other, const DrawOp& b) const;
};

// The regions where a picture drawn from `now` can differ from one drawn from `before` (empty
// when it is the same picture), at most maxRegions of them, grown so that no call that changes
// its pixels differently when cut is cut by one.
std::vector<PixelRect> ChangedRegions(const DrawList& before, const DrawList& now, PixelRect output, size_t maxRegions);

// The calls that can show in a region, in order: those under a later call that paints the whole
// of their part of the region are left out.
void VisibleOps(const DrawList& list, PixelRect region, bool cull, std::vector<uint32_t>& out);

}  // namespace eng
