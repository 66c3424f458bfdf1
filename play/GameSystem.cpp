/*
 * Drives a mini-game frame by frame: it turns presses into counts or result-page choices, ends the
 * run and books the end bonus. Init has to supply the run controller before Start, or OnStart is
 * skipped; Update likewise idles without a run. On-screen buttons and polled keys meet in Pressed,
 * which lets the game state decide what a press means. Within a frame the presses come first, then
 * OnPlaying, the end checks, the goal text and finally the bonus, so each step sees what the
 * earlier ones changed.
 */
#include "play/GameSystem.h"

#include <algorithm>
#include <string>

#include "core/GameData.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/SaveManager.h"
#include "engine/core/Events.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "play/ArcadeManager.h"

void GameSystem::Awake() {
    gameManager = GameManager::Instance();
    saveManager = SaveManager::Instance();
    calcBonus = false;
    OnAwake();
}

void GameSystem::Start() {
    if (arcade_) OnStart();
}

GameState GameSystem::state() const { return gameManager ? gameManager->gameState : GameState::NotPlaying; }

RunContext& GameSystem::run() const { return *arcade_; }

// Linear in the canvas height: 1536 gives 1.5, so a speed of 200 becomes 300.
float GameSystem::ScreenScale() const { return world() ? world()->canvasSize().y / 1024.f : 1.f; }

void GameSystem::Init(ArcadeManager* _arcade) {
    if (!_arcade) return;
    redClick = greenClick = blueClick = 0;
    // Must be set before InitButton and ShowGoal, which both read arcade_ without a check of their
    // own.
    arcade_ = _arcade;
    _arcade->gameButtonPanel = InitButton();
    if (InputManager* input = InputManager::Instance()) {
        input->ResetDictionary();
        input->Init(_arcade->gameButtonPanel);
    }
    ShowGoal();
}

ButtonPanelDetails GameSystem::InitButton() {
    ButtonPanelDetails panel;
    panel.name = arcade_->gameData ? arcade_->gameData->name : std::string();
    const int count = arcade_->gameData ? arcade_->gameData->button : 0;
    // The actions are stored in a panel that others keep, so one may fire after this component is
    // gone; the token is tested before `this` is touched.
    std::weak_ptr<bool> alive = aliveToken();
    for (size_t i = 0; i < arcade_->buttons.size(); ++i) {
        CustomButton* control = arcade_->buttons[i];
        // A surplus control is hidden but still gets its entry, so a position in the list stays
        // equal to the button index.
        if (int(i) >= count && control) control->obj().SetActive(false);
        EventButtonDetails d;
        d.buttonTitle = std::to_string(i);
        d.buttonUI = control;
        d.action = [this, alive, index = int(i)] {
            if (auto a = alive.lock(); a && *a) Pressed(index);
        };
        panel.buttonDetailList.push_back(std::move(d));
    }
    return panel;
}

void GameSystem::Update() {
    if (!arcade_ || !arcade_->gameData) return;
    const int count = arcade_->gameData->button;
    // On the result page the keys and the gamepad reach every choice that is shown, also in games
    // played with fewer buttons; during play only the game's own buttons count.
    const bool resultPage = state() == GameState::Result;
    for (int i = 0; i < 3; ++i) {
        if (!eng::Input::GetButtonDown(eng::Input::kButtons[i])) continue;
        bool shown = size_t(i) < arcade_->buttons.size() && arcade_->buttons[size_t(i)] &&
                     arcade_->buttons[size_t(i)]->obj().activeInHierarchy();
        if (resultPage ? shown : count >= i + 1) Pressed(i);
    }
    if (state() == GameState::Playing) {
        // The hook can end the run itself through run(), which is why the state is read afresh
        // before the end checks.
        OnPlaying();
        // A run ends once; goal and clock in the same frame end it as goal reached.
        if (state() == GameState::Playing) {
            if (GoalReached()) arcade_->End(RunEnd::GoalReached);
            else if (arcade_->currentTime == 0) arcade_->End(RunEnd::TimeUp);
        }
        ShowGoal();
    }
    // Read anew as well: if End has already moved the state to Ending, the bonus lands in this
    // same frame.
    if (state() == GameState::Ending && !calcBonus) AddBonus();
}

void GameSystem::AddBonus() {
    calcBonus = true;
    const EndBonus b = Bonus();
    auto cut = [](int32_t v) { return uint16_t(std::clamp<int32_t>(v, 0, 0xFFFF)); };
    scoreBonus = cut(b.score);
    timeBonus = cut(b.time);
    // The total takes the uncut parts in 32 bits and is cut only at the end. A score of 100 with
    // bonuses of -30 and 20 ends at 90, although scoreBonus is kept as 0.
    const int32_t total = int32_t(arcade_->currentScore) + b.score + b.time + b.extra;
    arcade_->currentScore = cut(total);
    eng::Events::Emit("run.bonus", {{"score", b.score}, {"time", b.time}, {"extra", b.extra}, {"total", arcade_->currentScore}});
}

void GameSystem::ShowGoal() {
    std::string text = GoalText();
    // An empty text leaves the goal display as it was.
    if (!text.empty()) arcade_->SetGoalText(text);
}

void GameSystem::Pressed(int _index) {
    if (!gameManager || !arcade_ || _index < 0 || _index > 2) return;
    if (state() == GameState::Playing) {
        if (_index == 0) ++redClick;
        else if (_index == 1) ++greenClick;
        else ++blueClick;
        ++tappingCount;
        arcade_->PlaySound("tap");
        OnPress(_index);
    } else if (state() == GameState::Result) {
        // The game passes itself along because the settlement reads its press counters.
        arcade_->ResultChoice(*this, _index);
    }
}

void GameSystem::WatchAds() {
    if (arcade_) arcade_->RetryAfterVideo();
}
