#include "games/g15_donut_catch/G15.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Clock.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G15);

namespace {
// The catch window of each third of the run, on a screen 1024 units high.
constexpr float kWindow[3] = {68, 61, 33};
}  // namespace

void G15::bind(eng::Binder& b) {
    b.ref("handL", handL);
    b.ref("handR", handR);
    b.ref("handLG", handLG);
    b.ref("handRG", handRG);
    b.ref("shining", shining);
    b.ref("donut", donut);
    b.value("donuts", donuts);
}

void G15::OnAwake() {
    maxRounds = 30;
    maxScoreBonus = 600;
    maxTimeBonus = 400;
    constantSpeed = ScreenScale();  // the catch window stays the same share of the screen
    accuracy = 100;
    distance = 1000;
}

std::string G15::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G15::OnStart() {
    handLHome = handLG ? handLG->rect().anchoredPosition.y : 0;
    handRHome = handRG ? handRG->rect().anchoredPosition.y : 0;
    driftFrom_ = {handLHome, handRHome};
    handYLast_ = handYBefore_ = HandY();
    if (shining) shining->rect().anchoredPosition = {0, kHiddenFlash};
    // The first donut waits at the top through the count-in.
    if (donut) {
        if (!donuts[0].empty()) donut->SetPicture(donuts[0]);
        donut->obj().rect().anchoredPosition = {0, kDonutTop};
    }
    StartRoutine(StartRound(kCountIn), "StartRound");
}

bool G15::RunOver() const { return state() == GameState::Ending || state() == GameState::Result; }

eng::Routine G15::StartRound(float _wait) {
    if (curRound >= maxRounds) co_return;
    co_await eng::Wait(_wait);
    // The clock may have run out during the wait: no donut falls under the end banner.
    if (RunOver()) co_return;
    canCatch = true;
    DropDonut();
    MoveHand();
}

void G15::DropDonut() {
    const uint16_t third = uint16_t(maxRounds / 3);
    const int look = curRound < third ? 0 : curRound < 2 * third ? 1 : 2;
    accuracy = kWindow[look] * constantSpeed;
    fallTime = (float(curRound) * -1.5f) / float(maxRounds) + 2.1f;
    if (!donut) return;
    if (!donuts[size_t(look)].empty()) donut->SetPicture(donuts[size_t(look)]);
    eng::Object* o = &donut->obj();
    auto& tweens = run().Tweens();
    tweens.Cancel(o);
    o->rect().anchoredPosition = {0, kDonutTop};
    tweens.MoveY(o, -kDonutTop, fallTime).From(kDonutTop).Ease(eng::Ease::Linear).Loop(eng::LoopMode::Clamp);
}

void G15::MoveHand() {
    if (curRound < maxRounds / 2) return;
    Drift(0, handLG, handLHome);
    Drift(1, handRG, handRHome);
}

void G15::Drift(size_t _side, eng::Object* _group, float _home) {
    if (!_group) return;
    auto& tweens = run().Tweens();
    tweens.Cancel(_group);
    // Each new donut sends the hands back towards 0 from wherever they are, and from there they
    // swing between their starting height and 0. Swinging between where they happened to stop and
    // 0 instead would shrink the drift with every donut until the hands stood still.
    driftFrom_[_side] = _group->rect().anchoredPosition.y;
    tweens.Value(_group, 0.f, 1.f, 1.f)
        .Ease(eng::Ease::InOutCubic)
        .Loop(eng::LoopMode::PingPong)
        .OnUpdate([this, _side, _group](float v) {
            _group->rect().anchoredPosition.y = driftFrom_[_side] * (1.f - v);
        })
        .OnLoop([this, _side, _home] { driftFrom_[_side] = _home; });
}

void G15::PauseDrift(bool _pause) {
    auto& tweens = run().Tweens();
    for (eng::Object* g : {handLG, handRG}) {
        if (!g) continue;
        if (_pause) tweens.Pause(g);
        else tweens.Resume(g);
    }
}

void G15::OnPress(int) {
    if (canCatch && playing()) StartRoutine(CatchDonut(), "CatchDonut");
}

float G15::DonutY() const { return donut ? donut->obj().WorldCenter().y : 0.f; }
float G15::HandY() const { return handL ? handL->WorldCenter().y : 0.f; }

eng::Routine G15::CatchDonut() {
    const uint32_t clap = ++clapCount_;
    canCatch = false;
    auto& tweens = run().Tweens();
    if (curRound >= maxRounds / 2) PauseDrift(true);
    if (handL) tweens.MoveX(handL, -kHandClosed, kClapStep).Ease(eng::Ease::Linear);
    if (handR) tweens.MoveX(handR, kHandClosed, kClapStep).Ease(eng::Ease::Linear);
    co_await eng::Wait(kClapStep);

    if (shining) shining->rect().anchoredPosition = {0, 0};
    if (donut) tweens.Cancel(&donut->obj());
    // Once the clock has run out the end bonus is already counted: a clap still closing then is
    // neither judged nor shown as right or wrong, and uses up no donut.
    const bool judged = !RunOver();
    if (judged) {
        distance = std::abs(DonutY() - (HandY() + 2));
        if (accuracy >= distance) {
            run().Answer(true);
            caught = uint8_t(caught + 1);
        } else {
            run().Answer(false);
            missed = uint8_t(missed + 1);
        }
    }
    co_await eng::Wait(kClapStep);

    if (handL) tweens.MoveX(handL, -kHandOpen, kClapStep).Ease(eng::Ease::Linear);
    if (handR) tweens.MoveX(handR, kHandOpen, kClapStep).Ease(eng::Ease::Linear);
    if (judged) {
        curRound = uint16_t(curRound + 1);
        StartRoutine(StartRound(0), "StartRound");
    }
    co_await eng::Wait(kClapStep);

    // A quick player may already be clapping for the next donut: that clap keeps the flash and
    // holds the hands still until it is through.
    if (clap != clapCount_) co_return;
    if (shining) shining->rect().anchoredPosition = {0, kHiddenFlash};
    if (curRound >= maxRounds / 2) PauseDrift(false);
}

void G15::OnPlaying() {
    handYBefore_ = handYLast_;
    handYLast_ = HandY();
}

int G15::Hint() const {
    if (!playing() || !canCatch || !donut || !handL || fallTime <= 0) return kHintNone;
    const float dt = std::max(eng::Time::deltaTime(), 1e-3f);
    // A press seen now is handled in the next frame and judged once the hands have closed: the
    // donut falls on for all those frames, the hands drift for one more before the press holds
    // them. Aim for the frame whose clap lands nearest the middle of the window.
    const float lead = dt * (1.f + std::ceil(kClapStep / dt - 1e-3f));
    const float speed = 2 * kDonutTop / fallTime;
    const float donutAt = DonutY() - speed * lead;
    const float handAt = HandY() + (handYLast_ - handYBefore_);
    const float off = std::abs(donutAt - (handAt + 2));
    return off <= std::min(accuracy, speed * dt / 2) ? kHintAny : kHintNone;
}

EndBonus G15::Bonus() {
    const int32_t perCatch = Points::PerRound(maxScoreBonus, maxRounds);
    return {.score = std::min<int32_t>(maxScoreBonus, perCatch * caught),
            .time = Points::ForTime(run().TimeLeft(), 12.5f, maxTimeBonus),
            .extra = -kMissPenalty * int32_t(missed)};
}
