#include "games/g5_food_skewer/G5.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G5);

namespace {
// A piece not yet skewered is a dark silhouette; a skewered one shows its colours.
constexpr eng::Color kSilhouette{0.118f, 0.078f, 0.275f, 1.f};
constexpr float kTimePerPoint = 28.5f;
constexpr int32_t kPointsPerPiece = 15;
}  // namespace

void G5::bind(eng::Binder& b) {
    b.ref("stick", stick);
    b.ref("root", root);
    b.ref("shining", shining);
    b.refs("foods", foods);
    b.value("stocks", stocks);
    if (!b.reading()) return;
    // Every round puts up to five pieces in play, and only pieces may be counted as skewered.
    if (foods.size() < 5) b.Error("foods: at least 5 pieces, found " + std::to_string(foods.size()));
    for (size_t i = 0; i < foods.size(); ++i) {
        const eng::Image* f = foods[i];
        if (!f) continue;
        if (f->obj().name() != "Food") b.Error("foods[" + std::to_string(i) + "]: the piece's object must be named Food");
        if (!f->obj().GetComponent<eng::BoxCollider>())
            b.Error("foods[" + std::to_string(i) + "]: the piece needs a box collider");
    }
}

void G5::OnAwake() {
    maxScoreBonus = 825;  // every piece of the fifteen rounds
    maxTimeBonus = 175;
    maxRounds = 15;
    curRound = 0;
    stickedFoods = 0;
    moveSpeed = 4.2f;
    speedRate = 0.24f;
    stickSpeed = 0.02f;
    canStick = false;
    startX_.assign(foods.size(), 0.f);
}

std::string G5::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G5::OnStart() {
    if (world()) eng::PhysicsWorld::Of(*world()).OnStep(*this, [this](float dt) { Step(dt); });
    StartRoutine(StartRound(kCountIn), "StartRound");
}

eng::Routine G5::StartRound(float _wait) {
    if (curRound >= maxRounds) co_return;
    co_await eng::Wait(_wait);
    // The clock may have run out meanwhile: no new round swings under the end banner.
    if (state() == GameState::Ending || state() == GameState::Result) co_return;
    if (shining) shining->rect().anchoredPosition = {0, kHiddenFlash};
    SetAlignment();
    SetPosition();
    RandomFood();
    MoveOver();
    canStick = true;
}

void G5::SetAlignment() {
    alignment_ = run().Rand().Range(-1, 2);
    if (root) root->rect().anchoredPosition = {kLaneGap * float(alignment_), 0};
}

void G5::SetPosition() {
    if (stick) stick->obj().rect().anchoredPosition = {0, kStickRest};
    thrusting_ = false;
    inPlay_ = uint8_t(std::min<size_t>(sections[std::min<size_t>(curRound, sections.size() - 1)], foods.size()));
    for (size_t i = 0; i < foods.size(); ++i) {
        eng::Image* f = foods[i];
        if (!f) continue;
        f->color = kSilhouette;
        f->obj().rect().anchoredPosition.x = kParked;
        // Pieces out of this round wait out of sight.
        f->SetEnabled(i < inPlay_);
    }
    if (inPlay_ == 1) {
        const int side = run().Rand().Range(0, 2);
        startX_[0] = side == 0 ? 2000.f : -2000.f;
        if (foods[0]) foods[0]->obj().rect().anchoredPosition = {startX_[0], 0};
        return;
    }
    for (size_t i = 0; i < inPlay_; ++i) {
        const int side = run().Rand().Range(0, 2);
        const float x = run().Rand().Range(minPos, maxPos);
        startX_[i] = side == 0 ? x : -x;
        if (foods[i]) foods[i]->obj().rect().anchoredPosition.x = startX_[i];
    }
}

void G5::RandomFood() {
    const int round = curRound + 1;
    size_t stock = 4;
    eng::Vec2 size = sizeBig;
    if (round <= 5) stock = 3, size = sizeLong;
    else if (round <= 9) stock = 2, size = sizeSmall;
    else if (round <= 12) stock = 0, size = sizeSmall;
    else if (round <= 14) stock = 1, size = sizeTiny;
    for (eng::Image* f : foods) {
        if (!f) continue;
        if (!stocks[stock].empty()) f->SetPicture(stocks[stock]);
        f->obj().rect().sizeDelta = size;
        // A thin band through the middle: the skewer has to pass through the piece, not graze it.
        if (auto* box = f->obj().GetComponent<eng::BoxCollider>()) box->SetSize({size.x / 7 * 6, 50});
    }
}

void G5::MoveOver() {
    moveSpeed -= speedRate;
    swingClock_ = 0;
    swinging_ = inPlay_ > 0 && moveSpeed > 0;
}

float G5::SwingX(float x0, float t, float swingSeconds) {
    if (swingSeconds <= 0) return x0;
    const float p = std::fmod(std::max(0.f, t), 2 * swingSeconds);
    return p < swingSeconds ? x0 * (1 - 2 * p / swingSeconds) : x0 * (-1 + 2 * (p - swingSeconds) / swingSeconds);
}

void G5::PlacePieces() {
    for (size_t i = 0; i < inPlay_ && i < foods.size(); ++i)
        if (foods[i]) foods[i]->obj().rect().anchoredPosition.x = SwingX(startX_[i], swingClock_, moveSpeed);
}

void G5::Step(float dt) {
    if (swinging_) {
        swingClock_ += dt;
        PlacePieces();
    }
    if (thrusting_ && stick) {
        thrustClock_ += dt;
        const float k = stickSpeed > 0 ? std::min(1.f, thrustClock_ / stickSpeed) : 1.f;
        stick->obj().rect().anchoredPosition.y = kStickRest * (1 - k);
        if (k >= 1) thrusting_ = false;
    }
}

void G5::OnPress(int _index) {
    if (!canStick) return;
    canStick = false;
    run().ScreenEffect();
    if (shining) shining->rect().anchoredPosition = {0, 0};
    StartRoutine(StickUp(_index), "StickUp");
    curRound = uint16_t(curRound + 1);
    StartRoutine(StartRound(0.5f), "StartRound");
}

eng::Routine G5::StickUp(int _index) {
    if (stick) stick->obj().rect().anchoredPosition = {kLaneGap * float(_index) - kLaneGap, kStickRest};
    thrustClock_ = 0;
    thrusting_ = stick != nullptr;
    StopSwing();
    co_await eng::Wait(stickSpeed + 0.01f);
    // The solver takes the skewer's place on its own beat: ask once it has seen the top.
    while (thrusting_) co_await eng::NextFrame();
    if (!stick) co_return;
    std::array<eng::Collider*, 5> hits{};
    const int n = stick->Overlap(hits);
    for (int i = 0; i < n; ++i) {
        eng::Object* o = hits[size_t(i)]->object();
        if (o->name() != "Food") continue;
        if (auto* image = o->GetComponent<eng::Image>()) image->color = eng::Color::White();
    }
    stickedFoods = uint8_t(stickedFoods + n);
    if (n > 0) run().PlaySound("skewer_pierce");
}

EndBonus G5::Bonus() {
    return {.score = kPointsPerPiece * int32_t(stickedFoods),
            .time = Points::ForTime(run().TimeLeft(), kTimePerPoint, maxTimeBonus)};
}

int G5::Hint() const {
    if (!playing() || !canStick || !swinging_ || moveSpeed <= 0) return kHintNone;
    // A press seen now is handled in the next frame, one physics step on. Every piece passes the
    // group's middle halfway through each swing: aim for the step nearest that moment.
    const float t = swingClock_ + eng::kPhysicsStep;
    const float r = std::fmod(t + moveSpeed / 2, moveSpeed);
    const float off = std::min(r, moveSpeed - r);
    return off <= eng::kPhysicsStep / 2 + 1e-4f ? alignment_ + 1 : kHintNone;
}
