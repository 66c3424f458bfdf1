/*
 * Sets the stone's height straight from the press count rather than adding to it, swaps in the
 * lifted pose on the press that meets the target, and later works out the score from the same
 * count.
 */
#include "games/g1_stone_lift/G1.h"

#include <cmath>
#include <string>

#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "play/Points.h"

QUORREL_COMPONENT(G1);

void G1::bind(eng::Binder& b) {
    b.ref("stone", stone);
    b.ref("muscle", muscle);
    b.ref("bg", bg);
    b.ref("fg", fg);
}

void G1::OnAwake() {
    maxScoreBonus = 800;
    maxTimeBonus = 200;
}

std::string G1::GoalText() const { return std::to_string(tapCount) + "/" + std::to_string(taptarget); }

void G1::OnPress(int) {
    tapCount = uint16_t(tapCount + 1);
    auto& tweens = run().Tweens();
    if (bg) tweens.Shake(bg, {50, 50}, 0.4f);
    if (fg) tweens.Shake(fg, {50, 50}, 0.4f);
    // Climbs from -420 towards 0: press 125 of 500 gives 105 - 420 = -315.
    if (stone) stone->rect().anchoredPosition = {0, 420.f / float(taptarget) * float(tapCount) - 420.f};
    if (GoalReached()) {
        // Lifted: the stone held high over the lifter's head.
        if (stone) {
            stone->rect().sizeDelta = {400, 400};
            stone->rect().anchoredPosition = {0, 125};
        }
        if (muscle) muscle->rect().anchoredPosition = {0, -90};
    }
    run().ScreenEffect();
}

EndBonus G1::Bonus() {
    // Dividing as floats keeps the 1.6 points a press; 3 presses make 4.8, cut to 4.
    return {.score = int32_t(std::trunc(float(maxScoreBonus) / float(taptarget) * float(tapCount))),
            .time = Points::ForTime(run().TimeLeft(), 25, maxTimeBonus)};
}

int G1::Hint() const { return playing() ? kHintAny : kHintNone; }
