#pragma once
#include <cstdint>
#include <string>

#include "core/ButtonPanelDetails.h"
#include "core/GameState.h"
#include "engine/scene/Component.h"
#include "play/RunContext.h"

class ArcadeManager;
class GameManager;
class SaveManager;

// What a mini-game adds to the run's score as the run ends: a bonus for its progress, one for the
// time left, and whatever else its rules add or take away (misses, a last jump). Any part may be
// negative; a total below zero leaves the score at 0.
struct EndBonus {
    int32_t score = 0;
    int32_t time = 0;
    int32_t extra = 0;
};

// The base of every mini-game, and the frame it is played in. The base binds the game's one to
// three buttons, counts presses while the run is played, ends the run when the goal is reached or
// the clock runs out, adds the end bonus exactly once, and on the result page hands the choice to
// the run controller, which settles the run (0 back to the menu, 1 replay, 2 next game).
//
// A game fills the hooks below; it never overrides the frame itself, so no base step can be
// forgotten. It reaches its run only through run().
class GameSystem : public eng::Component {
public:
    SaveManager* saveManager = nullptr;
    GameManager* gameManager = nullptr;
    uint32_t tappingCount = 0;
    uint32_t redClick = 0;
    uint32_t greenClick = 0;
    uint32_t blueClick = 0;

    // The end bonus: the game sets the caps; the base keeps what was added (each part cut to
    // 0..65535) and adds it once.
    uint16_t maxScoreBonus = 0;
    uint16_t maxTimeBonus = 0;
    uint16_t scoreBonus = 0;
    uint16_t timeBonus = 0;
    bool calcBonus = false;

    // The count-in before play: 0.2 s, ready 1.8 s, go 1.0 s. A first round waits this long.
    static constexpr float kCountIn = 3.f;

    void Awake() final;
    void Start() final;
    void Update() final;
    // Binds the buttons through the input manager and shows the goal text; nothing without a run.
    void Init(ArcadeManager* _arcade);
    // A press of button 0, 1 or 2: counted and judged while playing, a choice on the result page,
    // nothing otherwise.
    void Pressed(int _index);
    ButtonPanelDetails InitButton();
    // The reward of a video watched to the end on a failed tower floor: retry the floor.
    void WatchAds();

    // Reads the game's own tables from its folder (`_game.folder`), before the run starts. An error,
    // naming the file and the field, keeps the run from starting: the player is sent back to the
    // menu with it, never into a game that would wait for a question or index past a list.
    virtual std::string LoadContent(const GameData& _game) {
        (void)_game;
        return {};
    }

    // Which button is right to press at this moment: 0, 1 or 2; kHintAny when every button is;
    // kHintNone when no press would be judged now. Only the demo player asks.
    static constexpr int kHintNone = -1;
    static constexpr int kHintAny = 3;
    virtual int Hint() const { return kHintNone; }
    // How a player comes to the press Hint() names. Only the demo player asks.
    enum class HintPace {
        Reaction,     // a fresh reaction to something new
        SeenAhead,    // it was in view before it became right (the next piece of a queue on screen):
                      // answered on a quick beat
        OnTheMoment,  // right only for the moment it is named (a falling piece passing its mark),
                      // a moment watched coming and timed: pressed on it
        Tapped,       // presses taken strictly in turn: tapped on the beat of the last press, as
                      // fast as the thumbs go
    };
    virtual HintPace Pace() const { return HintPace::Reaction; }

    GameState state() const;
    bool playing() const { return state() == GameState::Playing; }
    bool hasRun() const { return arcade_ != nullptr; }

protected:
    // The game's constants and starting values, when it is created.
    virtual void OnAwake() {}
    // When the scene starts, before the count-in: the first round, usually after kCountIn.
    virtual void OnStart() {}
    // A press while playing, already counted.
    virtual void OnPress(int _index) { (void)_index; }
    // Every frame while playing, after the frame's presses and before the end checks.
    virtual void OnPlaying() {}
    // Whether the goal is reached; checked every frame while playing, before the clock.
    virtual bool GoalReached() const { return false; }
    // The end bonus, asked once while the run ends.
    virtual EndBonus Bonus() { return {}; }
    // The progress shown under the clock ("3/20"); refreshed every frame while playing.
    virtual std::string GoalText() const { return {}; }

    // The run this game is played in; only valid once hasRun().
    RunContext& run() const;
    // Speeds and sizes that the rules give for a screen 1024 high, scaled to this one. The canvas
    // fills the screen's height, so its height stands for the screen's: a run plays the same
    // share of the screen on every phone and window. 1 before the game is in a world.
    float ScreenScale() const;

private:
    void ShowGoal();
    void AddBonus();
    ArcadeManager* arcade_ = nullptr;
};
