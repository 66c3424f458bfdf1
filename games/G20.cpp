/*
 * A memory climb in which the player repeats a path of columns that grows by one row a round.
 * StartRound places the rows, marks the newest one's column and then sets canJump; Pressed hands a
 * jump to JumpForward, which clears canJump until the move is judged. curRound is the row to jump
 * to next and maxRow the round's row count. With ten rows behind, any press goes to FinalJump,
 * which ends the run, and Update settles the score once.
 */
#include "games/G20.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "play/ArcadeManager.h"

QUORREL_COMPONENT(G20);

namespace {
constexpr float kRowGap = 130;
constexpr float kColumnGap = 150;
// Centres the three columns on zero: 0, 1 and 2 give -150, 0 and 150.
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

void G20::Awake() {
    GameSystem::Awake();
    calcBonus = false;
}

void G20::Init(ArcadeManager* _arcade) {
    GameSystem::Init(_arcade);
    if (arcade) ShowTarget();
}

void G20::ShowTarget() {
    if (arcade && arcade->textTarget) arcade->textTarget->SetText(std::to_string(maxRow - 1) + "/10");
}

void G20::Start() {
    for (auto& c : correctPath) c = uint8_t(eng::Random::Global().Range(0, 3));
    if (inArrow)
        world()->tweens()
            .MoveY(inArrow, inArrow->rect().anchoredPosition.y + 50, 1.2f)
            .Ease(eng::Ease::InOutCubic)
            .Loop(eng::LoopMode::PingPong);
    StartRoutine(StartRound(3), "StartRound");
}

eng::Routine G20::StartRound(float _wait) {
    co_await eng::Wait(_wait);
    MovePlatform();
    ShowCorrectPath();
    ZoomView();
    // The rows take jumpSpeed to slide into place, so this wait outlasts them before input opens.
    co_await eng::Wait(jumpSpeed * 1.05f);
    canJump = true;
}

void G20::MovePlatform() {
    if (maxRow == 0 || maxRow > 10) return;
    auto& tweens = world()->tweens();
    // Row i settles at y = i * 130 - 100, so three rows stand at -100, 30 and 160.
    for (int i = 0; i < maxRow && size_t(i) < platforms.size(); ++i)
        if (platforms[size_t(i)]) tweens.MoveY(platforms[size_t(i)], float(i) * kRowGap - 100, jumpSpeed).Ease(eng::Ease::Linear);
}

void G20::ShowCorrectPath() {
    if (!indicator) return;
    // Only the newest row is marked, 80 above its resting y: with maxRow 3 the row goes to 160 and
    // the indicator to 240. Past ten rows nothing new is shown and it is parked at -500.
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
    const float span = float(std::min<int>(maxRow, 10)) * kRowGap + 120;
    const float fit = std::min(viewMaxScale, viewHeight / span);
    // The scales run from large to small, so the first that fits is the largest: a fit of 0.7
    // picks 0.62, and one under 0.45 still gets 0.45.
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
    auto& tweens = world()->tweens();
    tweens.MoveY(cube, 50, jumpSpeed * 0.5f).Ease(eng::Ease::OutCubic);
    tweens.MoveY(cube, 0, jumpSpeed * 0.5f).Ease(eng::Ease::InCubic).Delay(jumpSpeed * 0.5f);
}

void G20::Pressed(int _index) {
    GameSystem::Pressed(_index);
    if (!gameManager || !canJump || gameManager->gameState != 1) return;
    if (curRound > 9) FinalJump(_index);
    else StartRoutine(JumpForward(_index), "JumpForward");
}

eng::Routine G20::JumpForward(int _index) {
    // Closed before the first wait, so a second press can't start another jump while this one is
    // still to be judged against curRound.
    canJump = false;
    auto& tweens = world()->tweens();
    if (platform) tweens.MoveY(platform, -float(curRound + 1) * kRowGap, jumpSpeed).Ease(eng::Ease::Linear);
    if (adventurer) tweens.MoveX(adventurer, ColumnX(_index), jumpSpeed).Ease(eng::Ease::Linear);
    CubeJump();
    co_await eng::Wait(jumpSpeed * 1.15f);

    if (_index == correctPath[curRound]) {
        curRound = uint16_t(curRound + 1);
        // The round's last row is done: everything returns to the start and the next round replays
        // the path from row 0. canJump stays false on this branch because StartRound opens it.
        if (curRound == maxRow) {
            if (platform) tweens.MoveY(platform, 0, jumpSpeed).Ease(eng::Ease::Linear);
            if (adventurer) tweens.MoveX(adventurer, 0, jumpSpeed).Ease(eng::Ease::Linear);
            CubeJump();
            if (arcade) arcade->Answer(true);
            curRound = 0;
            maxRow = uint8_t(maxRow + 1);
            ShowTarget();
            StartRoutine(StartRound(0), "StartRound");
            co_return;
        }
        co_await eng::Wait(jumpSpeed * 0.2f);
        canJump = true;
        co_return;
    }

    // A miss keeps curRound, so only this jump is undone: missing at row 3 slides the platform
    // from -520 back to -390 and the adventurer to row 2's correct column.
    if (platform) tweens.MoveY(platform, float(curRound) * -kRowGap, jumpSpeed).Ease(eng::Ease::Linear);
    const float back = curRound == 0 ? 0.f : ColumnX(correctPath[size_t(curRound - 1)]);
    if (adventurer) tweens.MoveX(adventurer, back, jumpSpeed).Ease(eng::Ease::Linear);
    CubeJump();
    if (arcade) arcade->Answer(false);
    ActivateTrap(curRound);
    if (missed < 255) missed = uint8_t(missed + 1);
    co_await eng::Wait(jumpSpeed);
    canJump = true;
}

void G20::ActivateTrap(int _row) {
    if (_row < 0 || size_t(_row) >= platforms.size() || !platforms[size_t(_row)]) return;
    eng::Object* row = platforms[size_t(_row)];
    arrows = {row->Find("Arrow_L"), row->Find("Arrow_R")};
    auto& tweens = world()->tweens();
    const float in[2] = {-260, 260}, out[2] = {-460, 460};
    for (int i = 0; i < 2; ++i) {
        if (!arrows[size_t(i)]) continue;
        tweens.MoveX(arrows[size_t(i)], in[i], 0.07f).Ease(eng::Ease::Linear);
        // The delay covers the 0.07 s strike plus half a second of holding before the arrow
        // withdraws.
        tweens.MoveX(arrows[size_t(i)], out[i], 0.12f).Ease(eng::Ease::Linear).Delay(0.07f + 0.5f);
    }
}

void G20::FinalJump(int _index) {
    canJump = false;
    auto& tweens = world()->tweens();
    if (platform) tweens.MoveY(platform, -1420, jumpSpeed).Ease(eng::Ease::Linear);
    if (adventurer) tweens.MoveX(adventurer, ColumnX(std::clamp(_index, 0, 2)), jumpSpeed).Ease(eng::Ease::Linear);
    CubeJump();
    finalJump = 1;
    if (arcade) arcade->GameEnd(2);
}

void G20::Update() {
    GameSystem::Update();
    if (!gameManager || !arcade) return;
    if (gameManager->gameState == 1) {
        if (arcade->currentTime == 0) arcade->GameEnd(1);
    } else if (gameManager->gameState == 2 && !calcBonus) {
        scoreBonus = uint16_t(std::min<int>(maxScoreBonus, maxRow * 70));
        const float left = std::max(0.f, arcade->currentTime);
        timeBonus = uint16_t(std::min<float>(std::ceil(left / 25.f), maxTimeBonus));
        // The misses come off the total, which stops at zero.
        const int total = scoreBonus + finalJump * 100 + timeBonus - missed * 10;
        // With 25 misses, three rows worth 210 and no other bonus, total is -40; a currentScore of
        // 30 limits the loss to -30.
        const int delta = std::max(total, -int(arcade->currentScore));
        arcade->AdjustScore(uint16_t(delta));
        calcBonus = true;
    }
}

int G20::Hint() const {
    if (!gameManager || gameManager->gameState != 1 || !canJump) return kHintNone;
    if (curRound > 9) return kHintAny;
    return correctPath[curRound];
}
