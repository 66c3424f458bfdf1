#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Fonts.h"
#include "engine/render/SoftBlit.h"
#include "engine/resources/Pictures.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"

namespace eng {

float Renderer::pictureZoom = 2.0f;

// Glyphs of one face at one pixel size, packed into one texture as they are first needed.
class GlyphAtlas {
public:
    struct Glyph {
        SDL_Rect src{};
        int minx = 0, maxy = 0, advance = 0;
        bool valid = false;
    };
    // Drawing its own pixels, the renderer keeps glyphs as coverage, stored a row at a time as
    // they fill up: a texture would hold 4 MB for each face and size from the start.
    GlyphAtlas(SDL_Renderer* r, TTF_Font* font, int size, bool ownPixels) : font_(font), size_(size) {
        if (ownPixels) {
            image_ = std::make_unique<SoftImage>(kSide, kSide);
        } else {
            texture_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
            if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
            std::vector<uint32_t> clear(size_t(kSide) * kSide, 0x00FFFFFFu);
            if (texture_) SDL_UpdateTexture(texture_, nullptr, clear.data(), kSide * 4);
        }
        ascent_ = TTF_FontAscent(font_);
        lineSkip_ = TTF_FontLineSkip(font_);
    }
    ~GlyphAtlas() {
        if (texture_) SDL_DestroyTexture(texture_);
    }
    const Glyph& Get(uint32_t cp) {
        auto it = glyphs_.find(cp);
        if (it != glyphs_.end()) return it->second;
        Glyph g;
        int minx, maxx, miny, maxy, adv;
        if (TTF_GlyphMetrics32(font_, cp, &minx, &maxx, &miny, &maxy, &adv) == 0) {
            g.minx = minx;
            g.maxy = maxy;
            g.advance = adv;
            SDL_Surface* s = TTF_RenderGlyph32_Blended(font_, cp, SDL_Color{255, 255, 255, 255});
            if (s) {
                SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(s);
                if (conv && Place(conv->w, conv->h, g.src)) {
                    if (image_) {
                        std::vector<uint8_t> cover(size_t(conv->w) * size_t(conv->h));
                        for (int y = 0; y < conv->h; ++y) {
                            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(conv->pixels) + y * conv->pitch);
                            for (int x = 0; x < conv->w; ++x) cover[size_t(y) * size_t(conv->w) + size_t(x)] = Uint8(row[x] >> 24);
                        }
                        image_->WriteCoverage(g.src.x, g.src.y, g.src.w, g.src.h, cover.data(), conv->w);
                    } else {
                        SDL_UpdateTexture(texture_, &g.src, conv->pixels, conv->pitch);
                    }
                    g.valid = true;
                }
                if (conv) SDL_FreeSurface(conv);
            }
        }
        return glyphs_.emplace(cp, g).first->second;
    }
    SDL_Texture* texture() const { return texture_; }
    const SoftImage* image() const { return image_.get(); }
    int ascent() const { return ascent_; }
    int lineSkip() const { return lineSkip_; }
    int size() const { return size_; }
    TTF_Font* font() const { return font_; }

private:
    static constexpr int kSide = 1024;
    bool Place(int w, int h, SDL_Rect& out) {
        if (w > kSide || h > kSide) return false;
        if (penX_ + w + 1 > kSide) {
            penX_ = 0;
            penY_ += rowH_ + 1;
            rowH_ = 0;
        }
        if (penY_ + h > kSide) return false;  // full: the glyph is skipped rather than drawn wrong
        out = {penX_, penY_, w, h};
        penX_ += w + 1;
        rowH_ = std::max(rowH_, h);
        return true;
    }
    TTF_Font* font_;
    int size_;
    SDL_Texture* texture_ = nullptr;
    std::unique_ptr<SoftImage> image_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    int penX_ = 0, penY_ = 0, rowH_ = 0;
    int ascent_ = 0, lineSkip_ = 0;
};

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl), list_(std::make_unique<DrawList>()), last_(std::make_unique<DrawList>()) {
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(sdl_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    window_ = SDL_RenderGetWindow(sdl_);
    // A software renderer for a window draws into the window's surface: so do we, when its
    // pixels are laid out as ours.
    ownPixels_ = software_ && window_ && SoftTarget::Of(SDL_GetWindowSurface(window_));
}

void Renderer::SetSoftwareTarget(SDL_Surface* target) {
    target_ = target;
    const bool own = software_ && (target_ ? bool(SoftTarget::Of(target_)) : window_ && SoftTarget::Of(SDL_GetWindowSurface(window_)));
    if (own != ownPixels_) {
        // Pictures made for the other way of drawing are of no use to this one.
        DropTextures();
        runs_.clear();
        atlases_.clear();
        ownPixels_ = own;
    }
    invalid_ = true;
}

SoftTarget Renderer::OwnTarget() const {
    if (!ownPixels_) return {};
    if (frameSurface_) return SoftTarget::Of(frameSurface_);
    // A window's surface is made anew when the window changes size.
    return SoftTarget::Of(target_ ? target_ : SDL_GetWindowSurface(window_));
}

namespace {
// A copy at the picture's own size is the picture's texture itself, kept for its solid rows.
void DestroyCopy(SDL_Texture* t, const std::unordered_map<const void*, std::string>& pictures) {
    if (t && !pictures.count(t)) SDL_DestroyTexture(t);
}

uint64_t CopyKey(const void* t, int w, int h) {
    return (uint64_t(reinterpret_cast<uintptr_t>(t)) << 24) ^ (uint64_t(w) << 12) ^ uint64_t(h);
}

// Rows [top, bottom) of ARGB pixels are opaque throughout.
void SolidRows(const SDL_Surface* s, int& top, int& bottom) {
    auto solid = [&](int y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
        return true;
    };
    top = 0;
    while (top < s->h && !solid(top)) ++top;
    bottom = top;
    while (bottom < s->h && solid(bottom)) ++bottom;
}
// The GL driver behind SDL's GL renderers (needs the renderer's context current, as it is
// right after the renderer is made); empty for other renderers.
std::string GlDriverName(const SDL_RendererInfo& info) {
    const std::string name = info.name ? info.name : "";
    if (name.rfind("opengl", 0) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* s = getString(kGlRenderer);
    return s ? reinterpret_cast<const char*>(s) : "";
}

bool IsSoftwareGl(const std::string& driver) {
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader", "lavapipe"})
        if (driver.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

SDL_Renderer* Renderer::CreateForWindow(SDL_Window* window) {
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) {
        Log::Info("no accelerated renderer ({}); drawing in software", SDL_GetError());
        return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    const std::string driver = GlDriverName(info);
    if (!(forced && *forced) && IsSoftwareGl(driver)) {
        SDL_DestroyRenderer(r);
        // The window's own pixels, not a GL texture standing in for them.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (r) {
            Log::Info("renderer: software (the GL driver is {}, which rasterises on the CPU)", driver);
            return r;
        }
        Log::Info("renderer: no software renderer ({}); keeping {}", SDL_GetError(), info.name);
        return SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    Log::Info("renderer: {}{}{}", info.name ? info.name : "?", driver.empty() ? "" : " on ", driver);
    return r;
}

Renderer::~Renderer() {
    runs_.clear();
    atlases_.clear();
    DropTextures();
}

void Renderer::DropTextures() {
    for (auto& [k, t] : scaled_) DestroyCopy(t.sdl, textureNames_);
    for (auto& [k, t] : textures_)
        if (t.sdl) SDL_DestroyTexture(t.sdl);
    scaled_.clear();
    textures_.clear();
    textureNames_.clear();
    invalid_ = true;
}

void Renderer::SetLayout(Vec2 canvasSize, int outputWidth, int outputHeight) {
    canvas_ = canvasSize;
    outW_ = outputWidth;
    outH_ = outputHeight;
    scale_ = std::min(float(outW_) / canvas_.x, float(outH_) / canvas_.y);
    offX_ = (float(outW_) - canvas_.x * scale_) / 2;
    offY_ = (float(outH_) - canvas_.y * scale_) / 2;
    // Pictures are decoded at the output's density: a new one lets go of those made for the old.
    if (Pictures::SetOutputDensity(scale_)) DropTextures();
    // A new size is a new target (a window's surface is made again): nothing of it is kept.
    invalid_ = true;
}

void Renderer::SetDrawLess(bool on) {
    drawLess_ = on;
    invalid_ = true;
}

Vec2 Renderer::ToCanvas(float px, float py) const {
    return {(px - offX_) / scale_, canvas_.y - (py - offY_) / scale_};
}

Vec2 Renderer::ToPixels(Vec2 c) const { return {offX_ + c.x * scale_, offY_ + (canvas_.y - c.y) * scale_}; }

const Texture* Renderer::GetTexture(const Picture& p) {
    if (p.empty()) return nullptr;
    auto it = textures_.find(p.name);
    if (it != textures_.end()) {
        it->second.lastFrame = frame_;
        return it->second.valid() ? &it->second : nullptr;
    }
    // A window under a cover draws a picture still decoding as absent; anything else waits for
    // it, so a scene never shows with a picture missing and offscreen frames are repeatable.
    const bool late = Pictures::DrawLate() && window_;
    auto got = late ? Pictures::Peek(p.name) : Pictures::Get(p.name);
    if (got.status == Pictures::Status::Pending) return nullptr;
    Texture t;
    t.lastFrame = frame_;
    if (got.pixels && ownPixels_) {
        // The decoded pixels themselves, kept for as long as the renderer draws them.
        t.soft = std::make_shared<const SoftImage>(got.pixels->surface, got.pixels);
    } else if (got.pixels) {
        t.sdl = SDL_CreateTextureFromSurface(sdl_, got.pixels->surface);
        if (t.sdl) {
            SDL_SetTextureBlendMode(t.sdl, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t.sdl, SDL_ScaleModeLinear);
        } else {
            Log::Error("picture {}: {}", p.name, SDL_GetError());
        }
    } else {
        Log::Error("picture {}: {}", p.name, got.error);
    }
    if (t.valid()) {
        t.width = got.pixels->width();
        t.height = got.pixels->height();
        textureNames_[t.key()] = p.name;
        if (software_) {
            // Drawn at its own size it is its own copy: its solid rows need no blending.
            Scaled& own = scaled_[CopyKey(t.key(), t.width, t.height)];
            own.owner = t.key();
            own.sdl = t.sdl;
            own.soft = t.soft;
            own.uses = 2;
            SolidRows(got.pixels->surface, own.solidTop, own.solidBottom);
        }
    }
    auto& slot = textures_[p.name] = t;
    return slot.valid() ? &slot : nullptr;
}

Vec2 Renderer::PictureSize(const Picture& p) {
    if (!GetTexture(p)) return {0, 0};
    // The same in canvas units at any density the picture was decoded at.
    auto got = Pictures::Get(p.name);
    if (!got.pixels) return {0, 0};
    return {float(got.pixels->width()) / got.pixels->zoom, float(got.pixels->height()) / got.pixels->zoom};
}

const Renderer::Scaled* Renderer::ScaledCopy(const Texture* tex, int w, int h) {
    if (w <= 0 || h <= 0 || w > 2048 || h > 2048) return nullptr;
    Scaled& s = scaled_[CopyKey(tex->key(), w, h)];
    const bool again = s.lastFrame != frame_;
    s.lastFrame = frame_;
    s.owner = tex->key();
    if (s.sdl || s.soft) return &s;
    if (w == tex->width && h == tex->height) return nullptr;
    // Only sizes that come back in later frames are worth a copy; one seen a frame or two (mid-tween)
    // is scaled live. The copy is started the second frame and taken from the third, so a frame
    // seldom waits for it.
    if (again && s.uses < 3) ++s.uses;
    if (s.uses < 2) return nullptr;
    auto name = textureNames_.find(tex->key());
    if (name == textureNames_.end()) return nullptr;
    if (s.uses < 3) return Pictures::Scaled(name->second, w, h), nullptr;
    // A window scales live until the copy is made in the background; offscreen frames wait.
    auto got = window_ ? Pictures::Scaled(name->second, w, h) : Pictures::ScaledNow(name->second, w, h);
    if (!got.pixels) return nullptr;
    SDL_Surface* dst = got.pixels->surface;
    // Backdrops, trays and panels are solid but for their edges; copying the solid rows
    // without blending is what keeps a software frame cheap.
    SolidRows(dst, s.solidTop, s.solidBottom);
    if (ownPixels_) {
        s.soft = std::make_shared<const SoftImage>(dst, got.pixels);
        return &s;
    }
    s.sdl = SDL_CreateTextureFromSurface(sdl_, dst);
    return s.sdl ? &s : nullptr;
}

void Renderer::CopyScaled(const Scaled& s, const SDL_Rect& src, float x, float y, const SDL_Color& col) {
    auto copy = [&](int from, int to, SDL_BlendMode mode) {
        if (to <= from) return;
        SDL_Rect part{src.x, from, src.w, to - from};
        SDL_FRect at{x, y + float(from - src.y), float(src.w), float(to - from)};
        Copy({s.sdl, s.soft.get()}, part, at, col, mode);
    };
    const int a = std::max(src.y, s.solidTop), b = std::min(src.y + src.h, s.solidBottom);
    if (col.a != 255 || b - a < 8) return copy(src.y, src.y + src.h, SDL_BLENDMODE_BLEND);
    copy(src.y, a, SDL_BLENDMODE_BLEND);
    copy(a, b, SDL_BLENDMODE_NONE);
    copy(b, src.y + src.h, SDL_BLENDMODE_BLEND);
    // The copy may be the picture's own texture, which other draws expect blended.
    if (s.sdl) SDL_SetTextureBlendMode(s.sdl, SDL_BLENDMODE_BLEND);
}

static SDL_Color ToSdl(Color c) {
    auto b = [](float v) { return Uint8(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

void Renderer::DrawQuad(const Texture* tex, const Affine& m, Rect r, Color color, Rect uv) {
    if (color.a <= 0.001f) return;
    SDL_Color col = ToSdl(color);
    if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
        // Unturned and unmirrored: a scaled copy, which every renderer (the software one above
        // all) does much faster than general triangles.
        Vec2 p0 = ToPixels(m.Apply({r.x, r.y + r.h}));
        Vec2 p1 = ToPixels(m.Apply({r.x + r.w, r.y}));
        SDL_FRect dst{p0.x, p0.y, p1.x - p0.x, p1.y - p0.y};
        if (dst.w <= 0 || dst.h <= 0) return;
        if (dst.x > float(outW_) || dst.y > float(outH_) || dst.x + dst.w < 0 || dst.y + dst.h < 0) return;
        if (!tex) {
            Fill(dst, col);
        } else {
            SDL_Rect src{int(std::lround(uv.x * float(tex->width))), int(std::lround(uv.y * float(tex->height))),
                         int(std::lround(uv.w * float(tex->width))), int(std::lround(uv.h * float(tex->height)))};
            if (src.w <= 0 || src.h <= 0) return;
            int pw = int(std::lround(dst.w)), ph = int(std::lround(dst.h));
            const Scaled* scaled = nullptr;
            if (software_ && uv == Rect{0, 0, 1, 1}) {
                if ((scaled = ScaledCopy(tex, pw, ph))) src = {0, 0, pw, ph};
            } else if (software_ && uv.w > 0 && uv.h > 0) {
                // Part of a picture (a filling bar): cut from the copy scaled for the whole picture.
                int fw = int(std::lround(dst.w / uv.w)), fh = int(std::lround(dst.h / uv.h));
                if ((fw != tex->width || fh != tex->height) && (scaled = ScaledCopy(tex, fw, fh))) {
                    src = {int(std::lround(uv.x * float(fw))), int(std::lround(uv.y * float(fh))), pw, ph};
                    src.w = std::min(src.w, fw - src.x);
                    src.h = std::min(src.h, fh - src.y);
                    if (src.w <= 0 || src.h <= 0) return;
                }
            }
            if (scaled) {
                CopyScaled(*scaled, src, std::round(dst.x), std::round(dst.y), col);
            } else {
                SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
                if (tex->sdl) SDL_GetTextureBlendMode(tex->sdl, &mode);
                Copy({tex->sdl, tex->soft.get()}, src, dst, col, mode);
            }
        }
        ++drawCalls_;
        return;
    }
    Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    // uv.y counts from the top of the picture, as textures do.
    Vec2 uvs[4] = {{uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y + uv.h}, {uv.x + uv.w, uv.y}, {uv.x, uv.y}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 px = ToPixels(m.Apply(corners[i]));
        v[i].position = {px.x, px.y};
        v[i].color = col;
        v[i].tex_coord = {uvs[i].x, uvs[i].y};
    }
    if (software_) {
        // SDL's software renderer copies a quad whose corners line up with the pixel grid as a
        // plain rectangle and loses its turn on the way (a quarter turn comes out unturned and
        // squashed). A hundredth of a pixel off the grid keeps it on the path that turns it.
        v[1].position.x += 0.01f;
    }
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    DrawOp op;
    op.kind = DrawOp::Kind::Geometry;
    op.texture = tex ? tex->sdl : nullptr;
    op.image = tex ? tex->soft.get() : nullptr;
    Emit(op, v, 4, idx, 6);
    ++drawCalls_;
}

void Renderer::DrawTriangles(const Texture* tex, const Affine& m, const std::vector<Vec2>& pts,
                             const std::vector<Vec2>& uvs, Color color) {
    if (pts.size() < 3 || color.a <= 0.001f) return;
    SDL_Color col = ToSdl(color);
    verts_.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec2 px = ToPixels(m.Apply(pts[i]));
        verts_[i].position = {px.x, px.y};
        verts_[i].color = col;
        verts_[i].tex_coord = i < uvs.size() ? SDL_FPoint{uvs[i].x, uvs[i].y} : SDL_FPoint{0, 0};
    }
    DrawOp op;
    op.kind = DrawOp::Kind::Geometry;
    op.texture = tex ? tex->sdl : nullptr;
    op.image = tex ? tex->soft.get() : nullptr;
    Emit(op, verts_.data(), int(verts_.size()));
    ++drawCalls_;
}

GlyphAtlas& Renderer::Atlas(FontFace face, int pixelSize) {
    uint64_t key = (uint64_t(face) << 32) | uint32_t(pixelSize);
    auto it = atlases_.find(key);
    if (it != atlases_.end()) return *it->second;
    TTF_Font* font = Fonts::Get(face, pixelSize);
    auto atlas = std::make_unique<GlyphAtlas>(sdl_, font, pixelSize, ownPixels_);
    return *atlases_.emplace(key, std::move(atlas)).first->second;
}

static uint32_t NextCodepoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : 0;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return extra == 0 ? 0xFFFD : cp;
}

float Renderer::MeasureText(const std::string& utf8, FontFace face, float size) {
    int px = std::max(4, int(std::lround(size * scale_)));
    TTF_Font* font = Fonts::Get(face, px);
    if (!font) return 0;
    auto& advances = advances_[(uint64_t(face) << 32) | uint32_t(px)];
    int w = 0;
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = NextCodepoint(utf8, i);
        auto [it, fresh] = advances.try_emplace(cp, 0);
        if (int a = 0; fresh && TTF_GlyphMetrics32(font, cp, nullptr, nullptr, nullptr, nullptr, &a) == 0) it->second = a;
        w += it->second;
    }
    return float(w) / scale_ * (size * scale_ / float(px));
}

const Renderer::GlyphRun* Renderer::Run(GlyphAtlas& atlas, const std::string& text) {
    std::string& key = runKey_;
    key.assign(reinterpret_cast<const char*>(&atlas), sizeof(GlyphAtlas*));
    key.append(text);
    GlyphRun& run = runs_[key];
    run.lastFrame = frame_;
    // Only lines that stay as they are are worth a run of their own: a clock's digits change
    // every frame.
    if (run.uses < 2 && ++run.uses < 2) return nullptr;
    if (run.built) return &run;
    run.built = true;
    // The glyphs at their pens, as the copies one by one would place them.
    struct Placed {
        const GlyphAtlas::Glyph* glyph;
        int x;
    };
    std::vector<Placed> placed;
    int pen = 0, width = 0, height = 0;
    for (size_t i = 0; i < text.size();) {
        const auto& g = atlas.Get(NextCodepoint(text, i));
        if (g.valid) {
            placed.push_back({&g, pen});
            width = std::max(width, pen + g.src.w);
            height = std::max(height, g.src.h);
        }
        pen += g.advance;
    }
    if (width <= 0 || height <= 0 || !atlas.image()) return &run;
    std::vector<uint8_t> cover(size_t(width) * size_t(height), 0);
    for (const Placed& p : placed) {
        const SDL_Rect& r = p.glyph->src;
        for (int y = 0; y < r.h; ++y) {
            const uint8_t* from = atlas.image()->coverageRow(r.y + y) + r.x;
            uint8_t* to = cover.data() + size_t(y) * size_t(width) + size_t(p.x);
            // Where glyphs overlap, one over the other, as drawn one after the other.
            for (int x = 0; x < r.w; ++x) to[x] = uint8_t(to[x] + from[x] - (to[x] * from[x] + 127) / 255);
        }
    }
    auto image = std::make_shared<SoftImage>(width, height);
    image->WriteCoverage(0, 0, width, height, cover.data(), width);
    run.image = std::move(image);
    return &run;
}

Renderer::TextFit Renderer::DrawText(const std::string& utf8, const Affine& m, Rect local, const TextStyle& st) {
    if (utf8.empty() || st.color.a <= 0.001f) return {};
    float size = st.size;
    // Break into lines that fit the rectangle (words move to the next line).
    auto layout = [&](float sz, std::vector<std::pair<std::string, float>>& lines) {
        lines.clear();
        std::string line, word;
        auto width = [&](const std::string& t) { return MeasureText(t, st.face, sz); };
        auto flushWord = [&]() {
            if (word.empty()) return;
            std::string candidate = line.empty() ? word : line + " " + word;
            if (st.wrap && !line.empty() && width(candidate) > local.w) {
                lines.push_back({line, width(line)});
                line = word;
            } else {
                line = candidate;
            }
            word.clear();
        };
        for (char ch : utf8) {
            if (ch == '\n') {
                flushWord();
                lines.push_back({line, width(line)});
                line.clear();
            } else if (ch == ' ' && st.wrap) {
                flushWord();
            } else {
                word.push_back(ch);
            }
        }
        flushWord();
        lines.push_back({line, width(line)});
    };
    // The same text in the same box is laid out once: breaking and shrinking measure every
    // word again and again, and most texts stay as they are for many frames.
    std::string& key = layoutKey_;
    key.assign(utf8);
    const float params[] = {st.size, local.w, local.h, st.lineSpacing, scale_, float(st.face), float(st.wrap),
                            float(st.shrinkToFit)};
    key.append(reinterpret_cast<const char*>(params), sizeof params);
    auto found = layouts_.find(key);
    if (found == layouts_.end()) {
        LaidOut fresh;
        layout(size, fresh.lines);
        if (st.shrinkToFit) {
            for (int guard = 0; guard < 40; ++guard) {
                float widest = 0;
                for (auto& l : fresh.lines) widest = std::max(widest, l.second);
                float height = float(fresh.lines.size()) * size * 1.25f * st.lineSpacing;
                if ((widest <= local.w + 0.5f && height <= local.h + 0.5f) || size <= 8) break;
                size *= 0.92f;
                layout(size, fresh.lines);
            }
        }
        fresh.size = size;
        found = layouts_.emplace(key, std::move(fresh)).first;
    }
    found->second.lastFrame = frame_;
    size = found->second.size;
    const auto& lines = found->second.lines;
    int px = std::max(4, int(std::lround(size * scale_)));
    if (!Fonts::Get(st.face, px)) return {};
    GlyphAtlas& atlas = Atlas(st.face, px);
    float unit = 1.0f / scale_;  // canvas units per atlas pixel
    float lineH = float(atlas.lineSkip()) * unit * st.lineSpacing;
    float blockH = lineH * float(lines.size());
    TextFit fit;
    fit.size = size;
    fit.height = blockH;
    fit.lines = int(lines.size());
    for (auto& l : lines) fit.width = std::max(fit.width, l.second);
    float top = local.y + local.h - (local.h - blockH) * (1 - st.alignY);

    const bool straight = m.b == 0 && m.c == 0 && std::fabs(m.a - 1) < 1e-4f && std::fabs(m.d - 1) < 1e-4f;
    auto emit = [&](Color color, Vec2 offset) {
        verts_.clear();
        indices_.clear();
        SDL_Color col = ToSdl(color);
        if (straight) {
            // Glyphs sit in the atlas at their drawn size: plain copies, no triangles.
            float y = top;
            for (auto& [text, w] : lines) {
                float x = local.x + (local.w - w) * st.alignX;
                if (const GlyphRun* run = ownPixels_ ? Run(atlas, text) : nullptr) {
                    // A line drawn before: one copy of its glyphs laid side by side.
                    if (run->image) {
                        Vec2 p = ToPixels(m.Apply({x + offset.x, y + offset.y}));
                        SDL_FRect dst{std::round(p.x), std::round(p.y), float(run->image->width()),
                                      float(run->image->height())};
                        Copy({nullptr, run->image.get()}, SDL_Rect{0, 0, run->image->width(), run->image->height()},
                             dst, col, SDL_BLENDMODE_BLEND);
                    }
                    y -= lineH;
                    continue;
                }
                for (size_t i = 0; i < text.size();) {
                    const auto& g = atlas.Get(NextCodepoint(text, i));
                    if (g.valid) {
                        Vec2 p = ToPixels(m.Apply({x + offset.x, y + offset.y}));
                        SDL_FRect dst{std::round(p.x), std::round(p.y), float(g.src.w), float(g.src.h)};
                        Copy({atlas.texture(), atlas.image()}, g.src, dst, col, SDL_BLENDMODE_BLEND);
                    }
                    x += float(g.advance) * unit;
                }
                y -= lineH;
            }
            ++drawCalls_;
            return;
        }
        float tw = 1024.f;
        float y = top;
        for (auto& [text, w] : lines) {
            float x = local.x + (local.w - w) * st.alignX;
            for (size_t i = 0; i < text.size();) {
                const auto& g = atlas.Get(NextCodepoint(text, i));
                if (g.valid) {
                    // A rendered glyph is a box from the pen position, its top at the line's ascent.
                    float gx = x + offset.x, gy = y + offset.y;
                    float gw = float(g.src.w) * unit, gh = float(g.src.h) * unit;
                    Vec2 c[4] = {{gx, gy - gh}, {gx + gw, gy - gh}, {gx + gw, gy}, {gx, gy}};
                    float u0 = float(g.src.x) / tw, v0 = float(g.src.y) / tw;
                    float u1 = float(g.src.x + g.src.w) / tw, v1 = float(g.src.y + g.src.h) / tw;
                    Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
                    int base = int(verts_.size());
                    for (int k = 0; k < 4; ++k) {
                        Vec2 p = ToPixels(m.Apply(c[k]));
                        verts_.push_back(SDL_Vertex{{p.x, p.y}, col, {uv[k].x, uv[k].y}});
                    }
                    for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
                }
                x += float(g.advance) * unit;
            }
            y -= lineH;
        }
        if (!verts_.empty()) {
            DrawOp op;
            op.kind = DrawOp::Kind::Geometry;
            op.texture = atlas.texture();
            op.image = atlas.image();
            Emit(op, verts_.data(), int(verts_.size()), indices_.data(), int(indices_.size()));
            ++drawCalls_;
        }
    };
    if (st.shadow.a > 0.001f) emit(st.shadow, st.shadowOffset);
    emit(st.color, {0, 0});
    return fit;
}

void Renderer::ApplyClip() {
    if (output_[0] == 0 && output_[1] == 0) SDL_GetRendererOutputSize(sdl_, &output_[0], &output_[1]);
    if (clips_.empty()) {
        clipPx_[0] = clipPx_[1] = 0;
        clipPx_[2] = output_[0];
        clipPx_[3] = output_[1];
        return;
    }
    Rect c = clips_.back();
    Vec2 a = ToPixels({c.x, c.y + c.h});
    Vec2 b = ToPixels({c.x + c.w, c.y});
    SDL_Rect r{int(std::floor(a.x)), int(std::floor(a.y)), int(std::ceil(b.x - a.x)), int(std::ceil(b.y - a.y))};
    PixelRect px = PixelRect{r.x, r.y, r.x + r.w, r.y + r.h} & PixelRect{0, 0, output_[0], output_[1]};
    clipPx_[0] = px.x0;
    clipPx_[1] = px.y0;
    clipPx_[2] = px.x1;
    clipPx_[3] = px.y1;
}

void Renderer::Emit(DrawOp& op, const SDL_Vertex* verts, int count, const int* idx, int indexCount) {
    if (output_[0] == 0 && output_[1] == 0) ApplyClip();
    op.clip = {clipPx_[0], clipPx_[1], clipPx_[2], clipPx_[3]};
    if (op.kind == DrawOp::Kind::Geometry) {
        // Triangles take the texture's modulation as it stands, or the renderer's blend mode;
        // our own pictures have none (the vertices carry the colour).
        if (op.image) {
            op.color = {255, 255, 255, 255};
            op.blend = SDL_BLENDMODE_BLEND;
        } else if (op.texture) {
            SDL_GetTextureColorMod(op.texture, &op.color.r, &op.color.g, &op.color.b);
            SDL_GetTextureAlphaMod(op.texture, &op.color.a);
            SDL_GetTextureBlendMode(op.texture, &op.blend);
        }
    }
    if (!list_->Add(op, verts, count, idx, indexCount)) return;  // nothing of it in sight
    if (recording_) return;
    // Outside a frame (a test drawing one call): made now, over what the target holds.
    Make(*list_, list_->ops.back(), PixelRect{0, 0, output_[0], output_[1]});
    list_->Clear();
    SDL_RenderSetClipRect(sdl_, nullptr);
    sdlClip_[0] = -1;
    invalid_ = true;
}

void Renderer::Fill(const SDL_FRect& dst, const SDL_Color& col) {
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.dst = dst;
    op.color = col;
    Emit(op);
}

void Renderer::Copy(Source tex, const SDL_Rect& src, const SDL_FRect& dst, const SDL_Color& col, int blendMode) {
    DrawOp op;
    op.kind = DrawOp::Kind::Copy;
    op.texture = tex.sdl;
    op.image = tex.soft;
    op.src = src;
    op.dst = dst;
    op.color = col;
    op.blend = SDL_BlendMode(blendMode);
    Emit(op);
}

void Renderer::Make(const DrawList& list, const DrawOp& op, const PixelRect& region) {
    const PixelRect c = op.clip & region;
    if (c.empty()) return;
    if (ownPixels_) {
        ++callsMade_;
        const SoftTarget t = OwnTarget();
        if (!t) return;
        switch (op.kind) {
            case DrawOp::Kind::Fill: soft::Fill(t, c, op.dst, op.color, op.blend); break;
            case DrawOp::Kind::Copy:
                if (op.image) soft::Copy(t, c, *op.image, op.src, op.dst, op.color, op.blend);
                break;
            case DrawOp::Kind::Geometry:
                soft::Triangles(t, c, op.image, &list.vertices[op.first], int(op.count),
                                op.indexCount ? &list.indices[op.firstIndex] : nullptr, int(op.indexCount),
                                op.image ? op.color : SDL_Color{255, 255, 255, 255}, op.blend);
                break;
        }
        return;
    }
    const SDL_Rect clip{c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
    if (sdlClip_[0] != c.x0 || sdlClip_[1] != c.y0 || sdlClip_[2] != c.x1 || sdlClip_[3] != c.y1) {
        SDL_RenderSetClipRect(sdl_, &clip);
        sdlClip_[0] = c.x0, sdlClip_[1] = c.y0, sdlClip_[2] = c.x1, sdlClip_[3] = c.y1;
    }
    ++callsMade_;
    switch (op.kind) {
        case DrawOp::Kind::Fill:
            SDL_SetRenderDrawBlendMode(sdl_, op.blend);
            SDL_SetRenderDrawColor(sdl_, op.color.r, op.color.g, op.color.b, op.color.a);
            SDL_RenderFillRectF(sdl_, &op.dst);
            if (op.blend != SDL_BLENDMODE_BLEND) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
            break;
        case DrawOp::Kind::Copy:
            SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
            SDL_SetTextureAlphaMod(op.texture, op.color.a);
            SDL_SetTextureBlendMode(op.texture, op.blend);
            SDL_RenderCopyF(sdl_, op.texture, &op.src, &op.dst);
            break;
        case DrawOp::Kind::Geometry:
            if (op.texture) {
                SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
                SDL_SetTextureAlphaMod(op.texture, op.color.a);
                SDL_SetTextureBlendMode(op.texture, op.blend);
            } else {
                SDL_SetRenderDrawBlendMode(sdl_, op.blend);
            }
            SDL_RenderGeometry(sdl_, op.texture, &list.vertices[op.first], int(op.count),
                               op.indexCount ? &list.indices[op.firstIndex] : nullptr, int(op.indexCount));
            break;
    }
}

void Renderer::Flush() {
    const PixelRect output{0, 0, output_[0], output_[1]};
    // A software target still holds the last frame: only where this one differs is drawn again.
    const bool keep = drawLess_ && software_ && !invalid_ && lastOutput_[0] == output_[0] &&
                      lastOutput_[1] == output_[1] && !last_->ops.empty();
    std::vector<PixelRect> regions = keep ? ChangedRegions(*last_, *list_, output, 12) : std::vector<PixelRect>{output};
    callsMade_ = 0;
    pixelsRedrawn_ = 0;
    sdlClip_[0] = -1;
    if (ownPixels_) frameSurface_ = target_ ? target_ : SDL_GetWindowSurface(window_);
    for (const PixelRect& region : regions) {
        pixelsRedrawn_ += region.area();
        VisibleOps(*list_, region, drawLess_, visible_);
        for (uint32_t k : visible_) Make(*list_, list_->ops[k], region);
    }
    frameSurface_ = nullptr;
    SDL_RenderSetClipRect(sdl_, nullptr);
    std::swap(list_, last_);
    list_->Clear();
    lastOutput_[0] = output_[0];
    lastOutput_[1] = output_[1];
    invalid_ = !drawLess_;
}

void Renderer::PushClip(Rect r) {
    if (!clips_.empty()) {
        Rect p = clips_.back();
        float x0 = std::max(p.x, r.x), y0 = std::max(p.y, r.y);
        float x1 = std::min(p.x + p.w, r.x + r.w), y1 = std::min(p.y + p.h, r.y + r.h);
        r = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    clips_.push_back(r);
    ApplyClip();
}

void Renderer::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
    ApplyClip();
}

void Renderer::DrawObject(Object& o, const Affine& parentM, float alpha) {
    if (!o.activeSelf() || o.destroyed()) return;
    Affine m = parentM * o.LocalTransform();
    if (auto* g = o.GetComponent<CanvasGroup>()) alpha *= g->alpha;
    if (alpha <= 0.001f) return;
    Rect local = o.LocalRect();
    bool clipped = false;
    if (auto* mask = o.GetComponent<RectMask>(); mask && mask->enabled()) {
        Vec2 a = m.Apply({local.x, local.y}), b = m.Apply({local.x + local.w, local.y + local.h});
        PushClip({std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)});
        clipped = true;
    }
    DrawContext ctx(*this, m, local, alpha);
    for (auto& c : o.components())
        if (c->enabled()) c->Draw(ctx);
    for (auto& ch : o.children()) DrawObject(*ch, m, alpha);
    if (clipped) PopClip();
}

void Renderer::DrawWorld(World& world) {
    drawCalls_ = 0;
    ++frame_;
    if (frame_ % 600 == 0) {
        // Pictures and scaled copies unused for ten seconds of frames are let go (the picture
        // cache may still hold the pixels, under its budget). The last frame's calls may name
        // them, and a new one may take an old one's address: the next frame is drawn whole.
        std::unordered_set<const void*> gone;
        for (auto& [name, t] : textures_)
            if (t.valid() && frame_ - t.lastFrame > 600) gone.insert(t.key());
        for (auto it = scaled_.begin(); it != scaled_.end();) {
            const bool own = textureNames_.count(it->second.sdl ? static_cast<const void*>(it->second.sdl)
                                                                : static_cast<const void*>(it->second.soft.get()));
            if (gone.count(it->second.owner) || (frame_ - it->second.lastFrame > 600 && !own)) {
                DestroyCopy(it->second.sdl, textureNames_);
                if (it->second.sdl || it->second.soft) invalid_ = true;
                it = scaled_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.valid() && gone.count(it->second.key())) {
                textureNames_.erase(it->second.key());
                if (it->second.sdl) SDL_DestroyTexture(it->second.sdl);
                invalid_ = true;
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (frame_ % 600 == 0) {
        for (auto it = layouts_.begin(); it != layouts_.end();) {
            if (frame_ - it->second.lastFrame > 600) it = layouts_.erase(it);
            else ++it;
        }
    }
    if (frame_ % 60 == 0) {
        // Lines of text not drawn for a second; the last frame may name a run let go.
        for (auto it = runs_.begin(); it != runs_.end();) {
            if (frame_ - it->second.lastFrame > 60) {
                if (it->second.image) invalid_ = true;
                it = runs_.erase(it);
            } else {
                ++it;
            }
        }
    }
    SDL_GetRendererOutputSize(sdl_, &output_[0], &output_[1]);
    clips_.clear();
    ApplyClip();
    list_->Clear();
    recording_ = true;
    const SDL_Color backdrop{12, 8, 30, 255};
    {
        // The clear, as a fill that replaces every pixel (it can then be cut to a region).
        DrawOp op;
        op.kind = DrawOp::Kind::Fill;
        op.blend = SDL_BLENDMODE_NONE;
        op.color = backdrop;
        op.dst = {0, 0, float(output_[0]), float(output_[1])};
        Emit(op);
    }
    Affine identity;
    for (auto& r : world.roots()) DrawObject(*r, identity, 1.0f);
    clips_.clear();
    ApplyClip();
    // Letterbox bars keep anything outside the canvas out of sight.
    if (offX_ > 0.5f) {
        const int w = int(std::ceil(offX_));
        FillBar({0, 0, w, outH_}, backdrop);
        FillBar({outW_ - w, 0, w, outH_}, backdrop);
    }
    if (offY_ > 0.5f) {
        const int h = int(std::ceil(offY_));
        FillBar({0, 0, outW_, h}, backdrop);
        FillBar({0, outH_ - h, outW_, h}, backdrop);
    }
    recording_ = false;
    Flush();
}

void Renderer::FillBar(const SDL_Rect& r, const SDL_Color& backdrop) {
    const Texture* back = barPicture_.empty() ? nullptr : GetTexture(barPicture_);
    if (!back) {
        Fill({float(r.x), float(r.y), float(r.w), float(r.h)}, backdrop);
        return;
    }
    // The picture spans the whole output, cut to the bar, so the bars continue the scene's own
    // backdrop.
    clipPx_[0] = r.x;
    clipPx_[1] = r.y;
    clipPx_[2] = r.x + r.w;
    clipPx_[3] = r.y + r.h;
    Copy({back->sdl, back->soft.get()}, SDL_Rect{0, 0, back->width, back->height}, SDL_FRect{0, 0, float(outW_), float(outH_)},
         SDL_Color{255, 255, 255, 255}, SDL_BLENDMODE_BLEND);
    ApplyClip();
}

void Renderer::Present() { SDL_RenderPresent(sdl_); }

SDL_Surface* Renderer::ReadPixels() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool Renderer::SavePng(const std::string& path) {
    SDL_Surface* s = ReadPixels();
    if (!s) {
        Log::Error("screenshot {}: {}", path, SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) Log::Error("screenshot {}: {}", path, IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace eng
