#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <string>
#include <memory>

#include "TestWorld.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Widgets.h"

using namespace eng;

// The software renderer's shortcuts (solid rows copied without blending, parts of pictures cut
// from their scaled copies, translucent fills blended in place) draw what the general path draws.
namespace {
struct Target {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 300, 300, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>(sdl);
    explicit Target(bool inPlace) {
        renderer->SetLayout({300, 300}, 300, 300);
        if (inPlace) renderer->SetSoftwareTarget(surface);
    }
    ~Target() {
        renderer.reset();
        Fonts::CloseAll();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    uint32_t At(int x, int y) const {
        return static_cast<const uint32_t*>(surface->pixels)[size_t(y) * size_t(surface->pitch / 4) + size_t(x)];
    }
    // Largest difference of one channel between two targets.
    int Diff(const Target& o) const {
        int worst = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                for (int shift = 0; shift < 32; shift += 8)
                    worst = std::max(worst, std::abs(int((At(x, y) >> shift) & 0xFF) - int((o.At(x, y) >> shift) & 0xFF)));
        return worst;
    }
};

struct Scene {
    World world;
    Scene() {
        Resources::SetRoots({QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR});
        world.SetCanvasSize({300, 300});
    }
    Image* Add(const char* picture, Vec2 pos, Vec2 size, Color c = Color::White()) {
        Object* o = world.CreateRoot("O");
        o->rect().anchoredPosition = pos;
        o->rect().sizeDelta = size;
        auto* img = o->AddComponent<Image>();
        if (picture) img->picture = {picture};
        img->color = c;
        return img;
    }
    void Draw(Target& t, int times = 3) {
        for (int i = 0; i < times; ++i) t.renderer->DrawWorld(world);
    }
};
}  // namespace

TEST(SoftwareFastPaths, TranslucentFillsBlendInPlaceLikeTheGeneralPath) {
    Scene s;
    s.Add("ui/button_wide_orange", {0, 40}, {260, 90});
    s.Add(nullptr, {20, 0}, {200, 200}, {1, 1, 1, 0.3f});
    s.Add(nullptr, {-40, -60}, {120, 80}, {0.2f, 0.9f, 0.4f, 0.75f});
    Target general(false), inPlace(true);
    s.Draw(general);
    s.Draw(inPlace);
    EXPECT_LE(general.Diff(inPlace), 2);
    EXPECT_NE(inPlace.At(150, 150), general.At(0, 0)) << "the fill was drawn";
}

TEST(SoftwareFastPaths, SolidRowsCopiedWithoutBlendingLookTheSame) {
    // The tray has see-through rows at its top; at a hair below full opacity every row blends.
    Scene solid, blended;
    solid.Add("cover/background", {0, 0}, {300, 300});
    blended.Add("cover/background", {0, 0}, {300, 300}, {1, 1, 1, 254.f / 255});
    solid.Add("play/button_bar", {0, -60}, {300, 130});
    blended.Add("play/button_bar", {0, -60}, {300, 130}, {1, 1, 1, 254.f / 255});
    for (bool own : {false, true}) {
        Target a(own), b(own);
        solid.Draw(a);
        blended.Draw(b);
        EXPECT_LE(a.Diff(b), 3) << (own ? "our drawing" : "SDL's");
    }
}

TEST(SoftwareFastPaths, APartOfAPictureIsCutFromItsWholeScaledCopy) {
    Scene half, whole;
    Image* h = half.Add("play/trophy_bar_fill", {0, 0}, {260, 18});
    h->fillMethod = FillMethod::Horizontal;
    h->fillAmount = 0.5f;
    whole.Add("play/trophy_bar_fill", {0, 0}, {260, 18});
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "our drawing" : "SDL's");
        Target a(own), b(own);
        half.Draw(a);
        whole.Draw(b);
        // The left half matches the whole bar pixel for pixel; the right half is empty.
        int worst = 0;
        for (int y = 141; y < 159; ++y)
            for (int x = 25; x < 145; ++x) worst = std::max(worst, int(a.At(x, y) != b.At(x, y)));
        EXPECT_EQ(worst, 0);
        EXPECT_EQ(a.At(250, 150), a.At(290, 150)) << "nothing drawn right of the filled part";
        EXPECT_NE(b.At(250, 150), b.At(290, 150));
    }
}

// SDL's software renderer has a shortcut for quads that line up with the pixel grid; a picture
// turned by a quarter or a half turn must still come out turned, as it does a hair off that angle.
TEST(SoftwareFastPaths, PicturesTurnedByQuarterTurnsAreDrawnTurnedNotMirrored) {
    for (int way = 0; way < 8; ++way) {
        const float turn = std::array{90.f, -90.f, 180.f, 270.f}[size_t(way % 4)];
        const bool own = way >= 4;
        SCOPED_TRACE(std::to_string(turn) + (own ? " our drawing" : " SDL's"));
        Target exact(own), near(own);
        for (int k = 0; k < 2; ++k) {
            Scene s;
            // Longer than high, with its shade band along one side: no turn looks like another.
            Image* img = s.Add("ui/button_wide_green", {20, -10}, {240, 90});
            img->obj().rect().localRotation = turn + (k ? 0.05f : 0.f);
            s.Draw(k ? near : exact);
        }
        int differing = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) {
                int most = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    most = std::max(most, std::abs(int((exact.At(x, y) >> shift) & 0xFF) - int((near.At(x, y) >> shift) & 0xFF)));
                differing += most > 100;
            }
        // A twentieth of a degree moves the long edges by a pixel; drawn unturned, over 4000 differ.
        EXPECT_LT(differing, 1000) << "pixels that differ between the exact and the nearby turn";
    }
}

// A mask with nothing left of it (a list scrolled or squeezed to nothing) shows nothing of what
// it holds: translucent fills, which are blended straight into the target, included.
TEST(SoftwareFastPaths, NothingShowsThroughAnEmptyMask) {
    Scene s;
    Object* canvas = s.world.CreateRoot("Canvas");
    canvas->rect().sizeDelta = {300, 300};
    Object* mask = canvas->AddChild("Mask");
    mask->rect().sizeDelta = {200, 0};
    mask->AddComponent<RectMask>();
    Object* fill = mask->AddChild("Fill");
    fill->rect().sizeDelta = {200, 200};
    fill->AddComponent<Image>()->color = {1, 1, 1, 0.5f};
    Object* picture = mask->AddChild("Picture");
    picture->rect().sizeDelta = {200, 60};
    picture->AddComponent<Image>()->picture = {"ui/button_wide_green"};
    Target t(true);
    s.Draw(t);
    int drawn = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) drawn += t.At(x, y) != t.At(0, 0);
    EXPECT_EQ(drawn, 0);
}

// A picture at its own pixel size with whole-pixel edges: drawn 1:1, nothing sampled.
void AddAtOwnSize(Scene& s, Renderer& r, const char* picture, Vec2 at, Color c = Color::White()) {
    const Vec2 size = r.PictureSize(Picture{picture});
    ASSERT_GT(size.x, 0);
    auto half = [](float v) { return v / 2 - std::floor(v / 2); };
    s.Add(picture, {at.x + half(size.x), at.y + half(size.y)}, size, c);
}

// Our own drawing (what the headless game and a GPU-less window use) against SDL's software
// renderer drawing the same scene from textures: the same pictures, tints, texts and turns.
// Copies at their own size and fills agree to the rounding of a channel; what is sampled
// (turned pictures, text, a picture scaled live) may differ along edges, by a few pixels.
TEST(SoftwareFastPaths, OurOwnDrawingLooksLikeSDLs) {
    struct Case {
        const char* name;
        std::function<void(Scene&, Renderer&)> build;
        int worstChannel;       // exact cases: the largest difference of a channel
        double sampledShare;    // sampled cases: the share of pixels differing by over 64
    };
    const std::vector<Case> cases = {
        {"picture at its own size over a picture",
         [](Scene& s, Renderer& r) {
             s.Add("cover/background", {0, 0}, {300, 300});
             AddAtOwnSize(s, r, "ui/button_wide_orange", {0, 0});
         },
         3, 0},
        {"tinted and translucent picture",
         [](Scene& s, Renderer& r) {
             s.Add("cover/background", {0, 0}, {300, 300});
             AddAtOwnSize(s, r, "ui/button_wide_green", {10, 20}, {0.6f, 0.8f, 1.0f, 0.55f});
         },
         3, 0},
        {"translucent fills over one another",
         [](Scene& s, Renderer&) {
             s.Add(nullptr, {0, 0}, {300, 300}, {0.1f, 0.2f, 0.5f, 1});
             s.Add(nullptr, {20, 0}, {200, 200}, {1, 1, 1, 0.3f});
             s.Add(nullptr, {-40, -60}, {120, 80}, {0.2f, 0.9f, 0.4f, 0.75f});
         },
         2, 0},
        {"turned picture",
         [](Scene& s, Renderer&) {
             s.Add(nullptr, {0, 0}, {300, 300}, {0.1f, 0.2f, 0.5f, 1});
             Image* img = s.Add("ui/button_wide_green", {0, 0}, {220, 80});
             img->obj().rect().localRotation = 33;
         },
         255, 0.02},
        {"turned untextured quad, translucent",
         [](Scene& s, Renderer&) {
             s.Add(nullptr, {0, 0}, {300, 300}, {0.1f, 0.2f, 0.5f, 1});
             Image* img = s.Add(nullptr, {0, 0}, {180, 120}, {1, 0.5f, 0.2f, 0.6f});
             img->obj().rect().localRotation = -20;
         },
         255, 0.02},
        {"text, straight and turned",
         [](Scene& s, Renderer&) {
             s.Add(nullptr, {0, 0}, {300, 300}, {0.1f, 0.2f, 0.5f, 1});
             for (float turn : {0.f, 15.f}) {
                 Object* o = s.world.CreateRoot("Text");
                 o->rect().anchoredPosition = {0, turn > 0 ? -60.f : 60.f};
                 o->rect().sizeDelta = {280, 80};
                 o->rect().localRotation = turn;
                 auto* t = o->AddComponent<Text>();
                 t->text = "Quick brown 123";
                 t->fontSize = 36;
                 t->color = {1, 0.9f, 0.3f, 1};
             }
         },
         255, 0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        Target sdl(false), own(true);
        c.build(s, *sdl.renderer);
        s.Draw(sdl);
        s.Draw(own);
        ASSERT_TRUE(own.renderer->drawsOwnPixels());
        ASSERT_FALSE(sdl.renderer->drawsOwnPixels());
        int worst = 0, differing = 0, drawn = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) {
                int most = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    most = std::max(most, std::abs(int((sdl.At(x, y) >> shift) & 0xFF) - int((own.At(x, y) >> shift) & 0xFF)));
                worst = std::max(worst, most);
                differing += most > 64;
                drawn += own.At(x, y) != own.At(0, 0);
            }
        EXPECT_LE(worst, c.worstChannel);
        EXPECT_LE(double(differing) / (300.0 * 300.0), c.sampledShare);
        EXPECT_GT(drawn, 2000) << "the scene drew something over its backdrop";
    }
}

// A software renderer for a window: we draw into the window's own surface, which is made anew
// when the window changes size; the next frame fills the new size.
TEST(SoftwareFastPaths, AWindowsSurfaceIsDrawnIntoAndFollowsTheWindowsSize) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 200, 300, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        Renderer renderer(sdl);
        Scene s;
        s.world.SetCanvasSize({200, 300});
        s.Add(nullptr, {0, 0}, {200, 300}, {0.9f, 0.1f, 0.1f, 1});
        s.Add("ui/button_wide_green", {0, 0}, {120, 50});
        for (SDL_Point size : {SDL_Point{200, 300}, SDL_Point{260, 390}, SDL_Point{120, 180}}) {
            SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
            SDL_SetWindowSize(window, size.x, size.y);
            SDL_PumpEvents();
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(sdl, &w, &h);
            renderer.SetLayout({200, 300}, w, h);
            ASSERT_TRUE(renderer.drawsOwnPixels());
            for (int i = 0; i < 2; ++i) renderer.DrawWorld(s.world);
            SDL_Surface* shot = renderer.ReadPixels();
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(shot->w, w);
            EXPECT_EQ(shot->h, h);
            auto at = [&](int x, int y) {
                const auto* p = static_cast<const uint8_t*>(shot->pixels) + size_t(y) * size_t(shot->pitch) + size_t(x) * 4;
                return std::array<int, 3>{p[0], p[1], p[2]};
            };
            // The red backdrop reaches every corner of the canvas; the picture sits in the middle.
            for (SDL_Point c : {SDL_Point{2, 2}, SDL_Point{w - 3, h - 3}}) {
                const auto px = at(c.x, c.y);
                EXPECT_GT(px[0], 200);
                EXPECT_LT(px[1], 60);
            }
            const auto mid = at(w / 2, h / 2);
            EXPECT_GT(mid[1], mid[0]) << "the green picture in the middle";
            SDL_FreeSurface(shot);
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    // Video stays up to the end of the process: the display libraries SDL loads keep a few
    // bytes for good, which the leak check knows them by only while they are loaded.
}
