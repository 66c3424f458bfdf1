#include "menu/MenuManager.h"

#include <algorithm>
#include <cmath>

#include "core/AudioManager.h"
#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/RewardedAds.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "menu/GameButton.h"
#include "menu/Notification.h"
#include "menu/Toast.h"

QUORREL_COMPONENT(MenuManager);

MenuManager* MenuManager::current = nullptr;

namespace {
// The save manager outlives the scene: its slots hold these, which check that the menu is still
// there, and which first run whatever the loading cover had put in the slot.
struct MenuStartupSuccess {
    std::weak_ptr<bool> alive;
    MenuManager* menu;
    std::function<void()> before;
    void operator()() const {
        if (before) before();
        if (auto a = alive.lock(); a && *a) menu->ConnectedToServer();
    }
};
struct MenuStartupFail {
    std::weak_ptr<bool> alive;
    MenuManager* menu;
    std::function<void(int)> before;
    void operator()(int code) const {
        if (before) before(code);
        if (auto a = alive.lock(); a && *a) menu->ConnectionFail(code);
    }
};

void SetActive(eng::Object* o, bool on) {
    if (o) o->SetActive(on);
}

void SetText(eng::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}

bool firstBuildOfProcess = true;
}  // namespace

void MenuManager::bind(eng::Binder& b) {
    b.ref("purchaseFragmentBtn", purchaseFragmentBtn);
    b.ref("coinConvertionBtn", coinConvertionBtn);
    b.value("uiTransitionSpeed", uiTransitionSpeed);
    b.value("easeType", easeType);
    b.ref("groupMainMenu", groupMainMenu);
    b.ref("groupBigWindow", groupBigWindow);
    b.ref("groupSmallWindow", groupSmallWindow);
    b.ref("groupLoading", groupLoading);
    b.refs("mainSubGroups", mainSubGroups);
    b.refs("bigWindowSubGroups", bigWindowSubGroups);
    b.refs("smallWindowSubGroups", smallWindowSubGroups);
    b.ref("textCurrentLevelMain", textCurrentLevelMain);
    b.ref("textCurrentCoinsGet", textCurrentCoinsGet);
    b.ref("textCurrentPointsGet", textCurrentPointsGet);
    b.ref("textCurrentEXPGet", textCurrentEXPGet);
    b.refs("menuButtonList", menuButtonList);
    b.ref("buttonRandomGame", buttonRandomGame);
    b.ref("textCurrentLevelGame", textCurrentLevelGame);
    b.ref("textCurrentGamesUnlocked", textCurrentGamesUnlocked);
    b.ref("textMaxGamesAvailable", textMaxGamesAvailable);
    b.ref("textStatsTrophiesGet", textStatsTrophiesGet);
    b.ref("textStatsMaxTrophies", textStatsMaxTrophies);
    b.ref("textStatsTrophyGold", textStatsTrophyGold);
    b.ref("textStatsTrophySilver", textStatsTrophySilver);
    b.ref("textStatsTrophyBronze", textStatsTrophyBronze);
    b.ref("textStatsTrophyPewter", textStatsTrophyPewter);
    b.ref("textStatsTrophyCopper", textStatsTrophyCopper);
    b.ref("textStatsGameCompletion", textStatsGameCompletion);
    b.ref("textStatsGamesUnlocked", textStatsGamesUnlocked);
    b.ref("textStatsTotalExperience", textStatsTotalExperience);
    b.ref("textStatsTotalButtonsTapped", textStatsTotalButtonsTapped);
    b.ref("textStatsTotalGamesPlayed", textStatsTotalGamesPlayed);
    b.ref("textStatsTotalDaysOfPlay", textStatsTotalDaysOfPlay);
    b.ref("gameList", gameList);
    b.prefab("gameSelectionPrefab", gameSelectionPrefab);
    b.refs("toggleList", toggleList);
    b.ref("gameGuideImage", gameGuideImage);
    b.ref("playGameButton", playGameButton);
    b.ref("gameRewardContainer", gameRewardContainer);
    b.prefab("gameRewardObject", gameRewardObject);
    b.ref("gameHighScore", gameHighScore);
    b.refs("gameGoals", gameGoals);
    b.refs("settingToggleList", settingToggleList);
    b.ref("objectInternetDown", objectInternetDown);
    b.ref("objectServerDown", objectServerDown);
    b.ref("watchAdsMain", watchAdsMain);
    b.ref("leaderboardButton", leaderboardButton);
    b.ref("polygonPanel", polygonPanel);
    b.ref("notification", notification);
    b.ref("gameTitleText", gameTitleText);
    b.ref("gameDetailText", gameDetailText);
    b.ref("gameButtonsImage", gameButtonsImage);
    b.value("buttonCountPictures", buttonCountPictures);
    b.ref("lockedList", lockedList);
    b.ref("lockedHeader", lockedHeader);
    b.prefab("lockedTilePrefab", lockedTilePrefab);
    b.ref("toast", toast);
    b.value("leaderboardWindow", leaderboardWindow);
    b.value("shopPage", shopPage);
    b.value("lockedLevelNote", lockedLevelNote);
    b.value("lockedPremiumNote", lockedPremiumNote);
    b.value("lockedButtonNote", lockedButtonNote);
    b.ref("objectSaveUnreadable", objectSaveUnreadable);
    b.ref("textSaveUnreadable", textSaveUnreadable);
    b.ref("textSaveUnreadablePath", textSaveUnreadablePath);
    b.value("saveUnreadableText", saveUnreadableText);
    b.value("saveUnreadableNoCopyText", saveUnreadableNoCopyText);
    b.ref("textConnecting", textConnecting);
    BindProgression(b);
}

MenuManager::~MenuManager() {
    if (current == this) current = nullptr;
}

void MenuManager::OnDestroy() {
    if (current == this) current = nullptr;
    if (gameManager && GameManager::instance == gameManager) {
        gameManager->callback.Remove(this);
        gameManager->callback.Remove(&placeholderBack_);
    }
}

void MenuManager::Awake() {
    current = this;
    saveManager = SaveManager::instance;
    gameManager = GameManager::instance;
    if (!saveManager || !gameManager) {
        eng::Log::Error("{}: the menu needs the session manager and the save manager in the scene", obj().Path());
        return;
    }
    audioManager = gameManager->audioManager;
    gameDatabase = gameManager->gameDatabase;
    if (gameDatabase) {
        gameDataList = &gameDatabase->gameDataList;
        std::stable_sort(gameDataList->begin(), gameDataList->end(),
                         [](const auto& a, const auto& b) { return a->id < b->id; });
    }
    smallWindowIndex = 0;
    InitVideoAds();
    for (auto* t : toggleList)
        if (t) t->onValueChanged.AddListener([this](bool) { GameFilter(); });
    if (buttonRandomGame) {
        buttonRandomGame->onClick.RemoveAllListeners();
        buttonRandomGame->onClick.AddListener([this] { RandomGenerateGame(); });
    }
    saveManager->connectSuccessCallback = MenuStartupSuccess{aliveToken(), this, {}};
    saveManager->connectFailCallback = MenuStartupFail{aliveToken(), this, {}};
}

void MenuManager::KeepCoverCallbacks() {
    if (!saveManager || built_) return;
    // The loading cover writes its own start-up notes into the same slots when it starts; both
    // are kept, the cover's first.
    if (!saveManager->connectSuccessCallback.target<MenuStartupSuccess>())
        saveManager->connectSuccessCallback =
            MenuStartupSuccess{aliveToken(), this, std::move(saveManager->connectSuccessCallback)};
    if (!saveManager->connectFailCallback.target<MenuStartupFail>())
        saveManager->connectFailCallback = MenuStartupFail{aliveToken(), this, std::move(saveManager->connectFailCallback)};
}

void MenuManager::Start() {
    KeepCoverCallbacks();
    if (saveManager && saveManager->loadSuccessful) buildPending_ = true;
}

void MenuManager::LateUpdate() {
    KeepCoverCallbacks();
    // Built at the end of the first frame, once every panel of the scene has started.
    if (buildPending_) {
        buildPending_ = false;
        CloseLoading();
        Init();
    }
}

void MenuManager::ConnectedToServer() {
    if (!saveManager || !saveManager->loadSuccessful) return;
    SetActive(objectServerDown, false);
    SetActive(objectInternetDown, false);
    CloseLoading();
    Init();
}

void MenuManager::ConnectionFail(int _option) {
    if (textConnecting) textConnecting->obj().SetActive(false);
    if (_option == 1) SetActive(objectServerDown, true);
    else if (_option == 0) SetActive(objectInternetDown, true);
}

void MenuManager::RetryConnection() {
    if (!saveManager) return;
    PlayClick();
    if (!saveManager->RetryServerTime()) return;
    SetActive(objectServerDown, false);
    SetActive(objectInternetDown, false);
    if (textConnecting) textConnecting->obj().SetActive(true);
    eng::Events::Emit("startup.retry");
}

void MenuManager::CloseLoading() {
    if (!groupLoading) return;
    groupLoading->rect().anchoredPosition = {0, 1200};
    // A canvas taller than 1200 would still show the cover's lower edge; nothing is left for it
    // to do, so it goes out of the frame as well.
    groupLoading->SetActive(false);
    if (textConnecting) textConnecting->obj().SetActive(false);
}

void MenuManager::Init() {
    if (built_ || !saveManager || !saveManager->playerData || !gameManager) return;
    built_ = true;
    const SaveFile::Data& d = *saveManager->playerData;
    gameManager->soundOn = d.sfx;
    gameManager->musicOn = d.bgm;
    gameManager->notificationOn = d.notification;
    gameManager->vibrationOn = d.vibration;
    DisplayMainMenuStatus();
    if (audioManager) audioManager->PlayMusic(1);
    InitGameSetting();
    WireProgression();
    CheckShowSmallPage();
    WireSlotMachine();
    if (leaderboardButton) {
        leaderboardButton->onClick.RemoveAllListeners();
        // No score service yet: the button opens a window that says so.
        leaderboardButton->onClick.AddListener([this] { OpenBigWindow(leaderboardWindow); });
    }
    ToMainPage();
    if (purchaseFragmentBtn) {
        purchaseFragmentBtn->onClick.RemoveAllListeners();
        purchaseFragmentBtn->onClick.AddListener([this] {
            PlayClick();
            ShowPurchaseFragment();
        });
    }
    if (coinConvertionBtn) {
        coinConvertionBtn->onClick.RemoveAllListeners();
        coinConvertionBtn->onClick.AddListener([this] {
            PlayClick();
            ShowCoinConvertor();
        });
    }
    WireMissions();
    std::weak_ptr<bool> alive = aliveToken();
    gameManager->callback.Add(this, [this, alive] {
        if (auto a = alive.lock(); a && *a) BackTrigger();
    });
    if (firstBuildOfProcess && saveManager->saveReplaced && objectSaveUnreadable) {
        const std::string& path = saveManager->unreadableSavePath;
        std::string text = path.empty() ? saveUnreadableNoCopyText : saveUnreadableText;
        if (!path.empty() && !textSaveUnreadablePath) text += "\n" + path;
        SetText(textSaveUnreadable, text);
        if (textSaveUnreadablePath) {
            textSaveUnreadablePath->SetText(path);
            textSaveUnreadablePath->obj().SetActive(!path.empty());
        }
        objectSaveUnreadable->SetActive(true);
        eng::Events::Emit("notice.save", {{"path", path}});
    }
    firstBuildOfProcess = false;
    eng::Events::Emit("menu.built", {{"level", d.level},
                                     {"coins", d.coins},
                                     {"points", d.points},
                                     {"exp", d.exp},
                                     {"tiles", buttonInfoList.size()}});
}

void MenuManager::CloseSaveNotice() {
    PlayClick();
    SetActive(objectSaveUnreadable, false);
}

void MenuManager::Transition(eng::TweenId& slot, eng::Tween& t) {
    // The newest move of a group wins: a tap during a slide turns it round at once.
    eng::TweenId id = t.id();
    if (slot && slot != id && world()) world()->tweens().Cancel(slot);
    slot = id;
}

void MenuManager::ScaleExitPanel(float to) {
    if (!polygonPanel || !world()) return;
    Transition(exitTween_, world()->tweens().Scale(polygonPanel, {to, to}, uiTransitionSpeed).Ease(easeType));
}

void MenuManager::PlayClick() {
    if (audioManager) audioManager->PlaySound(19);
}

void MenuManager::ToMainPage() {
    if (isSmallWindowOn || isBigWindowOn) return;
    if (groupMainMenu && world())
        Transition(mainTween_, world()->tweens().MoveX(groupMainMenu, 0, uiTransitionSpeed).Ease(easeType));
    ScaleExitPanel(0);
    PlayClick();
    isExitPanelOn = false;
    inOtherMenu = false;
    eng::Events::Emit("page", {{"index", -1}});
}

void MenuManager::ToOtherMainPage(int _subGroup) {
    if (isSmallWindowOn || isBigWindowOn) return;
    for (auto* p : mainSubGroups) SetActive(p, false);
    PlayClick();
    if (_subGroup >= 0 && size_t(_subGroup) < mainSubGroups.size()) SetActive(mainSubGroups[size_t(_subGroup)], true);
    else eng::Log::Error("{}: there is no page {}", obj().Path(), _subGroup);
    if (groupMainMenu && world())
        Transition(mainTween_, world()->tweens().MoveX(groupMainMenu, -600, uiTransitionSpeed).Ease(easeType));
    ScaleExitPanel(0);
    isExitPanelOn = false;
    inOtherMenu = true;
    eng::Events::Emit("page", {{"index", _subGroup}});
}

void MenuManager::OpenSmallWindow(int _subGroup) {
    isSmallWindowOn = true;
    for (auto* w : smallWindowSubGroups) SetActive(w, false);
    if (_subGroup >= 0 && size_t(_subGroup) < smallWindowSubGroups.size())
        SetActive(smallWindowSubGroups[size_t(_subGroup)], true);
    else eng::Log::Error("{}: there is no small window {}", obj().Path(), _subGroup);
    if (groupSmallWindow && world())
        Transition(smallTween_, world()->tweens().MoveY(groupSmallWindow, 0, uiTransitionSpeed).Ease(easeType));
    ScaleExitPanel(0);
    isExitPanelOn = false;
    openSmall_ = _subGroup;
    eng::Events::Emit("window.opened", {{"kind", "small"}, {"index", _subGroup}});
}

void MenuManager::CloseSmallWindow() {
    if (!isSmallWindowOn) return;
    if (groupSmallWindow && world())
        Transition(smallTween_, world()->tweens().MoveY(groupSmallWindow, -1200, uiTransitionSpeed).Ease(easeType));
    PlayClick();
    isSmallWindowOn = false;
    if (gameManager) gameManager->callback.Remove(&placeholderBack_);
    nlohmann::json fields = {{"kind", "small"}, {"index", openSmall_}};
    if (saveManager && saveManager->playerData) {
        const auto& d = *saveManager->playerData;
        fields["level"] = d.level;
        fields["exp"] = d.exp;
        fields["coins"] = d.coins;
        fields["points"] = d.points;
    }
    openSmall_ = -1;
    eng::Events::Emit("window.closed", fields);
    CheckShowSmallPage();
}

void MenuManager::OpenBigWindow(int _subGroup) {
    if (isSmallWindowOn) return;
    PlayClick();
    isBigWindowOn = true;
    for (auto* w : bigWindowSubGroups) SetActive(w, false);
    if (_subGroup >= 0 && size_t(_subGroup) < bigWindowSubGroups.size())
        SetActive(bigWindowSubGroups[size_t(_subGroup)], true);
    else eng::Log::Error("{}: there is no big window {}", obj().Path(), _subGroup);
    if (groupBigWindow && world())
        Transition(bigTween_, world()->tweens().MoveY(groupBigWindow, 0, uiTransitionSpeed).Ease(easeType));
    ScaleExitPanel(0);
    isExitPanelOn = false;
    openBig_ = _subGroup;
    eng::Events::Emit("window.opened", {{"kind", "big"}, {"index", _subGroup}});
}

void MenuManager::CloseBigWindow() {
    if (isSmallWindowOn || !isBigWindowOn) return;
    if (groupBigWindow && world())
        Transition(bigTween_, world()->tweens().MoveY(groupBigWindow, -1200, uiTransitionSpeed).Ease(easeType));
    PlayClick();
    isBigWindowOn = false;
    if (openBig_ == 4) StopGuideCycle();
    eng::Events::Emit("window.closed", {{"kind", "big"}, {"index", openBig_}});
    openBig_ = -1;
}

void MenuManager::ToggleExitPanel() {
    if (isSmallWindowOn || isBigWindowOn) return;
    PlayClick();
    ScaleExitPanel(isExitPanelOn ? 0.f : 1.f);
    isExitPanelOn = !isExitPanelOn;
    eng::Events::Emit("exit.panel", {{"shown", isExitPanelOn}});
}

void MenuManager::ExitGame() {
    PlayClick();
    eng::Events::Emit("exit");
    eng::Device::Quit();
}

void MenuManager::BackTrigger() {
    if (isSmallWindowOn || isBigWindowOn || inOtherMenu) ToMainPage();
    else ToggleExitPanel();
    CloseBigWindow();
}

void MenuManager::InitGameSetting() {
    if (!gameManager) return;
    using Handler = void (MenuManager::*)(bool);
    const Handler handlers[4] = {&MenuManager::ToggleMusic, &MenuManager::ToggleSound, &MenuManager::ToggleNotification,
                                 &MenuManager::ToggleVibration};
    const bool states[4] = {gameManager->musicOn, gameManager->soundOn, gameManager->notificationOn,
                            gameManager->vibrationOn};
    for (size_t i = 0; i < 4 && i < settingToggleList.size(); ++i) {
        eng::Toggle* t = settingToggleList[i];
        if (!t) continue;
        Handler h = handlers[i];
        t->onValueChanged.AddListener([this, h](bool on) { (this->*h)(on); });
        t->SetIsOn(states[i]);
    }
    // The toggles call the handlers only when their authored state differs from the setting; the
    // sound follows the setting either way.
    if (audioManager) {
        audioManager->MuteMusic(gameManager->musicOn);
        audioManager->MuteSound(gameManager->soundOn);
    }
}

void MenuManager::ToggleMusic(bool _state) {
    if (!gameManager || !saveManager || !saveManager->playerData) return;
    gameManager->musicOn = _state;
    if (audioManager) audioManager->MuteMusic(_state);
    saveManager->UpdateBgm(_state);
    saveManager->SaveData(saveManager->playerData);
    eng::Events::Emit("setting", {{"name", "music"}, {"on", _state}});
}

void MenuManager::ToggleSound(bool _state) {
    if (!gameManager || !saveManager || !saveManager->playerData) return;
    gameManager->soundOn = _state;
    if (audioManager) audioManager->MuteSound(_state);
    saveManager->UpdateSfx(_state);
    saveManager->SaveData(saveManager->playerData);
    eng::Events::Emit("setting", {{"name", "sound"}, {"on", _state}});
}

void MenuManager::ToggleNotification(bool _state) {
    if (!gameManager || !saveManager || !saveManager->playerData) return;
    gameManager->notificationOn = _state;
    saveManager->UpdateNotification(_state);
    saveManager->SaveData(saveManager->playerData);
    eng::Events::Emit("setting", {{"name", "notification"}, {"on", _state}});
}

void MenuManager::ToggleVibration(bool _state) {
    if (!gameManager || !saveManager || !saveManager->playerData) return;
    gameManager->vibrationOn = _state;
    saveManager->UpdateVibration(_state);
    saveManager->SaveData(saveManager->playerData);
    eng::Events::Emit("setting", {{"name", "vibration"}, {"on", _state}});
}

std::string MenuManager::FormatCount(uint64_t value) {
    if (value >= 1'000'000'000ULL) return std::to_string(value / 1'000'000'000ULL) + "B";
    return GameManager::ChangeValueFormat(int(value));
}

void MenuManager::DisplayMainMenuStatus() {
    if (!saveManager || !saveManager->playerData) return;
    const auto& d = *saveManager->playerData;
    SetText(textCurrentLevelMain, std::to_string(d.level));
    SetText(textCurrentCoinsGet, FormatCount(d.coins));
    SetText(textCurrentPointsGet, FormatCount(d.points));
    SetText(textCurrentEXPGet, FormatCount(d.exp));
}

std::string MenuManager::CompletionText(int trophies, int games) {
    if (games <= 0) return "0%";
    const float value = float(trophies) / (float(games) * 5.f) * 100.f;
    std::string s = fmt::format("{:.2f}", value);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s + "%";
}

void MenuManager::DisplayPlayerStatus() {
    if (!saveManager || !saveManager->playerData) return;
    const auto& d = *saveManager->playerData;
    const int games = saveManager->GetTotalUnlockedGame();
    const int trophies = saveManager->GetTotalCollectedTrophies();
    SetText(textStatsTrophiesGet, std::to_string(trophies));
    SetText(textStatsMaxTrophies, std::to_string(games * 5));
    SetText(textStatsTrophyGold, std::to_string(saveManager->GetTotalTrophiesType(5)));
    SetText(textStatsTrophySilver, std::to_string(saveManager->GetTotalTrophiesType(4)));
    SetText(textStatsTrophyBronze, std::to_string(saveManager->GetTotalTrophiesType(3)));
    SetText(textStatsTrophyPewter, std::to_string(saveManager->GetTotalTrophiesType(2)));
    SetText(textStatsTrophyCopper, std::to_string(saveManager->GetTotalTrophiesType(1)));
    SetText(textStatsGameCompletion,
            CompletionText(trophies, gameDataList ? int(gameDataList->size()) : 0));
    SetText(textStatsGamesUnlocked, std::to_string(games));
    SetText(textStatsTotalExperience, std::to_string(d.exp));
    SetText(textStatsTotalButtonsTapped, std::to_string(d.totalTapCounts));
    SetText(textStatsTotalGamesPlayed, std::to_string(d.totalGamesPlayed));
    SetText(textStatsTotalDaysOfPlay, std::to_string(d.totalDaysPlayed));
}

void MenuManager::ShowToast(const std::string& text) {
    if (toast) toast->Show(text);
}

void MenuManager::MissingOnce(const char* what) {
    if (missing_.insert(what).second)
        eng::Log::Warn("{}: the menu has no {} yet; its part is skipped", obj().Path(), what);
}

RewardedAds* MenuManager::Ads() {
    if (!gameManager) return nullptr;
    if (auto* ads = gameManager->obj().GetComponentInChildren<RewardedAds>(true)) return ads;
    if (eng::World* w = world())
        for (auto& r : w->roots())
            if (auto* ads = r->GetComponentInChildren<RewardedAds>(true)) return ads;
    return nullptr;
}
