#include "games/g2_top_number/G2.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G2);

void G2::bind(eng::Binder& b) {
    b.ref("num1", num1);
    b.ref("num2", num2);
    b.ref("num3", num3);
    b.value("nums1", nums1);
    b.value("nums2", nums2);
    b.value("nums3", nums3);
}

void G2::OnAwake() {
    maxScoreBonus = 600;
    maxTimeBonus = 400;
}

std::string G2::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G2::OnStart() { StartRoutine(StartRound(kCountIn), "StartRound"); }

eng::Routine G2::StartRound(float _wait) {
    if (curRound >= maxRounds) co_return;
    canAnswer = false;
    ResetPosition();
    co_await eng::Wait(_wait);
    GenerateNumber();
    DisplayNumber();
    co_await eng::Wait(eTime);
    canAnswer = true;
}

void G2::ResetPosition() {
    const std::array<std::pair<eng::Image*, eng::Vec2>, 3> out{
        {{num1, {-kOutX, -kOutY}}, {num2, {0, kOutY}}, {num3, {kOutX, -kOutY}}}};
    for (auto& [image, at] : out) {
        if (!image) continue;
        // A drop-in still finishing would pull the old digit back into view.
        run().Tweens().Stop(image->object());
        image->obj().rect().anchoredPosition = at;
    }
}

void G2::GenerateNumber() {
    correctAnswer = 0;
    chooseNum.resize(10);
    std::iota(chooseNum.begin(), chooseNum.end(), uint8_t(0));
    auto take = [this] {
        const size_t at = size_t(run().Rand().Range(0, int(chooseNum.size())));
        const uint8_t digit = chooseNum[at];
        chooseNum.erase(chooseNum.begin() + std::ptrdiff_t(at));
        return digit;
    };
    n1 = take();
    n2 = take();
    n3 = take();
    const uint8_t top = std::max({n1, n2, n3});
    correctAnswer = top == n1 ? 1 : top == n2 ? 2 : 3;
}

const std::vector<eng::Picture>& G2::Look() const {
    // Rounds past the table (a template asking for more of them) keep the last look.
    const uint8_t theme = numThemes[std::min<size_t>(curRound, numThemes.size() - 1)];
    return theme == 3 ? nums3 : theme == 2 ? nums2 : nums1;
}

void G2::DisplayNumber() {
    const auto& look = Look();
    const std::array<std::pair<eng::Image*, uint8_t>, 3> shown{{{num1, n1}, {num2, n2}, {num3, n3}}};
    for (auto& [image, digit] : shown) {
        if (!image) continue;
        if (digit < look.size()) image->SetPicture(look[digit]);
        run().Tweens().MoveY(image->object(), 0, eTime).Ease(e);
    }
}

void G2::OnPress(int _index) {
    if (!canAnswer) return;
    // A press answers its round once: a second button down in the same frame finds it closed,
    // also after the last round, where no next round would close it.
    canAnswer = false;
    const bool right = correctAnswer == _index + 1;
    run().Answer(right);
    if (right) ansRight = uint8_t(ansRight + 1);
    else ansWrong = uint8_t(ansWrong + 1);
    curRound = uint8_t(curRound + 1);
    StartRoutine(StartRound(0), "StartRound");
}

EndBonus G2::Bonus() {
    // The wrong answers may outweigh the right ones; the base keeps the total from going below 0.
    return {.score = Points::ForAnswers(float(Points::PerRound(maxScoreBonus, maxRounds)), ansRight, 10, ansWrong),
            .time = Points::ForTime(run().TimeLeft(), 12.5f, maxTimeBonus)};
}

int G2::Hint() const {
    if (!playing() || !canAnswer || correctAnswer == 0) return kHintNone;
    return correctAnswer - 1;
}
