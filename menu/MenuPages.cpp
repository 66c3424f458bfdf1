// The progression pages and panels as the menu wires them: the calls into the menu each may make,
// the page buttons that open with the level, the two shop windows and the main page's video.
#include "core/GameManager.h"
#include "core/RewardedAds.h"
#include "engine/core/Events.h"
#include "engine/core/Random.h"
#include "engine/ui/Widgets.h"
#include "menu/MenuManager.h"
#include "play/TowerSystem.h"
#include "progression/AchievementSystem.h"
#include "progression/CoinConvertion.h"
#include "progression/ExperienceProgress.h"
#include "progression/FragmentReward.h"
#include "progression/LuckyDraw.h"
#include "progression/MissionSystem.h"
#include "progression/PurchaseFragment.h"
#include "progression/SlotMachine.h"
#include "progression/UnitsReward.h"
#include "progression/UnlockGame.h"
#include "progression/UpgradeSystem.h"

namespace {
// Ad rewards are kept by the session's ad wrapper, which outlives the scene.
template <class C, class F> std::function<void()> WhileAlive(C* c, F f) {
    // The callback holds only a weak token, so it doesn't keep the component alive. If the scene
    // is gone when the video ends, lock() fails or the flag reads false, and f, which captured the
    // component's raw pointer, is not run.
    std::weak_ptr<bool> alive = c->aliveToken();
    return [alive, f] {
        if (auto a = alive.lock(); a && *a) f();
    };
}

// The page each page button opens, in the order of menuButtonList.
constexpr Page kButtonPages[5] = {Page::Browser, Page::Upgrades, Page::Missions, Page::Awards, Page::Tower};
}  // namespace

void MenuManager::BindPanels(eng::Binder& b) {
    b.ref("towerSystem", towerSystem);
    b.ref("achievementSystem", achievementSystem);
    b.ref("upgradeSystem", upgradeSystem);
    b.ref("missionSystem", missionSystem);
    b.ref("luckyDraw", luckyDraw);
    b.ref("experienceProgress", experienceProgress);
    b.ref("fragmentReward", fragmentReward);
    b.ref("unitsReward", unitsReward);
    b.ref("unlockGame", unlockGame);
    b.ref("slotMachine", slotMachine);
    b.ref("purchaseFragment", purchaseFragment);
    b.ref("coinConvertion", coinConvertion);
}

void MenuManager::WireProgression() {
    auto openHelp = [this](SmallWindow w) { windows_.OpenSmall(w); };
    auto closeHelp = [this] { windows_.CloseSmall(); };
    if (upgradeSystem) {
        upgradeSystem->openHelpMenu = openHelp;
        upgradeSystem->closeHelpMenu = closeHelp;
        // Without a toast the page's callback is left untouched, as ShowToast would only drop the
        // text.
        if (toast) upgradeSystem->showNote = [this](const std::string& s) { ShowToast(s); };
    } else {
        MissingOnce("upgrades page");
    }
    if (achievementSystem) {
        achievementSystem->openHelpMenu = openHelp;
        achievementSystem->closeHelpMenu = closeHelp;
    } else {
        MissingOnce("achievements page");
    }
    if (experienceProgress) {
        // The main badge goes up with each level the panel's bar passes.
        experienceProgress->levelShown = [this](uint32_t level) {
            if (textCurrentLevelMain) textCurrentLevelMain->SetText(std::to_string(level));
        };
    }
    if (towerSystem) towerSystem->InitTower();
    else MissingOnce("tower page");
    if (slotMachine) {
        slotMachine->Init();
        // Set after Init(), so whatever Init() does to the callback, this one stays. A transaction
        // can change coins, level and games together, hence the handler refreshes the status line,
        // page buttons and tiles after asking the queue.
        slotMachine->transactionCallback = [this] { SlotMachineTransaction(); };
    } else {
        MissingOnce("slot machine");
    }
    if (missionSystem) {
        // A mission's reward is paid out through the arrival queue like the others, so claiming it
        // only has to ask for the next panel.
        missionSystem->rewardCallback = [this] { CheckShowSmallPage(); };
        missionSystem->openGameInfo = [this] { gameInfo_.Show(); };
    } else {
        MissingOnce("missions page");
    }
}

// The thresholds stand in the order of kButtonPages: Browser 1, Upgrades 4, Missions 8, Awards 12,
// Tower 20. An index past the table gets the largest value, which keeps such a button shut.
uint32_t MenuManager::PageButtonLevel(size_t index) {
    static constexpr uint32_t levels[5] = {1, 4, 8, 12, 20};
    return index < 5 ? levels[index] : UINT32_MAX;
}

// Runs from Init, at the end of each queue pass and after each slot machine transaction, so it
// must bear repeating. It only opens: a button above the level keeps its authored state. At level
// 9 the first three open, since 9 reaches 1, 4 and 8 but not 12.
void MenuManager::UnlockButton() {
    const SaveFile::Data* d = services_.record();
    if (!d) return;
    for (size_t i = 0; i < menuButtonList.size() && i < 5; ++i) {
        eng::Button* button = menuButtonList[i];
        if (!button || d->level < PageButtonLevel(i)) continue;
        button->interactable = true;
        if (eng::Object* lock = button->obj().Find("Lock")) lock->SetActive(false);
        // Without this, each repeat would add one more listener, and a single click would then
        // open the page several times.
        button->onClick.RemoveAllListeners();
        const Page page = kButtonPages[i];
        switch (page) {
            case Page::Upgrades:
                if (upgradeSystem) {
                    upgradeSystem->locks = false;
                    // Called again on each repeat once the level is reached, so InitUpgrade() has
                    // to tolerate that. The lock is cleared first, so it runs on an open page.
                    upgradeSystem->InitUpgrade();
                }
                button->onClick.AddListener([this] {
                    windows_.ToPage(Page::Upgrades);
                    if (upgradeSystem) upgradeSystem->DisplayFragmentList();
                });
                break;
            case Page::Missions:
                if (missionSystem) missionSystem->locks = false;
                button->onClick.AddListener([this] {
                    if (missionSystem) missionSystem->InitMission();
                    windows_.ToPage(Page::Missions);
                });
                break;
            case Page::Awards:
                if (achievementSystem) achievementSystem->locks = false;
                button->onClick.AddListener([this] {
                    windows_.ToPage(Page::Awards);
                    if (achievementSystem) {
                        achievementSystem->SetDisplay(true);
                        achievementSystem->InitAchievement();
                    }
                    // Visiting the awards also asks the queue, so whatever is banked by then is
                    // paid out without waiting for another window to close.
                    CheckShowSmallPage();
                });
                break;
            case Page::Tower:
                if (towerSystem) towerSystem->locks = false;
                button->onClick.AddListener([this] { windows_.ToPage(Page::Tower); });
                break;
            // Of the five pages only Browser comes here. The page is captured by value because the
            // local variable ends with this turn of the loop.
            default:
                button->onClick.AddListener([this, page] { windows_.ToPage(page); });
                break;
        }
    }
}

void MenuManager::WireShopButtons() {
    if (purchaseFragmentBtn) {
        purchaseFragmentBtn->onClick.RemoveAllListeners();
        purchaseFragmentBtn->onClick.AddListener([this] {
            // The click sound belongs to the button: ShowPurchaseFragment is also open to authored
            // controls, and a call from there plays none here.
            services_.Click();
            ShowPurchaseFragment();
        });
    }
    if (coinConvertionBtn) {
        coinConvertionBtn->onClick.RemoveAllListeners();
        coinConvertionBtn->onClick.AddListener([this] {
            services_.Click();
            ShowCoinConvertor();
        });
    }
}

void MenuManager::ShowPurchaseFragment() {
    if (!purchaseFragment) {
        MissingOnce("fragment shop");
        windows_.OpenPlaceholder(SmallWindow::FragmentShop);
        return;
    }
    windows_.OpenSmall(SmallWindow::FragmentShop);
    purchaseFragment->Init();
    // A purchase and a plain close both end in CloseSmall. Its smallClosed callback leads to
    // CheckShowSmallPage, which brings the coins on the status line up to date.
    purchaseFragment->purchaseCallback = [this] { windows_.CloseSmall(); };
    purchaseFragment->closeCallback = [this] { windows_.CloseSmall(); };
}

void MenuManager::ShowCoinConvertor() {
    if (!coinConvertion) {
        MissingOnce("coin converter");
        windows_.OpenPlaceholder(SmallWindow::CoinConverter);
        return;
    }
    windows_.OpenSmall(SmallWindow::CoinConverter);
    coinConvertion->Init();
    // Set anew on each opening and after Init(), as in the fragment shop, so these callbacks are
    // the ones in force.
    coinConvertion->purchaseCallback = [this] { windows_.CloseSmall(); };
    coinConvertion->closeCallback = [this] { windows_.CloseSmall(); };
}

void MenuManager::InitVideoAds() {
    if (!watchAdsMain) return;
    watchAdsMain->onClick.RemoveAllListeners();
    watchAdsMain->onClick.AddListener([this] {
        // A reward opens a payout panel, so a video may not start while another window is up.
        if (windows_.smallOpen() || windows_.bigOpen()) return;
        RewardedAds* ads = Ads();
        if (!ads) {
            MissingOnce("video service");
            return;
        }
        // Asked before the video is requested, so the player gets a note instead of a button that
        // seems dead.
        if (!eng::Ads::Service().IsReady(RewardedAds::kPlacement)) {
            services_.Click();
            ShowToast("No gift video right now. Try again soon!");
            return;
        }
        // The wrapper can deliver the reward after this menu is destroyed, hence the guard around
        // the call.
        ads->ShowRewardedAd(WhileAlive(this, [this] { WatchVideoAds(); }));
    });
}

void MenuManager::WatchVideoAds() {
    const SaveFile::Data* d = services_.record();
    GameManager* gm = services_.game;
    if (!d || !gm) return;
    const int n = int(gm->rewardsSpriteList.size());
    // The draw depends on the size of rewardsSpriteList, so adding or removing a sprite there
    // changes which kinds can come up.
    const int kind = eng::Random::Global().Range(0, n - 2);
    services_.save->UpdateAdsBonus(kind, -1, false);
    // The bonus is saved before its panel opens, so the reward doesn't depend on the player seeing
    // the panel through.
    services_.save->SaveData(services_.save->playerData);
    eng::Events::Emit("ad.reward", {{"kind", kind}});
    CheckShowSmallPage();
}
