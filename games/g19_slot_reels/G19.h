#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/resources/Picture.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "play/GameSystem.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

// Slot reels: three reels spin fast, each at its own speed; each button stops its own reel on
// the symbol in view. When all three stand, their values are added to the winnings and the reels
// spin again half a second later. Winnings of $10000 end the run. Points come only at the end:
// one per $12.50 won (at most 800) and one per 50 ms left (at most 200).
class G19 : public GameSystem {
public:
    static constexpr int kReels = 3;
    static constexpr float kPlace = 160;  // units between two symbols of a strip
    static constexpr int kPlaces = 12;    // symbols in one turn of a strip

    // The reel strips of buttons 0, 1 and 2. Each strip's children are its symbols from the top,
    // kPlace apart: the last place of a turn, places 0 to 11, place 0 again and place 1 again, so
    // the window shows whole neighbours at either end of a turn.
    std::vector<eng::Object*> slots;

    // Presentation, all optional: streaks over a spinning reel, a frame lit around a reel that
    // stands, the pay table (a symbol and its value per paying symbol, best first) and the
    // payout of the last spin.
    std::vector<eng::Object*> blurs;
    std::vector<eng::Object*> stops;
    std::vector<eng::Image*> payIcons;
    std::vector<eng::Text*> payTexts;
    eng::Text* winText = nullptr;

    uint16_t maxTurn = uint16_t(kPlace * kPlaces);
    uint16_t scoreTarget = 10000;
    std::pair<float, float> speedRange{0.1f, 0.25f};
    // The winnings are kept in scoreBonus while the run is played; at its end it becomes the
    // winnings bonus.
    std::array<float, kReels> speeds{};
    std::array<uint8_t, kReels> itemsGet{};
    std::array<bool, kReels> isTurning{};
    // The value of each stopping place; the last is place 0 seen again at the end of a turn.
    std::array<uint16_t, kPlaces + 1> data{};
    bool canStop = false;
    uint16_t lastPayout = 0;

    struct Place {
        uint16_t value = 0;
        eng::Picture symbol;
    };
    std::vector<Place> places;  // from reels.json

    void bind(eng::Binder& b) override;
    std::string LoadContent(const GameData& _game) override;
    int Hint() const override;
    HintPace Pace() const override { return HintPace::Tapped; }

    eng::Routine StartRound(float _wait);
    void CreateData();
    void SlotTurn();
    void StopTurn(int _index);
    void GetReward();

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnPress(int _index) override;
    bool GoalReached() const override { return scoreBonus >= scoreTarget; }
    EndBonus Bonus() override;
    std::string GoalText() const override { return "$" + std::to_string(scoreBonus); }

private:
    std::string PaintReels(const std::string& _file);
    void ShowReel(int _index, bool _turning);
    std::array<eng::TweenId, kReels> turns_{};
};
