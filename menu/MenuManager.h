#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/GameData.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace eng {
class Button;
class Image;
class Text;
class Toggle;
}  // namespace eng
class AudioManager;
class GameDatabase;
class GameManager;
class SaveManager;
class GameButton;
class Notification;
class Toast;
class RewardedAds;
// The panels and pages the menu drives; each is optional until its system is in the scene.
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

// The controller of the menu scene: the loading cover and start-up notices, the main page and the
// other pages, the small and big windows, the exit panel, the back key, the settings, the status
// line, the game browser and the game info window, and the arrival queue that pays out what was
// banked. One per menu scene; it builds the menu once the save record is there.
//
// Small windows: 0 lucky draw, 1 experience, 2 fragment reward, 3 units reward, 4 unlock reveal,
// 5 fragment shop, 6 coin converter, 7 help text. Big window 4 is the game info window. Pages:
// 0 game browser, 1 missions, 2 shop, 3 tower, 4 upgrades, 5 achievements.
class MenuManager : public eng::Component {
public:
    // The menu controller of the scene in view (authored controls find it here).
    static MenuManager* current;

    AudioManager* audioManager = nullptr;
    GameManager* gameManager = nullptr;
    GameDatabase* gameDatabase = nullptr;
    SaveManager* saveManager = nullptr;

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

    float uiTransitionSpeed = 0.3f;
    eng::Ease easeType = eng::Ease::Linear;

    bool isSmallWindowOn = false;
    bool isBigWindowOn = false;
    bool isExitPanelOn = false;
    bool inOtherMenu = false;

    // The catalogue's own list, sorted by id when the menu is created.
    std::vector<std::shared_ptr<GameData>>* gameDataList = nullptr;
    std::vector<GameButton*> buttonInfoList;
    std::shared_ptr<GameData> selectedGameData;

    eng::Object* groupMainMenu = nullptr;
    eng::Object* groupBigWindow = nullptr;
    eng::Object* groupSmallWindow = nullptr;
    eng::Object* groupLoading = nullptr;
    std::vector<eng::Object*> mainSubGroups;
    std::vector<eng::Object*> bigWindowSubGroups;
    std::vector<eng::Object*> smallWindowSubGroups;
    int32_t smallWindowIndex = 0;

    eng::Text* textCurrentLevelMain = nullptr;
    eng::Text* textCurrentCoinsGet = nullptr;
    eng::Text* textCurrentPointsGet = nullptr;
    eng::Text* textCurrentEXPGet = nullptr;
    std::vector<eng::Button*> menuButtonList;
    eng::Button* buttonRandomGame = nullptr;
    eng::Text* textCurrentLevelGame = nullptr;
    eng::Text* textCurrentGamesUnlocked = nullptr;
    eng::Text* textMaxGamesAvailable = nullptr;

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

    eng::Object* gameList = nullptr;
    eng::Template gameSelectionPrefab;
    std::vector<eng::Toggle*> toggleList;
    int32_t displayGameSelection = 0;

    eng::Image* gameGuideImage = nullptr;
    eng::Button* playGameButton = nullptr;
    eng::Object* gameRewardContainer = nullptr;
    eng::Template gameRewardObject;
    eng::Text* gameHighScore = nullptr;
    std::vector<eng::Text*> gameGoals;
    std::vector<eng::Image*> gameRewardImageList;

    std::vector<eng::Toggle*> settingToggleList;
    eng::Object* objectInternetDown = nullptr;
    eng::Object* objectServerDown = nullptr;
    eng::Button* watchAdsMain = nullptr;
    eng::Button* leaderboardButton = nullptr;
    eng::Object* polygonPanel = nullptr;
    Notification* notification = nullptr;

    // Look: what the game info window shows beside the guide, the tiles of games not owned yet,
    // the short notes, the window the leaderboard button opens, the page that sells games.
    eng::Text* gameTitleText = nullptr;
    eng::Text* gameDetailText = nullptr;
    eng::Image* gameButtonsImage = nullptr;
    std::vector<eng::Picture> buttonCountPictures;  // one, two and three buttons
    eng::Object* lockedList = nullptr;
    eng::Object* lockedHeader = nullptr;
    eng::Template lockedTilePrefab;
    Toast* toast = nullptr;
    int32_t leaderboardWindow = 3;
    int32_t shopPage = 2;
    std::string lockedLevelNote = "Reach level {} to play this one!";
    std::string lockedPremiumNote = "Win this game in the Games Shop!";
    std::string lockedButtonNote = "Opens at level {}";

    // The mended start-up notices: Retry on the server-down notice, and the note that an
    // unreadable save was put aside (its text gets the path of the kept copy).
    eng::Object* objectSaveUnreadable = nullptr;
    eng::Text* textSaveUnreadable = nullptr;
    eng::Text* textSaveUnreadablePath = nullptr;  // the kept copy's path on a line of its own
    std::string saveUnreadableText =
        "Your old progress could not be read, so a fresh game was started. A copy of the old save was kept at:";
    std::string saveUnreadableNoCopyText =
        "Your old progress could not be read, so a fresh game was started. The old save could not be kept.";
    eng::Text* textConnecting = nullptr;  // "Trying again..." under the notice while a retry is out

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    ~MenuManager() override;

    // Start-up.
    void ConnectedToServer();
    void ConnectionFail(int _option);
    void RetryConnection();
    void CloseLoading();
    void Init();
    void CloseSaveNotice();

    // Pages, windows and the exit panel.
    void ToMainPage();
    void ToOtherMainPage(int _subGroup);
    void OpenSmallWindow(int _subGroup);
    void CloseSmallWindow();
    void OpenBigWindow(int _subGroup);
    void CloseBigWindow();
    void ToggleExitPanel();
    void ExitGame();
    void BackTrigger();

    // Settings and status.
    void InitGameSetting();
    void ToggleMusic(bool _state);
    void ToggleSound(bool _state);
    void ToggleNotification(bool _state);
    void ToggleVibration(bool _state);
    void DisplayMainMenuStatus();
    void DisplayPlayerStatus();
    void ViewGuide(float _index);

    // Game browser and game info.
    void LoadUnlockedGames();
    bool ButtonInfoContainsGameData(uint16_t _id) const;
    void GameFilter();
    void RandomGenerateGame();
    void InitGameInfo();

    // Arrival queue and panel wiring.
    void CheckShowSmallPage();
    void SlotMachineTransaction();
    void InitVideoAds();
    void WatchVideoAds();
    void UnlockButton();
    void ShowPurchaseFragment();
    void ShowCoinConvertor();

    void ShowToast(const std::string& text);

    bool built() const { return built_; }
    // The completion figure of the statistics: trophies over five per game, "0.##" and "%".
    static std::string CompletionText(int trophies, int games);
    // Counts as the status line shows them: thousands and millions shortened, billions too.
    static std::string FormatCount(uint64_t value);
    // The level a page button opens at (index into menuButtonList).
    static uint32_t PageButtonLevel(size_t index);

private:
    void BindProgression(eng::Binder& b);
    void KeepCoverCallbacks();
    void Transition(eng::TweenId& slot, eng::Tween& t);
    void ScaleExitPanel(float to);
    void PlayClick();
    void StopGuideCycle();
    void RefreshLockedTiles();
    void ShowLockedSection();
    void MissingOnce(const char* what);
    RewardedAds* Ads();
    bool StartQueueStep(int step);
    void FinishQueuePass();
    void PrepareQueuePanels();
    // Init's calls into the progression pages: help windows, tower and slot machine (before the
    // first pass of the queue), the slot machine's purchases and the missions' rewards (after).
    void WireProgression();
    void WireSlotMachine();
    void WireMissions();
    void OpenPlaceholderWindow(int index);

    bool built_ = false;
    bool buildPending_ = false;
    std::function<void()> coverSuccess_;       // what the cover put in the save manager's slots
    std::function<void(int)> coverFail_;
    eng::TweenId mainTween_ = 0, smallTween_ = 0, bigTween_ = 0, exitTween_ = 0;
    eng::TweenId guideTween_ = 0;
    int guidePage_ = -1;
    std::set<std::string> missing_;
    std::vector<eng::Object*> lockedTiles_;
    int openSmall_ = -1, openBig_ = -1;
    bool revealShown_ = false;  // the unlock reveal opened in this pass of the queue
    char placeholderBack_ = 0;  // key of the back handler of a window whose panel is not there yet
};
