#include "games/g4_rock_paper_judge/G4.h"

#include <string>

#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G4);

namespace {
// The pairs a round may show, left then right, by winner (0 left, 1 right) and pairing t. Objects
// take other pairs than hands and words, so the same t does not always show the same match-up.
constexpr uint8_t kPairs[2][2][3][2] = {
    // hands and words
    {{{G4::Rock, G4::Scissors}, {G4::Paper, G4::Rock}, {G4::Scissors, G4::Paper}},
     {{G4::Scissors, G4::Rock}, {G4::Rock, G4::Paper}, {G4::Paper, G4::Scissors}}},
    // objects
    {{{G4::Scissors, G4::Paper}, {G4::Rock, G4::Scissors}, {G4::Paper, G4::Rock}},
     {{G4::Paper, G4::Scissors}, {G4::Scissors, G4::Rock}, {G4::Rock, G4::Paper}}},
};
}  // namespace

void G4::bind(eng::Binder& b) {
    b.ref("leftSide", leftSide);
    b.ref("rightSide", rightSide);
    b.value("hands", hands);
    b.value("words", words);
    b.value("rocks", rocks);
    b.value("papers", papers);
    b.value("scissors", scissors);
    b.value("moveX", moveX);
    b.value("moveC", moveC);
    b.value("mTime", mTime);
    b.value("e", e);
}

void G4::OnAwake() {
    maxScoreBonus = 750;
    maxTimeBonus = 250;
}

void G4::OnStart() { StartRoutine(StartRound(kCountIn), "StartRound"); }

std::string G4::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

G4::Theme G4::ThemeOf(uint16_t round, uint16_t rounds) {
    // 30 % of the rounds in hands, up to 80 % in objects, the rest in words, in whole rounds
    // rounded down; integers, so that 20 rounds split exactly 6, 10 and 4.
    if (round < uint32_t(rounds) * 3 / 10) return Hands;
    if (round < uint32_t(rounds) * 8 / 10) return Objects;
    return Words;
}

eng::Routine G4::StartRound(float _wait) {
    if (curRound >= maxRounds) {
        MoveOut();
        canAnswer = false;
        co_return;
    }
    co_await eng::Wait(_wait);
    MoveOut();
    co_await eng::Wait(mTime);
    GenerateContent();
    MoveIn();
    // Judged at once, while the pair is still sliding in.
    canAnswer = true;
}

void G4::Slide(eng::Image* side, float x) {
    if (!side) return;
    auto& tweens = run().Tweens();
    // A press during the slide in sends the pair out again: the newer slide takes over.
    tweens.Cancel(&side->obj());
    tweens.MoveX(&side->obj(), x, mTime).Ease(e);
}

void G4::MoveOut() {
    Slide(leftSide, -moveX);
    Slide(rightSide, moveX);
}

void G4::MoveIn() {
    Slide(leftSide, -moveC);
    Slide(rightSide, moveC);
}

eng::Picture G4::PictureOf(uint8_t gesture) {
    auto at = [gesture](const std::vector<eng::Picture>& list) {
        return gesture < list.size() ? list[gesture] : eng::Picture{};
    };
    if (theme == Words) return at(words);
    if (theme == Objects) {
        const std::vector<eng::Picture>& pool = gesture == Rock ? rocks : gesture == Paper ? papers : scissors;
        // A gesture without object pictures is shown as its hand rather than drawn from nothing.
        if (!pool.empty()) return pool[size_t(run().Rand().Range(0, int(pool.size())))];
    }
    return at(hands);
}

void G4::GenerateContent() {
    correctAnswer = uint8_t(run().Rand().Range(0, 2));
    theme = ThemeOf(curRound, maxRounds);
    const bool wordy = theme == Words;
    const eng::Vec2 size = wordy ? s2 : s1;
    const float tilt = wordy ? r2 : r1;
    const int t = run().Rand().Range(0, 3);
    shown = {kPairs[theme == Objects][correctAnswer][t][0], kPairs[theme == Objects][correctAnswer][t][1]};
    eng::Image* sides[2] = {leftSide, rightSide};
    for (int i = 0; i < 2; ++i) {
        const eng::Picture p = PictureOf(shown[size_t(i)]);
        eng::Image* side = sides[i];
        if (!side) continue;
        auto& r = side->obj().rect();
        r.sizeDelta = size;
        r.localRotation = i == 0 ? -tilt : tilt;
        // Hands and objects face each other: the right one is the left one mirrored. Words read.
        r.localScale = {i == 1 && !wordy ? -1.f : 1.f, 1.f};
        side->SetPicture(p);
    }
}

void G4::OnPress(int _index) {
    if (!canAnswer) return;
    canAnswer = false;
    const bool right = _index == correctAnswer;
    run().Answer(right);
    if (right) ansRight = uint8_t(ansRight + 1);
    else ansWrong = uint8_t(ansWrong + 1);
    curRound = uint16_t(curRound + 1);
    StartRoutine(StartRound(0), "StartRound");
}

EndBonus G4::Bonus() {
    // 37 a right answer (750 / 20, whole points), 10 off a wrong one; the total stops at zero.
    const uint16_t perRight = Points::PerRound(maxScoreBonus, maxRounds);
    return {.score = Points::ForAnswers(float(perRight), ansRight, 10, ansWrong),
            .time = Points::ForTime(run().TimeLeft(), 20, maxTimeBonus)};
}

int G4::Hint() const { return playing() && canAnswer ? int(correctAnswer) : kHintNone; }
