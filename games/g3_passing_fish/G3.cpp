/*
 * Runs a matching game: a crab or fish crosses the screen, a bubble rises, and the player presses
 * the button with the same picture. StartRound paces the round with waits: pictures are chosen,
 * the swimmer crosses, the bubble comes up, and only then is a press accepted. OnPress judges it,
 * clears the bubble and starts the next round until curRound reaches maxRounds. Crossings get
 * shorter from round to round, and the pillars move once, at halfway.
 */
#include "games/g3_passing_fish/G3.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G3);

void G3::bind(eng::Binder& b) {
    b.ref("pillarL", pillarL);
    b.ref("pillarR", pillarR);
    b.ref("swimming", swimming);
    b.ref("bubble", bubble);
    b.ref("floating", floating);
    b.refs("selections", selections);
    b.value("crabs", crabs);
    b.value("fishes", fishes);
}

void G3::OnAwake() {
    maxScoreBonus = 750;
    maxTimeBonus = 250;
    swimSpeed = swimStartSpeed;
}

std::string G3::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G3::OnStart() {
    if (crabs.size() < 3 || fishes.size() < 4)
        eng::Log::Error("G3: the template has {} crabs and {} fishes; a round needs 3 crabs and 4 fishes",
                        crabs.size(), fishes.size());
    BubbleAnimation();
    StartRoutine(StartRound(kCountIn), "StartRound");
}

void G3::BubbleAnimation() {
    if (floating)
        run().Tweens().MoveY(floating, 80, 4).Ease(eng::Ease::InOutSine).Loop(eng::LoopMode::PingPong);
}

eng::Routine G3::StartRound(float _wait) {
    if (curRound >= maxRounds) co_return;
    MovePillar(20, 0.5f);
    BubbleReset();
    ChooseObject();
    co_await eng::Wait(_wait);
    SwimOver();
    // swimSpeed is the crossing's duration, and SwimOver has just shortened it, so it has to be
    // read after that call.
    co_await eng::Wait(swimSpeed);
    if (bubble) run().Tweens().MoveY(bubble, kBubbleUp, bubbleSpeed).Ease(e);
    if (!RunOver()) run().PlaySound("fish_bubble");
    co_await eng::Wait(bubbleSpeed);
    canAnswer = true;
}

void G3::MovePillar(float _x, float _duration) {
    if (curRound != maxRounds / 2 || movedPillar) return;
    auto& tweens = run().Tweens();
    if (pillarL) tweens.MoveX(pillarL, _x, _duration).Ease(eng::Ease::Linear);
    if (pillarR) tweens.MoveX(pillarR, -_x, _duration).Ease(eng::Ease::Linear);
    movedPillar = true;
}

void G3::BubbleReset() {
    if (!bubble) return;
    // The rise is cancelled first, or a tween still running would carry the bubble up again.
    run().Tweens().Cancel(bubble);
    bubble->rect().anchoredPosition = {0, kBubbleDown};
}

void G3::Show(size_t _choice, const eng::Picture& _picture) {
    if (_choice < selections.size() && selections[_choice]) selections[_choice]->SetPicture(_picture);
}

void G3::ChooseObject() {
    auto& rand = run().Rand();
    // Integer arithmetic: with maxRounds at 20, say, rounds 0 to 5 show crabs and fishes start at
    // round 6.
    const bool crabRound = curRound < uint16_t(maxRounds * 3 / 10);
    const auto& pool = crabRound || fishes.empty() ? crabs : fishes;
    if (pool.empty()) {
        correctAnswer = uint8_t(rand.Range(0, 3));
        return;
    }
    const int n = int(pool.size());
    auto pick = [&](int i) -> const eng::Picture& { return pool[size_t(i % n)]; };

    if (&pool == &crabs) {
        // Crabs keep fixed buttons, so the swimmer's index is also the answer.
        const int b = rand.Range(0, std::min(n, 3));
        if (swimming) swimming->SetPicture(pick(b));
        for (int i = 0; i < 3; ++i) Show(size_t(i), pick(i));
        correctAnswer = uint8_t(b);
        return;
    }

    const int b = rand.Range(0, n);
    if (swimming) swimming->SetPicture(pick(b));
    // Three different other fishes, in the order drawn. A list too short for three others
    // repeats them rather than drawing for ever.
    int others[3];
    int found = 0;
    const int available = std::min(3, n - 1);
    // The loop ends because available is at most n - 1, so an undrawn index other than b remains
    // on each pass.
    while (found < available) {
        const int k = rand.Range(0, n);
        if (k != b && std::find(others, others + found, k) == others + found) others[found++] = k;
    }
    for (int i = 0; i < 3; ++i) Show(size_t(i), pick(found ? others[i % found] : b));
    const int c = rand.Range(0, 3);
    // Replaces one of the three others: with b = 4, others 1, 6, 2 and c = 1, the buttons show 1,
    // 4, 2.
    Show(size_t(c), pick(b));
    correctAnswer = uint8_t(c);
}

void G3::SwimOver() {
    // Shortened before use, so the first crossing is already one step below swimStartSpeed; the
    // max keeps it from passing swimEndSpeed.
    swimSpeed = std::max(swimEndSpeed, swimSpeed - (swimStartSpeed - swimEndSpeed) / float(maxRounds));
    const bool fromRight = run().Rand().Range(0, 2) == 1;
    if (!RunOver()) run().PlaySound("fish_dart");
    if (!swimming) return;
    eng::Object& o = swimming->obj();
    // The pictures face left; a crossing to the right mirrors them.
    o.rect().localScale = {fromRight ? 1.f : -1.f, 1};
    o.rect().anchoredPosition = {fromRight ? swimTarget : -swimTarget, 0};
    run().Tweens().MoveX(&o, fromRight ? -swimTarget : swimTarget, swimSpeed).Ease(e);
}

void G3::OnPress(int _index) {
    if (!canAnswer) return;
    canAnswer = false;
    const bool right = _index == correctAnswer;
    run().Answer(right);
    if (right) ansCorrect = uint8_t(ansCorrect + 1);
    // After the last answer StartRound returns before its own BubbleReset, so this call is what
    // clears the bubble then.
    BubbleReset();
    curRound = uint16_t(curRound + 1);
    StartRoutine(StartRound(0), "StartRound");
}

EndBonus G3::Bonus() {
    // A right answer's share is divided as float and keeps its fraction: 750 over 20 rounds, say,
    // is 37.5.
    return {.score = Points::ForAnswers(float(maxScoreBonus) / float(maxRounds), ansCorrect),
            .time = Points::ForTime(run().TimeLeft(), 20, maxTimeBonus)};
}

// A round under way when the clock runs out plays out in silence behind the end banner.
bool G3::RunOver() const { return state() == GameState::Ending || state() == GameState::Result; }

int G3::Hint() const { return playing() && canAnswer ? correctAnswer : kHintNone; }
