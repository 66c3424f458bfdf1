#pragma once
// A menu-like world for the tower, shop and developer-menu tests: the real content and catalogues
// on a session object, and a save manager over a scratch save file instead of the time server.
// Scenes named in `stubScenes` are replaced by an empty canvas, so a scene change can be seen
// without building the real scene.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/AchievementDatabase.h"
#include "core/DataManager.h"
#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/RewardedAds.h"
#include "core/SaveManager.h"
#include "core/UpgradeDatabase.h"
#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Layout.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"

struct TowerWorld {
    std::filesystem::path dir;
    eng::World world;
    eng::Object* canvas = nullptr;
    GameManager* gm = nullptr;
    SaveManager* sm = nullptr;
    std::unique_ptr<eng::Object> saveObject;
    std::vector<nlohmann::json> events;

    explicit TowerWorld(const std::vector<std::string>& stubScenes = {"Game 2", "Menu 2"}) {
        dir = std::filesystem::temp_directory_path() /
              ("quorrel-tower-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(dir / "content/layouts/scenes");
        for (auto& s : stubScenes)
            Write("content/layouts/scenes/" + s + ".json",
                  R"({"roots": [{"name": "Canvas", "rect": {"anchor": "stretch", "size": [0, 0]}}]})");
        eng::Resources::SetRoots({(dir / "content").string(), QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR});
        eng::Layout::ClearCache();
        eng::Time::Reset();
        eng::Input::Reset();
        eng::Random::Global().Seed(20261223);
        eng::Events::SetObserver([](const nlohmann::json& line, void* user) {
            static_cast<TowerWorld*>(user)->events.push_back(line);
        }, this);

        eng::Object* session = world.CreateRoot("GameManager");
        auto* games = session->AddComponent<GameDatabase>();
        auto* upgrades = session->AddComponent<UpgradeDatabase>();
        session->AddComponent<AchievementDatabase>();
        session->AddComponent<RewardedAds>();
        gm = session->AddComponent<GameManager>();
        gm->gameDatabase = games;
        gm->upgradeDatabase = upgrades;
        for (int k = 0; k < 10; ++k) gm->rewardsSpriteList.push_back({"rewards/reward_" + std::to_string(k)});

        // Not in the world, so it never asks the time server; it is the instance all the same.
        saveObject = std::make_unique<eng::Object>("SaveManager");
        sm = saveObject->AddComponent<SaveManager>();
        SaveManager::instance = sm;
        sm->dataManager = std::make_unique<SaveFile::DataManager>(SavePath());
        sm->playerData = sm->dataManager->saveData;
        sm->loadSuccessful = true;

        canvas = world.CreateRoot("Canvas");
        canvas->rect().anchorMin = {0, 0};
        canvas->rect().anchorMax = {1, 1};
        canvas->rect().sizeDelta = {0, 0};
    }

    ~TowerWorld() {
        // A field left focused would outlive its world in the interface's memory.
        if (eng::InputField* f = eng::InputField::Focused()) {
            f->onEndEdit.RemoveAllListeners();
            f->EndEdit();
        }
        eng::Events::SetObserver(nullptr, nullptr);
        SaveManager::instance = nullptr;
        eng::Layout::ClearCache();
        eng::Resources::SetRoots({QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR});
        eng::Input::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string SavePath() const { return (dir / "quorrel").string(); }
    SaveFile::Data& record() { return *sm->playerData; }

    // The record as the save file holds it now.
    std::shared_ptr<SaveFile::Data> Saved() const {
        auto r = SaveFile::ReadSaveFile(SavePath());
        return r ? *r : nullptr;
    }

    void Write(const std::string& rel, const std::string& text) {
        auto p = dir / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

    // The menu's backdrop behind everything on the canvas, for pictures.
    void Backdrop(eng::Object* under = nullptr) {
        eng::Object* b = (under ? under : canvas)->AddChild("Backdrop");
        b->rect().anchorMin = {0, 0};
        b->rect().anchorMax = {1, 1};
        b->rect().sizeDelta = {0, 0};
        b->AddComponent<eng::Image>()->picture.name = "cover/background";
        b->SetAsFirstSibling();
    }

    eng::Object* Place(const std::string& layout, eng::Object* parent = nullptr) {
        return world.Instantiate(layout, parent ? parent : canvas);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            eng::Input::BeginFrame();
            eng::UI::DispatchPointer(world);
            world.Step(1.0f / 60.0f);
        }
    }

    // A click through the interface: down over the object's centre in one frame, up in the next.
    void Click(eng::Object* o) {
        eng::Vec2 p = o->WorldCenter();
        eng::Input::QueuePointer({eng::PointerPhase::Down, p, 0, 0});
        Frames(1);
        eng::Input::QueuePointer({eng::PointerPhase::Up, p, 0, 0});
        Frames(1);
    }
    void Key(eng::Key k) {
        eng::Input::QueueKey(k, true);
        Frames(1);
        eng::Input::QueueKey(k, false);
        Frames(1);
    }

    int Count(const std::string& event) const {
        int n = 0;
        for (auto& e : events) n += e.value("event", "") == event;
        return n;
    }
    const nlohmann::json* Last(const std::string& event) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->value("event", "") == event) return &*it;
        return nullptr;
    }

    static int& counter() {
        static int c = 0;
        return c;
    }
};

// Draws the world offscreen at the canvas's size; the picture goes to QUORREL_SHOTS_DIR when set.
struct Shot {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<eng::Renderer> renderer;
    int w, h;
    Shot(eng::World& world, int width = 600, int height = 1140) : w(width), h(height) {
        world.SetCanvasSize({float(width), float(height)});
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<eng::Renderer>(sdl);
        renderer->SetLayout({float(width), float(height)}, width, height);
    }
    ~Shot() {
        renderer.reset();
        eng::Fonts::CloseAll();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    void Draw(eng::World& world, const std::string& name) {
        renderer->DrawWorld(world);
        SDL_RenderFlush(sdl);
        if (const char* out = std::getenv("QUORREL_SHOTS_DIR")) {
            std::filesystem::create_directories(out);
            IMG_SavePNG(surface, (std::filesystem::path(out) / (name + ".png")).string().c_str());
        }
    }
    // Colour at a canvas point (x right, y up from the bottom, as the layout counts).
    SDL_Color At(eng::Vec2 canvasPoint) const {
        int x = std::clamp(int(canvasPoint.x), 0, w - 1), y = std::clamp(h - 1 - int(canvasPoint.y), 0, h - 1);
        auto* px = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return {px[0], px[1], px[2], px[3]};
    }
    int Colours() const {
        std::set<uint32_t> seen;
        for (int y = 0; y < h; y += 5)
            for (int x = 0; x < w; x += 5) {
                auto* p = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
                seen.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
            }
        return int(seen.size());
    }
};
