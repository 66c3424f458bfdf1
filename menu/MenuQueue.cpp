// The arrival queue of the menu, the page buttons that open with the level, the main page's video
// and the wiring of the progression pages and panels.
#include "core/GameManager.h"
#include "core/RewardedAds.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/Widgets.h"
#include "menu/MenuLinks.h"
#include "menu/MenuManager.h"

namespace {
// Ad rewards are kept by the session's ad wrapper, which outlives the scene.
template <class C, class F> std::function<void()> WhileAlive(C* c, F f) {
    std::weak_ptr<bool> alive = c->aliveToken();
    return [alive, f] {
        if (auto a = alive.lock(); a && *a) f();
    };
}
}  // namespace

void MenuManager::BindProgression(eng::Binder& b) {
#if QUORREL_MENU_TOWER
    b.ref("towerSystem", towerSystem);
#endif
#if QUORREL_MENU_ACHIEVEMENTS
    b.ref("achievementSystem", achievementSystem);
#endif
#if QUORREL_MENU_UPGRADES
    b.ref("upgradeSystem", upgradeSystem);
#endif
#if QUORREL_MENU_MISSIONS
    b.ref("missionSystem", missionSystem);
#endif
#if QUORREL_MENU_LUCKY_DRAW
    b.ref("luckyDraw", luckyDraw);
#endif
#if QUORREL_MENU_EXPERIENCE
    b.ref("experienceProgress", experienceProgress);
#endif
#if QUORREL_MENU_FRAGMENT_REWARD
    b.ref("fragmentReward", fragmentReward);
#endif
#if QUORREL_MENU_UNITS_REWARD
    b.ref("unitsReward", unitsReward);
#endif
#if QUORREL_MENU_UNLOCK
    b.ref("unlockGame", unlockGame);
#endif
#if QUORREL_MENU_SLOT_MACHINE
    b.ref("slotMachine", slotMachine);
#endif
#if QUORREL_MENU_FRAGMENT_SHOP
    b.ref("purchaseFragment", purchaseFragment);
#endif
#if QUORREL_MENU_COIN_CONVERTER
    b.ref("coinConvertion", coinConvertion);
#endif
    (void)b;
}

void MenuManager::WireProgression() {
#if QUORREL_MENU_UPGRADES
    if (upgradeSystem) {
        upgradeSystem->openHelpMenu = [this](int i) { OpenSmallWindow(i); };
        upgradeSystem->closeHelpMenu = [this] { CloseSmallWindow(); };
    } else {
        MissingOnce("upgrades page");
    }
#else
    MissingOnce("upgrades page");
#endif
#if QUORREL_MENU_ACHIEVEMENTS
    if (achievementSystem) {
        achievementSystem->openHelpMenu = [this](int i) { OpenSmallWindow(i); };
        achievementSystem->closeHelpMenu = [this] { CloseSmallWindow(); };
    } else {
        MissingOnce("achievements page");
    }
#else
    MissingOnce("achievements page");
#endif
#if QUORREL_MENU_TOWER
    if (towerSystem) towerSystem->InitTower();
    else MissingOnce("tower page");
#else
    MissingOnce("tower page");
#endif
#if QUORREL_MENU_SLOT_MACHINE
    if (slotMachine) slotMachine->Init();
    else MissingOnce("slot machine");
#else
    MissingOnce("slot machine");
#endif
}

void MenuManager::WireSlotMachine() {
#if QUORREL_MENU_SLOT_MACHINE
    if (slotMachine) slotMachine->transactionCallback = [this] { SlotMachineTransaction(); };
#endif
}

void MenuManager::WireMissions() {
#if QUORREL_MENU_MISSIONS
    if (missionSystem) missionSystem->rewardCallback = [this] { CheckShowSmallPage(); };
    else MissingOnce("missions page");
#else
    MissingOnce("missions page");
#endif
}

void MenuManager::PrepareQueuePanels() {
#if QUORREL_MENU_LUCKY_DRAW
    if (luckyDraw) luckyDraw->completeCallback = nullptr;
#endif
#if QUORREL_MENU_EXPERIENCE
    if (experienceProgress) experienceProgress->completeCallback = nullptr;
#endif
#if QUORREL_MENU_FRAGMENT_REWARD
    if (fragmentReward) fragmentReward->completeCallback = nullptr;
#endif
#if QUORREL_MENU_UNITS_REWARD
    if (unitsReward) unitsReward->completeCallback = nullptr;
#endif
#if QUORREL_MENU_UNLOCK
    if (unlockGame) unlockGame->completeCallback = nullptr;
#endif
}

void MenuManager::CheckShowSmallPage() {
    if (!saveManager || !saveManager->playerData || !gameManager) return;
    for (;;) {
        PrepareQueuePanels();
        const int k = smallWindowIndex;
        smallWindowIndex = k + 1;
        if (k > 4) break;
        if (StartQueueStep(k)) return;
    }
    FinishQueuePass();
}

bool MenuManager::StartQueueStep(int step) {
    const SaveFile::Data& d = *saveManager->playerData;
    switch (step) {
        case 0:
            if (saveManager->loginGapBonus < 1.0) return false;
#if QUORREL_MENU_LUCKY_DRAW
            if (luckyDraw) {
                luckyDraw->completeCallback = [this] { CloseSmallWindow(); };
                OpenSmallWindow(0);
                luckyDraw->InitLuckyDraw();
                return true;
            }
#endif
            MissingOnce("lucky draw");
            return false;
        case 1:
            if (d.rewardExp == 0) return false;
#if QUORREL_MENU_EXPERIENCE
            if (experienceProgress) {
                experienceProgress->completeCallback = [this] { CloseSmallWindow(); };
                OpenSmallWindow(1);
                experienceProgress->InitExperience();
                return true;
            }
#endif
            MissingOnce("experience panel");
            return false;
        case 2:
            if (!saveManager->HaveRewardFragment()) return false;
#if QUORREL_MENU_FRAGMENT_REWARD
            if (fragmentReward) {
                fragmentReward->completeCallback = [this] { CloseSmallWindow(); };
                OpenSmallWindow(2);
                fragmentReward->InitFragmentReward();
                return true;
            }
#endif
            MissingOnce("fragment reward panel");
            return false;
        case 3:
            if (d.rewardPoint == 0 && d.rewardCoins == 0) return false;
#if QUORREL_MENU_UNITS_REWARD
            if (unitsReward) {
                unitsReward->completeCallback = [this] { CloseSmallWindow(); };
                OpenSmallWindow(3);
                unitsReward->InitUnitsReward();
                return true;
            }
#endif
            MissingOnce("units reward panel");
            return false;
        case 4:
            LoadUnlockedGames();
            if (gameManager->unlocks.empty()) return false;
#if QUORREL_MENU_UNLOCK
            if (unlockGame) {
                unlockGame->completeCallback = [this] { CloseSmallWindow(); };
                OpenSmallWindow(4);
                revealShown_ = true;
                unlockGame->InitUnlockGame();
                return true;
            }
#endif
            MissingOnce("unlock reveal");
            return false;
        default:
            return false;
    }
}

void MenuManager::FinishQueuePass() {
    smallWindowIndex = 0;
    UnlockButton();
#if QUORREL_MENU_MISSIONS
    if (missionSystem) missionSystem->InitMission();
#endif
#if QUORREL_MENU_UPGRADES
    if (upgradeSystem) {
        upgradeSystem->ShowAlert();
        upgradeSystem->DisplayFragmentList();
    }
#endif
#if QUORREL_MENU_ACHIEVEMENTS
    if (achievementSystem) achievementSystem->InitAchievement();
#endif
#if QUORREL_MENU_SLOT_MACHINE
    if (slotMachine) slotMachine->CheckEnoughCoin();
#endif
    DisplayMainMenuStatus();
    // A game the reveal has just saved gets its tile now, not at the next pass.
    if (revealShown_) {
        revealShown_ = false;
        LoadUnlockedGames();
    }
    eng::Events::Emit("queue.done");
}

void MenuManager::SlotMachineTransaction() {
    CheckShowSmallPage();
    DisplayMainMenuStatus();
    UnlockButton();
    LoadUnlockedGames();
}

void MenuManager::InitVideoAds() {
    if (!watchAdsMain) return;
    watchAdsMain->onClick.RemoveAllListeners();
    watchAdsMain->onClick.AddListener([this] {
        if (isSmallWindowOn || isBigWindowOn) return;
        RewardedAds* ads = Ads();
        if (!ads) {
            MissingOnce("video service");
            return;
        }
        if (!eng::Ads::Service().IsReady(RewardedAds::kPlacement)) {
            PlayClick();
            ShowToast("No gift video right now. Try again soon!");
            return;
        }
        ads->ShowRewardedAd(WhileAlive(this, [this] { WatchVideoAds(); }));
    });
}

void MenuManager::WatchVideoAds() {
    if (!saveManager || !saveManager->playerData || !gameManager) return;
    const int n = int(gameManager->rewardsSpriteList.size());
    const int kind = eng::Random::Global().Range(0, n - 2);
    saveManager->UpdateAdsBonus(kind, -1, false);
    saveManager->SaveData(saveManager->playerData);
    eng::Events::Emit("ad.reward", {{"kind", kind}});
    CheckShowSmallPage();
}

uint32_t MenuManager::PageButtonLevel(size_t index) {
    static constexpr uint32_t levels[5] = {1, 4, 8, 12, 20};
    return index < 5 ? levels[index] : UINT32_MAX;
}

void MenuManager::UnlockButton() {
    if (!saveManager || !saveManager->playerData) return;
    const uint32_t level = saveManager->playerData->level;
    for (size_t i = 0; i < menuButtonList.size() && i < 5; ++i) {
        eng::Button* button = menuButtonList[i];
        if (!button || level < PageButtonLevel(i)) continue;
        button->interactable = true;
        if (eng::Object* lock = button->obj().Find("Lock")) lock->SetActive(false);
        button->onClick.RemoveAllListeners();
        switch (i) {
            case 0:
                button->onClick.AddListener([this] { ToOtherMainPage(0); });
                break;
            case 1:
#if QUORREL_MENU_UPGRADES
                if (upgradeSystem) {
                    upgradeSystem->locks = false;
                    upgradeSystem->InitUpgrade();
                }
#endif
                button->onClick.AddListener([this] {
                    ToOtherMainPage(4);
#if QUORREL_MENU_UPGRADES
                    if (upgradeSystem) upgradeSystem->DisplayFragmentList();
#endif
                });
                break;
            case 2:
#if QUORREL_MENU_MISSIONS
                if (missionSystem) missionSystem->locks = false;
#endif
                button->onClick.AddListener([this] {
#if QUORREL_MENU_MISSIONS
                    if (missionSystem) missionSystem->InitMission();
#endif
                    ToOtherMainPage(1);
                });
                break;
            case 3:
#if QUORREL_MENU_ACHIEVEMENTS
                if (achievementSystem) achievementSystem->locks = false;
#endif
                button->onClick.AddListener([this] {
                    ToOtherMainPage(5);
#if QUORREL_MENU_ACHIEVEMENTS
                    if (achievementSystem) {
                        achievementSystem->SetDisplay(true);
                        achievementSystem->InitAchievement();
                    }
#endif
                    CheckShowSmallPage();
                });
                break;
            case 4:
#if QUORREL_MENU_TOWER
                if (towerSystem) towerSystem->locks = false;
#endif
                button->onClick.AddListener([this] { ToOtherMainPage(3); });
                break;
        }
    }
}

void MenuManager::OpenPlaceholderWindow(int index) {
    OpenSmallWindow(index);
    // The window has no panel of its own yet to answer the back key; the menu closes it.
    if (gameManager && !gameManager->callback.Contains(&placeholderBack_)) {
        std::weak_ptr<bool> alive = aliveToken();
        gameManager->callback.Add(&placeholderBack_, [this, alive] {
            if (auto a = alive.lock(); a && *a) CloseSmallWindow();
        });
    }
}

void MenuManager::ShowPurchaseFragment() {
#if QUORREL_MENU_FRAGMENT_SHOP
    if (purchaseFragment) {
        OpenSmallWindow(5);
        purchaseFragment->Init();
        purchaseFragment->purchaseCallback = [this] { CloseSmallWindow(); };
        purchaseFragment->closeCallback = [this] { CloseSmallWindow(); };
        return;
    }
#endif
    MissingOnce("fragment shop");
    OpenPlaceholderWindow(5);
}

void MenuManager::ShowCoinConvertor() {
#if QUORREL_MENU_COIN_CONVERTER
    if (coinConvertion) {
        OpenSmallWindow(6);
        coinConvertion->Init();
        coinConvertion->purchaseCallback = [this] { CloseSmallWindow(); };
        coinConvertion->closeCallback = [this] { CloseSmallWindow(); };
        return;
    }
#endif
    MissingOnce("coin converter");
    OpenPlaceholderWindow(6);
}
