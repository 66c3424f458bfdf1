// The game browser and the game info window of the menu.
#include <algorithm>
#include <cmath>
#include <map>

#include "core/AudioManager.h"
#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "menu/GameButton.h"
#include "menu/MenuManager.h"

namespace {
// A template may hold an object or name a layout, and the object wins when both are set. Null
// comes back when there is no world, no parent or an empty template, so callers test the result.
eng::Object* Copy(eng::World* w, const eng::Template& t, eng::Object* parent) {
    if (!w || !parent) return nullptr;
    if (t.object) return w->Instantiate(*t.object, parent);
    if (!t.layout.empty()) return w->Instantiate(t.layout, parent);
    return nullptr;
}

// Guide pictures are drawn for each game as it is made; until a game has its own, the window
// shows the game's icon rather than an empty frame.
bool PictureExists(const eng::Picture& p) {
    // The first answer for a name stays for the life of the program, so the path is looked up once
    // and not on each update of the guide cycle.
    static std::map<std::string, bool> known;
    auto [it, fresh] = known.emplace(p.name, false);
    if (fresh) it->second = !p.empty() && eng::Resources::PicturePath(p.name).has_value();
    return it->second;
}

// Only the first {} is filled in: "Level {}" with 5 gives "Level 5", and a text without the mark
// comes back as it is.
std::string WithNumber(std::string text, uint32_t n) {
    if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}
}  // namespace

bool MenuManager::ButtonInfoContainsGameData(uint16_t _id) const {
    return std::any_of(buttonInfoList.begin(), buttonInfoList.end(),
                       [_id](const GameButton* b) { return b && b->GetGameId() == _id; });
}

// Goes through the games the player's level has reached that have no tile yet, so calling it again
// adds just the new ones. A game with a saved record uses it, a premium game without one is passed
// over, and the rest get a fresh record and join the unlocks waiting for their reveal.
void MenuManager::LoadUnlockedGames() {
    if (!gameDataList || !saveManager || !saveManager->playerData || !gameManager) return;
    const uint32_t level = saveManager->playerData->level;
    for (const auto& game : *gameDataList) {
        if (!game || ButtonInfoContainsGameData(game->id) || level < game->unReq) continue;
        std::shared_ptr<GameRecordData> record;
        if (saveManager->HaveUnlockedGame(game->id)) {
            record = saveManager->GetGameRecordData(game->id);
        } else if (game->premium) {
            continue;
        } else {
            record = std::make_shared<GameRecordData>(game->id);
            // A menu built again before the reveal saved the game (a reload) finds it waiting
            // already; twice in the list would save it twice.
            auto& unlocks = gameManager->unlocks;
            if (std::none_of(unlocks.begin(), unlocks.end(), [&](const auto& g) { return g && g->id == game->id; }))
                unlocks.push_back(game);
        }
        eng::Object* tile = Copy(world(), gameSelectionPrefab, gameList);
        GameButton* button = tile ? tile->GetComponent<GameButton>() : nullptr;
        if (!button) {
            eng::Log::Error("{}: the game tile template has no GameButton", obj().Path());
            if (tile) tile->Destroy();
            return;
        }
        tile->SetName(game->name);
        // Init makes the tap select the game before it runs this callback; InitGameInfo relies on
        // that, as it reads the id from selectGame.
        button->Init(game, record, [this] { InitGameInfo(); });
        button->DisplayTrophies();
        buttonInfoList.push_back(button);
    }
    // The filter has to come first: it counts the visible tiles, and the height below is worked
    // out from that count.
    GameFilter();
    if (gameList) {
        auto& r = gameList->rect();
        // Each started group of four tiles takes 100 units, so nine tiles need 300. The size is
        // relative to the span of the anchors, hence the subtraction: with anchors 0 and 1 in a
        // parent 500 high, it becomes -200.
        r.sizeDelta.y = std::ceil(float(displayGameSelection) * 0.25f) * 100.f - (r.anchorMax.y - r.anchorMin.y) * gameList->parentSize().y;
    }
    if (textCurrentLevelGame) textCurrentLevelGame->SetText(std::to_string(level));
    if (textCurrentGamesUnlocked) textCurrentGamesUnlocked->SetText(std::to_string(buttonInfoList.size()));
    if (textMaxGamesAvailable) textMaxGamesAvailable->SetText(std::to_string(gameDataList->size()));
    // Comes last because the locked tiles are picked from the games that got no tile above.
    RefreshLockedTiles();
}

void MenuManager::GameFilter() {
    displayGameSelection = 0;
    // Premium games move to the front, and the stable sort keeps the order within both groups. The
    // comparison reads the tiles without a null test, so no null may be put in the list.
    std::stable_sort(buttonInfoList.begin(), buttonInfoList.end(), [](const GameButton* a, const GameButton* b) {
        const bool pa = a->gameData && a->gameData->premium, pb = b->gameData && b->gameData->premium;
        return pa && !pb;
    });
    for (size_t i = 0; i < buttonInfoList.size(); ++i) {
        GameButton* tile = buttonInfoList[i];
        tile->obj().SetSiblingIndex(int(i));
        tile->DisplayButtonInfo(toggleList);
        // DisplayButtonInfo switches the tile on or off, so it must run before this count.
        if (tile->obj().activeSelf()) ++displayGameSelection;
    }
    ShowLockedSection();
    eng::Events::Emit("browser.filter", {{"visible", displayGameSelection}});
}

void MenuManager::RefreshLockedTiles() {
    if (!lockedList || lockedTilePrefab.empty() || !gameDataList || !saveManager || !saveManager->playerData) return;
    for (auto* t : lockedTiles_) {
        // Hidden first, so an old tile is out of sight even if its destruction is put off.
        t->SetActive(false);
        t->Destroy();
    }
    lockedTiles_.clear();
    // Games still to come: those opening with a level first (soonest first), then the ones the
    // shop sells.
    std::vector<std::shared_ptr<GameData>> waiting;
    for (const auto& g : *gameDataList)
        if (g && !ButtonInfoContainsGameData(g->id) && !saveManager->HaveUnlockedGame(g->id)) waiting.push_back(g);
    // Two premium games compare as equal and keep the order of the data list: level 5, premium,
    // level 3 becomes level 3, level 5, premium.
    std::stable_sort(waiting.begin(), waiting.end(), [](const auto& a, const auto& b) {
        if (a->premium != b->premium) return !a->premium;
        return !a->premium && a->unReq < b->unReq;
    });
    for (const auto& g : waiting) {
        eng::Object* tile = Copy(world(), lockedTilePrefab, lockedList);
        if (!tile) return;
        tile->SetName("Locked" + g->name);
        if (auto* icon = tile->FindPath("Icon")) {
            if (auto* img = icon->GetComponent<eng::Image>()) img->picture = g->image;
        }
        if (auto* label = tile->FindPath("Level")) {
            label->SetActive(!g->premium);
            if (auto* t = label->GetComponent<eng::Text>()) t->SetText("Lv " + std::to_string(g->unReq));
        }
        if (auto* crown = tile->FindPath("Crown")) crown->SetActive(g->premium);
        if (auto* lock = tile->FindPath("Lock")) lock->SetActive(!g->premium);
        if (auto* b = tile->GetComponent<eng::Button>()) {
            b->onClick.RemoveAllListeners();
            // The listener outlives this loop, so it takes copies of the two values and not the
            // reference g.
            const bool premium = g->premium;
            const uint32_t need = g->unReq;
            b->onClick.AddListener([this, premium, need] {
                if (premium) {
                    ShowToast(lockedPremiumNote);
                    ToOtherMainPage(shopPage);
                } else {
                    PlayClick();
                    ShowToast(WithNumber(lockedLevelNote, need));
                }
            });
        }
        lockedTiles_.push_back(tile);
    }
    ShowLockedSection();
}

void MenuManager::ShowLockedSection() {
    // The filters pick among the player's games; the games still to come stand aside meanwhile.
    const bool filtering = std::any_of(toggleList.begin(), toggleList.end(), [](auto* t) { return t && t->isOn; });
    // The header and the list come and go together, and an empty section shows neither.
    const bool show = !filtering && !lockedTiles_.empty();
    if (lockedHeader) lockedHeader->SetActive(show);
    if (lockedList) lockedList->SetActive(show);
}

void MenuManager::RandomGenerateGame() {
    if (buttonInfoList.empty() || !gameManager) return;
    // The draw is over the whole list, tiles hidden by the filter included.
    const int i = eng::Random::Global().Range(0, int(buttonInfoList.size()));
    // Set before InitGameInfo, which shows whatever game selectGame names.
    gameManager->selectGame = uint16_t(buttonInfoList[size_t(i)]->GetGameId());
    eng::Events::Emit("browser.random", {{"id", gameManager->selectGame}});
    InitGameInfo();
}

void MenuManager::StopGuideCycle() {
    if (guideTween_ && world()) world()->tweens().Cancel(guideTween_);
    guideTween_ = 0;
}

void MenuManager::ViewGuide(float _index) {
    if (!selectedGameData || !gameGuideImage) return;
    const int k = int(std::floor(_index));
    // The cycle's end value equals the page count and is no page: with four pages 3.9 shows page
    // 3, and 4.0 leaves it standing.
    if (k < 0 || size_t(k) >= selectedGameData->guide.size()) return;
    const eng::Picture& page = selectedGameData->guide[size_t(k)];
    gameGuideImage->picture = PictureExists(page) ? page : selectedGameData->image;
    if (k != guidePage_) {
        guidePage_ = k;
        eng::Events::Emit("guide.page", {{"id", selectedGameData->id}, {"page", k}});
    }
}

// Fills the window from selectGame, so that has to be set before the call. An id with no game is
// logged, and the window still shows the high score and goals. It may run many times: widgets are
// reused, the play button gets a new listener in place of the old, and the old guide cycle is
// stopped before another starts.
void MenuManager::InitGameInfo() {
    if (!gameManager || !saveManager) return;
    OpenBigWindow(4);
    selectedGameData = gameDatabase ? gameDatabase->GetGameData(gameManager->selectGame) : nullptr;
    if (!selectedGameData) eng::Log::Error("{}: no game with the id {}", obj().Path(), gameManager->selectGame);
    if (gameHighScore) gameHighScore->SetText(std::to_string(saveManager->GetGameHighScore(gameManager->selectGame)));
    for (size_t i = 0; i < gameGoals.size() && i < gameManager->scoreGoals.size(); ++i)
        if (gameGoals[i]) gameGoals[i]->SetText(std::to_string(gameManager->scoreGoals[i]));
    for (auto* img : gameRewardImageList)
        if (img) img->obj().SetActive(false);
    if (selectedGameData) {
        const auto& sprites = gameManager->rewardsSpriteList;
        for (size_t k = 0; k < selectedGameData->fragment.size(); ++k) {
            eng::Image* img = nullptr;
            // Pictures from earlier games were hidden above and are switched on again as needed;
            // the template is copied just for the shortfall. Two in the list and three fragments
            // make one copy.
            if (k < gameRewardImageList.size()) {
                img = gameRewardImageList[k];
                if (img) img->obj().SetActive(true);
            } else {
                eng::Object* copy = Copy(world(), gameRewardObject, gameRewardContainer);
                eng::Object* child = copy ? copy->FindPath("IMG_Item") : nullptr;
                img = child ? child->GetComponent<eng::Image>() : nullptr;
                if (!img) {
                    eng::Log::Error("{}: the reward picture template has no image IMG_Item", obj().Path());
                    if (copy) copy->Destroy();
                    break;
                }
                gameRewardImageList.push_back(img);
            }
            const int kind = selectedGameData->fragment[k];
            if (img && kind >= 0 && size_t(kind) < sprites.size()) img->picture = sprites[size_t(kind)];
        }
        // The copies stand for their template object; the image is one of its children.
        for (auto* img : gameRewardImageList)
            if (img && img->obj().parent() && img->obj().parent() != gameRewardContainer)
                img->obj().parent()->SetActive(img->obj().activeSelf());
        if (gameTitleText) gameTitleText->SetText(selectedGameData->title);
        if (gameDetailText) gameDetailText->SetText(std::to_string(selectedGameData->time) + " s");
        // A count of 2 takes entry 1; a count of 0, or one beyond the list, leaves the picture
        // alone.
        if (gameButtonsImage && selectedGameData->button >= 1 &&
            size_t(selectedGameData->button) <= buttonCountPictures.size())
            gameButtonsImage->picture = buttonCountPictures[size_t(selectedGameData->button - 1)];
        if (gameGuideImage) gameGuideImage->picture = selectedGameData->image;
    }
    if (playGameButton) {
        // Without this, one press would run the listener of each earlier opening as well.
        playGameButton->onClick.RemoveAllListeners();
        playGameButton->onClick.AddListener([this] {
            if (!gameManager) return;
            if (audioManager) {
                audioManager->Stop(AudioTypes::none);
                audioManager->PlaySound(21);
            }
            gameManager->gameMode = GameManager::GameMode::Normal;
            eng::Events::Emit("play", {{"id", gameManager->selectGame}, {"mode", "normal"}});
            gameManager->GoToGame();
        });
    }
    // One cycle at a time: the window shows one game.
    StopGuideCycle();
    // -1 matches no page, so ViewGuide(0) below reports page 0 even if the last cycle stopped on
    // it.
    guidePage_ = -1;
    if (selectedGameData && world()) {
        const float n = float(selectedGameData->guide.size());
        if (n > 0) {
            ViewGuide(0);
            guideTween_ = world()->tweens()
                              .Value(&obj(), 0.f, n, n)
                              .Loop(eng::LoopMode::Clamp)
                              .OnUpdate([this](float v) { ViewGuide(v); })
                              .id();
        }
    }
    eng::Events::Emit("game.info", {{"id", gameManager->selectGame}});
}
