/*
 * Fills the menu page that lists the player's games and, below them, the games still to come.
 * Awake sorts the catalogue and connects the chips; LoadUnlockedGames then adds a tile for each
 * newly open game, filters, sizes the list and rebuilds the locked tiles. The list of tiles is the
 * shared state: the filter orders and hides them, the locked section leaves out the games in it,
 * and the random pick draws from it. A chip change runs only the filter and the choice whether the
 * locked section shows.
 */
#include "menu/GameBrowser.h"

#include <algorithm>
#include <cmath>

#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "play/NextGame.h"
#include "engine/ui/Widgets.h"
#include "menu/GameButton.h"
#include "menu/TemplateCopy.h"

namespace {
// Only the first {} is replaced: with 7, "Reach level {}" becomes "Reach level 7". Text without a
// {} comes back unchanged.
std::string WithNumber(std::string text, uint32_t n) {
    if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}
}  // namespace

void GameBrowser::Bind(eng::Binder& b) {
    b.ref("buttonRandomGame", buttonRandomGame);
    b.ref("textCurrentLevelGame", textCurrentLevelGame);
    b.ref("textCurrentGamesUnlocked", textCurrentGamesUnlocked);
    b.ref("textMaxGamesAvailable", textMaxGamesAvailable);
    b.ref("gameList", gameList);
    b.prefab("gameSelectionPrefab", gameSelectionPrefab);
    b.refs("toggleList", toggleList);
    b.ref("lockedList", lockedList);
    b.ref("lockedHeader", lockedHeader);
    b.ref("filterCaption", filterCaption);
    b.prefab("lockedTilePrefab", lockedTilePrefab);
    b.value("shopPage", shopPage);
    b.value("lockedLevelNote", lockedLevelNote);
    b.value("lockedPremiumNote", lockedPremiumNote);
}

// Without a database the list pointer stays null, and loading and the locked tiles then do
// nothing. The sort works on the catalogue's own list, so everyone who reads it sees the order by
// id.
void GameBrowser::Awake() {
    if (GameDatabase* db = services_.database) {
        gameDataList = &db->gameDataList;
        std::stable_sort(gameDataList->begin(), gameDataList->end(),
                         [](const auto& a, const auto& b) { return a->id < b->id; });
    }
    for (auto* t : toggleList)
        if (t) t->onValueChanged.AddListener([this](bool) { GameFilter(); });
    if (buttonRandomGame) {
        buttonRandomGame->onClick.RemoveAllListeners();
        buttonRandomGame->onClick.AddListener([this] { RandomGenerateGame(); });
    }
}

// Makes loading repeatable, since a game with a tile is skipped the next time, and keeps such
// games out of the locked section.
bool GameBrowser::ButtonInfoContainsGameData(uint16_t id) const {
    return std::any_of(buttonInfoList.begin(), buttonInfoList.end(),
                       [id](const GameButton* b) { return b && b->GetGameId() == id; });
}

void GameBrowser::LoadUnlockedGames() {
    SaveManager* save = services_.save;
    GameManager* gm = services_.game;
    if (!gameDataList || !services_.record() || !gm) return;
    const uint32_t level = save->playerData->level;
    for (const auto& game : *gameDataList) {
        // The level is tested before ownership, so even an owned game gets no tile until the
        // player's level reaches unReq: at 5, level 4 is skipped and level 5 passes.
        if (!game || ButtonInfoContainsGameData(game->id) || level < game->unReq) continue;
        std::shared_ptr<GameRecordData> record;
        // An owned game brings its saved record. A shop game not yet won is left to the locked
        // section. Any other game is new: it gets a fresh record, which is not saved here, and
        // joins the reveal list.
        if (save->HaveUnlockedGame(game->id)) {
            record = save->GetGameRecordData(game->id);
        } else if (game->premium) {
            continue;
        } else {
            record = std::make_shared<GameRecordData>(game->id);
            // A menu built again before the reveal saved the game (a reload) finds it waiting
            // already; twice in the list would save it twice.
            auto& unlocks = gm->unlocks;
            if (std::none_of(unlocks.begin(), unlocks.end(), [&](const auto& g) { return g && g->id == game->id; }))
                unlocks.push_back(game);
        }
        eng::Object* tile = CopyTemplate(owner_.world(), gameSelectionPrefab, gameList);
        GameButton* button = tile ? tile->GetComponent<GameButton>() : nullptr;
        // All tiles come from the same template, so the next game would fail as well; loading
        // stops here instead of logging the error once for each game.
        if (!button) {
            eng::Log::Error("{}: the game tile template has no GameButton", owner_.obj().Path());
            if (tile) tile->Destroy();
            return;
        }
        tile->SetName(game->name);
        // The callback is looked up at the click, so the menu may set it after the tiles exist. It
        // holds this browser, which must outlive its tiles.
        button->Init(game, record, [this] {
            if (openGameInfo) openGameInfo();
        });
        button->DisplayTrophies();
        buttonInfoList.push_back(button);
    }
    // Must come before the height is set, because it counts the visible tiles the height is worked
    // out from.
    GameFilter();
    if (gameList) {
        // Four tiles a row, a hundred high.
        auto& r = gameList->rect();
        // Nine visible tiles make 2.25 rows, rounded up to 3, so 300 high. The size is relative to
        // the anchors, so the part they already span is taken off: stretched over a parent 200
        // high, sizeDelta.y becomes 100.
        r.sizeDelta.y = std::ceil(float(displayGameSelection) * 0.25f) * 100.f -
                        (r.anchorMax.y - r.anchorMin.y) * gameList->parentSize().y;
    }
    if (textCurrentLevelGame) textCurrentLevelGame->SetText(std::to_string(level));
    if (textCurrentGamesUnlocked) textCurrentGamesUnlocked->SetText(std::to_string(buttonInfoList.size()));
    if (textMaxGamesAvailable) textMaxGamesAvailable->SetText(std::to_string(gameDataList->size()));
    // Runs after the tiles are added, since a game counts as locked only while it has none.
    RefreshLockedTiles();
}

// The first three chips are button counts and the next six trophies, the same order
// GameButton::Passes uses; chips beyond nine are ignored. With "2 buttons" and "gold" on and three
// tiles visible it reads "Games for 2 buttons with gold"; with none visible, "No games for 2
// buttons with gold yet".
std::string GameBrowser::FilterCaption(const std::vector<eng::Toggle*>& toggles, int visible) {
    static constexpr const char* kNames[9] = {"1 button", "2 buttons", "3 buttons", "no trophy", "copper",
                                              "pewter",   "bronze",    "silver",    "gold"};
    std::string buttons, trophies;
    for (size_t i = 0; i < toggles.size() && i < 9; ++i) {
        if (!toggles[i] || !toggles[i]->isOn) continue;
        std::string& list = i < 3 ? buttons : trophies;
        list += (list.empty() ? "" : ", ") + std::string(kNames[i]);
    }
    if (buttons.empty() && trophies.empty()) return "Chips show games by their buttons and trophy";
    std::string what = trophies.empty() ? "for " + buttons
                       : buttons.empty() ? "with " + trophies
                                         : "for " + buttons + " with " + trophies;
    return visible > 0 ? "Games " + what : "No games " + what + " yet";
}

void GameBrowser::GameFilter() {
    displayGameSelection = 0;
    // Shop games move to the front and the stable sort keeps the order within both groups, so
    // filtering again does not shuffle the tiles.
    std::stable_sort(buttonInfoList.begin(), buttonInfoList.end(), [](const GameButton* a, const GameButton* b) {
        const bool pa = a->gameData && a->gameData->premium, pb = b->gameData && b->gameData->premium;
        return pa && !pb;
    });
    for (size_t i = 0; i < buttonInfoList.size(); ++i) {
        GameButton* tile = buttonInfoList[i];
        tile->obj().SetSiblingIndex(int(i));
        tile->DisplayButtonInfo(toggleList);
        // Counts what DisplayButtonInfo has just decided for this tile, so the two lines must stay
        // in this order.
        if (tile->obj().activeSelf()) ++displayGameSelection;
    }
    ShowLockedSection();
    if (filterCaption) filterCaption->SetText(FilterCaption(toggleList, displayGameSelection));
    eng::Events::Emit("browser.filter", {{"visible", displayGameSelection}});
}

void GameBrowser::RefreshLockedTiles() {
    SaveManager* save = services_.save;
    if (!lockedList || lockedTilePrefab.empty() || !gameDataList || !services_.record()) return;
    for (auto* t : lockedTiles_) {
        // Hidden first, so an old tile does not show beside its replacement should the removal
        // take effect later.
        t->SetActive(false);
        t->Destroy();
    }
    lockedTiles_.clear();
    std::vector<std::shared_ptr<GameData>> waiting;
    for (const auto& g : *gameDataList)
        if (g && !ButtonInfoContainsGameData(g->id) && !save->HaveUnlockedGame(g->id)) waiting.push_back(g);
    // Games to reach come first by level, then the shop's. Shop games compare as equal and keep
    // their catalogue order: levels 8 and 3 with a shop game between them become 3, 8, shop.
    std::stable_sort(waiting.begin(), waiting.end(), [](const auto& a, const auto& b) {
        if (a->premium != b->premium) return !a->premium;
        return !a->premium && a->unReq < b->unReq;
    });
    for (const auto& g : waiting) {
        eng::Object* tile = CopyTemplate(owner_.world(), lockedTilePrefab, lockedList);
        if (!tile) return;
        tile->SetName("Locked" + g->name);
        if (auto* icon = tile->FindPath("Icon")) {
            if (auto* img = icon->GetComponent<eng::Image>()) img->picture = g->image;
        }
        if (auto* name = tile->FindPath("Name")) {
            if (auto* t = name->GetComponent<eng::Text>()) t->SetText(g->title);
        }
        if (auto* label = tile->FindPath("Level")) {
            // A premium game is bought, not reached: its label says where.
            eng::Text* t = label->GetComponent<eng::Text>();
            if (!t)
                if (auto* inner = label->FindPath("Label")) t = inner->GetComponent<eng::Text>();
            if (t) t->SetText(g->premium ? std::string("Shop") : "Lv " + std::to_string(g->unReq));
        }
        if (auto* crown = tile->FindPath("Crown")) crown->SetActive(g->premium);
        if (auto* lock = tile->FindPath("Lock")) lock->SetActive(!g->premium);
        if (auto* b = tile->GetComponent<eng::Button>()) {
            b->onClick.RemoveAllListeners();
            // Copied for the listener, because g refers into a local list that is gone by the time
            // of a click.
            const bool premium = g->premium;
            const uint32_t need = g->unReq;
            b->onClick.AddListener([this, premium, need] {
                if (premium) {
                    if (showNote) showNote(lockedPremiumNote);
                    if (openPage) openPage(shopPage);
                } else {
                    services_.Click();
                    if (showNote) showNote(WithNumber(lockedLevelNote, need));
                }
            });
        }
        lockedTiles_.push_back(tile);
    }
    ShowLockedSection();
}

void GameBrowser::ShowLockedSection() {
    // The filters pick among the player's games; the games still to come stand aside meanwhile.
    const bool filtering = std::any_of(toggleList.begin(), toggleList.end(), [](auto* t) { return t && t->isOn; });
    // Both inputs can change on their own, the chips and the set of locked tiles, so this is asked
    // after filtering and again after a rebuild.
    const bool show = !filtering && !lockedTiles_.empty();
    if (lockedHeader) lockedHeader->SetActive(show);
    if (lockedList) lockedList->SetActive(show);
}

void GameBrowser::RandomGenerateGame() {
    GameManager* gm = services_.game;
    if (buttonInfoList.empty() || !gm) return;
    // Among the owned games that can be played; while none can, among all the owned ones.
    std::vector<GameButton*> pool;
    // Goes through all the player's tiles, including those the chips hide, so the pick ignores the
    // filters.
    for (GameButton* b : buttonInfoList)
        if (b && b->GetGameData() && NextGame::CanLoad(*b->GetGameData())) pool.push_back(b);
    if (pool.empty()) pool = buttonInfoList;
    const int i = eng::Random::Global().Range(0, int(pool.size()));
    // Set before the window opens, because the info window shows the game named here.
    gm->selectGame = uint16_t(pool[size_t(i)]->GetGameId());
    eng::Events::Emit("browser.random", {{"id", gm->selectGame}});
    if (openGameInfo) openGameInfo();
}
