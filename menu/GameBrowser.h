#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameData.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "menu/MenuServices.h"
#include "presentation/MenuScreens.h"

namespace eng {
class Button;
class Text;
class Toggle;
}  // namespace eng
class GameButton;

// The game browser page: a tile per game the player may play (the shop's games first), the
// button-count filters, the random pick, and below them the games still to come (soonest first,
// then those the shop sells), each saying how to get it.
class GameBrowser {
public:
    // The catalogue's own list, sorted by id when the menu wakes.
    std::vector<std::shared_ptr<GameData>>* gameDataList = nullptr;
    std::vector<GameButton*> buttonInfoList;
    int32_t displayGameSelection = 0;  // tiles the filters leave shown

    // Authored on the menu (bound under the menu's own field names).
    eng::Object* gameList = nullptr;
    eng::Template gameSelectionPrefab;
    std::vector<eng::Toggle*> toggleList;
    eng::Button* buttonRandomGame = nullptr;
    eng::Text* textCurrentLevelGame = nullptr;
    eng::Text* textCurrentGamesUnlocked = nullptr;
    eng::Text* textMaxGamesAvailable = nullptr;
    eng::Object* lockedList = nullptr;
    eng::Object* lockedHeader = nullptr;
    // One line under the filter chips that says what they do, or what they now show.
    eng::Text* filterCaption = nullptr;
    eng::Template lockedTilePrefab;
    Page shopPage = Page::Shop;  // where a tile of a shop game leads
    std::string lockedLevelNote = "Reach level {} to play this one!";
    std::string lockedPremiumNote = "Win this game in the Games Shop!";

    // What the browser asks of the menu: the game info window for GameManager::selectGame, a
    // short note, another page.
    std::function<void()> openGameInfo;
    std::function<void(const std::string&)> showNote;
    std::function<void(Page)> openPage;

    GameBrowser(eng::Component& owner, const MenuServices& services) : owner_(owner), services_(services) {}
    void Bind(eng::Binder& b);
    void Awake();

    // Adds a tile for every game the level opens; a game that is new to the player waits in
    // GameManager::unlocks for the reveal.
    void LoadUnlockedGames();
    bool ButtonInfoContainsGameData(uint16_t id) const;
    void GameFilter();
    // What the chips that are on pick, in words (all chips off: what the chips are for).
    static std::string FilterCaption(const std::vector<eng::Toggle*>& toggles, int visible);
    void RandomGenerateGame();

private:
    void RefreshLockedTiles();
    void ShowLockedSection();

    eng::Component& owner_;
    const MenuServices& services_;
    std::vector<eng::Object*> lockedTiles_;
};
