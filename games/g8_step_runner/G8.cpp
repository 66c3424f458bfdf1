#include "games/g8_step_runner/G8.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G8);

void G8::bind(eng::Binder& b) {
    b.ref("runner", runner);
    b.ref("orbit", orbit);
    b.ref("stepLeft", stepLeft);
    b.ref("stepRight", stepRight);
    b.ref("speedLines", speedLines);
    b.ref("stumble", stumble);
}

void G8::OnAwake() {
    maxScoreBonus = 500;
    maxTimeBonus = 500;
}

std::string G8::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G8::OnStart() {
    ShowSteps();
    StartRoutine(StartRound(kCountIn), "StartRound");
}

eng::Routine G8::StartRound(float _wait) {
    if (runner) runner->speed = animSpeed;
    co_await eng::Wait(_wait);
    if (runner) runner->Play(kRunState);
}

void G8::OnPress(int _index) {
    if (!detectFirstStep) {
        // The first step only sets the rhythm: the other foot comes next.
        nextStep = _index == 0 ? 1 : 0;
        detectFirstStep = true;
    } else if (_index == nextStep) {
        animSpeed += kStepSpeed;
        nextStep = nextStep == 0 ? 1 : 0;
    } else {
        run().PlaySound("wrong");
        // Held at the top, so that no number of wrong steps can wrap round to a clean run.
        if (wrongStep < UINT16_MAX) ++wrongStep;
        if (stumble) run().Tweens().ShakeRotation(stumble, 10, 0.25f);
    }
    ShowSteps();
}

void G8::OnPlaying() { Run(eng::Time::deltaTime()); }

void G8::Run(float dt) {
    // The absolute value keeps a speed that fades past zero at or just above it.
    if (animSpeed > 0) animSpeed = std::fabs(animSpeed - kFadePerSecond * dt);
    if (runner) runner->speed = animSpeed;
    const float angle = animSpeed * kDegreesPerSpeed * dt;
    if (orbit) orbit->rect().localRotation = std::fmod(orbit->rect().localRotation + angle, 360.f);
    accRot += angle;
    // Ten laps end the run, so a long frame that turns the world past the tenth cannot pay an eleventh.
    curRound = uint16_t(std::min<float>(std::floor(accRot / 360.f), float(maxRounds)));
    if (speedLines) speedLines->color.a = std::clamp((animSpeed - 0.3f) / 1.2f, 0.f, 1.f);
}

void G8::ShowSteps() {
    auto show = [](eng::Image* foot, bool lit) {
        if (!foot) return;
        foot->color.a = lit ? 1.f : 0.35f;
        foot->obj().rect().localScale = lit ? eng::Vec2{1.1f, 1.1f} : eng::Vec2{0.9f, 0.9f};
    };
    show(stepLeft, !detectFirstStep || nextStep == 0);
    show(stepRight, !detectFirstStep || nextStep == 1);
}

EndBonus G8::Bonus() {
    const uint32_t gain = uint32_t(Points::PerRound(maxScoreBonus, maxRounds)) * curRound;
    const uint32_t loss = uint32_t(kWrongStepPenalty) * wrongStep;
    if (runner) runner->speed = 0;
    return {.score = int32_t(gain > loss ? gain - loss : 0), .time = Points::ForTime(run().TimeLeft(), 10, maxTimeBonus)};
}

int G8::Hint() const {
    if (!playing()) return kHintNone;
    return detectFirstStep ? int(nextStep) : kHintAny;
}
