/*
 * Plays one hunt from its content table through to the end bonus. StartRound hides a hotspot,
 * draws the signal and opens canMove; a press closes it, moves curPos, redraws and starts
 * Connected. That routine either counts the connection and starts the next round, or reopens
 * canMove after a short block. The signal picture and Hint both come from comparing curPos with
 * wifiPos.
 */
#include "games/g9_signal_hunt/G9.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/DefinitionReader.h"
#include "core/GameData.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G9);

void G9::bind(eng::Binder& b) {
    b.ref("background", background);
    b.ref("message", message);
    b.ref("arrowL", arrowL);
    b.ref("arrowR", arrowR);
    b.ref("signal", signal);
    b.value("radius", radius);
    b.ref("hunter", hunter);
    b.ref("burst", burst);
    b.value("bgLimit", bgLimit);
}

// Returns an empty string on success, otherwise the errors found, joined with "; ". Both tables
// are replaced only after every check has passed, so a rejected file leaves the previous ones
// whole.
std::string G9::LoadContent(const GameData& _game) {
    const std::string file = _game.folder + "/signal.json";
    auto json = eng::Resources::ReadJson(file);
    if (!json) return json.error;
    if (!json.value.is_object()) return file + ": expected an object with the fields 'signalBands' and 'hideDistances'";
    DefinitionReader r(json.value, file);
    std::vector<uint8_t> bands, hides;
    r.IntegerList("signalBands", bands, 0, kPlaces - 1);
    // One to fourteen places: never on the player, and never more than once round the street.
    r.IntegerList("hideDistances", hides, 1, kPlaces - 1);
    r.RejectUnknown();
    if (r.ok()) {
        // The size is tested first because the later branches index up to bands[2].
        if (bands.size() != 3)
            r.Fail("signalBands", "expected 3 distances (on the spot, near, fair), found " + std::to_string(bands.size()));
        else if (bands[0] != 0)
            r.Fail("signalBands[0]", "expected 0: only the hotspot's own place shows on the spot");
        else if (bands[1] <= bands[0] || bands[2] <= bands[1])
            r.Fail("signalBands", "expected distances that grow from one band to the next");
        if (hides.empty()) r.Fail("hideDistances", "expected at least one distance");
    }
    if (!r.ok()) {
        std::string all;
        for (const auto& e : r.errors()) all += (all.empty() ? "" : "; ") + e;
        return all;
    }
    signalBands = std::move(bands);
    hideDistances = std::move(hides);
    return {};
}

void G9::OnAwake() {
    maxScoreBonus = 800;
    maxTimeBonus = 200;
}

std::string G9::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G9::OnStart() {
    MoveArrow();
    StartRoutine(StartRound(kCountIn), "StartRound");
}

void G9::MoveArrow() {
    auto& tweens = run().Tweens();
    if (arrowL) tweens.MoveX(&arrowL->obj(), -160, 1).Ease(eng::Ease::InOutCirc).Loop(eng::LoopMode::PingPong);
    if (arrowR) tweens.MoveX(&arrowR->obj(), 160, 1).Ease(eng::Ease::InOutCirc).Loop(eng::LoopMode::PingPong);
}

// With the goal reached it returns before canMove is set, so the last connection hides no new
// hotspot and further presses do nothing.
eng::Routine G9::StartRound(float _wait) {
    if (curRound >= maxRounds) co_return;
    co_await eng::Wait(_wait);
    RandomWifi();
    DisplayWifi();
    DisplayArrow();
    if (message) message->SetText("SEARCHING");
    roundSteps = 0;
    canMove = true;
}

// With the table {1, 1, 1, 2}, connections 0 to 2 give 1 and every later count gives 2.
int32_t G9::HideDistance() const {
    if (hideDistances.empty()) return 1;
    return hideDistances[std::min<size_t>(curRound, hideDistances.size() - 1)];
}

// For distances of 1 to 14 one correction is enough, and the result never equals curPos: from
// place 15, two to the right is 17, which becomes 2.
void G9::RandomWifi() {
    const int32_t d = HideDistance();
    wifiPos = run().Rand().Range(1, 3) == 2 ? curPos + d : curPos - d;
    // The hiding place wraps round the street; the player cannot, and walks back the long way.
    if (wifiPos < 1) wifiPos += kPlaces;
    else if (wifiPos > kPlaces) wifiPos -= kPlaces;
}

// The first band that holds the distance wins, so the bands must grow. With {0, 2, 4}, 2 places
// apart gives level 2 and 5 apart gives 0.
int G9::SignalLevel(int32_t _apart) const {
    for (size_t i = 0; i < signalBands.size(); ++i)
        if (_apart <= signalBands[i]) return 3 - int(i);
    return 0;
}

void G9::DisplayWifi() {
    if (!signal) return;
    // The plain difference: a hotspot hidden round the end reads as far away, as it is to walk.
    const int level = SignalLevel(std::abs(curPos - wifiPos));
    if (size_t(level) < radius.size()) signal->SetPicture(radius[size_t(level)]);
}

void G9::DisplayArrow() {
    constexpr eng::Color kGone{1, 1, 1, 0};
    if (arrowL) arrowL->color = curPos == 1 ? kGone : eng::Color::White();
    if (arrowR) arrowR->color = curPos == kPlaces ? kGone : eng::Color::White();
}

void G9::BackgroundScroll() {
    if (!background) return;
    // Seven places lie on either side of the start, so a bgLimit of 1150 puts the street at -1150
    // on place 15 and at 1150 on place 1.
    const float x = -(bgLimit / 7 * float(curPos - kStartPlace));
    // Quick steps overlap their scrolls: the newest one alone carries the street on.
    run().Tweens().Cancel(background);
    run().Tweens().MoveX(background, x, 0.4f).Ease(eng::Ease::OutExpo);
}

void G9::Hop() {
    if (!hunter) return;
    auto& tweens = run().Tweens();
    tweens.Cancel(hunter);
    // A hop lasts 0.2 s but steps may come 0.1 s apart, so a cancelled hop can leave the hunter in
    // the air; each new one starts from the ground.
    hunter->rect().anchoredPosition.y = 0;
    hunter->rect().localScale.x = float(facing);
    tweens.MoveY(hunter, 26, 0.09f).Ease(eng::Ease::OutQuad);
    tweens.MoveY(hunter, 0, 0.11f).Ease(eng::Ease::InQuad).Delay(0.09f);
}

// A press against either end of the street moves nothing, yet it still turns the hunter, counts as
// a step and costs the block.
void G9::OnPress(int _index) {
    if (!canMove || (_index != 0 && _index != 1)) return;
    // Closed here rather than a frame later, so that both buttons in one frame make one step.
    canMove = false;
    if (roundSteps < UINT16_MAX) roundSteps = uint16_t(roundSteps + 1);
    if (_index == 1) {
        facing = 1;
        if (curPos <= kPlaces - 1) curPos += 1;
    } else {
        facing = -1;
        if (curPos > 1) curPos -= 1;
    }
    DisplayWifi();
    DisplayArrow();
    BackgroundScroll();
    Hop();
    StartRoutine(Connected(), "Connected");
}

eng::Routine G9::Connected() {
    canMove = false;
    if (curPos == wifiPos) {
        // Counted before StartRound runs, since both its goal check and HideDistance read the new
        // count.
        curRound = uint16_t(curRound + 1);
        run().Answer(true);
        if (message) message->SetText("CONNECTED");
        if (burst) burst->SetTrigger("Connect");
        co_await eng::Wait(kStepBlock);
        StartRoutine(StartRound(0), "StartRound");
        co_return;
    }
    co_await eng::Wait(kStepBlock);
    if (message) message->SetText("SEARCHING");
    canMove = true;
}

// Detours cost time but no points: 12 connections score 12 x 40 = 480 however many steps they
// took.
EndBonus G9::Bonus() {
    return {.score = Points::PerRound(maxScoreBonus, maxRounds) * curRound,
            .time = Points::ForTime(run().TimeLeft(), 25, maxTimeBonus)};
}

// Directions follow the walk, not the wrap: on place 15 with the hotspot on 2, the hint is left.
int G9::Hint() const {
    if (!playing() || !canMove || wifiPos == curPos) return kHintNone;
    return wifiPos < curPos ? 0 : 1;
}

GameSystem::HintPace G9::Pace() const {
    const int hint = Hint();
    // facing carries over from the previous hunt, so roundSteps must be above 0 before a matching
    // direction counts as a walk under way.
    const bool onTheWay = hint != kHintNone && roundSteps > 0 && hint == (facing > 0 ? 1 : 0);
    return onTheWay ? HintPace::SeenAhead : HintPace::Reaction;
}
