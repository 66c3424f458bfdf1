/*
 * Runs a memory game as routines that hand over through canJump. StartRound raises the rows,
 * places the marker and opens play; a press then starts JumpForward, which closes play, waits for
 * the movement and judges the landing. A right landing advances curRound, and when that reaches
 * maxRow the next stage begins again at row 0. A wrong one springs the trap and goes back one row.
 * In the last pass maxRow is 11, so curRound can reach 10 without ending a stage, and the next
 * press goes to FinalJump.
 */
#include "games/g20_hidden_path/G20.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "play/Points.h"

QUORREL_COMPONENT(G20);

namespace {
constexpr float kRowGap = 130;
constexpr float kColumnGap = 150;
// Columns 0, 1 and 2 lie at -150, 0 and 150.
float ColumnX(int column) { return float(column) * kColumnGap - kColumnGap; }
}  // namespace

void G20::bind(eng::Binder& b) {
    b.ref("adventurer", adventurer);
    b.ref("cube", cube);
    b.ref("indicator", indicator);
    b.ref("inArrow", inArrow);
    b.ref("platform", platform);
    b.refs("platforms", platforms);
    b.ref("view", view);
    b.value("viewHeight", viewHeight);
    b.value("viewMaxScale", viewMaxScale);
    b.value("jumpSpeed", jumpSpeed);
}

void G20::OnAwake() {
    maxScoreBonus = 700;
    maxTimeBonus = 200;
}

// maxRow includes the stage still being played, so one less is the number finished; the last pass
// shows 10/10.
std::string G20::GoalText() const { return std::to_string(maxRow - 1) + "/10"; }

void G20::OnStart() {
    for (auto& c : correctPath) c = uint8_t(run().Rand().Range(0, 3));
    if (inArrow)
        run().Tweens()
            .MoveY(inArrow, inArrow->rect().anchoredPosition.y + 50, 1.2f)
            .Ease(eng::Ease::InOutCubic)
            .Loop(eng::LoopMode::PingPong);
    StartRoutine(StartRound(kCountIn), "StartRound");
}

eng::Routine G20::StartRound(float _wait) {
    co_await eng::Wait(_wait);
    MovePlatform();
    ShowCorrectPath();
    ZoomView();
    // Slightly longer than the row tweens, so the new row is in place before a jump is allowed.
    co_await eng::Wait(jumpSpeed * 1.05f);
    canJump = true;
}

void G20::MovePlatform() {
    if (maxRow == 0 || maxRow > 10) return;
    auto& tweens = run().Tweens();
    // Row i settles at i * 130 - 100, so the first three stand at -100, 30 and 160.
    for (int i = 0; i < maxRow && size_t(i) < platforms.size(); ++i)
        if (platforms[size_t(i)]) tweens.MoveY(platforms[size_t(i)], float(i) * kRowGap - 100, jumpSpeed).Ease(eng::Ease::Linear);
}

void G20::ShowCorrectPath() {
    if (!indicator) return;
    // Puts the marker 80 above the newest platform: in stage 1 it is at -20 and the row at -100.
    if (maxRow <= 10 && maxRow >= 1)
        indicator->rect().anchoredPosition = {ColumnX(correctPath[size_t(maxRow - 1)]), float(maxRow) * kRowGap - 150};
    else
        indicator->rect().anchoredPosition = {0, -500};
}

void G20::ZoomView() {
    if (!view) return;
    // From the adventurer's feet to the top of the marker over the newest row. The view steps
    // between a few scales rather than gliding: each scale is drawn from pictures sized for it.
    static constexpr float kSteps[] = {0.9f, 0.62f, 0.45f};
    // With viewHeight 660, four rows span 640 and keep scale 0.9; ten span 1420, fit at about 0.46
    // and take 0.45.
    const float span = float(std::min<int>(maxRow, 10)) * kRowGap + 120;
    const float fit = std::min(viewMaxScale, viewHeight / span);
    float s = kSteps[std::size(kSteps) - 1];
    for (float step : kSteps)
        if (step <= fit + 1e-4f) {
            s = step;
            break;
        }
    view->rect().localScale = {s, s};
}

void G20::CubeJump() {
    if (!cube) return;
    auto& tweens = run().Tweens();
    tweens.MoveY(cube, 50, jumpSpeed * 0.5f).Ease(eng::Ease::OutCubic);
    // The delay lets the rise finish before the fall starts on the same axis.
    tweens.MoveY(cube, 0, jumpSpeed * 0.5f).Ease(eng::Ease::InCubic).Delay(jumpSpeed * 0.5f);
}

void G20::OnPress(int _index) {
    if (!canJump) return;
    if (curRound > 9) FinalJump(_index);
    else StartRoutine(JumpForward(_index), "JumpForward");
}

eng::Routine G20::JumpForward(int _index) {
    canJump = false;
    auto& tweens = run().Tweens();
    // The field slides down by a row while the adventurer moves only sideways, which looks like a
    // jump forward.
    if (platform) tweens.MoveY(platform, -float(curRound + 1) * kRowGap, jumpSpeed).Ease(eng::Ease::Linear);
    if (adventurer) tweens.MoveX(adventurer, ColumnX(_index), jumpSpeed).Ease(eng::Ease::Linear);
    CubeJump();
    // Outlasts the jump tweens, so the moves started below don't compete with them.
    co_await eng::Wait(jumpSpeed * 1.15f);

    // The index stays within the ten rows because OnPress sends rounds above 9 to FinalJump.
    if (_index == correctPath[curRound]) {
        curRound = uint16_t(curRound + 1);
        if (curRound == maxRow) {
            if (platform) tweens.MoveY(platform, 0, jumpSpeed).Ease(eng::Ease::Linear);
            if (adventurer) tweens.MoveX(adventurer, 0, jumpSpeed).Ease(eng::Ease::Linear);
            CubeJump();
            run().Answer(true);
            curRound = 0;
            maxRow = uint8_t(maxRow + 1);
            // canJump is still false here; StartRound opens play once the next stage is laid out.
            StartRoutine(StartRound(0), "StartRound");
            co_return;
        }
        co_await eng::Wait(jumpSpeed * 0.2f);
        canJump = true;
        co_return;
    }

    if (platform) tweens.MoveY(platform, float(curRound) * -kRowGap, jumpSpeed).Ease(eng::Ease::Linear);
    const float back = curRound == 0 ? 0.f : ColumnX(correctPath[size_t(curRound - 1)]);
    if (adventurer) tweens.MoveX(adventurer, back, jumpSpeed).Ease(eng::Ease::Linear);
    CubeJump();
    run().Answer(false);
    ActivateTrap(curRound);
    // Stops at 255, since wrapping to 0 would wipe out the penalty.
    if (missed < 255) missed = uint8_t(missed + 1);
    co_await eng::Wait(jumpSpeed);
    canJump = true;
}

void G20::ActivateTrap(int _row) {
    if (_row < 0 || size_t(_row) >= platforms.size() || !platforms[size_t(_row)]) return;
    eng::Object* row = platforms[size_t(_row)];
    arrows = {row->Find("Arrow_L"), row->Find("Arrow_R")};
    auto& tweens = run().Tweens();
    const float in[2] = {-260, 260}, out[2] = {-460, 460};
    for (int i = 0; i < 2; ++i) {
        if (!arrows[size_t(i)]) continue;
        tweens.MoveX(arrows[size_t(i)], in[i], 0.07f).Ease(eng::Ease::Linear);
        // Starts after the 0.07 s dash and half a second of standing still.
        tweens.MoveX(arrows[size_t(i)], out[i], 0.12f).Ease(eng::Ease::Linear).Delay(0.07f + 0.5f);
    }
}

void G20::FinalJump(int _index) {
    canJump = false;
    auto& tweens = run().Tweens();
    if (platform) tweens.MoveY(platform, -1420, jumpSpeed).Ease(eng::Ease::Linear);
    if (adventurer) tweens.MoveX(adventurer, ColumnX(std::clamp(_index, 0, 2)), jumpSpeed).Ease(eng::Ease::Linear);
    CubeJump();
    finalJump = 1;
    run().End(RunEnd::GoalReached);
}

// The stage being played counts too: a run that times out in stage 3 with two misses gets 210 - 20
// = 190. The cap keeps maxRow 11 at 700.
EndBonus G20::Bonus() {
    // The misses come off the total, which stops at zero.
    return {.score = std::min<int>(maxScoreBonus, maxRow * 70),
            .time = Points::ForTime(run().TimeLeft(), 25, maxTimeBonus),
            .extra = finalJump * 100 - missed * 10};
}

int G20::Hint() const {
    if (!playing() || !canJump) return kHintNone;
    if (curRound > 9) return kHintAny;
    return correctPath[curRound];
}
