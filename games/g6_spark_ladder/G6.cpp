/*
 * Runs a ladder puzzle in which a spark climbs a chosen pillar, crosses every rung it meets and
 * should end at the pillar drawn for the bulb. StartRound moves the bulb, adds a rung and opens
 * the round; OnPress plans the route, Travel plays it, and CheckSelectionMatch judges it and
 * starts the next round. Rungs stay in place from round to round, so routes can grow longer.
 * canAnswer admits one press a round, and connectionList must be sorted by height before a route
 * is read from it.
 */
#include "games/g6_spark_ladder/G6.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G6);

namespace {
constexpr float kRungWidth = 15;
// The longest trip: the foot, two points for each of the ten rungs, the top.
constexpr size_t kMostWayPoints = 2 + 2 * G6::kHeights;
}  // namespace

void G6::bind(eng::Binder& b) {
    b.ref("lightbulb", lightbulb);
    b.value("bulbOn", bulbOn);
    b.value("bulbOff", bulbOff);
    b.ref("spark", spark);
    b.ref("sparkGlow", sparkGlow);
    b.refs("sparkTrail", sparkTrail);
    b.value("trailLag", trailLag);
    b.ref("connection", connection);
    b.refs("pillar", pillar);
    b.value("sparkRest", sparkRest);
    b.value("sparkGone", sparkGone);
    b.value("bulbMoveTime", bulbMoveTime);
    b.value("pointTime", pointTime);
}

void G6::OnAwake() {
    maxScoreBonus = 600;
    maxTimeBonus = 400;
    path.reserve(kMostWayPoints);
    connectionList.reserve(kHeights);
    rungs.reserve(kHeights);
}

void G6::OnStart() {
    if (spark) spark->rect().anchoredPosition = sparkRest;
    for (eng::Object* t : sparkTrail)
        if (t) t->rect().anchoredPosition = sparkRest;
    // The spark crackles the whole run: a quick pulse of its glow.
    if (sparkGlow)
        run().Tweens().Scale(sparkGlow, {1.2f, 1.2f}, 0.12f).Ease(eng::Ease::InOutSine).Loop(eng::LoopMode::PingPong);
    StartRoutine(StartRound(kCountIn), "StartRound");
}

std::string G6::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

eng::Routine G6::StartRound(float _wait) {
    if (curRound >= maxRounds) co_return;
    canAnswer = false;
    if (_wait > 0) co_await eng::Wait(_wait);
    else co_await eng::NextFrame();
    RepositionLightBulb();
    // Rounds alternate between the two gaps: curRound 0 links pillars 0 and 1, curRound 1 links
    // pillars 1 and 2.
    AddConnection(curRound % 2);
    SortList();
    // A bulb lit by a right answer stays lit while it moves, and goes dark just as presses open.
    co_await eng::Wait(eTime);
    if (lightbulb) lightbulb->SetPicture(bulbOff);
    canAnswer = true;
}

void G6::RepositionLightBulb() {
    selectBulb = run().Rand().Range(0, 3);
    if (lightbulb)
        run().Tweens().MoveX(&lightbulb->obj(), float(selectBulb) * 200 - 200, bulbMoveTime).Ease(eng::Ease::Linear);
}

bool G6::Contains(int _value) const {
    return std::any_of(connectionList.begin(), connectionList.end(),
                       [_value](const ConnectionLine& c) { return c.point == _value; });
}

// Redraws until the height is free, then records the rung at once. Heights are unique across both
// gaps, so a route never meets two rungs at the same level.
std::optional<int32_t> G6::GeneratePoint(int _index) {
    // Ten heights for ten rounds; drawing for an eleventh would never find a free one.
    if (connectionList.size() >= size_t(kHeights)) return std::nullopt;
    int32_t height = 0;
    do {
        height = HeightOf(run().Rand().Range(1, kHeights + 1));
    } while (Contains(height));
    connectionList.push_back({_index, height});
    return height;
}

// A new rung is appended at the end whatever its height, while Destination and MoveSpark walk the
// list from the foot upwards. Unsorted, they would cross rungs in the wrong order.
void G6::SortList() {
    std::sort(connectionList.begin(), connectionList.end(), [](const ConnectionLine& a, const ConnectionLine& b) {
        return a.point != b.point ? a.point < b.point : a.connect < b.connect;
    });
}

eng::Object* G6::Pillar(int _index) const {
    return _index >= 0 && size_t(_index) < pillar.size() ? pillar[size_t(_index)] : nullptr;
}

eng::Vec2 G6::PillarAt(int _index) const {
    eng::Object* p = Pillar(_index);
    return p ? p->rect().anchoredPosition : eng::Vec2{float(_index) * 200 - 200, 0};
}

// The rect's lower edge is relative to the pillar's position and unscaled, so it is scaled before
// being added.
eng::Vec2 G6::Foot(int _index) const {
    eng::Vec2 at = PillarAt(_index);
    if (eng::Object* p = Pillar(_index)) at.y += p->LocalRect().y * p->rect().localScale.y;
    return at;
}

eng::Vec2 G6::Top(int _index) const {
    eng::Vec2 at = PillarAt(_index);
    if (eng::Object* p = Pillar(_index)) {
        const eng::Rect r = p->LocalRect();
        at.y += (r.y + r.h) * p->rect().localScale.y;
    }
    return at;
}

void G6::AddConnection(int _index) {
    const std::optional<int32_t> height = GeneratePoint(_index);
    // GeneratePoint has already recorded the rung, so routes include it even when nothing can be
    // drawn.
    if (!height || !connection || !connection->parent() || !world()) return;
    const eng::Vec2 a = PillarAt(_index), b = PillarAt(_index + 1);
    eng::Object* rung = world()->Instantiate(*connection, connection->parent());
    if (!rung) return;
    // Right behind the template, so rungs are drawn under the pillars and the spark.
    rung->SetSiblingIndex(connection->siblingIndex() + 1);
    rung->SetName("Rung" + std::to_string(rungs.size()));
    auto& r = rung->rect();
    r.anchoredPosition = {(a.x + b.x) / 2, float(*height)};
    // The length lies along the rect's height, so a quarter turn lays it flat. Pillars at -200 and
    // 0 give a rung 200 long, centred at -100.
    r.localRotation = 90;
    r.sizeDelta = {kRungWidth, std::hypot(b.x - a.x, b.y - a.y)};
    rung->SetActive(true);
    rungs.push_back(rung);
}

// A rung is stored under its left pillar. From pillar 1, a rung stored as 1 leads to 2 and one
// stored as 0 leads to 0; from pillar 0, a rung stored as 1 is out of reach and gives -1.
int G6::Across(int _at, const ConnectionLine& _rung) {
    if (_rung.connect == _at) return _at + 1;      // a rung to the right
    if (_rung.connect == _at - 1) return _at - 1;  // a rung to the left
    return -1;
}

// Walks the same way as MoveSpark but changes nothing. With a low rung 0-1 and a higher rung 1-2,
// starts 0, 1 and 2 end at 2, 0 and 1.
int G6::Destination(int _start) const {
    int at = _start;
    for (const ConnectionLine& c : connectionList)
        if (int next = Across(at, c); next >= 0) at = next;
    return at;
}

void G6::OnPress(int _index) {
    if (!canAnswer) return;
    canAnswer = false;
    selectPillar = _index;
    MoveSpark();
}

// selectPillar changes from the pressed pillar to the one reached, which CheckSelectionMatch later
// compares with the bulb's. Each crossing adds two corners, one on either side of the rung.
void G6::MoveSpark() {
    path.clear();
    path.push_back(Foot(selectPillar));
    for (const ConnectionLine& c : connectionList) {
        const int next = Across(selectPillar, c);
        if (next < 0) continue;  // a rung between two other pillars
        path.push_back({PillarAt(selectPillar).x, float(c.point)});
        selectPillar = next;
        path.push_back({PillarAt(selectPillar).x, float(c.point)});
    }
    path.push_back(Top(selectPillar));
    run().PlaySound("spark_zap");
    StartRoutine(Travel(), "Travel");
}

// Reads path across many frames, so path must stay untouched until the trip ends; canAnswer, still
// false, keeps a second press from rebuilding it.
eng::Routine G6::Travel() {
    auto& tweens = run().Tweens();
    for (size_t i = 0; i < path.size() && playing(); ++i) {
        if (spark) {
            eng::Tween& move = tweens.Move(spark, path[i], pointTime).Ease(eng::Ease::Linear);
            // Each leg from the last point exactly, so the spark turns on the rung's corner.
            if (i > 0) move.From(path[i - 1]);
        }
        // The tail follows the same way a little behind.
        for (size_t k = 0; k < sparkTrail.size(); ++k) {
            if (!sparkTrail[k]) continue;
            eng::Tween& move = tweens.Move(sparkTrail[k], path[i], pointTime).Ease(eng::Ease::Linear).Delay(trailLag * float(k + 1));
            if (i > 0) move.From(path[i - 1]);
        }
        co_await eng::Wait(pointTime);
    }
    CheckSelectionMatch();
}

void G6::ParkSpark(eng::Vec2 _at) {
    auto& tweens = run().Tweens();
    if (spark) {
        // Tail pieces start each leg late and may still be moving when the trip ends. Without the
        // cancel, a running tween would pull them away from the parked spot.
        tweens.Cancel(spark);
        spark->rect().anchoredPosition = _at;
    }
    for (eng::Object* t : sparkTrail) {
        if (!t) continue;
        tweens.Cancel(t);
        t->rect().anchoredPosition = _at;
    }
}

void G6::CheckSelectionMatch() {
    // A trip that lands after the clock ran out is not judged: the bonus is already counted, and
    // a verdict would sound over the time-up banner for a round that no longer counts.
    if (!playing()) return;
    if (selectPillar == selectBulb) {
        run().Answer(true);
        if (lightbulb) lightbulb->SetPicture(bulbOn);
        ++ansCorrect;
    } else {
        run().Answer(false);
    }
    // Right or wrong, the round is used up. The count rises before StartRound, which reads it to
    // stop after the last round and to choose the gap.
    curRound = uint16_t(curRound + 1);
    ParkSpark(sparkRest);
    path.clear();
    StartRoutine(StartRound(0), "StartRound");
}

void G6::LateUpdate() {
    if (!hasRun() || state() != GameState::Ending) return;
    // The tweens are cancelled once, on the first late update of the ending; the spark's position
    // is set again on each one after that.
    if (!sparkStopped_) {
        sparkStopped_ = true;
        ParkSpark(sparkGone);
    }
    if (spark) spark->rect().anchoredPosition = sparkGone;
}

// A point for every 12.5 ms left means the 400 cap is reached at about five seconds.
EndBonus G6::Bonus() {
    return {.score = int32_t(Points::PerRound(maxScoreBonus, maxRounds)) * ansCorrect,
            .time = Points::ForTime(run().TimeLeft(), 12.5f, maxTimeBonus)};
}

int G6::Hint() const {
    if (!playing() || !canAnswer) return kHintNone;
    // Each rung swaps two neighbouring pillars, so the three starts end at three different pillars
    // and exactly one reaches the bulb.
    for (int start = 0; start < 3; ++start)
        if (Destination(start) == selectBulb) return start;
    return kHintNone;
}
