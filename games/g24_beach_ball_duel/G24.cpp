#include "games/g24_beach_ball_duel/G24.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G24);

namespace {
// The sides of the ball a contact can lie on, in the order they are tried.
enum Zone { kBelow, kAbove, kLeft, kRight, kLowerLeft, kUpperLeft, kLowerRight, kUpperRight, kZones };

// kTurns[zone][direction]: the new direction, 0 where that side does not turn it.
constexpr uint8_t kTurns[kZones][9] = {
    /* below       */ {0, 0, 0, 0, 0, 1, 2, 3, 4},
    /* above       */ {0, 5, 6, 7, 8, 0, 0, 0, 0},
    /* left        */ {0, 4, 3, 0, 0, 8, 7, 0, 0},
    /* right       */ {0, 0, 0, 2, 1, 0, 0, 6, 5},
    /* lower left  */ {0, 2, 0, 0, 0, 3, 4, 8, 0},
    /* upper left  */ {0, 7, 8, 4, 0, 6, 0, 0, 0},
    /* lower right */ {0, 0, 0, 0, 3, 0, 5, 1, 2},
    /* upper right */ {0, 0, 1, 5, 6, 0, 0, 0, 7},
};

// The walls turn a ball back into the field: the left one as a contact on the ball's left, the
// right one as one on its right.
constexpr uint8_t kLeftWall[9] = {0, 4, 3, 0, 0, 8, 7, 0, 0};
constexpr uint8_t kRightWall[9] = {0, 0, 0, 2, 1, 0, 0, 6, 5};

float LocalX(const eng::Object* o) { return o ? o->rect().anchoredPosition.x : 0.f; }
float LocalY(const eng::Object* o) { return o ? o->rect().anchoredPosition.y : 0.f; }

// How far short of the middle between two places the hand already goes to the one the ball
// flies towards: a ball coming in at that hand's near edge is turned back up by its corner, while
// one leaving the other hand's far edge is missed; a flat ball glides past a corner it flies away
// from, a steep one still catches it.
constexpr float kLeanSteep = 8;
constexpr float kLeanFlat = 24;
}  // namespace

void G24::bind(eng::Binder& b) {
    b.ref("ball", ball);
    b.ref("ballC", ballC);
    b.ref("ballT", ballT);
    b.ref("c1", c1);
    b.ref("c2", c2);
    b.ref("c3", c3);
    b.ref("c4", c4);
    b.ref("h1", h1);
    b.ref("h2", h2);
    b.ref("root", root);
    b.ref("sea", sea);
    b.ref("ballLook", ballLook);
}

void G24::OnAwake() {
    maxScoreBonus = 500;
    maxTimeBonus = 500;
    maxRounds = 5;
    constantSpeed = ScreenScale();
    handPos = 0;
    ballSpeed = initSpeed = 400;
    incSpeed = 10;
    maxSpeed = 1500;
    moveDir = 0;
    followSpeed = 120;
    lose = 0;
    curRound = 0;
}

std::string G24::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G24::OnStart() {
    // Where the ball meets each hand: the hand's face plus the ball's radius.
    const auto* circle = dynamic_cast<const eng::CircleCollider*>(ballC);
    const float radius = circle ? circle->radius : 0.f;
    const auto* mine = h1 ? h1->GetComponent<eng::BoxCollider>() : nullptr;
    const auto* foe = h2 ? h2->GetComponent<eng::BoxCollider>() : nullptr;
    ballRadius_ = radius;
    playerLine_ = LocalY(h1) + (mine ? mine->offset.y + mine->size.y * 0.5f : 0.f) + radius;
    foeLine_ = h2 ? LocalY(h2) + (foe ? foe->offset.y - foe->size.y * 0.5f : 0.f) - radius : ballLimit;
    StartRoutine(StartRound(kCountIn), "StartRound");
}

eng::Routine G24::StartRound(float _wait) {
    co_await eng::Wait(_wait);
    if (curRound < maxRounds) StartRoutine(ResetBall(kServeDelay), "ResetBall");
}

eng::Routine G24::ResetBall(float _delay) {
    if (curRound >= maxRounds) co_return;
    moveDir = 0;
    BallMove();
    ballSpeed = initSpeed;
    incSpeed = 4.f * float(curRound) + 10.f;
    followSpeed = 40.f * float(curRound) + 120.f;
    PutBall({0, 10});
    co_await eng::Wait(_delay);
    // The clock may have run out meanwhile: no serve under the end banner.
    if (!playing()) co_return;
    moveDir = uint8_t(run().Rand().Range(1, 9));
    BallMove();
    eng::Events::Emit("g24.serve", {{"dir", moveDir}, {"point", curRound}});
}

void G24::PutBall(eng::Vec2 _local) {
    if (ballT) ballT->rect().anchoredPosition = _local;
}

eng::Vec2 G24::Direction(uint8_t _dir) {
    switch (_dir) {
        case 1: return {-1, 0.41f};
        case 2: return {-0.41f, 1};
        case 3: return {0.41f, 1};
        case 4: return {1, 0.41f};
        case 5: return {-1, -0.41f};
        case 6: return {-0.41f, -1};
        case 7: return {0.41f, -1};
        case 8: return {1, -0.41f};
        default: return {0, 0};
    }
}

void G24::BallMove() {
    if (!ball) return;
    if (moveDir == 0) {
        ball->SetVelocity({0, 0});
        return;
    }
    if (moveDir > 8) return;
    const eng::Vec2 d = Direction(moveDir);
    ball->SetVelocity(d / d.Length() * (constantSpeed * ballSpeed));
}

void G24::SpeedUp() {
    if (ballSpeed < maxSpeed) ballSpeed += incSpeed;
}

uint8_t G24::TurnAt(uint8_t _dir, eng::Vec2 _ball, eng::Vec2 _point, float _tolerance) {
    if (_dir < 1 || _dir > 8) return _dir;
    const bool left = _point.x < _ball.x - _tolerance, right = _point.x > _ball.x + _tolerance;
    const bool below = _point.y < _ball.y - _tolerance, above = _point.y > _ball.y + _tolerance;
    const bool inX = !left && !right, inY = !below && !above;
    int zone = kZones;
    if (inX && below) zone = kBelow;
    else if (inX && above) zone = kAbove;
    else if (inY && left) zone = kLeft;
    else if (inY && right) zone = kRight;
    else if (left && below) zone = kLowerLeft;
    else if (left && above) zone = kUpperLeft;
    else if (right && below) zone = kLowerRight;
    else if (right && above) zone = kUpperRight;
    if (zone == kZones) return _dir;  // the contact lies within the ball's middle: no side to turn from
    const uint8_t turned = kTurns[zone][_dir];
    return turned ? turned : _dir;
}

void G24::OnPress(int _index) { HandMove(uint8_t(_index)); }

void G24::HandMove(uint8_t _dir) {
    if (_dir == 1 && handPos <= 0) ++handPos;
    else if (_dir == 0 && handPos >= 0) --handPos;
    if (!h1) return;
    auto& tweens = run().Tweens();
    // A press during the last move takes over from where the hand is.
    if (handTween_) tweens.Cancel(handTween_);
    handTween_ = tweens.MoveX(h1, float(handPos) * kHandStep, kHandTime).Ease(eng::Ease::OutCubic).id();
}

void G24::OnPlaying() {
    BallDirection();
    if (!playing()) return;
    CrabMove();
    FoeMove();
}

void G24::BallDirection() {
    if (!ball || !ballC || !ballT) return;
    conCount = uint8_t(ballC->GetContacts(contact));
    if (conCount > 0) {
        SpeedUp();
        eng::Object* hit = contact[0].other ? contact[0].other->object() : nullptr;
        if (hit && hit->name() == "Crab") hit->rect().anchoredPosition = {LocalX(hit), kOutOfPlay};
        const uint8_t turned = TurnAt(moveDir, ball->position(), contact[0].point, cr);
        if (turned != moveDir) {
            moveDir = turned;
            BallMove();
        }
    }

    const eng::Vec2 at = ballT->rect().anchoredPosition;
    if (at.x < -wall || at.x > wall) {
        // Every frame beyond a wall speeds the ball up, also once it has turned back.
        SpeedUp();
        const uint8_t turned = (at.x < -wall ? kLeftWall : kRightWall)[moveDir <= 8 ? moveDir : 0];
        if (turned) {
            moveDir = turned;
            BallMove();
        }
    }

    if (at.y > ballLimit || at.y < -ballLimit) {
        const bool won = at.y > ballLimit;
        run().Answer(won);
        run().PlaySound("boom");
        if (root) run().Tweens().Shake(root, {50, 50}, 1.f);
        if (won) curRound = uint16_t(curRound + 1);
        else if (lose < 255) lose = uint8_t(lose + 1);
        eng::Events::Emit("g24.out", {{"won", won}, {"points", curRound}, {"lost", lose}});
        StartRoutine(ResetBall(kServeDelay), "ResetBall");
    }
}

void G24::WrapGroup(eng::Object* _group, float _x, float _y) {
    _group->rect().anchoredPosition = {_x, _y};
    for (auto& crab : _group->children()) crab->rect().anchoredPosition = {LocalX(crab.get()), 0};
}

void G24::CrabMove() {
    if (curRound < 3) return;
    const float step = constantSpeed * crabSpeed * eng::Time::deltaTime();
    for (eng::Object* g : {c1, c2}) {
        if (!g) continue;
        g->rect().anchoredPosition.x -= step;
        if (LocalX(g) < -crabLimit) WrapGroup(g, crabLimit, -kCrabRowY);
    }
    for (eng::Object* g : {c3, c4}) {
        if (!g) continue;
        g->rect().anchoredPosition.x += step;
        if (LocalX(g) > crabLimit) WrapGroup(g, -crabLimit, kCrabRowY);
    }
}

void G24::FoeMove() {
    if (!h2 || !ballT || LocalY(ballT) <= aiRange) return;
    const float step = constantSpeed * followSpeed * eng::Time::deltaTime();
    const float gap = LocalX(ballT) - LocalX(h2);
    // The last step lands on the ball's x rather than beyond it, so the hand does not tremble.
    h2->rect().anchoredPosition.x += std::clamp(gap, -step, step);
}

void G24::SeaWave() {
    if (!sea) return;
    const float t = float(eng::Time::time());
    sea->uvRect.x = -waveSpeed * t;
    sea->uvRect.y = waveSpeed * t;
}

void G24::LateUpdate() {
    SeaWave();
    if (ballLook && moveDir >= 1 && moveDir <= 8) {
        // Spun the way it flies across, faster as it speeds up.
        const float turn = (Direction(moveDir).x < 0 ? 1.f : -1.f) * 0.4f * ballSpeed * eng::Time::deltaTime();
        ballLook->rect().localRotation = std::fmod(ballLook->rect().localRotation + turn, 360.f);
    }
    // Once the run is over the ball stops where it is, under the end banner.
    const GameState s = state();
    if (ball && hasRun() && (s == GameState::Ending || s == GameState::Result) && moveDir != 0) {
        moveDir = 0;
        BallMove();
    }
}

EndBonus G24::Bonus() {
    const uint32_t points = uint32_t(Points::PerRound(maxScoreBonus, maxRounds)) * curRound;
    return {.score = int32_t(std::min<uint32_t>(maxScoreBonus, points)),
            .time = Points::ForTime(run().TimeLeft(), 10, maxTimeBonus),
            .extra = -int32_t(lose) * kLossPenalty};
}

int G24::LandingPlace() const {
    if (moveDir < 1 || moveDir > 8 || !ballT || !h1) return 0;  // a serve comes from the middle
    // The flight followed step by step as the game will turn it: at the walls, at the crabs in its
    // way (walking on meanwhile), and at the opponent's hand, taken to meet it.
    struct Crab {
        eng::Vec2 at, half;
        float walk;
        bool hit;
    };
    std::array<Crab, 16> crabs{};
    size_t count = 0;
    const float crabStep = curRound >= 3 ? constantSpeed * crabSpeed * eng::kPhysicsStep : 0.f;
    const std::array<std::pair<eng::Object*, float>, 4> groups{{{c1, -crabStep}, {c2, -crabStep}, {c3, crabStep}, {c4, crabStep}}};
    for (const auto& [group, walk] : groups) {
        if (!group) continue;
        for (auto& crab : group->children()) {
            const auto* box = crab->GetComponent<eng::BoxCollider>();
            if (!box || std::fabs(LocalY(crab.get())) > 1 || count == crabs.size()) continue;  // out of play
            const eng::Vec2 at = group->rect().anchoredPosition + crab->rect().anchoredPosition + box->offset;
            crabs[count++] = {at, box->size * 0.5f, walk, false};
        }
    }
    eng::Vec2 p = ballT->rect().anchoredPosition;
    uint8_t dir = moveDir;
    const float step = constantSpeed * ballSpeed * eng::kPhysicsStep;
    for (int i = 1; i < 600; ++i) {
        const eng::Vec2 d = Direction(dir);
        p += d / d.Length() * step;
        if (p.x < -wall || p.x > wall) {
            const uint8_t turned = (p.x < -wall ? kLeftWall : kRightWall)[dir];
            if (turned) dir = turned;
        }
        for (size_t k = 0; k < count; ++k) {
            Crab& c = crabs[k];
            if (c.hit) continue;
            const eng::Vec2 centre{c.at.x + c.walk * float(i), c.at.y};
            const eng::Vec2 near{std::clamp(p.x, centre.x - c.half.x, centre.x + c.half.x),
                                 std::clamp(p.y, centre.y - c.half.y, centre.y + c.half.y)};
            const eng::Vec2 gap = p - near;
            if (gap.x * gap.x + gap.y * gap.y >= ballRadius_ * ballRadius_) continue;
            c.hit = true;
            dir = TurnAt(dir, p, near, cr);
        }
        const bool up = Direction(dir).y > 0;
        if (up && p.y >= foeLine_) dir = uint8_t(dir + 4);  // returned: the same way across, downwards
        if (!up && p.y <= playerLine_) {
            const float across = Direction(dir).x > 0 ? 1.f : -1.f;
            const float lean = std::fabs(Direction(dir).x) > 1 - 1e-3f ? kLeanFlat : kLeanSteep;
            return std::clamp(int(std::lround((p.x + across * lean) / kHandStep)), -1, 1);
        }
    }
    return 0;
}

G24::HintPace G24::Pace() const {
    // A second step the same way is tapped straight after the first, while the hand is moving.
    if (!h1) return HintPace::Reaction;
    const float still = float(handPos) * kHandStep - LocalX(h1);
    if (std::fabs(still) > 0.5f && Hint() == (still > 0 ? 1 : 0)) return HintPace::Tapped;
    return HintPace::Reaction;
}

int G24::Hint() const {
    if (!playing()) return kHintNone;
    const int place = LandingPlace();
    if (place > handPos) return 1;
    if (place < handPos) return 0;
    return kHintNone;
}
