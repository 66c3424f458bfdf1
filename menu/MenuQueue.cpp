// The arrival queue's steps and the end of each of its passes.
#include "core/GameManager.h"
#include "engine/core/Events.h"
#include "menu/MenuManager.h"
#include "play/TowerSystem.h"
#include "progression/AchievementSystem.h"
#include "progression/ExperienceProgress.h"
#include "progression/FragmentReward.h"
#include "progression/LuckyDraw.h"
#include "progression/MissionSystem.h"
#include "progression/SlotMachine.h"
#include "progression/UnitsReward.h"
#include "progression/UnlockGame.h"
#include "progression/UpgradeSystem.h"

namespace {
// The "done" slot of the panel a field of the menu points to, if any.
template <class P> std::function<std::function<void()>*()> DoneSlot(P* const& panel) {
    return [&panel]() -> std::function<void()>* { return panel ? &panel->completeCallback : nullptr; };
}
}  // namespace

std::vector<ArrivalQueue::Step> MenuManager::ArrivalSteps() {
    // Asked only while the save record is there (CheckShowSmallPage).
    auto record = [this]() -> const SaveFile::Data& { return *services_.record(); };
    return {
        {"lucky draw", SmallWindow::LuckyDraw, [this] { return services_.save->loginGapBonus >= 1.0; }, DoneSlot(luckyDraw),
         [this] { luckyDraw->InitLuckyDraw(); }},
        {"experience panel", SmallWindow::Experience, [record] { return record().rewardExp != 0; },
         DoneSlot(experienceProgress), [this] { experienceProgress->InitExperience(); }},
        {"fragment reward panel", SmallWindow::FragmentReward, [this] { return services_.save->HaveRewardFragment(); },
         DoneSlot(fragmentReward), [this] { fragmentReward->InitFragmentReward(); }},
        {"units reward panel", SmallWindow::UnitsReward,
         [record] { return record().rewardPoint != 0 || record().rewardCoins != 0; },
         DoneSlot(unitsReward), [this] { unitsReward->InitUnitsReward(); }},
        // The browser finds the games the level has just opened; the reveal shows and saves them.
        {"unlock reveal", SmallWindow::UnlockReveal,
         [this] {
             browser_.LoadUnlockedGames();
             return !services_.game->unlocks.empty();
         },
         DoneSlot(unlockGame),
         [this] {
             revealShown_ = true;
             unlockGame->InitUnlockGame();
         }},
    };
}

void MenuManager::FinishQueuePass() {
    UnlockButton();
    if (missionSystem) missionSystem->InitMission();
    if (upgradeSystem) {
        upgradeSystem->ShowAlert();
        upgradeSystem->DisplayFragmentList();
    }
    if (achievementSystem) achievementSystem->InitAchievement();
    if (slotMachine) slotMachine->CheckEnoughCoin();
    DisplayMainMenuStatus();
    // A game the reveal has just saved gets its tile now, not at the next pass.
    if (revealShown_) {
        revealShown_ = false;
        browser_.LoadUnlockedGames();
    }
    eng::Events::Emit("queue.done");
}

void MenuManager::SlotMachineTransaction() {
    CheckShowSmallPage();
    DisplayMainMenuStatus();
    UnlockButton();
    browser_.LoadUnlockedGames();
}
