#pragma once
// The play scene "Game 2" driven in-process: the session (GameManager with the real catalogues and
// the ad wrapper), a save manager over a scratch save file, and an empty stand-in for the menu
// scene, so that a run's way back lands somewhere quiet. Presses go through the real input path:
// virtual buttons, or touches on the on-screen buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/AudioManager.h"
#include "core/CustomButton.h"
#include "core/Data.h"
#include "core/DataManager.h"
#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/RewardedAds.h"
#include "core/SaveManager.h"
#include "core/UpgradeDatabase.h"
#include "engine/ads/LocalAdService.h"
#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Layout.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "play/ArcadeManager.h"
#include "play/AutoPlayer.h"
#include "play/GameSystem.h"

inline void PrintTo(GameState s, std::ostream* os) { *os << "GameState " << int(s); }

struct PlayWorld {
    std::filesystem::path dir;
    eng::World world;
    GameManager* gm = nullptr;
    SaveManager* sm = nullptr;
    GameDatabase* db = nullptr;
    RewardedAds* ads = nullptr;
    eng::LocalAdService* adService = nullptr;
    std::vector<nlohmann::json> events;

    explicit PlayWorld(uint64_t seed = 7, eng::LocalAdService::Fill fill = eng::LocalAdService::Fill::Fill) {
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() /
              ("quorrel-play-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir / "content/layouts/scenes");
        Write("layouts/scenes/Menu 2.json", R"({"roots": []})");
        eng::Resources::SetRoots({(dir / "content").string(), QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR});
        eng::Layout::ClearCache();
        eng::Time::Reset();
        eng::Input::Reset();
        eng::Random::Global().Seed(seed);
        world.SetCanvasSize({600, 1140});
        eng::Events::SetObserver(
            [](const nlohmann::json& line, void* self) { static_cast<PlayWorld*>(self)->events.push_back(line); }, this);

        auto service = std::make_unique<eng::LocalAdService>(fill);
        service->videoSeconds = 1;
        service->autoEndSeconds = 0.5f;
        adService = service.get();
        eng::Ads::SetService(std::move(service));

        eng::Object* session = world.CreateRoot("Session");
        session->SetActive(false);
        gm = session->AddComponent<GameManager>();
        db = session->AddComponent<GameDatabase>();
        auto* upgrades = session->AddComponent<UpgradeDatabase>();
        ads = session->AddComponent<RewardedAds>();
        gm->gameDatabase = db;
        gm->upgradeDatabase = upgrades;
        for (int k = 0; k < 10; ++k) gm->rewardsSpriteList.push_back({"rewards/reward_" + std::to_string(k)});
        session->SetActive(true);

        // No start-up: the record is put in place by hand, over a scratch save file.
        eng::Object* save = world.CreateRoot("Save");
        save->SetActive(false);
        save->DontDestroyOnLoad();
        sm = save->AddComponent<SaveManager>();
        sm->dataManager = std::make_unique<SaveFile::DataManager>(savePath());
        if (!sm->dataManager->saveData) sm->dataManager->saveData = SaveFile::NewRecord();
        sm->playerData = sm->dataManager->saveData;
        sm->loadSuccessful = true;
        SaveManager::instance = sm;
        Frame();
    }
    ~PlayWorld() {
        eng::Events::SetObserver(nullptr, nullptr);
        SaveManager::instance = nullptr;
        eng::Ads::SetService(nullptr);
        eng::Input::Reset();
        eng::Resources::SetRoots({QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR});
        eng::Layout::ClearCache();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string savePath() const { return (dir / "quorrel").string(); }
    void Write(const std::string& rel, const std::string& text) {
        auto p = dir / "content" / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
        eng::Layout::ClearCache();
    }
    SaveFile::Data& data() { return *sm->playerData; }
    void Own(int id) { sm->AddUnlockGame(std::make_shared<GameRecordData>(id)); }
    std::shared_ptr<GameRecordData> Record(int id) { return sm->GetGameRecordData(id); }
    // A catalogue entry of the tests' own.
    std::shared_ptr<GameData> Define(uint16_t id, const std::string& type, const std::string& layout, uint8_t buttons = 3,
                                     uint32_t seconds = 30) {
        auto d = std::make_shared<GameData>();
        d->id = id;
        d->name = type + std::to_string(id);
        d->title = "Game " + std::to_string(id);
        d->button = buttons;
        d->time = seconds;
        d->bgmId = 101;
        d->gamePrefab.layout = layout;
        d->type = type;
        d->fragment = {3, 9};
        db->gameDataList.push_back(d);
        return d;
    }

    void Start(uint16_t id, GameManager::GameMode mode = GameManager::GameMode::Normal) {
        gm->selectGame = id;
        gm->gameMode = mode;
        gm->GoToGame();
    }
    // As the game's own frame: touches are handled inside the world's input scope, so a scene
    // load a touch asks for waits for the end of the frame.
    void Frame(float dt = 1.0f / 60.0f) {
        eng::Input::BeginFrame();
        {
            eng::World::InputScope input(world);
            eng::UI::DispatchPointer(world);
        }
        world.Step(dt);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Seconds(double s) { Frames(int(std::lround(s * 60))); }
    // Frames until the game state reads `state`; false after `limit` seconds.
    bool Until(GameState state, double limit = 120) {
        for (int i = 0; i < int(limit * 60) && gm->gameState != state; ++i) Frame();
        return gm->gameState == state;
    }
    // A virtual button (keyboard or gamepad): down for one frame, up the next.
    void Press(int index) {
        eng::Input::QueueButton(eng::Input::kButtons[index], true);
        Frame();
        eng::Input::QueueButton(eng::Input::kButtons[index], false);
        Frame();
    }
    eng::Object* ButtonObject(int index) { return world.Find("Canvas/ButtonTray/Button" + std::to_string(index)); }
    // A touch on an on-screen game button (or another mouse button).
    void Touch(int index, int pointerButton = 0) {
        eng::Vec2 at = ButtonObject(index)->WorldCenter();
        eng::Input::QueuePointer({eng::PointerPhase::Down, at, pointerButton, 1});
        Frame();
        eng::Input::QueuePointer({eng::PointerPhase::Up, at, pointerButton, 1});
        Frame();
    }
    void Click(const std::string& path) {
        eng::Object* o = world.Find(path);
        ASSERT_TRUE(o && o->activeInHierarchy()) << path;
        eng::Vec2 at = o->WorldCenter();
        eng::Input::QueuePointer({eng::PointerPhase::Down, at, 0, 2});
        Frame();
        eng::Input::QueuePointer({eng::PointerPhase::Up, at, 0, 2});
        Frame();
    }

    // The demo player on an object that outlives the scenes, as --autoplay puts it.
    AutoPlayer* AddDemoPlayer(float accuracy, uint64_t seed) {
        eng::Object* o = world.CreateRoot("AutoPlayer");
        o->DontDestroyOnLoad();
        auto* bot = o->AddComponent<AutoPlayer>();
        bot->accuracy = accuracy;
        bot->Seed(seed);
        return bot;
    }

    ArcadeManager* arcade() const { return ArcadeManager::Current(); }
    template <class T> T* game() const { return arcade() ? dynamic_cast<T*>(arcade()->gameSystem()) : nullptr; }

    // Whether the run's effect of that name started playing within the last `within` seconds.
    bool Sounding(std::string_view name, double within = 0.1) const {
        AudioManager* audio = arcade() ? arcade()->audioManager : nullptr;
        if (!audio) return false;
        auto clip = audio->GetAudio(audio->SoundId(name));
        for (auto& panel : audio->audioSourceList)
            if (clip && panel.audioSource && panel.audioSource->clip() == clip && panel.audioSource->IsPlaying() &&
                panel.audioSource->time() < within)
                return true;
        return false;
    }

    int Count(const std::string& name) const {
        int n = 0;
        for (auto& e : events) n += e["event"] == name;
        return n;
    }
    nlohmann::json Last(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if ((*it)["event"] == name) return *it;
        return nullptr;
    }
};
