#include "games/g26_arrow_shot/G26.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Clock.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G26);

namespace {
// A shot this good also rings the bell: it is in the gold.
constexpr int32_t kBullseye = 90;
constexpr float kPopupY = G26::kShotTop + 150;  // just over the target
constexpr float kPopupRise = 70;
constexpr float kPopupTime = 0.7f;
}  // namespace

void G26::bind(eng::Binder& b) {
    b.ref("target", target);
    b.ref("aimingArrow", aimingArrow);
    b.ref("shootingArrow", shootingArrow);
    b.ref("nocked", nocked);
    b.ref("mark", mark);
    b.ref("popup", popup);
}

void G26::OnAwake() {
    scoreTarget = 1000;
    maxScoreBonus = 800;
    maxTimeBonus = 200;
    moveSpeed = 1;
    shootSpeed = 0.2f;
    scoreGained = 0;
    canShoot = true;
}

std::string G26::GoalText() const { return std::to_string(scoreGained) + "/" + std::to_string(scoreTarget); }

void G26::OnStart() {
    if (mark) mark->SetActive(false);
    if (popup) {
        popupShadow_ = popup->shadow.a;
        popup->color.a = 0;
        popup->shadow.a = 0;
    }
    // The bow sweeps from the start, through the count-in too.
    MoveArrowToRight(moveSpeed);
}

void G26::MoveArrowToRight(float _moveSpeed) { Sweep(kSweepEdge, _moveSpeed); }
void G26::MoveArrowToLeft(float _moveSpeed) { Sweep(-kSweepEdge, _moveSpeed); }

void G26::Sweep(float _to, float _moveSpeed) {
    if (!aimingArrow) return;
    sweepFrom_ = aimingArrow->rect().anchoredPosition.x;
    sweepTo_ = _to;
    sweepTime_ = _moveSpeed;
    // Each turn reads moveSpeed afresh, so a quicker sweep begins at the next turn.
    run().Tweens().MoveX(aimingArrow, _to, _moveSpeed).Ease(eng::Ease::Linear).OnComplete([this, _to] {
        if (_to > 0) MoveArrowToLeft(moveSpeed);
        else MoveArrowToRight(moveSpeed);
    });
}

void G26::OnPress(int) { ShootArrow(shootSpeed); }

void G26::ShootArrow(float _shootSpeed) {
    if (!canShoot || !aimingArrow || !shootingArrow) return;
    canShoot = false;
    shootingArrow->rect().anchoredPosition = aimingArrow->rect().anchoredPosition;
    if (nocked) nocked->SetActive(false);
    run().Tweens().MoveY(shootingArrow, kShotTop, _shootSpeed).OnComplete([this] { AddScore(); });
}

int32_t G26::ShotPoints(float _distance) {
    const int32_t points = int32_t(std::floor(100.f - _distance * 0.5f));
    return points < 2 ? 1 : points;
}

void G26::AddScore() {
    const float x = shootingArrow ? shootingArrow->rect().anchoredPosition.x : kParkX;
    const float aim = target ? target->rect().anchoredPosition.x : 0.f;
    const int32_t points = ShotPoints(std::abs(aim - x));
    lastPoints = points;
    scoreGained += points;
    moveSpeed = 1.f - 0.8f * float(scoreGained) / float(scoreTarget);
    ShowLanding(x, points);
    ResetArrow();
}

void G26::ResetArrow() {
    if (shootingArrow) shootingArrow->rect().anchoredPosition = {kParkX, 0};
    if (nocked) nocked->SetActive(true);
    canShoot = true;
}

void G26::ShowLanding(float _x, int32_t _points) {
    run().PlaySound("arrow_thunk");
    if (_points >= kBullseye) run().PlaySound("arrow_bell");
    if (mark) {
        mark->rect().anchoredPosition = {_x, kShotTop};
        mark->SetActive(true);
        run().Tweens().Cancel(mark);
        run().Tweens().ShakeRotation(mark, 6, 0.3f, 24);
    }
    if (popup) {
        eng::Object* o = &popup->obj();
        auto& tweens = run().Tweens();
        tweens.Cancel(o);
        popup->SetText("+" + std::to_string(_points));
        o->rect().anchoredPosition.x = std::clamp(_x, -kSweepEdge, kSweepEdge);
        tweens.MoveY(o, kPopupY + kPopupRise, kPopupTime).From(kPopupY).Ease(eng::Ease::OutCubic);
        // The shadow fades with the figures, or it would linger as a grey ghost.
        eng::Text* text = popup;
        const float shadow = popupShadow_;
        tweens.Value(o, 1.f, 0.f, kPopupTime).Ease(eng::Ease::InQuad).OnUpdate([text, shadow](float a) {
            text->color.a = a;
            text->shadow.a = shadow * a;
        });
    }
}

EndBonus G26::Bonus() {
    // The score's share of the bonus, in whole numbers: in binary floating point 1050 / 1000 x 800
    // falls a hair short of 840 and would round down to 839.
    const int64_t share = scoreTarget > 0 ? int64_t(scoreGained) * maxScoreBonus / scoreTarget : 0;
    return {.score = int32_t(std::max<int64_t>(0, share)),
            .time = Points::ForTime(run().TimeLeft(), 25, maxTimeBonus)};
}

int G26::Hint() const {
    if (!playing() || !canShoot || !aimingArrow || !target || sweepTime_ <= 0) return kHintNone;
    // A press seen now is handled in the next frame, after the bow has moved once more: aim for
    // the frame in which it stands nearest the target.
    const float dt = std::max(eng::Time::deltaTime(), 1e-3f);
    const float speed = (sweepTo_ - sweepFrom_) / sweepTime_;
    const float x = aimingArrow->rect().anchoredPosition.x;
    const float lo = std::min(sweepFrom_, sweepTo_), hi = std::max(sweepFrom_, sweepTo_);
    const float next = std::clamp(x + speed * dt, lo, hi);
    const float off = std::abs(next - target->rect().anchoredPosition.x);
    return off <= std::abs(speed) * dt / 2 ? kHintAny : kHintNone;
}
