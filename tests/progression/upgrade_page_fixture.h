/*
 * Starts a small menu scene and gives tests the means to tap it and read the results. The
 * constructor sets up the process-wide services, writes the scene as JSON, loads it and steps the
 * world until the save manager has loaded. Tests then act through Click and Frames, and check the
 * live record, the save file or the recorded events. The destructor resets the clock, observer,
 * data directory, server address and input.
 */
#pragma once
// A world with the session objects as the menu scene has them (the real catalogues and a save
// manager that starts up against a time server on loopback), one progression page from its layout
// and the help window. Shared by the upgrade, achievement and mission tests.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/Data.h"
#include "core/GameManager.h"
#include "core/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/input/Input.h"
#include "engine/net/HttpGet.h"
#include "engine/net/TimeServer.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Storage.h"
#include "engine/ui/Widgets.h"
#include "tests/engine/TestWorld.h"

struct PageWorld {
    // Declared first, so it is destroyed last, after the server and clock that its world uses.
    TestWorld tw;
    eng::SteppedClock clock{0};
    std::unique_ptr<eng::TimeServer> server;
    SaveManager* sm = nullptr;
    GameManager* gm = nullptr;
    // A plain pointer into the loaded scene; it stays null when the page isn't found, and System()
    // then returns null too.
    eng::Object* page = nullptr;
    std::vector<nlohmann::json> events;

    // `page` is a layout under content/layouts ("menu/pages/Upgrades"); `fields` are the scene's
    // overrides of its system (the help window is at /Canvas/Help, HelpFields() point there). `before` edits the save file
    // that an earlier session left; without it the start is a first start.
    PageWorld(const std::string& pageLayout, const std::string& systemType, nlohmann::json fields = nlohmann::json::object(),
              const char* now = "2026-03-10T12:00:00", const std::function<void(SaveFile::Data&)>& before = {}) {
        // The scratch folder must be a content root, because the generated PageTest scene is
        // written there.
        eng::Resources::SetRoots({tw.dir.string(), QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR});
        eng::Time::SetDevice(&clock);
        clock.Set(eng::DateTime::Parse(now)->Ticks());
        eng::storage::SetDataDirectory((tw.dir / "data").string());
        eng::Events::SetObserver([](const nlohmann::json& line, void* self) {
            static_cast<PageWorld*>(self)->events.push_back(line);
        }, this);
        // Must come after the data directory is set and before the scene loads, since the save
        // manager starts with the scene.
        if (before) SavedBefore(before);

        eng::TimeServerOptions o;
        // The server reports the same moment as the device clock, so both sources agree at the
        // start.
        o.at = eng::DateTime::Parse(now);
        o.logRequests = false;
        server = std::make_unique<eng::TimeServer>(o);
        // Port 0 lets the system pick a free port, so parallel test runs don't collide. Start
        // returns 0 on failure, which is recorded without stopping, because ASSERT macros can't be
        // used in a constructor.
        if (server->Start("127.0.0.1", 0) == 0) ADD_FAILURE() << server->error();
        // Has to be set before LoadScene, as the port is known only now and the save manager asks
        // the server during startup.
        SaveManager::SetTimeServerUrl(server->Url());

        nlohmann::json scene = nlohmann::json::parse(R"({"roots": [
            {"name": "GameManager",
             "components": [{"type": "GameManager", "gameDatabase": ".", "upgradeDatabase": ".", "achievementDatabase": "."},
                            {"type": "GameDatabase"}, {"type": "UpgradeDatabase"}, {"type": "AchievementDatabase"}]},
            {"name": "SaveManager", "components": [{"type": "SaveManager"}]},
            {"name": "MenuAnimation",
             "components": [{"type": "MenuAnimation", "pageAnimation": "/Canvas/Fly", "item": "/Canvas/Fly/Item"}]},
            {"name": "Canvas", "rect": {"anchor": "stretch", "size": [0, 0]},
             "components": [{"type": "Image", "picture": "cover/background"}],
             "children": [
                {"name": "Page"},
                {"name": "Alert", "active": false, "rect": {"anchor": "top-left", "pos": [30, -30], "size": [36, 36]},
                 "components": [{"type": "Image", "picture": "pages/alert"}]},
                {"name": "Help", "template": "menu/pages/HelpText", "active": false},
                {"name": "Fly", "rect": {"anchor": "stretch", "size": [0, 0]},
                 "children": [{"name": "Item", "active": false, "components": [{"type": "Image"}]}]}]}]})");
        // This and pageNode below reach into the scene by position: root 0, component 0 is the
        // GameManager, and root 3, child 0 is the Page. Reordering the JSON above means changing
        // these indices.
        auto& rewards = scene["roots"][0]["components"][0]["rewardsSpriteList"];
        for (int k = 0; k < 10; ++k) rewards.push_back("rewards/reward_" + std::to_string(k));
        auto& pageNode = scene["roots"][3]["children"][0];
        pageNode["template"] = pageLayout;
        // The explicit array() keeps the outer braces a list, giving an array with one override
        // object.
        pageNode["overrides"] = nlohmann::json::array({{{"path", ""}, {"type", systemType}, {"fields", fields}}});
        tw.Write("layouts/scenes/PageTest.json", scene.dump());
        tw.world.LoadScene("PageTest");
        EXPECT_TRUE(tw.world.sceneErrors().empty()) << nlohmann::json(tw.world.sceneErrors()).dump(1);
        sm = SaveManager::instance;
        gm = GameManager::instance;
        // Network polling and world steps alternate because the reply arrives through Poll while
        // the game code advances in Step. The loop stops on success, at once if there is no save
        // manager, or after 3000 rounds, and the check below reports a failed start.
        for (int i = 0; i < 3000 && sm && !sm->loadSuccessful; ++i) {
            eng::HttpClient::Global().Poll(5);
            tw.world.Step(1.f / 60.f);
        }
        EXPECT_TRUE(sm && sm->loadSuccessful);
        page = tw.world.Find("Canvas/Page");
    }

    ~PageWorld() {
        // The observer holds a pointer to this object, so it must be removed before the object
        // goes.
        eng::Events::SetObserver(nullptr, nullptr);
        eng::Time::SetDevice(nullptr);
        eng::storage::SetDataDirectory("");
        SaveManager::SetTimeServerUrl("");
        eng::Input::Reset();
    }

    // Takes the fields by value, so the caller's object stays unchanged, and overwrites the three
    // help entries if they are present.
    static nlohmann::json HelpFields(nlohmann::json fields) {
        fields["helpInfo"] = "/Canvas/Help/Info";
        fields["closeButton"] = "/Canvas/Help/Close";
        fields["helpTitle"] = "/Canvas/Help/Title";
        return fields;
    }

    // Needs a successful start: neither sm nor playerData is checked.
    SaveFile::Data& data() { return *sm->playerData; }
    std::string SavePath() const { return (tw.dir / "data" / "quorrel").string(); }
    // Reads from disk on each call, so changes not yet saved don't show. An unreadable file fails
    // the test and returns null.
    std::shared_ptr<SaveFile::Data> File() const {
        auto r = SaveFile::ReadSaveFile(SavePath());
        EXPECT_TRUE(r) << r.error().ToString();
        return r ? *r : nullptr;
    }

    void SavedBefore(const std::function<void(SaveFile::Data&)>& edit) {
        auto d = SaveFile::NewRecord();
        edit(*d);
        auto bytes = SaveFile::Encode(*d);
        ASSERT_TRUE(bytes);
        // The storage calls return an error value, so false means success. A failed assertion
        // leaves only this method, and the constructor carries on.
        ASSERT_FALSE(eng::storage::EnsureDirectory((tw.dir / "data").string()));
        ASSERT_FALSE(eng::storage::ReplaceFile(SavePath(), *bytes, {.keepBackup = false}));
    }

    template <class T> T* System() const { return page ? page->GetComponent<T>() : nullptr; }
    eng::Object* Find(const std::string& path) const { return tw.world.Find(path); }
    template <class T> T* Get(const std::string& path) const {
        eng::Object* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    std::string TextAt(const std::string& path) const {
        auto* t = Get<eng::Text>(path);
        // A missing text returns its path in the message, so a failed comparison names the object
        // instead of crashing.
        return t ? t->text : "<no text at " + path + ">";
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Input is opened for the frame, then handed to the interface, and only then does the
            // world step, so handlers run before that frame's update.
            eng::Input::BeginFrame();
            eng::UI::DispatchPointer(tw.world);
            tw.world.Step(1.f / 60.f);
        }
    }
    // A tap as the player makes it: down over the object, then up, a frame each.
    void Click(const std::string& path) {
        eng::Object* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        // The point is taken once, so the release lands where the press did even if the object
        // moves in between.
        const eng::Vec2 p = o->WorldCenter();
        eng::Input::QueuePointer({eng::PointerPhase::Down, p, 0, 0});
        Frames(1);
        eng::Input::QueuePointer({eng::PointerPhase::Up, p, 0, 0});
        Frames(1);
    }

    int Count(const std::string& event) const {
        int n = 0;
        for (auto& e : events)
            if (e.value("event", "") == event) ++n;
        return n;
    }
    // Returns copies in the order they were recorded; they stay valid as more events arrive.
    std::vector<nlohmann::json> Of(const std::string& event) const {
        std::vector<nlohmann::json> out;
        for (auto& e : events)
            if (e.value("event", "") == event) out.push_back(e);
        return out;
    }

    // With QUORREL_PAGE_SHOTS set to a folder, writes the frame as it looks now on a canvas of
    // that height (the portrait canvas is 600 wide and 1067 to 1333 tall).
    void Shot(const std::string& name, int height = 1140) {
        const char* dir = std::getenv("QUORREL_PAGE_SHOTS");
        if (!dir || !*dir) return;
        // Remembered so the test continues at its former canvas size after the picture.
        const eng::Vec2 canvas = tw.world.canvasSize();
        tw.world.SetCanvasSize({600, float(height)});
        // Lets the layout react to the new size, which also advances the world by a sixtieth of a
        // second.
        Frames(1);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 600, height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
        {
            // Scoped so that this renderer is gone before the SDL renderer it draws through is
            // destroyed.
            eng::Renderer r(sdl);
            r.SetLayout(tw.world.canvasSize(), 600, height);
            r.DrawWorld(tw.world);
            std::filesystem::create_directories(dir);
            EXPECT_TRUE(r.SavePng((std::filesystem::path(dir) / (name + ".png")).string()));
        }
        eng::Fonts::CloseAll();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        tw.world.SetCanvasSize(canvas);
    }
};
