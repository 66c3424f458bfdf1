#pragma once
// A world for driving the menu's reward panels in-process: the session (GameManager with the ad
// wrapper), a save manager over a save file in a scratch folder, the reward-animation layer, a
// canvas to open the panels' templates in, and the event log. Clicks and the back key go through
// the real input path.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Data.h"
#include "core/DataManager.h"
#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/RewardedAds.h"
#include "core/SaveManager.h"
#include "engine/ads/LocalAdService.h"
#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "presentation/MenuAnimation.h"

struct PanelWorld {
    std::filesystem::path dir;
    eng::World world;
    GameManager* gm = nullptr;
    SaveManager* sm = nullptr;
    RewardedAds* ads = nullptr;
    GameDatabase* db = nullptr;
    MenuAnimation* anim = nullptr;
    eng::LocalAdService* adService = nullptr;
    eng::Object* canvas = nullptr;
    std::vector<nlohmann::json> events;

    explicit PanelWorld(eng::LocalAdService::Fill fill = eng::LocalAdService::Fill::Fill, uint64_t seed = 7) {
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() /
              ("quorrel-panels-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        eng::Resources::SetRoots({QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR});
        eng::Layout::ClearCache();
        eng::Time::Reset();
        eng::Input::Reset();
        eng::Random::Global().Seed(seed);
        world.SetCanvasSize({600, 1140});
        eng::Events::SetObserver([](const nlohmann::json& line, void* self) { static_cast<PanelWorld*>(self)->events.push_back(line); },
                                 this);

        auto service = std::make_unique<eng::LocalAdService>(fill);
        service->videoSeconds = 1;
        service->autoEndSeconds = 0.5f;
        adService = service.get();
        eng::Ads::SetService(std::move(service));

        eng::Object* session = world.CreateRoot("Session");
        session->SetActive(false);
        gm = session->AddComponent<GameManager>();
        for (int k = 0; k < 10; ++k) gm->rewardsSpriteList.push_back({"rewards/reward_" + std::to_string(k)});
        ads = session->AddComponent<RewardedAds>();
        eng::Object* catalogue = session->AddChild("Catalogue");
        catalogue->SetActive(false);  // filled by the tests, never loaded from content
        db = catalogue->AddComponent<GameDatabase>();
        gm->gameDatabase = db;
        session->SetActive(true);

        // The save manager stays asleep (no time request); it is the instance over a scratch file.
        eng::Object* save = world.CreateRoot("Save");
        save->SetActive(false);
        sm = save->AddComponent<SaveManager>();
        sm->dataManager = std::make_unique<SaveFile::DataManager>(savePath());
        if (!sm->dataManager->saveData) sm->dataManager->saveData = SaveFile::NewRecord();
        sm->playerData = sm->dataManager->saveData;
        SaveManager::instance = sm;

        canvas = world.CreateRoot("Canvas");
        canvas->rect().anchorMin = {0, 0};
        canvas->rect().anchorMax = {1, 1};
        canvas->rect().sizeDelta = {0, 0};

        eng::Object* animRoot = world.CreateRoot("RewardAnimation");
        animRoot->SetActive(false);
        animRoot->rect().anchorMin = {0, 0};
        animRoot->rect().anchorMax = {1, 1};
        animRoot->rect().sizeDelta = {0, 0};
        eng::Object* layer = animRoot->AddChild("Layer");
        layer->rect().anchorMin = {0, 0};
        layer->rect().anchorMax = {1, 1};
        layer->rect().sizeDelta = {0, 0};
        eng::Object* item = animRoot->AddChild("Item");
        item->SetActive(false);
        // Made by type name, so that the copies of the template carry their picture too.
        auto* itemImage = static_cast<eng::Image*>(item->AddComponent(eng::ComponentRegistry::Create("Image")));
        itemImage->raycastTarget = false;
        anim = animRoot->AddComponent<MenuAnimation>();
        anim->pageAnimation = layer;
        anim->item = itemImage;
        animRoot->SetActive(true);
        Frames(1);
    }

    ~PanelWorld() {
        eng::Events::SetObserver(nullptr, nullptr);
        SaveManager::instance = nullptr;
        eng::Ads::SetService(std::make_unique<eng::LocalAdService>());
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string savePath() const { return (dir / "quorrel").string(); }
    SaveFile::Data& record() { return *sm->playerData; }
    // The record as the save file holds it now.
    std::shared_ptr<SaveFile::Data> saved() {
        auto r = SaveFile::ReadSaveFile(savePath());
        EXPECT_TRUE(r.ok()) << (r.ok() ? std::string() : r.error().ToString());
        return r.ok() ? r.value() : SaveFile::NewRecord();
    }

    template <class T> T* Open(const std::string& layout) {
        eng::Object* o = world.Instantiate(layout, canvas);
        EXPECT_NE(o, nullptr) << layout;
        if (!o) return nullptr;
        T* c = o->GetComponent<T>();
        EXPECT_NE(c, nullptr) << layout;
        return c;
    }

    // One frame the way the platform runs it: input, the interface's pointer routing, the step.
    void Frame(float dt = 1.f / 60.f) {
        eng::Input::BeginFrame();
        eng::UI::DispatchPointer(world);
        world.Step(dt);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Seconds(float s) { Frames(int(s * 60.f + 0.5f)); }

    // A tap on the middle of an object: down one frame, up the next.
    void Click(eng::Object* o) {
        ASSERT_NE(o, nullptr);
        eng::Vec2 at = o->WorldCenter();
        eng::Input::QueuePointer({eng::PointerPhase::Down, at, 0, 0});
        Frame();
        eng::Input::QueuePointer({eng::PointerPhase::Up, at, 0, 0});
        Frame();
    }
    void Click(eng::Component* c) { Click(c ? c->object() : nullptr); }
    void Back() {
        eng::Input::QueueKey(eng::Key::Escape, true);
        Frame();
        eng::Input::QueueKey(eng::Key::Escape, false);
        Frame();
    }
    // The sponsor card's own close button, once its video has run.
    void FinishVideo() {
        Seconds(adService->videoSeconds + 0.1f);
        eng::Object* card = world.Find("~SponsorCard");
        ASSERT_NE(card, nullptr);
        Click(card->FindPath("Close"));
    }

    int Count(const std::string& event) const {
        int n = 0;
        for (auto& e : events)
            if (e.value("event", "") == event) ++n;
        return n;
    }
    const nlohmann::json* Last(const std::string& event) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->value("event", "") == event) return &*it;
        return nullptr;
    }
    static bool Shown(const eng::Component* c) { return c && c->object()->activeInHierarchy(); }
};
