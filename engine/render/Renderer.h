#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/resources/Picture.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Vertex;
struct SDL_Rect;
struct SDL_Color;
struct SDL_FRect;

namespace eng {

class World;
class Object;
class GlyphAtlas;
class DrawList;
struct DrawOp;
struct PixelRect;
class SoftImage;
struct SoftTarget;

enum class FontFace { Regular, Bold };

// A picture as the renderer draws it: an SDL texture, or with the software renderer our own view
// of the decoded pixels (drawn by our own code, so the pixels are not held twice).
struct Texture {
    SDL_Texture* sdl = nullptr;
    std::shared_ptr<const SoftImage> soft;
    int width = 0, height = 0;  // pixels
    uint64_t lastFrame = 0;
    bool valid() const { return sdl || soft; }
    const void* key() const { return sdl ? static_cast<const void*>(sdl) : static_cast<const void*>(soft.get()); }
};

// Draws the scene tree with SDL's renderer, into a window or into an offscreen surface (the
// headless runner): the same code either way. Canvas units map to pixels by a uniform scale with
// the canvas centred (letterboxed) in the output.
class Renderer {
public:
    // Takes an existing SDL renderer (not owned).
    explicit Renderer(SDL_Renderer* sdl);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return sdl_; }
    // The cheapest SDL renderer for a window: an accelerated one unless it draws through a
    // software GL driver, where SDL's own software renderer costs a fraction of its CPU. The
    // choice is logged; SDL_RENDER_DRIVER, when set, is obeyed as it stands.
    static SDL_Renderer* CreateForWindow(SDL_Window* window);
    // Fits the canvas into the output; call when the output size changes.
    void SetLayout(Vec2 canvasSize, int outputWidth, int outputHeight);
    float pixelsPerUnit() const { return scale_; }
    Vec2 canvasSize() const { return canvas_; }
    // Canvas point of an output pixel (for pointer input).
    Vec2 ToCanvas(float px, float py) const;
    Vec2 ToPixels(Vec2 canvas) const;

    // Clears, draws every active object of the world in sibling order, letterbox bars outside.
    void DrawWorld(World& world);
    // A picture stretched over the whole output and seen only in the letterbox bars (none: plain
    // dark bars).
    void SetBarPicture(const Picture& p) { barPicture_ = p; }
    void Present();

    // Pictures by name; nullptr texture when the file is missing (logged once).
    const Texture* GetTexture(const Picture& p);
    // Native size of a picture in canvas units (its PNG size divided by the raster zoom).
    Vec2 PictureSize(const Picture& p);

    // Primitive draws in canvas space through an affine transform.
    void DrawQuad(const Texture* tex, const Affine& m, Rect local, Color color, Rect uv = {0, 0, 1, 1});
    void DrawTriangles(const Texture* tex, const Affine& m, const std::vector<Vec2>& localPts,
                       const std::vector<Vec2>& uvs, Color color);
    // Text laid out in a local rectangle. align: 0 left/bottom, 0.5 centre, 1 right/top.
    struct TextStyle {
        FontFace face = FontFace::Bold;
        float size = 32;  // canvas units
        Color color = Color::White();
        float alignX = 0.5f, alignY = 0.5f;
        bool wrap = true;
        bool shrinkToFit = false;
        float lineSpacing = 1.0f;
        Color shadow = Color::Clear();
        Vec2 shadowOffset{0, -3};
    };
    // How a text came out: the size it was drawn at (after shrinking to fit) and the extent of its
    // lines in local units. Layout checks compare it with the rectangle.
    struct TextFit {
        float size = 0;
        float width = 0, height = 0;
        int lines = 0;
    };
    TextFit DrawText(const std::string& utf8, const Affine& m, Rect local, const TextStyle& style);
    // Width of a single line of text in canvas units.
    float MeasureText(const std::string& utf8, FontFace face, float size);

    // Axis-aligned clipping in canvas space (nested clips intersect).
    void PushClip(Rect canvasRect);
    void PopClip();

    // Reads the current frame into a new RGBA surface (caller frees) and writes PNGs.
    SDL_Surface* ReadPixels();
    bool SavePng(const std::string& path);

    // The surface a software renderer draws into, when the caller made it: every call is then
    // drawn straight into its pixels by our own code, several times faster than SDL's software
    // paths (a software renderer for a window draws into the window's surface the same way).
    // Without it, SDL draws, from textures: what the tests compare our drawing with.
    void SetSoftwareTarget(SDL_Surface* target);
    // Whether calls are drawn by our own code.
    bool drawsOwnPixels() const { return ownPixels_; }

    // Drawing less: a frame is first written down as a list of calls, then only the calls that
    // show are made (not those under an opaque picture drawn later), and with a software renderer,
    // whose target keeps its pixels from one frame to the next, only in the parts that changed.
    // On by default; off makes every call of every frame, which the tests compare against.
    void SetDrawLess(bool on);
    bool drawLess() const { return drawLess_; }
    // The next frame is drawn whole: for when something else drew into the target, or a texture
    // the renderer handed out changed its pixels.
    void Invalidate() { invalid_ = true; }

    static float pictureZoom;  // raster scale of the PNGs (the build's --zoom)
    // Draw calls of the last frame, for the benchmarks.
    int drawCalls() const { return drawCalls_; }
    // What the last frame cost the rasteriser: the calls made and the pixels redrawn.
    int callsMade() const { return callsMade_; }
    int64_t pixelsRedrawn() const { return pixelsRedrawn_; }

private:
    void FillBar(const SDL_Rect& r, const SDL_Color& backdrop);
    void DrawObject(Object& o, const Affine& parent, float alpha);
    GlyphAtlas& Atlas(FontFace face, int pixelSize);
    void ApplyClip();
    // Every call goes through here: written down during a frame, made at once outside one.
    void Emit(DrawOp& op, const SDL_Vertex* verts = nullptr, int count = 0, const int* idx = nullptr, int indexCount = 0);
    void Fill(const SDL_FRect& dst, const SDL_Color& col);
    struct Source {
        SDL_Texture* sdl = nullptr;
        const SoftImage* soft = nullptr;
    };
    void Copy(Source tex, const SDL_Rect& src, const SDL_FRect& dst, const SDL_Color& col, int blendMode);
    // Where calls are drawn when the renderer draws its own pixels.
    SoftTarget OwnTarget() const;
    void DropTextures();
    // Makes one call, cut to a region of the output.
    void Make(const DrawList& list, const DrawOp& op, const PixelRect& region);
    void Flush();

    SDL_Renderer* sdl_;
    Picture barPicture_;
    Vec2 canvas_{600, 1140};
    float scale_ = 1;
    float offX_ = 0, offY_ = 0;
    int outW_ = 600, outH_ = 1140;
    std::unordered_map<std::string, Texture> textures_;
    // Pictures drawn again and again at one pixel size are scaled once and then copied 1:1; the
    // software renderer (headless runs) spends most of a frame scaling otherwise.
    struct Scaled {
        SDL_Texture* sdl = nullptr;
        std::shared_ptr<const SoftImage> soft;
        const void* owner = nullptr;  // the picture it was scaled from
        uint64_t lastFrame = 0;
        int uses = 0;
        // Rows [solidTop, solidBottom) are solid: drawn at full opacity they are a plain copy.
        int solidTop = 0, solidBottom = 0;
    };
    const Scaled* ScaledCopy(const Texture* tex, int w, int h);
    // Draws rows of a scaled copy 1:1, the solid ones without blending.
    void CopyScaled(const Scaled& s, const SDL_Rect& src, float x, float y, const SDL_Color& col);
    std::unordered_map<uint64_t, Scaled> scaled_;
    std::unordered_map<const void*, std::string> textureNames_;
    uint64_t frame_ = 0;
    bool software_ = false;
    bool ownPixels_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Surface* target_ = nullptr;
    SDL_Surface* frameSurface_ = nullptr;  // what this frame draws into
    std::unordered_map<uint64_t, std::unique_ptr<GlyphAtlas>> atlases_;
    // Glyph advances by face and pixel size: measuring needs no atlas (shrinking to fit tries many sizes).
    std::unordered_map<uint64_t, std::unordered_map<uint32_t, int>> advances_;
    // Texts laid out in their boxes: the size they were shrunk to and their lines with widths.
    struct LaidOut {
        float size = 0;
        std::vector<std::pair<std::string, float>> lines;
        uint64_t lastFrame = 0;
    };
    std::unordered_map<std::string, LaidOut> layouts_;
    // Lines of text drawn again and again, their glyphs laid into one coverage image (drawing our
    // own pixels): one call a line instead of one a glyph.
    struct GlyphRun {
        std::shared_ptr<SoftImage> image;
        uint64_t lastFrame = 0;
        int uses = 0;
        bool built = false;
    };
    const GlyphRun* Run(GlyphAtlas& atlas, const std::string& text);
    std::unordered_map<std::string, GlyphRun> runs_;
    std::string runKey_;
    std::string layoutKey_;
    std::vector<Rect> clips_;
    // The current clip in output pixels, and the clip the SDL renderer has.
    int clipPx_[4] = {0, 0, 0, 0};
    int sdlClip_[4] = {-1, -1, -1, -1};
    int output_[2] = {0, 0}, lastOutput_[2] = {-1, -1};
    std::unique_ptr<DrawList> list_, last_;
    std::vector<uint32_t> visible_;
    bool recording_ = false;
    bool drawLess_ = true;
    bool invalid_ = true;
    int callsMade_ = 0;
    int64_t pixelsRedrawn_ = 0;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    int drawCalls_ = 0;
};

// What a component's Draw sees: the renderer, its object's transform and rectangle, and the
// opacity inherited from its ancestors.
class DrawContext {
public:
    DrawContext(Renderer& r, const Affine& m, Rect local, float alpha) : renderer(r), transform(m), rect(local), alpha(alpha) {}
    Renderer& renderer;
    Affine transform;
    Rect rect;
    float alpha;
    Color Tint(Color c) const { return {c.r, c.g, c.b, c.a * alpha}; }
};

}  // namespace eng
