/*
 * Counts presses while gameState is 1, mirrors the count in the stone's height and the target
 * text, and ends the run from Update. Pressed only counts and animates; Update decides the outcome
 * and, once gameState is 2, adds both bonuses. calcBonus keeps that payout from repeating every
 * frame.
 */
#include "games/G1.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "play/ArcadeManager.h"

QUORREL_COMPONENT(G1);

void G1::bind(eng::Binder& b) {
    b.ref("stone", stone);
    b.ref("muscle", muscle);
    b.ref("bg", bg);
    b.ref("fg", fg);
}

void G1::Awake() {
    GameSystem::Awake();
    calcBonus = false;
}

void G1::Init(ArcadeManager* _arcade) {
    GameSystem::Init(_arcade);
    if (arcade) ShowTarget();
}

void G1::ShowTarget() {
    if (arcade->textTarget) arcade->textTarget->SetText(std::to_string(tapCount) + "/" + std::to_string(taptarget));
}

void G1::Pressed(int _index) {
    GameSystem::Pressed(_index);
    if (!gameManager || !arcade || gameManager->gameState != 1) return;
    tapCount = uint16_t(tapCount + 1);
    auto& tweens = world()->tweens();
    if (bg) tweens.Shake(bg, {50, 50}, 0.4f);
    if (fg) tweens.Shake(fg, {50, 50}, 0.4f);
    // The stone's y runs from -420 at no presses to 0 at taptarget; with a target of 500, 250
    // presses give -210.
    if (stone) stone->rect().anchoredPosition = {0, 420.f / float(taptarget) * float(tapCount) - 420.f};
    arcade->ScreenEffect();
}

void G1::Update() {
    GameSystem::Update();
    if (!gameManager || !arcade) return;
    if (gameManager->gameState == 1) {
        // The goal is tested before the clock, so reaching it in the frame where time runs out
        // still ends with 2.
        if (tapCount >= taptarget) {
            if (stone) {
                stone->rect().sizeDelta = {400, 400};
                stone->rect().anchoredPosition = {0, 125};
            }
            if (muscle) muscle->rect().anchoredPosition = {0, -90};
            arcade->GameEnd(2);
        } else if (arcade->currentTime == 0) {
            arcade->GameEnd(1);
        }
        ShowTarget();
    } else if (gameManager->gameState == 2 && !calcBonus) {
        // Truncation drops part points: 333 of 500 presses at 800 give 532.8, stored as 532.
        scoreBonus = uint16_t(std::trunc(float(maxScoreBonus) / float(taptarget) * float(tapCount)));
        arcade->currentScore = uint16_t(arcade->currentScore + scoreBonus);
        // The clock can stand a frame below zero when the goal is reached; that is no time left.
        const float left = std::max(0.f, arcade->currentTime);
        // A started 25 counts in full: 1010 left gives 41.
        timeBonus = uint16_t(std::min<float>(std::ceil(left / 25.f), maxTimeBonus));
        arcade->currentScore = uint16_t(arcade->currentScore + timeBonus);
        calcBonus = true;
    }
}

int G1::Hint() const {
    if (!gameManager || gameManager->gameState != 1) return -1;
    return kHintAny;
}
