/*
 * Puts the menu together once a save record exists, then keeps its status line and statistics in
 * step with that record. Awake gathers the session managers into services_, connects the parts
 * through callbacks and leaves it to startup_ to call Init, which builds just once. From then on
 * control circles through CheckShowSmallPage: it asks the queue for the next payout panel, the
 * closing of a small window calls it again, and a finished pass ends in FinishQueuePass. The parts
 * share services_, so the managers must be in it before any part wakes.
 */
#include "menu/MenuManager.h"

#include <fmt/format.h>

#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/RewardedAds.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "menu/Notification.h"
#include "menu/Toast.h"

QUORREL_COMPONENT(MenuManager);

MenuManager* MenuManager::current = nullptr;

namespace {
constexpr int kMenuMusic = 1;

void SetText(eng::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}
}  // namespace

void MenuManager::bind(eng::Binder& b) {
    b.ref("purchaseFragmentBtn", purchaseFragmentBtn);
    b.ref("coinConvertionBtn", coinConvertionBtn);
    b.ref("textCurrentLevelMain", textCurrentLevelMain);
    b.ref("textCurrentCoinsGet", textCurrentCoinsGet);
    b.ref("textCurrentPointsGet", textCurrentPointsGet);
    b.ref("textCurrentEXPGet", textCurrentEXPGet);
    b.refs("menuButtonList", menuButtonList);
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
    b.ref("watchAdsMain", watchAdsMain);
    b.ref("leaderboardButton", leaderboardButton);
    b.ref("notification", notification);
    b.ref("toast", toast);
    b.value("leaderboardWindow", leaderboardWindow);
    b.value("lockedButtonNote", lockedButtonNote);
    // The parts add their keys to the same binder, so a new key must not repeat one that a part or
    // BindPanels already uses.
    startup_.Bind(b);
    windows_.Bind(b);
    settings_.Bind(b);
    browser_.Bind(b);
    gameInfo_.Bind(b);
    BindPanels(b);
}

MenuManager::~MenuManager() {
    if (current == this) current = nullptr;
}

void MenuManager::OnDestroy() {
    // The next scene's menu may have woken before this one goes, and current then points to it;
    // clearing without the comparison would leave that menu unreachable.
    if (current == this) current = nullptr;
    windows_.StopListening();
}

void MenuManager::Awake() {
    current = this;
    services_.save = SaveManager::instance;
    services_.game = GameManager::instance;
    // Leaving here skips the callbacks and the waking of the parts. Init checks the record and the
    // game manager again, so it builds nothing in this state.
    if (!services_.save || !services_.game) {
        eng::Log::Error("{}: the menu needs the session manager and the save manager in the scene", obj().Path());
        return;
    }
    services_.audio = services_.game->audioManager;
    services_.database = services_.game->gameDatabase;

    // The callbacks are in place before startup_.Awake() below, so a part that wakes already has a
    // way to call back.
    startup_.build = [this] { Init(); };
    windows_.smallClosed = [this] { CheckShowSmallPage(); };
    windows_.bigClosed = [this](BigWindow w) {
        if (w == BigWindow::GameInfo) gameInfo_.Closed();
    };
    browser_.openGameInfo = [this] { gameInfo_.Show(); };
    browser_.showNote = [this](const std::string& s) { ShowToast(s); };
    browser_.openPage = [this](Page p) { windows_.ToPage(p); };
    gameInfo_.openWindow = [this] { windows_.OpenBig(BigWindow::GameInfo); };

    // The steps read the services and the panel fields only when the queue asks, so the list can
    // be made before the record has been read.
    queue_.steps = ArrivalSteps();
    queue_.openWindow = [this](SmallWindow w) { windows_.OpenSmall(w); };
    queue_.closeWindow = [this] { windows_.CloseSmall(); };
    queue_.missing = [this](const char* what) { MissingOnce(what); };
    queue_.passDone = [this] { FinishQueuePass(); };

    browser_.Awake();
    InitVideoAds();
    startup_.Awake();
}

void MenuManager::Start() { startup_.Start(built_); }

void MenuManager::LateUpdate() { startup_.LateUpdate(built_); }

void MenuManager::Init() {
    const SaveFile::Data* d = services_.record();
    // A second run must stop here: settings_.Init() adds listeners without removing old ones, so
    // each press would count twice. The flag is set before the work, which also stops a call
    // coming back in from below.
    if (built_ || !d || !services_.game) return;
    built_ = true;
    // Has to precede settings_.Init(), which shows the session flags on the toggles; those flags
    // are filled from the record here.
    settings_.Load();
    DisplayMainMenuStatus();
    // The page buttons the stored level already opens show open from the first frame; the queue's
    // refresh at the end of its pass adds only what its own level-ups open.
    UnlockButton();
    if (services_.audio) services_.audio->PlayMusic(kMenuMusic);
    settings_.Init();
    // Comes before the first queue request, because that may open the experience panel at once,
    // and the panel needs its levelShown callback to move the level badge.
    WireProgression();
    CheckShowSmallPage();
    if (leaderboardButton) {
        leaderboardButton->onClick.RemoveAllListeners();
        // No score service yet: the button opens a window that says so.
        leaderboardButton->onClick.AddListener([this] { windows_.OpenBig(leaderboardWindow); });
    }
    windows_.ToMainPage();
    WireShopButtons();
    windows_.ListenBackKey();
    startup_.ShowSaveNoticeOnce();
    eng::Events::Emit("menu.built", {{"level", d->level},
                                     {"coins", d->coins},
                                     {"points", d->points},
                                     {"exp", d->exp},
                                     {"tiles", browser_.buttonInfoList.size()}});
}

void MenuManager::CheckShowSmallPage() {
    // The queue's steps use the record and the game manager without checking them, so the check
    // has to happen before Next().
    if (!services_.record() || !services_.game) return;
    // What the window just closed paid out shows on the status line at once, not after the last one.
    DisplayMainMenuStatus();
    queue_.Next();
}

void MenuManager::ExitGame() {
    services_.Click();
    eng::Events::Emit("exit");
    eng::Device::Quit();
}

std::string MenuManager::FormatCount(uint64_t value) { return NumberFormat::Short(value); }

void MenuManager::DisplayMainMenuStatus() {
    const SaveFile::Data* d = services_.record();
    if (!d) return;
    SetText(textCurrentLevelMain, std::to_string(d->level));
    SetText(textCurrentCoinsGet, FormatCount(d->coins));
    SetText(textCurrentPointsGet, FormatCount(d->points));
    SetText(textCurrentEXPGet, FormatCount(d->exp));
}

// Example: 1 trophy in 8 games is 1 / 40 * 100, printed as "2.50" and trimmed to "2.5%". No games
// gives "0%" and avoids a division by zero.
std::string MenuManager::CompletionText(int trophies, int games) {
    if (games <= 0) return "0%";
    const float value = float(trophies) / (float(games) * 5.f) * 100.f;
    std::string s = fmt::format("{:.2f}", value);
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The zeros stop at the point, so "100.00" becomes "100." and then "100", keeping the zeros of
    // the whole part.
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s + "%";
}

void MenuManager::DisplayPlayerStatus() {
    const SaveFile::Data* d = services_.record();
    if (!d) return;
    // A record can only come from a save manager, so the check above covers this dereference too.
    SaveManager& save = *services_.save;
    const int games = save.GetTotalUnlockedGame();
    const int trophies = save.GetTotalCollectedTrophies();
    SetText(textStatsTrophiesGet, std::to_string(trophies));
    SetText(textStatsMaxTrophies, std::to_string(games * 5));
    SetText(textStatsTrophyGold, std::to_string(save.GetTotalTrophiesType(5)));
    SetText(textStatsTrophySilver, std::to_string(save.GetTotalTrophiesType(4)));
    SetText(textStatsTrophyBronze, std::to_string(save.GetTotalTrophiesType(3)));
    SetText(textStatsTrophyPewter, std::to_string(save.GetTotalTrophiesType(2)));
    SetText(textStatsTrophyCopper, std::to_string(save.GetTotalTrophiesType(1)));
    // Measured against the browser's whole list, while the maximum above counts unlocked games
    // only. With 10 unlocked of 40 listed and 50 trophies, the maximum reads 50 and the completion
    // 25%.
    SetText(textStatsGameCompletion,
            CompletionText(trophies, browser_.gameDataList ? int(browser_.gameDataList->size()) : 0));
    SetText(textStatsGamesUnlocked, std::to_string(games));
    SetText(textStatsTotalExperience, NumberFormat::Short(d->exp));
    SetText(textStatsTotalButtonsTapped, NumberFormat::Short(d->totalTapCounts));
    SetText(textStatsTotalGamesPlayed, NumberFormat::Short(d->totalGamesPlayed));
    SetText(textStatsTotalDaysOfPlay, NumberFormat::Short(d->totalDaysPlayed));
}

void MenuManager::ShowToast(const std::string& text) {
    if (toast) toast->Show(text);
}

void MenuManager::MissingOnce(const char* what) {
    // insert() reports true only for a text not yet in the set, so a panel asked for on each pass
    // is logged once.
    if (missing_.insert(what).second)
        eng::Log::Warn("{}: the menu has no {} yet; its part is skipped", obj().Path(), what);
}

RewardedAds* MenuManager::Ads() {
    GameManager* gm = services_.game;
    if (!gm) return nullptr;
    // The session's own object is searched first, the scene's roots only after it. Nothing is
    // cached, so callers must expect null each time.
    if (auto* ads = gm->obj().GetComponentInChildren<RewardedAds>(true)) return ads;
    if (eng::World* w = world())
        for (auto& r : w->roots())
            if (auto* ads = r->GetComponentInChildren<RewardedAds>(true)) return ads;
    return nullptr;
}
