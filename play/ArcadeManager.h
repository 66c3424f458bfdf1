#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ButtonPanelDetails.h"
#include "engine/anim/Animator.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/ui/Widgets.h"
#include "play/RunContext.h"

class AudioManager;
class CustomButton;
class GameDatabase;
class GameManager;
class GameSystem;
class RunSettlement;
class SaveManager;
struct GameData;

// The controller of the play scene "Game 2": one run from the count-in to the result page.
// It creates the selected mini-game, counts the time down in milliseconds, gives feedback for
// right and wrong answers, plays the end banner, counts the score up while the trophy grows,
// records a new high score, may award a fragment, saves, and turns the three game buttons into
// menu, replay and next; the first choice is settled by its RunSettlement. The mini-game sees it
// only as its RunContext.
class ArcadeManager : public eng::Component, public RunContext {
public:
    AudioManager* audioManager = nullptr;
    GameManager* gameManager = nullptr;
    GameDatabase* gameDatabase = nullptr;
    SaveManager* saveManager = nullptr;

    eng::Animator* animCorrect = nullptr;
    eng::Animator* animWrong = nullptr;
    eng::Animator* animReady = nullptr;
    eng::Animator* animGo = nullptr;
    eng::Animator* animFinished = nullptr;
    eng::Object* groupResult = nullptr;
    eng::Object* groupTimer = nullptr;
    eng::Object* groupTarget = nullptr;
    eng::Picture spriteTimeUp;
    eng::Picture spriteFinished;
    eng::Text* textHighScore = nullptr;
    eng::Text* textGameScore = nullptr;
    // What the run pays into the menu, under the score on the result page.
    eng::Text* textEarned = nullptr;
    eng::Image* imageTrophy = nullptr;
    eng::Picture spriteTrophyGold, spriteTrophySilver, spriteTrophyBronze, spriteTrophyPewter, spriteTrophyCopper;
    eng::Animator* animOverlay = nullptr;
    ButtonPanelDetails gameButtonPanel;
    std::vector<CustomButton*> buttons;  // three, left to right
    eng::Button* exitButton = nullptr;
    std::vector<eng::Picture> buttonSprite;  // 2i normal, 2i + 1 pressed picture of button i
    eng::Text* textSeconds = nullptr;
    eng::Text* textMilliSecs = nullptr;
    eng::Text* textTarget = nullptr;
    const GameData* gameData = nullptr;  // the catalogue's entry, kept alive by gameDataRef_
    eng::Object* game = nullptr;
    uint16_t deltaScore = 0;
    uint16_t maxScore = 1000;
    float scoreLerpTime = 1;
    float timerGoalOffsetTime = 4;
    std::array<bool, 5> areTrophiesGet{};
    uint16_t trophiesAmount = 0;
    uint8_t endGameState = 0;
    bool isTimerCountdown = false;
    bool clearTower = false;
    float currentTime = 50000;  // whole milliseconds left, as shown
    uint16_t currentScore = 0;
    eng::Object* fragmentPanel = nullptr;
    eng::Image* getFragment = nullptr;

    // Presentation of our own: the banner's words (the banner picture carries none), the title
    // and score meter of the result page, and the timer colours.
    eng::Text* textBanner = nullptr;
    std::string bannerTimeUp = "TIME'S UP!";
    std::string bannerFinished = "GOAL!";
    eng::Text* textTitle = nullptr;
    eng::Image* trophyBar = nullptr;
    eng::Color timerNormal = eng::Color::White();
    eng::Color timerWarning{1.f, 0.894f, 0.302f, 1};
    eng::Color timerDanger{1.f, 0.353f, 0.373f, 1};
    // The visible game buttons are spread evenly about the middle, this far apart.
    float buttonSpacing = 195;

    void bind(eng::Binder& b) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // What the mini-game may use (RunContext).
    GameState State() const override;
    const GameData& Game() const override { return *gameData; }
    float TimeLeft() const override { return currentTime; }
    uint16_t Score() const override { return currentScore; }
    void Answer(bool _ans) override;
    void AdjustScore(uint16_t _score) override;
    void ScreenEffect() override;
    void ToggleTimer(bool _switch) override;
    void End(RunEnd _how) override { GameEnd(uint8_t(_how)); }
    void SetGoalText(std::string_view _text) override;
    void PlaySound(std::string_view _name, bool _loop = false) override;
    eng::TweenSystem& Tweens() override;
    eng::Random& Rand() override;

    // Starts the end sequence (1 time up, 2 goal reached); a run ends once.
    void GameEnd(uint8_t _state);
    void ToMenu();
    // A press on the result page: the run is settled on the first, then the choice is acted on.
    void ResultChoice(const GameSystem& _game, int _index);
    // A video watched to the end on a failed tower floor: the floor once more.
    void RetryAfterVideo();
    RunSettlement* settlement() const { return settlement_; }

    void InitManager();
    bool LoadGame();
    eng::Routine GameStart();
    void TimerCountdown();
    void ShowTime();
    void RealtimeTrophy();
    void TimerGoalFadeOut();
    void EndGameTimeUp();
    void EndGameGoalReached();
    void ResultPageSwap();
    void CalculateScore();
    void StartScoreLerpCallback();
    void ScoreLerpCallback(float _value);
    void EndScoreLerpCallback();
    void DisplayHighScore();
    void ShowEarned();
    void TrophyFinalSound();
    void FragmentChance();
    void ArrangeButtons();

    GameSystem* gameSystem() const { return gameSystem_; }
    // The run controller of the play scene now showing, if one is running a game.
    static ArcadeManager* Current() { return current_.get(); }
    // Whether a game has failed to start since the process began.
    static bool failedOnce() { return failedOnce_; }
    // The trophy tier of a counted score (0 none .. 5 gold) by the session's score goals.
    int TrophyTier(int score) const;
    int awardedFragment() const { return fragment_; }
    bool newHighScore() const { return newHighScore_; }
    bool loadFailed() const { return loadFailed_; }

private:
    // The time left without the frames' dropped fractions, and the whole milliseconds it last gave.
    double exactMs_ = 50000;
    float shownMs_ = 50000;
    eng::Routine EndSequence(uint8_t state);
    void Fail(const std::string& why);
    void ShowBanner(const eng::Picture& picture, const std::string& words);

    static inline eng::Weak<ArcadeManager> current_;
    static inline bool failedOnce_ = false;
    std::shared_ptr<GameData> gameDataRef_;
    GameSystem* gameSystem_ = nullptr;
    RunSettlement* settlement_ = nullptr;
    int fragment_ = -1;
    bool newHighScore_ = false;
    bool loadFailed_ = false;
    bool ending_ = false;
};
