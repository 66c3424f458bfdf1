#include "games/g10_jelly_smash/G10.h"

#include <algorithm>
#include <string>

#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "play/Points.h"

QUORREL_COMPONENT(G10);

namespace {
// Which plates get a jelly, one bit a plate (1 red, 2 green, 4 blue), for each case of a draw.
constexpr uint8_t kSingles[] = {1, 2, 4};
constexpr uint8_t kSinglesAndPairs[] = {1, 2, 4, 1 | 2, 2 | 4, 1 | 4};
constexpr uint8_t kPairsAndTriple[] = {1 | 2, 2 | 4, 1 | 4, 1 | 2 | 4};
}  // namespace

void G10::bind(eng::Binder& b) {
    b.ref("plateR", plateR);
    b.ref("plateG", plateG);
    b.ref("plateB", plateB);
    b.ref("jellyR", jellyR);
    b.ref("jellyG", jellyG);
    b.ref("jellyB", jellyB);
    b.refs("starBurst", starBurst);
}

void G10::OnAwake() {
    maxScoreBonus = 800;
    maxTimeBonus = 200;
}

std::string G10::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G10::OnStart() { StartRoutine(StartRound(kCountIn), "StartRound"); }

eng::Object* G10::Jelly(int i) const { return i == 0 ? jellyR : i == 1 ? jellyG : i == 2 ? jellyB : nullptr; }

eng::Routine G10::StartRound(float _wait) {
    if (curRound >= maxRounds) co_return;
    canAnswer = false;
    co_await eng::Wait(_wait);
    if (curRound == FirstSwapRound() || curRound == SecondSwapRound()) SwapPlate(uint8_t(run().Rand().Range(0, 3)));
    ResetJelly();
    RandomJelly();
    co_await eng::Wait(appearTime);
    canAnswer = true;
}

void G10::SwapPlate(uint8_t _s) {
    // Red, green and blue to their new places; the buttons stay with the colours.
    const eng::Vec2 places[3][3] = {
        {posCenter, posRight, posLeft},
        {posRight, posLeft, posCenter},
        {posRight, posCenter, posLeft},
    };
    if (_s > 2) return;
    eng::Object* plates[3] = {plateR, plateG, plateB};
    for (int i = 0; i < 3; ++i)
        if (plates[i]) run().Tweens().Move(plates[i], places[_s][i], appearTime * 1.5f).Ease(eng::Ease::Linear);
}

void G10::ResetJelly() {
    for (int i = 0; i < 3; ++i)
        if (eng::Object* j = Jelly(i)) {
            // A smash still squashing the last jelly must not fight the new one's rise.
            run().Tweens().Cancel(j);
            j->rect().localScale = {1, 0};
        }
}

void G10::RandomJelly() {
    uint8_t plates;
    if (curRound < PairsFrom()) plates = kSingles[run().Rand().Range(0, 3)];
    else if (curRound < TriplesFrom()) plates = kSinglesAndPairs[run().Rand().Range(0, 6)];
    else plates = kPairsAndTriple[run().Rand().Range(0, 4)];
    for (int i = 0; i < 3; ++i) {
        appearList[size_t(i)] = (plates >> i) & 1;
        if (appearList[size_t(i)]) JellyAppear(Jelly(i));
    }
}

void G10::JellyAppear(eng::Object* rect) {
    if (rect) run().Tweens().ScaleY(rect, 1, appearTime).Ease(eng::Ease::Linear);
}

void G10::JellySmashed(eng::Object* rect) {
    if (!rect) return;
    run().Tweens().Cancel(rect);
    run().Tweens().ScaleY(rect, 0, appearTime / 3).Ease(eng::Ease::Linear);
}

void G10::OnPress(int _index) {
    if (!canAnswer || _index < 0 || _index > 2) return;
    const size_t i = size_t(_index);
    JellySmashed(Jelly(_index));
    if (appearList[i] == 1) {
        appearList[i] = 0;
        if (i < starBurst.size() && starBurst[i]) starBurst[i]->SetTrigger("StarBurst_3");
        run().PlaySound("jelly_splat");
    } else {
        run().Answer(false);
    }
    if (appearList[0] == 0 && appearList[1] == 0 && appearList[2] == 0) {
        // Closed at once, also after the last round (whose routine returns before it would close
        // it), so that a second press in the same frame cannot clear the round again.
        canAnswer = false;
        curRound = uint16_t(curRound + 1);
        StartRoutine(StartRound(0.1f), "StartRound");
    }
}

EndBonus G10::Bonus() {
    return {.score = std::min<int>(maxScoreBonus, curRound * kPointsPerRound),
            .time = Points::ForTime(run().TimeLeft(), 25, maxTimeBonus)};
}

int G10::Hint() const {
    if (!playing() || !canAnswer) return kHintNone;
    for (int i = 0; i < 3; ++i)
        if (appearList[size_t(i)]) return i;
    return kHintNone;
}
