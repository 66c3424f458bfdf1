/*
 * Runs a shell game round by round: a routine shows the chick, shuffles the eggs, then opens one
 * chance to answer. StartRound reveals and starts SwapEgg, SwapEgg plays the swaps and sets
 * canAnswer, and OnPress judges the press and starts StartRound again until curRound reaches
 * maxRounds. The order of the eggs list is the state they share: swaps reorder it, and the answer
 * is an index into it.
 */
#include "games/g25_egg_swap/G25.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/GameData.h"
#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "play/Points.h"

QUORREL_COMPONENT(G25);

void G25::bind(eng::Binder& b) {
    b.ref("chick", chick);
    b.refs("eggs", eggs);
    b.refs("tops", tops);
    b.value("openSpeed", openSpeed);
}

std::string G25::LoadContent(const GameData& _game) {
    // Every round reads the answer from the egg list, so a template with a missing egg, lid or
    // chick, or without exactly one chick's egg, would give rounds that cannot be answered.
    const std::string at = _game.gamePrefab.layout + ": field '";
    // Has to come before the name check below, which calls name() on every entry. Three entries
    // with one null are reported as 3 - 1 = 2 found.
    if (eggs.size() != 3 || std::count(eggs.begin(), eggs.end(), nullptr) > 0)
        return at + "eggs': expected 3 eggs, found " +
               std::to_string(eggs.size() - size_t(std::count(eggs.begin(), eggs.end(), nullptr)));
    if (tops.size() != eggs.size() || std::count(tops.begin(), tops.end(), nullptr) > 0)
        return at + "tops': expected a lid for each of the 3 eggs";
    const auto named = std::count_if(eggs.begin(), eggs.end(), [](eng::Object* e) { return e->name() == kChickEgg; });
    if (named != 1)
        return at + "eggs': expected exactly one egg named " + kChickEgg + ", found " + std::to_string(named);
    if (!chick) return at + "chick': missing";
    return {};
}

void G25::OnAwake() {
    maxScoreBonus = 800;
    maxTimeBonus = 200;
}

void G25::OnStart() { StartRoutine(StartRound(kCountIn), "StartRound"); }

std::string G25::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

eng::Routine G25::StartRound(float _wait) {
    if (curRound >= maxRounds) {
        // The last answer given: where the chick really was, and no more swaps.
        RevealChick();
        co_return;
    }
    co_await eng::Wait(_wait);
    RevealChick();
    // The chick is hidden after four openSpeed and the first swap waits for five: at 0.2 that is
    // 0.8 s against 1 s.
    co_await eng::Wait(openSpeed * 5);
    StartRoutine(SwapEgg(), "SwapEgg");
}

void G25::RevealChick() {
    auto& tweens = run().Tweens();
    for (eng::Object* top : tops) {
        if (!top) continue;
        tweens.MoveY(top, lidOpen, openSpeed).Ease(eng::Ease::OutCubic);
        tweens.MoveY(top, 0, openSpeed).Ease(eng::Ease::OutCubic).Delay(openSpeed * 3);
    }
    if (!chick) return;
    chick->rect().anchoredPosition.y = chickShown;
    tweens.DelayedCall(&obj(), openSpeed * 4, [this] {
        if (chick) chick->rect().anchoredPosition.y = chickHidden;
    });
}

eng::Routine G25::SwapEgg() {
    const uint8_t swaps = swapCount[std::min<size_t>(curRound, swapCount.size() - 1)];
    for (uint8_t i = 0; i < swaps; ++i) {
        // SwitchEgg sets swapSpeed for the round, so the wait must follow it. The wait after the
        // last swap lets that swap finish before answering opens.
        SwitchEgg(run().Rand().Range(1, 4));
        co_await eng::Wait(swapSpeed);
    }
    CheckCorrectEgg();
    canAnswer = true;
}

void G25::SwitchEgg(int _type) {
    swapSpeed = 0.3f - 0.01f * float(curRound);
    size_t a = 0, b = 1;
    // A value other than 2 or 3 exchanges positions 0 and 1.
    if (_type == 2) a = 1, b = 2;
    else if (_type == 3) a = 0, b = 2;
    if (eggs.size() < 3) return;
    auto& tweens = run().Tweens();
    // Each egg goes from the position it stands at to the other's; a swap still settling from
    // the frame before is cut short there rather than fought over.
    auto move = [&](eng::Object* egg, size_t from, size_t to) {
        if (!egg) return;
        tweens.Cancel(egg);
        tweens.Move(egg, eggPos[to], swapSpeed).From(eggPos[from]).Ease(eng::Ease::Linear);
        tweens.Rotate(egg, eggTilt[to], swapSpeed).From(eggTilt[from]).Ease(eng::Ease::Linear);
    };
    move(eggs[a], a, b);
    move(eggs[b], b, a);
    // The list changes as the motion starts, so it already holds the new order while the eggs are
    // still on their way.
    std::swap(eggs[a], eggs[b]);
}

void G25::CheckCorrectEgg() {
    for (size_t i = 0; i < eggs.size(); ++i)
        if (eggs[i] && eggs[i]->name() == kChickEgg) correctAnswer = uint8_t(i);
}

void G25::OnPress(int _index) {
    if (!canAnswer) return;
    // Closed before the next round is started, so a round takes one answer.
    canAnswer = false;
    const bool right = _index == correctAnswer;
    if (right) ansCorrect = uint8_t(ansCorrect + 1);
    run().Answer(right);
    curRound = uint16_t(curRound + 1);
    StartRoutine(StartRound(0), "StartRound");
}

EndBonus G25::Bonus() {
    return {.score = std::min<int>(maxScoreBonus, Points::PerRound(maxScoreBonus, maxRounds) * ansCorrect),
            .time = Points::ForTime(run().TimeLeft(), 25, maxTimeBonus)};
}

// Outside the answer window correctAnswer may still hold the last round's position, so it is
// withheld.
int G25::Hint() const { return playing() && canAnswer ? correctAnswer : kHintNone; }
