// Drawing less (calls hidden under opaque ones left out, only the changed parts of a frame drawn
// again) must leave exactly the picture that drawing every call of every frame leaves: the same
// frames are drawn by two renderers, one drawing less, one not, and compared pixel for pixel.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/Data.h"
#include "core/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/input/Input.h"
#include "engine/net/HttpGet.h"
#include "engine/net/TimeServer.h"
#include "engine/render/DrawList.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/World.h"
#include "engine/storage/Storage.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Widgets.h"
#include "menu/MenuManager.h"
#include "presentation/MenuAnimation.h"
#include "tests/play/PlayWorld.h"

using namespace eng;

namespace {

// One software target and its renderer.
struct Target {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 600, 1140, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>(sdl);
    explicit Target(bool drawLess) {
        renderer->SetLayout({600, 1140}, 600, 1140);
        renderer->SetSoftwareTarget(surface);
        renderer->SetDrawLess(drawLess);
    }
    ~Target() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
};

// Draws each frame both ways and counts the frames whose pictures differ; the first such pair is
// kept as PNGs in the build tree to look at.
struct Twin {
    Target less{true}, every{false};
    std::string name;
    int frames = 0, differing = 0;
    int64_t redrawn = 0, whole = 0;
    explicit Twin(std::string n) : name(std::move(n)) {}
    ~Twin() { Fonts::CloseAll(); }

    void Draw(World& world) {
        less.renderer->DrawWorld(world);
        every.renderer->DrawWorld(world);
        SDL_RenderFlush(less.sdl);
        SDL_RenderFlush(every.sdl);
        ++frames;
        redrawn += less.renderer->pixelsRedrawn();
        whole += int64_t(600) * 1140;
        const size_t bytes = size_t(less.surface->pitch) * size_t(less.surface->h);
        if (std::memcmp(less.surface->pixels, every.surface->pixels, bytes) == 0) return;
        if (differing++ == 0) {
            const auto dir = std::filesystem::path(QUORREL_BINARY_DIR) / "draw_less_shots";
            std::filesystem::create_directories(dir);
            IMG_SavePNG(less.surface, (dir / (name + "-less.png")).string().c_str());
            IMG_SavePNG(every.surface, (dir / (name + "-every.png")).string().c_str());
            ADD_FAILURE() << name << ": frame " << frames << " differs, first at pixel " << FirstDifference();
        }
    }
    std::string FirstDifference() const {
        auto* a = static_cast<const uint32_t*>(less.surface->pixels);
        auto* b = static_cast<const uint32_t*>(every.surface->pixels);
        for (int i = 0; i < 600 * 1140; ++i)
            if (a[i] != b[i]) return std::to_string(i % 600) + "," + std::to_string(i / 600);
        return "none";
    }
    // Drawing less has to save something on these scenes, or the comparison proves little.
    void ExpectSaved(double atMost) const {
        EXPECT_EQ(differing, 0) << name;
        ASSERT_GT(frames, 0);
        EXPECT_LT(double(redrawn) / double(whole), atMost) << name << ": share of pixels drawn again";
    }
};

TEST(DrawList, ChangedRegionsHoldEveryChangeAndNothingElse) {
    auto fill = [](DrawList& l, float x, float y, float w, float h, Uint8 a = 255) {
        DrawOp op;
        op.kind = DrawOp::Kind::Fill;
        op.dst = {x, y, w, h};
        op.color = {10, 20, 30, a};
        op.clip = {0, 0, 600, 1140};
        l.Add(op);
    };
    const PixelRect out{0, 0, 600, 1140};
    DrawList a, b;
    for (DrawList* l : {&a, &b}) {
        fill(*l, 0, 0, 600, 1140);
        fill(*l, 10, 10, 50, 50);
    }
    EXPECT_TRUE(ChangedRegions(a, b, out, 6).empty()) << "the same calls";

    // A call moved: where it was and where it is.
    fill(a, 100, 100, 20, 20);
    fill(b, 100, 400, 20, 20);
    auto moved = ChangedRegions(a, b, out, 6);
    ASSERT_FALSE(moved.empty());
    auto holds = [&](const PixelRect& r) {
        for (auto& m : moved)
            if (m.contains(r)) return true;
        return false;
    };
    EXPECT_TRUE(holds({100, 100, 120, 120}));
    EXPECT_TRUE(holds({100, 400, 120, 420}));
    for (auto& m : moved) EXPECT_FALSE(m.contains({10, 10, 60, 60})) << "the unchanged call is not drawn again";

    // A call added in the middle: the calls after it pair up again.
    DrawList c = b, d;
    fill(d, 0, 0, 600, 1140);
    fill(d, 300, 700, 10, 10, 128);
    fill(d, 10, 10, 50, 50);
    fill(d, 100, 400, 20, 20);
    auto added = ChangedRegions(c, d, out, 6);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added[0].contains({300, 700, 310, 710}));
    EXPECT_FALSE(added[0].contains({10, 10, 60, 60}));

    // A picture drawn at another size is never cut: a region that touches it grows over it.
    DrawList e = d, f = d;
    DrawOp scaled;
    scaled.kind = DrawOp::Kind::Copy;
    scaled.texture = reinterpret_cast<SDL_Texture*>(0x1000);
    scaled.src = {0, 0, 10, 10};
    scaled.dst = {200, 200, 100, 100};
    scaled.clip = {0, 0, 600, 1140};
    e.Add(scaled);
    f.Add(scaled);
    fill(e, 250, 250, 4, 4, 100);
    fill(f, 251, 250, 4, 4, 100);
    auto cut = ChangedRegions(e, f, out, 6);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_TRUE(cut[0].contains({200, 200, 300, 300}));
}

// A backdrop that moved changes every pixel: the whole output is one region, however the calls
// after it pair, and what did not change before it is not a region of its own.
TEST(DrawList, AMovedBackdropMakesTheWholeOutputOneRegion) {
    const PixelRect out{0, 0, 600, 1140};
    auto list = [](float backX, float spriteY, bool extra) {
        DrawList l;
        DrawOp op;
        op.clip = {0, 0, 600, 1140};
        op.kind = DrawOp::Kind::Fill;
        op.blend = SDL_BLENDMODE_NONE;
        op.color = {1, 2, 3, 255};
        op.dst = {0, 0, 600, 1140};
        l.Add(op);
        op.kind = DrawOp::Kind::Copy;
        op.blend = SDL_BLENDMODE_BLEND;
        op.texture = reinterpret_cast<SDL_Texture*>(0x1000);
        op.color = {255, 255, 255, 255};
        op.src = {0, 0, 720, 1400};
        op.dst = {backX, -130, 720, 1400};
        l.Add(op);
        for (int k = 0; k < 30; ++k) {
            op.texture = reinterpret_cast<SDL_Texture*>(0x2000);
            op.src = {0, 0, 40, 40};
            op.dst = {float(k % 10) * 60, spriteY + float(k / 10) * 300, 40, 40};
            l.Add(op);
        }
        if (extra) {
            op.dst = {500, 1000, 40, 40};
            l.Add(op);
        }
        return l;
    };
    struct Case {
        const char* what;
        float backBefore, backNow, spriteBefore, spriteNow;
        bool extraBefore, extraNow;
    };
    for (const Case& c : {Case{"the backdrop alone moved", -60, -65, 100, 100, false, false},
                          Case{"it and every sprite moved", -60, -52, 100, 131, false, false},
                          Case{"it moved and a sprite came", -60, -61, 100, 100, false, true},
                          Case{"it moved and a sprite went", -60, -61, 100, 100, true, false}}) {
        const auto regions = ChangedRegions(list(c.backBefore, c.spriteBefore, c.extraBefore),
                                            list(c.backNow, c.spriteNow, c.extraNow), out, 12);
        ASSERT_EQ(regions.size(), 1u) << c.what;
        EXPECT_EQ(regions[0], out) << c.what;
    }
    // Still backdrop: only the sprites' places.
    const auto still = ChangedRegions(list(-60, 100, false), list(-60, 131, false), out, 12);
    int64_t area = 0;
    for (auto& r : still) area += r.area();
    EXPECT_LT(area, out.area() / 2);
    EXPECT_TRUE(ChangedRegions(list(-60, 100, false), list(-60, 100, false), out, 12).empty());
}

TEST(DrawList, CallsUnderAnOpaqueOneAreLeftOut) {
    DrawList l;
    auto add = [&](DrawOp::Kind kind, SDL_FRect dst, Uint8 a, SDL_BlendMode mode = SDL_BLENDMODE_BLEND) {
        DrawOp op;
        op.kind = kind;
        op.dst = dst;
        op.color = {1, 2, 3, a};
        op.blend = mode;
        op.src = {0, 0, int(dst.w), int(dst.h)};
        op.texture = kind == DrawOp::Kind::Copy ? reinterpret_cast<SDL_Texture*>(0x1000) : nullptr;
        op.clip = {0, 0, 600, 1140};
        l.Add(op);
    };
    add(DrawOp::Kind::Fill, {0, 0, 600, 1140}, 255, SDL_BLENDMODE_NONE);  // 0: the clear
    add(DrawOp::Kind::Copy, {0, 0, 600, 1140}, 255);                       // 1: a page, translucent edges
    add(DrawOp::Kind::Fill, {50, 50, 20, 20}, 200);                        // 2: under the panel
    add(DrawOp::Kind::Fill, {590, 50, 20, 20}, 200);                       // 3: sticks out of it
    add(DrawOp::Kind::Copy, {40, 40, 560, 500}, 255, SDL_BLENDMODE_NONE);  // 4: a solid panel
    add(DrawOp::Kind::Fill, {60, 60, 10, 10}, 255);                        // 5: on it
    std::vector<uint32_t> shown;
    VisibleOps(l, {0, 0, 600, 1140}, true, shown);
    EXPECT_EQ(shown, (std::vector<uint32_t>{0, 1, 3, 4, 5}));
    // Inside the panel only the panel and what is on it.
    VisibleOps(l, {45, 45, 100, 100}, true, shown);
    EXPECT_EQ(shown, (std::vector<uint32_t>{4, 5}));
    VisibleOps(l, {45, 45, 100, 100}, false, shown);
    EXPECT_EQ(shown, (std::vector<uint32_t>{0, 1, 2, 4, 5}));
}

// A menu-like screen: a backdrop, a masked list scrolled a little each frame, and a window that
// opens over a shade fading in, with text; some frames change nothing at all.
TEST(DrawLess, ScrollListUnderAShadeMatchesDrawingEverything) {
    Resources::SetRoots({QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR});
    World world;
    world.SetCanvasSize({600, 1140});
    Object* canvas = world.CreateRoot("Canvas");
    canvas->rect().sizeDelta = {600, 1140};
    auto full = [](Object* o) {
        o->rect().anchorMin = {0, 0};
        o->rect().anchorMax = {1, 1};
        o->rect().sizeDelta = {0, 0};
    };
    Object* back = canvas->AddChild("Backdrop");
    full(back);
    back->AddComponent<Image>()->picture = {"cover/background"};
    Object* viewport = canvas->AddChild("Viewport");
    viewport->rect().sizeDelta = {460, 600};
    viewport->AddComponent<RectMask>();
    viewport->AddComponent<Image>()->color = {0, 0, 0, 0.3f};
    Object* content = viewport->AddChild("Content");
    content->rect().sizeDelta = {440, 1800};
    for (int i = 0; i < 18; ++i) {
        Object* row = content->AddChild("Row");
        row->rect().anchoredPosition = {0, 850.f - float(i) * 100.f};
        row->rect().sizeDelta = {420, 90};
        auto* img = row->AddComponent<Image>();
        img->picture = {i % 2 ? "ui/button_green" : "ui/button_blue"};
        Object* label = row->AddChild("Label");
        full(label);
        auto* text = label->AddComponent<Text>();
        text->text = "Row " + std::to_string(i);
        text->fontSize = 36;
    }
    Object* shade = canvas->AddChild("Shade");
    full(shade);
    shade->AddComponent<Image>()->picture = {"ui/shade"};
    auto* shadeGroup = shade->AddComponent<CanvasGroup>();
    Object* window = canvas->AddChild("Window");
    window->rect().sizeDelta = {480, 520};
    window->AddComponent<Image>()->picture = {"ui/panel"};
    Object* title = window->AddChild("Title");
    full(title);
    title->AddComponent<Text>()->text = "A window over the list";

    Twin twin("scroll-shade");
    for (int frame = 0; frame < 150; ++frame) {
        // Scrolls for a second, stands still, then the window opens over the shade and the list
        // moves on under it.
        if (frame < 60 || frame >= 110) content->rect().anchoredPosition.y += 7.f;
        shade->SetActive(frame >= 80);
        window->SetActive(frame >= 80);
        shadeGroup->alpha = std::min(1.f, float(frame - 80) / 20.f);
        window->rect().localScale = Vec2{1, 1} * std::min(1.f, 0.5f + float(frame - 80) / 40.f);
        world.Step(1 / 60.f);
        twin.Draw(world);
    }
    twin.ExpectSaved(0.75);
}

// A shaking backdrop (every pixel changes) in turns with a still one, under sprites that move,
// a turned one among them, and a bar that fills: the whole frame and its parts drawn again in turn.
TEST(DrawLess, AShakingBackdropInTurnsWithAStillOneMatchesDrawingEverything) {
    Resources::SetRoots({QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR});
    World world;
    world.SetCanvasSize({600, 1140});
    Object* canvas = world.CreateRoot("Canvas");
    canvas->rect().sizeDelta = {600, 1140};
    Object* back = canvas->AddChild("Backdrop");
    back->rect().sizeDelta = {720, 1400};
    back->AddComponent<Image>()->picture = {"cover/background"};
    std::vector<Object*> sprites;
    for (int i = 0; i < 8; ++i) {
        Object* o = canvas->AddChild("Sprite");
        o->rect().sizeDelta = {90, 60};
        o->rect().anchoredPosition = {-220.f + float(i) * 60, -300.f + float(i) * 70};
        o->AddComponent<Image>()->picture = {i % 2 ? "ui/button_green" : "ui/button_blue"};
        sprites.push_back(o);
    }
    Object* bar = canvas->AddChild("Bar");
    bar->rect().sizeDelta = {260, 18};
    bar->rect().anchoredPosition = {0, 480};
    auto* fill = bar->AddComponent<Image>();
    fill->picture = {"play/trophy_bar_fill"};
    fill->fillMethod = FillMethod::Horizontal;

    Twin twin("shake");
    for (int frame = 0; frame < 120; ++frame) {
        // Shakes in bursts of ten frames, whole pixels and fractions.
        const bool shaking = (frame / 10) % 2 == 0;
        back->rect().anchoredPosition = shaking ? Vec2{float((frame * 7) % 11) - 5.f, float((frame * 5) % 9) * 0.5f - 2.f}
                                                : Vec2{0, 0};
        for (size_t i = 0; i < sprites.size(); ++i) {
            if ((frame + int(i)) % 3 == 0) sprites[i]->rect().anchoredPosition.y += 9.f;
            if (i == 3) sprites[i]->rect().localRotation = float(frame) * 4.f;
        }
        fill->fillAmount = float(frame % 60) / 60.f;
        world.Step(1 / 60.f);
        twin.Draw(world);
    }
    EXPECT_EQ(twin.differing, 0);
    EXPECT_LT(double(twin.redrawn) / double(twin.whole), 0.9) << "the still frames draw less";
}

// The menu as the game runs it, while the experience bar fills and rewards fly, then over its
// other pages and a big window.
TEST(DrawLess, MenuPagesMatchDrawingEverything) {
    namespace fs = std::filesystem;
    Resources::SetRoots({QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR});
    const fs::path dir = fs::temp_directory_path() / ("quorrel-draw-less-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    storage::SetDataDirectory(dir.string());
    TimeServerOptions o;
    o.at = *DateTime::Parse("2026-12-23T09:00:00");
    o.logRequests = false;
    TimeServer server(o);
    ASSERT_GT(server.Start("127.0.0.1", 0), 0);
    SaveManager::SetTimeServerUrl(server.Url());
    {
        auto d = SaveFile::NewRecord();
        d->level = 5;
        d->exp = 8000;
        d->rewardExp = 200000;
        d->lastloginTime = o.at->Ticks() - 60LL * DateTime::TicksPerSecond;
        for (int id : {1, 2, 3, 4, 7, 8, 10}) d->unlockGame->push_back(std::make_shared<GameRecordData>(id));
        auto bytes = SaveFile::Encode(*d);
        ASSERT_TRUE(bytes.ok());
        std::ofstream out(dir / "quorrel", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.value().data()), std::streamsize(bytes.value().size()));
    }
    {
        World world;
        Time::Reset();
        Input::Reset();
        world.LoadScene("Menu 2");
        Twin twin("menu");
        auto step = [&](int n) {
            for (int i = 0; i < n; ++i) {
                auto& http = HttpClient::Global();
                while (http.pending() > 0) http.Poll(5);
                Input::BeginFrame();
                world.Step(1 / 60.f);
                twin.Draw(world);
            }
        };
        step(90);
        ASSERT_NE(MenuManager::current, nullptr);
        for (int burst = 0; burst < 3; ++burst) {
            if (MenuAnimation::instance)
                MenuAnimation::instance->RewardsGetBurst(20, Picture{"rewards/reward_1"}, {300, 500}, {340, 1090});
            step(30);
        }
        step(60);  // settles
        for (Page page : {Page::Missions, Page::Shop, Page::Upgrades, Page::Browser}) {
            MenuManager::current->ToOtherMainPage(page);
            step(50);
        }
        MenuManager::current->OpenBigWindow(BigWindow::Stats);
        step(60);
        MenuManager::current->CloseBigWindow();
        step(40);
        twin.ExpectSaved(0.8);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Play frames of a few games, each played by the demo player from the count-in on.
TEST(DrawLess, GamePlayFramesMatchDrawingEverything) {
    for (uint16_t id : {1, 5, 13, 17, 20}) {
        PlayWorld play;
        play.world.CreateRoot("Bot")->AddComponent<AutoPlayer>()->Seed(5);
        play.Start(id);
        Twin twin("game-" + std::to_string(id));
        for (int frame = 0; frame < 420 && play.gm->gameState != GameState::Result; ++frame) {
            play.Frame();
            twin.Draw(play.world);
        }
        EXPECT_EQ(twin.differing, 0) << "game " << id;
        EXPECT_GT(twin.frames, 100) << "game " << id;
    }
}

}  // namespace
