/*
 * Runs one game tile: it shows the game's picture, title and best trophy, selects the game on a
 * click, and hides itself when the filter chips exclude it. Init must come first, since the other
 * methods do nothing useful without the game data it stores.
 */
#include "menu/GameButton.h"

#include <algorithm>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/SaveManager.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Widgets.h"

QUORREL_COMPONENT(GameButton);

void GameButton::bind(eng::Binder& b) {
    b.ref("btn", btn);
    b.ref("bg", bg);
    b.ref("trophy", trophy);
    b.ref("trophyFrame", trophyFrame);
    b.value("trophiesImage", trophiesImage);
    b.ref("premiumBadge", premiumBadge);
}

void GameButton::Init(std::shared_ptr<GameData> _data, std::shared_ptr<GameRecordData> _recordData,
                      std::function<void()> _action) {
    gameData = std::move(_data);
    recordData = std::move(_recordData);
    if (!gameData) return;
    if (bg) bg->picture = gameData->image;
    if (premiumBadge) premiumBadge->SetActive(gameData->premium);
    if (eng::Object* name = obj().FindPath("Name"))
        if (auto* t = name->GetComponent<eng::Text>()) t->SetText(gameData->title);
    if (!btn) return;
    // Old listeners go first, so a tile set up again does not also select its former game.
    btn->onClick.RemoveAllListeners();
    const uint16_t id = gameData->id;
    btn->onClick.AddListener([id, action = std::move(_action)] {
        if (GameManager* gm = GameManager::instance) {
            // The selection is stored before the action runs, because the action may open a window
            // that reads it.
            gm->selectGame = id;
            if (gm->audioManager) gm->audioManager->PlaySound(19);
        }
        if (action) action();
    });
}

void GameButton::DisplayTrophies() {
    SaveManager* sm = SaveManager::instance;
    if (!sm || !gameData || !sm->playerData) return;
    auto record = sm->GetGameRecordData(gameData->id);
    if (!record) return;
    // A record from elsewhere may hold any number: above gold still shows gold.
    const int level = std::min(record->trophies, 5);
    const bool show = level >= 1 && size_t(level) <= trophiesImage.size();
    if (trophyFrame) trophyFrame->SetActive(show);
    if (trophy) {
        trophy->obj().SetActive(show);
        if (show) trophy->picture = trophiesImage[size_t(level - 1)];
    }
}

// Chips in one row widen the choice and the two rows narrow each other; a row with no chip on lets
// everything through. With chips 0, 1 and 8 on, a game passes with 1 or 2 buttons and trophy 5.
bool GameButton::Passes(int buttons, int trophies, const std::vector<bool>& on) {
    auto row = [&](size_t first, size_t count, int value, int base) {
        bool any = false, pass = false;
        for (size_t i = first; i < first + count && i < on.size(); ++i)
            if (on[i]) {
                any = true;
                if (value == base + int(i - first)) pass = true;
            }
        return !any || pass;
    };
    return row(0, 3, buttons, 1) && row(3, 6, trophies, 0);
}

void GameButton::DisplayButtonInfo(const std::vector<eng::Toggle*>& _on) {
    if (!gameData) return;
    std::vector<bool> on;
    on.reserve(_on.size());
    // A missing toggle counts as off but keeps its slot, because Passes reads the chips by
    // position.
    for (auto* t : _on) on.push_back(t && t->isOn);
    const int trophies = recordData ? recordData->trophies : 0;
    obj().SetActive(Passes(gameData->button, trophies, on));
}

int GameButton::GetGameId() const { return gameData ? gameData->id : 0; }
