#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

#include "TestWorld.h"
#include "core/StartupCover.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Pictures.h"
#include "engine/ui/Widgets.h"

using namespace eng;

namespace {

// A content folder of generated pictures, the cache emptied before and after, the PNGs at
// twice their canvas size as the build makes them.
struct PictureFolder : TestWorld {
    PictureFolder() {
        Pictures::Reset();
        Pictures::SetSourceZoom(2);
        Pictures::SetOutputDensity(2);
        savedBudget = Pictures::Budget();
    }
    ~PictureFolder() {
        Pictures::Pause(false);
        Pictures::SetBudget(savedBudget);
        Pictures::Reset();
        Pictures::SetOutputDensity(2);
    }
    // A w x h picture filled by `pixel(x, y)` (ARGB).
    template <class F>
    void Png(const std::string& name, int w, int h, F pixel) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = pixel(x, y);
        auto path = dir / "pictures" / (name + ".png");
        std::filesystem::create_directories(path.parent_path());
        ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    void Solid(const std::string& name, int w, int h, Uint32 argb) {
        Png(name, w, h, [&](int, int) { return argb; });
    }
    static Uint32 At(const PicturePixels& p, int x, int y) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(p->surface->pixels) + y * p->surface->pitch)[x];
    }
    size_t savedBudget = 0;
};

// A software renderer over an offscreen surface, as headless runs draw.
struct Screen {
    SDL_Surface* surface;
    SDL_Renderer* sdl;
    std::unique_ptr<Renderer> renderer;
    Screen(int w, int h, Vec2 canvas) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<Renderer>(sdl);
        renderer->SetSoftwareTarget(surface);
        renderer->SetLayout(canvas, w, h);
    }
    ~Screen() {
        renderer.reset();
        Fonts::CloseAll();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    Uint32 Pixel(int x, int y) const {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch)[x];
    }
};

Image* Drawn(World& w, const std::string& name, Vec2 size) {
    Object* o = w.CreateRoot(name);
    o->rect().anchorMin = o->rect().anchorMax = {0, 0};
    o->rect().pivot = {0, 0};
    o->rect().sizeDelta = size;
    auto* img = o->AddComponent<Image>();
    img->picture = {name};
    return img;
}

}  // namespace

TEST(Pictures, APictureIsReadFromDiskOnceHoweverManySizesItIsDrawnAt) {
    PictureFolder f;
    f.Solid("ui/panel", 80, 40, 0xFF2040C0);
    Screen screen(200, 200, {200, 200});  // one pixel a canvas unit
    f.world.SetCanvasSize({200, 200});
    Image* img = Drawn(f.world, "ui/panel", {40, 20});
    // Each size drawn in three frames, so the renderer takes a copy of it.
    for (Vec2 size : {Vec2{40, 20}, Vec2{60, 30}, Vec2{90, 45}, Vec2{33, 17}, Vec2{120, 60}}) {
        img->obj().rect().sizeDelta = size;
        for (int i = 0; i < 3; ++i) screen.renderer->DrawWorld(f.world);
        EXPECT_EQ(screen.Pixel(int(size.x / 2), 199 - int(size.y / 2)), 0xFF2040C0u) << size.x;
    }
    const auto st = Pictures::stats();
    EXPECT_EQ(st.diskDecodes, 1);
    EXPECT_GE(st.scaledCopies, 4);  // the copies came from memory
    // Asking again for a size already made makes nothing new.
    const int copies = st.scaledCopies;
    auto again = Pictures::ScaledNow("ui/panel", 60, 30);
    ASSERT_TRUE(again.pixels);
    EXPECT_EQ(Pictures::stats().scaledCopies, copies);
    EXPECT_EQ(Pictures::stats().diskDecodes, 1);
}

// A copy at a new size is started in the background the second frame the size is drawn and
// taken the third: the frame thread need not wait for it, and sizes a tween passes through,
// or a picture drawn many times in one frame, start none.
TEST(Pictures, ScaledCopiesAreMadeAheadOfTheFrameThatTakesThem) {
    PictureFolder f;
    f.Solid("ui/panel", 80, 40, 0xFF2040C0);
    Screen screen(200, 200, {200, 200});
    f.world.SetCanvasSize({200, 200});
    std::vector<Image*> imgs;
    for (int k = 0; k < 3; ++k) imgs.push_back(Drawn(f.world, "ui/panel", {50, 25}));
    auto draw = [&] {
        screen.renderer->DrawWorld(f.world);
        SDL_RenderFlush(screen.sdl);
    };
    auto settled = [] {
        Pictures::WaitIdle();
        return Pictures::stats();
    };
    draw();  // decodes the picture itself
    const auto start = settled();

    // A size held for one frame at a time, as in a tween, is scaled live.
    for (int step = 0; step < 6; ++step) {
        for (Image* img : imgs) img->obj().rect().sizeDelta = {52.f + float(step) * 2, 26.f + float(step)};
        draw();
    }
    EXPECT_EQ(settled().scaledCopies, start.scaledCopies) << "three draws of a size in one frame are one frame";

    // Held still: the second frame starts the copy and does not wait for it.
    for (Image* img : imgs) img->obj().rect().sizeDelta = {70, 35};
    draw();
    draw();
    EXPECT_EQ(Pictures::stats().waits, start.waits) << "the copy is queued, not waited for";
    EXPECT_EQ(settled().scaledCopies, start.scaledCopies + 1);
    // The third takes it, made by then, and draws it.
    draw();
    draw();
    const auto end = settled();
    EXPECT_EQ(end.waits, start.waits);
    EXPECT_EQ(end.scaledCopies, start.scaledCopies + 1);
    EXPECT_EQ(screen.Pixel(35, 199 - 17), 0xFF2040C0u);
}

TEST(Pictures, AreKeptAtTheOutputsDensityAndShrinkWithoutDarkeningTheirEdges) {
    PictureFolder f;
    // Alternating columns: opaque white, and transparent black (what a rasteriser leaves
    // outside a shape). Halved, each pixel is half covered: white at half alpha, not grey.
    f.Png("ui/edge", 64, 32, [](int x, int) { return x % 2 ? 0x00000000u : 0xFFFFFFFFu; });
    struct Case { float output; float kept; int width; };
    for (Case c : {Case{2.0f, 2.0f, 64}, Case{1.0f, 1.0f, 32}, Case{1.12f, 1.125f, 36}, Case{3.0f, 2.0f, 64}}) {
        Pictures::Reset();
        Pictures::SetOutputDensity(c.output);
        EXPECT_FLOAT_EQ(Pictures::Density(), c.kept) << c.output;
        auto got = Pictures::Get("ui/edge");
        ASSERT_EQ(got.status, Pictures::Status::Ready) << got.error;
        EXPECT_EQ(got.pixels->width(), c.width) << c.output;
        EXPECT_NEAR(got.pixels->zoom, c.kept, 0.01f);
        if (c.width == 32) {
            const Uint32 p = PictureFolder::At(got.pixels, 10, 10);
            EXPECT_NEAR(int(p >> 24), 128, 2);
            EXPECT_EQ(p & 0xFFFFFF, 0xFFFFFFu) << std::hex << p;
        }
    }
    // Native size in canvas units does not depend on the density kept.
    Screen screen(100, 100, {200, 200});  // half a pixel a unit
    EXPECT_NEAR(screen.renderer->PictureSize({"ui/edge"}).x, 32.f, 0.6f);
    EXPECT_FLOAT_EQ(Pictures::Density(), 0.5f);
}

TEST(Pictures, TheSmallerRasterServesEveryDensityItIsDenseEnoughFor) {
    PictureFolder f;
    f.Solid("ui/two", 64, 32, 0xFFFF0000);         // at twice the authored size
    f.Solid("../pictures-1x/ui/two", 32, 16, 0xFF0000FF);  // at the authored size
    struct Case { float output; int width; Uint32 colour; };
    for (Case c : {Case{1.0f, 32, 0xFF0000FF}, Case{0.75f, 24, 0xFF0000FF}, Case{1.5f, 48, 0xFFFF0000}}) {
        Pictures::Reset();
        Pictures::SetOutputDensity(c.output);
        auto got = Pictures::Get("ui/two");
        ASSERT_TRUE(got.pixels) << got.error;
        EXPECT_EQ(got.pixels->width(), c.width) << c.output;
        EXPECT_EQ(PictureFolder::At(got.pixels, 3, 3), c.colour) << c.output;
        EXPECT_EQ(Pictures::stats().diskDecodes, 1);
    }
}

TEST(Pictures, TheBudgetLetsTheLeastRecentlyUsedGoAndADrawAfterwardsStillShowsIt) {
    PictureFolder f;
    f.Solid("a", 64, 64, 0xFFFF0000);
    f.Solid("b", 64, 64, 0xFF00FF00);
    f.Solid("c", 64, 64, 0xFF0000FF);
    const size_t one = 64 * 64 * 4;
    Pictures::SetBudget(2 * one);
    ASSERT_TRUE(Pictures::Get("a").pixels);
    ASSERT_TRUE(Pictures::Get("b").pixels);
    ASSERT_TRUE(Pictures::Get("a").pixels);  // a is now the more recent
    ASSERT_TRUE(Pictures::Get("c").pixels);  // b has to go
    EXPECT_EQ(Pictures::stats().evictions, 1);
    EXPECT_LE(Pictures::BytesHeld(), 2 * one);
    EXPECT_EQ(Pictures::stats().diskDecodes, 3);
    Pictures::Get("a");
    Pictures::Get("c");
    EXPECT_EQ(Pictures::stats().diskDecodes, 3) << "a and c were kept";

    // b is read again when next drawn, and drawn right.
    Screen screen(64, 64, {32, 32});
    f.world.SetCanvasSize({32, 32});
    Drawn(f.world, "b", {32, 32});
    screen.renderer->DrawWorld(f.world);
    EXPECT_EQ(screen.Pixel(32, 32), 0xFF00FF00u);
    EXPECT_EQ(Pictures::stats().diskDecodes, 4);
    EXPECT_LE(Pictures::BytesHeld(), 2 * one);
}

// Over the budget, a copy at another size goes before a picture read from disk, however long
// that picture has not been asked for: the copy is made again from memory, the picture would be
// read again (a result page's, preloaded with its scene and first shown at the run's end).
TEST(Pictures, OverTheBudgetCopiesGoBeforePicturesReadFromDisk) {
    PictureFolder f;
    f.Solid("a", 64, 64, 0xFFFF0000);
    f.Solid("b", 64, 64, 0xFF00FF00);
    const size_t one = 64 * 64 * 4, copy = 32 * 32 * 4;
    Pictures::SetBudget(2 * one + copy + 100);
    ASSERT_TRUE(Pictures::Get("a").pixels);
    ASSERT_TRUE(Pictures::Get("b").pixels);
    ASSERT_TRUE(Pictures::ScaledNow("a", 32, 32).pixels);
    ASSERT_TRUE(Pictures::ScaledNow("b", 32, 32).pixels);  // one of the four has to go
    EXPECT_EQ(Pictures::stats().evictions, 1);
    EXPECT_LE(Pictures::BytesHeld(), 2 * one + copy + 100);
    // a is the least recently used, and stays: the copy of it went.
    ASSERT_TRUE(Pictures::Get("a").pixels);
    ASSERT_TRUE(Pictures::Get("b").pixels);
    EXPECT_EQ(Pictures::stats().diskDecodes, 2);
    const int copies = Pictures::stats().scaledCopies;
    ASSERT_TRUE(Pictures::ScaledNow("b", 32, 32).pixels);
    EXPECT_EQ(Pictures::stats().scaledCopies, copies) << "the newer copy was kept";
    ASSERT_TRUE(Pictures::ScaledNow("a", 32, 32).pixels);
    EXPECT_EQ(Pictures::stats().scaledCopies, copies + 1) << "the older one is made again, from memory";
    EXPECT_EQ(Pictures::stats().diskDecodes, 2);
}

TEST(Pictures, BuildingALayoutStartsItsPicturesDecodingBeforeTheFirstDraw) {
    PictureFolder f;
    f.Solid("cover/back", 40, 40, 0xFF101010);
    f.Solid("ui/star", 20, 20, 0xFFFFD000);
    f.Solid("ui/unused", 20, 20, 0xFFFFFFFF);
    f.Write("layouts/parts/Star.json", R"({"name": "Star", "components": [{"type": "Image", "picture": "ui/star"}]})");
    f.Write("layouts/scenes/Cover.json", R"({"roots": [
        {"name": "Back", "components": [{"type": "Image", "picture": "cover/back"},
                                         {"type": "Text", "text": "ui/unknown"}]},
        {"name": "Star", "template": "parts/Star"}]})");
    EXPECT_EQ(Pictures::NamesIn(nlohmann::json::parse(R"({"a": ["ui/star", {"b": "cover/back"}], "c": "ui/nothing", "d": 3})")),
              (std::vector<std::string>{"ui/star", "cover/back"}));

    Pictures::Pause(true);
    f.world.LoadScene("Cover");
    const auto queued = Pictures::progress();
    EXPECT_EQ(queued.total, 2) << "the scene's picture and its template's, not the unused one";
    EXPECT_EQ(queued.done, 0);
    EXPECT_EQ(Pictures::stats().diskDecodes, 0);
    Pictures::Pause(false);
    Pictures::WaitIdle();
    EXPECT_TRUE(Pictures::progress().finished());
    EXPECT_EQ(Pictures::stats().diskDecodes, 2);

    Screen screen(80, 80, {40, 40});  // the density they were decoded for
    screen.renderer->DrawWorld(f.world);
    EXPECT_EQ(Pictures::stats().diskDecodes, 2) << "the draw found them decoded";
}

TEST(Pictures, TheCoverShowsItsOwnPicturesAndABarWhileTheRestTakeLong) {
    PictureFolder f;
    f.Solid("cover/back", 40, 40, 0xFF101010);
    for (int i = 0; i < 4; ++i) f.Solid("menu/p" + std::to_string(i), 40, 40, 0xFF808080);
    f.Write("layouts/scenes/Loading.json", R"({"roots": [{"name": "Cover", "components": [
            {"type": "Image", "picture": "cover/back"},
            {"type": "StartupCover", "progress": "./Bar", "progressFill": "./Bar/Fill"}],
        "children": [{"name": "Bar", "active": false, "children": [
            {"name": "Fill", "components": [{"type": "Image", "fillMethod": 1, "fillAmount": 0}]}]}]}]})");
    // The cover's picture is decoded while the scene wakes; the menu's wait behind it.
    f.world.LoadScene("Loading");
    Pictures::Pause(true);
    EXPECT_TRUE(Pictures::Peek("cover/back").pixels);
    Pictures::Preload({"menu/p0", "menu/p1", "menu/p2", "menu/p3"});
    EXPECT_TRUE(Pictures::DrawLate());

    Object* bar = f.world.Find("/Cover/Bar");
    ASSERT_TRUE(bar);
    f.Frames(3);  // 50 ms: not yet worth a bar
    EXPECT_FALSE(bar->activeSelf());
    f.Frames(6);
    EXPECT_TRUE(bar->activeSelf());
    Pictures::Pause(false);
    Pictures::WaitIdle();
    f.Frames(1);
    EXPECT_FALSE(bar->activeSelf());

    // Once the cover goes, the scene is drawn whole: nothing may come late.
    f.world.Find("/Cover")->SetActive(false);
    EXPECT_FALSE(Pictures::DrawLate());
}

TEST(Pictures, StoppingDropsWhatIsQueuedAndJoinsTheThreads) {
    PictureFolder f;
    for (int i = 0; i < 6; ++i) f.Solid("p" + std::to_string(i), 64, 64, 0xFF000000u | Uint32(i));
    Pictures::Pause(true);
    Pictures::Preload({"p0", "p1", "p2", "p3", "p4", "p5"});
    EXPECT_TRUE(Pictures::Running());
    Pictures::Reset();  // what the end of the process does: held threads are not waited out
    EXPECT_FALSE(Pictures::Running());
    EXPECT_EQ(Pictures::stats().diskDecodes, 0);
    Pictures::Pause(false);
    // Dropped pictures are decoded again when asked for.
    auto got = Pictures::Get("p3");
    ASSERT_EQ(got.status, Pictures::Status::Ready);
    EXPECT_EQ(PictureFolder::At(got.pixels, 5, 5), 0xFF000003u);
    EXPECT_EQ(Pictures::Get("missing").status, Pictures::Status::Missing);
}
