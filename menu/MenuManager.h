#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "menu/ArrivalQueue.h"
#include "menu/GameBrowser.h"
#include "menu/GameInfoWindow.h"
#include "menu/MenuServices.h"
#include "menu/MenuSettings.h"
#include "menu/MenuStartup.h"
#include "menu/WindowStack.h"
#include "presentation/MenuScreens.h"

namespace eng {
class Button;
class Text;
}  // namespace eng
class Notification;
class Toast;
class RewardedAds;
class TowerSystem;
class AchievementSystem;
class UpgradeSystem;
class MissionSystem;
class LuckyDraw;
class ExperienceProgress;
class FragmentReward;
class UnitsReward;
class UnlockGame;
class SlotMachine;
class PurchaseFragment;
class CoinConvertion;

// The controller of the menu scene, one per scene. Its parts: the start-up (cover and notices),
// the window stack (pages, small and big windows, exit panel, back key), the settings, the game
// browser and the game info window, and the arrival queue that pays out what was banked. Itself
// it builds the menu once the save record is there, shows the status line and the statistics,
// and hands each progression page and panel the calls into the menu it may make.
class MenuManager : public eng::Component {
public:
    // The menu controller of the scene in view (authored controls find it here).
    static MenuManager* current;

    // The pages and panels the menu drives; a scene may lack any of them.
    TowerSystem* towerSystem = nullptr;
    AchievementSystem* achievementSystem = nullptr;
    UpgradeSystem* upgradeSystem = nullptr;
    MissionSystem* missionSystem = nullptr;
    LuckyDraw* luckyDraw = nullptr;
    ExperienceProgress* experienceProgress = nullptr;
    FragmentReward* fragmentReward = nullptr;
    UnitsReward* unitsReward = nullptr;
    UnlockGame* unlockGame = nullptr;
    SlotMachine* slotMachine = nullptr;
    PurchaseFragment* purchaseFragment = nullptr;
    CoinConvertion* coinConvertion = nullptr;
    eng::Button* purchaseFragmentBtn = nullptr;
    eng::Button* coinConvertionBtn = nullptr;

    eng::Text* textCurrentLevelMain = nullptr;
    eng::Text* textCurrentCoinsGet = nullptr;
    eng::Text* textCurrentPointsGet = nullptr;
    eng::Text* textCurrentEXPGet = nullptr;
    std::vector<eng::Button*> menuButtonList;  // the page buttons, opening with the level

    eng::Text* textStatsTrophiesGet = nullptr;
    eng::Text* textStatsMaxTrophies = nullptr;
    eng::Text* textStatsTrophyGold = nullptr;
    eng::Text* textStatsTrophySilver = nullptr;
    eng::Text* textStatsTrophyBronze = nullptr;
    eng::Text* textStatsTrophyPewter = nullptr;
    eng::Text* textStatsTrophyCopper = nullptr;
    eng::Text* textStatsGameCompletion = nullptr;
    eng::Text* textStatsGamesUnlocked = nullptr;
    eng::Text* textStatsTotalExperience = nullptr;
    eng::Text* textStatsTotalButtonsTapped = nullptr;
    eng::Text* textStatsTotalGamesPlayed = nullptr;
    eng::Text* textStatsTotalDaysOfPlay = nullptr;

    eng::Button* watchAdsMain = nullptr;
    eng::Button* leaderboardButton = nullptr;
    Notification* notification = nullptr;
    Toast* toast = nullptr;
    BigWindow leaderboardWindow = BigWindow::Ranking;  // what the leaderboard button opens
    std::string lockedButtonNote = "Opens at level {}";

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    ~MenuManager() override;

    // The operations authored controls may call.
    void RetryConnection() { startup_.RetryConnection(); }
    void CloseSaveNotice() { startup_.CloseSaveNotice(); }
    void ToMainPage() { windows_.ToMainPage(); }
    void ToOtherMainPage(Page page) { windows_.ToPage(page); }
    void CloseSmallWindow() { windows_.CloseSmall(); }
    void OpenBigWindow(BigWindow window) { windows_.OpenBig(window); }
    void CloseBigWindow() { windows_.CloseBig(); }
    void ToggleExitPanel() { windows_.ToggleExitPanel(); }
    void ExitGame();
    void DisplayPlayerStatus();
    void ShowPurchaseFragment();
    void ShowCoinConvertor();
    void ShowToast(const std::string& text);

    // Builds the menu from the save record (once).
    void Init();
    void DisplayMainMenuStatus();
    // Opens the next panel the arrival queue owes, or ends its pass.
    void CheckShowSmallPage();

    bool built() const { return built_; }

    // The completion figure of the statistics: trophies over five per game, "0.##" and "%".
    static std::string CompletionText(int trophies, int games);
    // Counts as the status line shows them: thousands and millions shortened, billions too.
    static std::string FormatCount(uint64_t value);
    // The level a page button opens at (index into menuButtonList).
    static uint32_t PageButtonLevel(size_t index);

private:
    void BindPanels(eng::Binder& b);
    void MissingOnce(const char* what);
    RewardedAds* Ads();
    // The calls each progression page and panel may make into the menu.
    void WireProgression();
    void WireShopButtons();
    void InitVideoAds();
    void WatchVideoAds();
    void SlotMachineTransaction();
    // The arrival queue's steps, in the order they are paid out, and the end of a pass.
    std::vector<ArrivalQueue::Step> ArrivalSteps();
    void FinishQueuePass();
    void UnlockButton();

    MenuServices services_;
    MenuStartup startup_{*this, services_};
    WindowStack windows_{*this, services_};
    MenuSettings settings_{services_};
    GameBrowser browser_{*this, services_};
    GameInfoWindow gameInfo_{*this, services_};
    ArrivalQueue queue_;

    bool built_ = false;
    bool revealShown_ = false;  // the unlock reveal opened in this pass of the queue
    std::set<std::string> missing_;
};
