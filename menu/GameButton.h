#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "core/Data.h"
#include "core/GameData.h"
#include "engine/resources/Picture.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"

namespace eng {
class Button;
class Image;
class Toggle;
}  // namespace eng

// One tile of the game browser: the game's picture and the trophy of its saved record.
class GameButton : public eng::Component {
public:
    eng::Button* btn = nullptr;
    eng::Image* bg = nullptr;
    eng::Image* trophy = nullptr;
    eng::Object* trophyFrame = nullptr;
    std::vector<eng::Picture> trophiesImage;  // trophy levels 1 to 5 at index level - 1
    eng::Object* premiumBadge = nullptr;      // shown on tiles of premium games
    std::shared_ptr<GameData> gameData;
    std::shared_ptr<GameRecordData> recordData;

    void bind(eng::Binder& b) override;

    // Shows the game and binds the tile: a tap selects the game, clicks, then runs _action.
    void Init(std::shared_ptr<GameData> _data, std::shared_ptr<GameRecordData> _recordData,
              std::function<void()> _action);
    // The trophy of the game's record as the save manager has it now.
    void DisplayTrophies();
    // Shows the tile when it passes the browser's filter toggles (see Passes).
    void DisplayButtonInfo(const std::vector<eng::Toggle*>& _on);
    int GetGameId() const;
    std::shared_ptr<GameData> GetGameData() const { return gameData; }

    // The filter: toggles 0-2 pick games by their number of buttons, 3-8 by the trophy won (none,
    // copper ... gold). Within a row any toggle that is on may let a tile through; a row with no
    // toggle on lets every tile through; a tile is shown when both rows let it through.
    static bool Passes(int buttons, int trophies, const std::vector<bool>& on);
};
