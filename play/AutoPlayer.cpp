#include "play/AutoPlayer.h"

#include <algorithm>

#include "core/CustomButton.h"
#include "core/GameManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/scene/World.h"
#include "play/ArcadeManager.h"
#include "play/GameSystem.h"

float AutoPlayer::ReactionTime() {
    // Mostly a quarter to a third of a second, now and then a slower one.
    float u = rng_.Value();
    float t = 0.22f + 0.22f * u * u;
    if (rng_.Value() < 0.08f) t += rng_.Range(0.1f, 0.3f);
    return t;
}

float AutoPlayer::TapInterval(int buttons) {
    // Two thumbs on two buttons beat faster than one thumb on one.
    return buttons >= 2 ? rng_.Range(0.075f, 0.105f) : rng_.Range(0.11f, 0.15f);
}

float AutoPlayer::ReadAheadTime() {
    // The eyes are already on it: only the thumb has to move.
    return rng_.Range(0.08f, 0.2f);
}

void AutoPlayer::Press(int index) {
    // A button let go of this frame is not pressed again in the same frame.
    if (index == releasing_) return;
    eng::Input::QueueButton(eng::Input::kButtons[index], true);
    release_ = index;
    lastPress_ = eng::Time::time();
}

void AutoPlayer::Choose(int index) {
    ArcadeManager* arcade = ArcadeManager::Current();
    CustomButton* b = arcade && size_t(index) < arcade->buttons.size() ? arcade->buttons[size_t(index)] : nullptr;
    // From inside the frame, so the scene a choice loads waits for the frame's end.
    if (b && b->obj().activeInHierarchy()) b->onDown.Invoke();
}

void AutoPlayer::Update() {
    releasing_ = release_;
    if (release_ >= 0) {
        eng::Input::QueueButton(eng::Input::kButtons[release_], false);
        release_ = -1;
    }
    const double now = eng::Time::time();
    if (quitWhenDone && now > giveUpSeconds) {
        eng::Log::Error("autoplay: nothing happened for {} s; quitting", giveUpSeconds);
        eng::Device::Quit();
        return;
    }
    ArcadeManager* arcade = ArcadeManager::Current();
    GameManager* gm = GameManager::instance;
    if (!arcade || !gm || !arcade->gameSystem()) {
        resultSince_ = -1;
        chose_ = false;
        plannedHint_ = -2;
        // Back in the menu after a run (or after a game that could not start): done.
        if (quitWhenDone && world() && world()->sceneName() == "Menu 2" && (played_ || ArcadeManager::failedOnce())) {
            if (menuSince_ < 0) menuSince_ = now;
            if (now - menuSince_ > 0.5) eng::Device::Quit();
        }
        return;
    }
    played_ = true;
    menuSince_ = -1;
    const int buttons = arcade->gameData ? arcade->gameData->button : 1;
    if (gm->gameState == GameState::Playing) {
        PlayRun(buttons);
    } else if (gm->gameState == GameState::Result) {
        if (resultSince_ < 0) resultSince_ = now;
        if (!chose_ && now - resultSince_ >= (quitWhenDone ? 1.0 : 3.0)) {
            chose_ = true;
            // A tower climb goes on while its floors are cleared; the last one leads to the menu.
            const bool climbing = gm->gameMode == GameManager::GameMode::Tower && arcade->clearTower;
            Choose(quitWhenDone && !climbing ? 0 : 2);
        }
    } else {
        plannedHint_ = -2;
        resultSince_ = -1;
        chose_ = false;
    }
}

void AutoPlayer::PlayRun(int buttons) {
    const GameSystem* game = ArcadeManager::Current()->gameSystem();
    const int hint = game->Hint();
    const double now = eng::Time::time();
    if (hint == GameSystem::kHintNone) {
        plannedHint_ = -2;
        tapping_ = false;
        return;
    }
    if (plannedHint_ != hint) {
        plannedHint_ = hint;
        // A timed moment is pressed on the moment; steady tapping keeps its beat from the last
        // press, a press seen coming follows quickly; anything else is a new reaction.
        using Pace = GameSystem::HintPace;
        const Pace pace = game->Pace();
        if (pace == Pace::OnTheMoment) pressAt_ = now;
        else if ((hint == GameSystem::kHintAny || pace == Pace::Tapped) && tapping_) pressAt_ = lastPress_ + TapInterval(buttons);
        else pressAt_ = now + (pace == Pace::SeenAhead ? ReadAheadTime() : ReactionTime());
        const bool right = rng_.Value() < accuracy;
        if (hint == GameSystem::kHintAny) {
            // Every button is right; missing the beat is the only way to be wrong.
            plannedButton_ = right ? nextAny_ : -1;
            if (right) nextAny_ = (nextAny_ + 1) % std::max(1, buttons);
        } else if (right) {
            plannedButton_ = hint;
        } else {
            // Any other of the game's buttons; in a one-button game the moment just passes.
            plannedButton_ = -1;
            if (buttons >= 2) {
                int pick = rng_.Range(0, buttons - 1);
                plannedButton_ = pick >= hint ? pick + 1 : pick;
            }
        }
    }
    if (now < pressAt_) return;
    if (plannedButton_ == releasing_ && plannedButton_ >= 0) return;  // next frame
    if (plannedButton_ >= 0) Press(plannedButton_);
    else lastPress_ = now;
    plannedHint_ = -2;
    tapping_ = true;
}
