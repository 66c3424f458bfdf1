#include "games/g27_same_or_different/G27.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

#include "core/GameData.h"
#include "core/InputManager.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G27);

namespace {
// Where the curtains stand: drawn apart out of view, or meeting in the middle.
constexpr float kCurtainOpenX = 600, kCurtainShutX = 290;
constexpr float kCurtainTime = 0.4f;
// A round: the curtains shut, the new pair is drawn behind them, then they part.
constexpr float kShutWait = 0.5f, kDrawWait = 0.1f;
constexpr float kBubbleY = 190, kBubbleTime = 1;
constexpr float kMsPerTimePoint = 25;
// The keyboard's A is the left game button here, so the developer redraw sits on C.
constexpr eng::Key kRedrawKey = eng::Key::C;
}  // namespace

void G27::bind(eng::Binder& b) {
    b.value("cats", cats);
    b.ref("curtainLeft", curtainLeft);
    b.ref("curtainRight", curtainRight);
    b.ref("bubbleLeft", bubbleLeft);
    b.ref("bubbleRight", bubbleRight);
    b.ref("imageCatLeft", imageCatLeft);
    b.ref("imageCatRight", imageCatRight);
    b.ref("textQuestion", textQuestion);
    b.ref("board", board);
    b.value("boardSame", boardSame);
    b.value("boardDifferent", boardDifferent);
    b.value("answerButtons", answerButtons);
}

void G27::OnAwake() {
    maxScoreBonus = 800;
    maxTimeBonus = 200;
}

std::string G27::LoadContent(const GameData& _game) {
    // A different pair needs two cats to tell apart.
    if (cats.size() < 2)
        return _game.gamePrefab.layout + ": field 'cats': expected at least 2 pictures, found " +
               std::to_string(cats.size());
    if (!answerButtons.empty() && answerButtons.size() != 4)
        return _game.gamePrefab.layout +
               ": field 'answerButtons': expected 4 pictures (no, no pressed, yes, yes pressed), found " +
               std::to_string(answerButtons.size());
    order_.resize(cats.size());
    return {};
}

void G27::OnStart() {
    // Without its cats the run never started (the player was sent back); nothing to show.
    if (cats.size() < 2) return;
    if (InputManager* input = InputManager::Instance(); input && answerButtons.size() == 4) {
        const std::string& panel = run().Game().name;
        input->ChangeButtonImage(panel, std::to_string(kNo), answerButtons[0], answerButtons[1]);
        input->ChangeButtonImage(panel, std::to_string(kYes), answerButtons[2], answerButtons[3]);
    }
    MovingBubble(kBubbleY, kBubbleTime);
    // At once: the first pair is drawn while the count-in plays, and stands ready for the go.
    StartRoutine(StartRound(), "StartRound");
}

std::string G27::GoalText() const { return std::to_string(currentCount) + "/" + std::to_string(targetCount); }

void G27::MovingBubble(float _movePos, float _moveTime) {
    auto& tweens = run().Tweens();
    for (eng::Object* bubble : {bubbleLeft, bubbleRight})
        if (bubble) tweens.MoveY(bubble, _movePos, _moveTime).Ease(eng::Ease::InOutSine).Loop(eng::LoopMode::PingPong);
}

void G27::OpenCurtain(bool _open) {
    auto& tweens = run().Tweens();
    const float x = _open ? kCurtainOpenX : kCurtainShutX;
    if (curtainLeft) {
        tweens.Cancel(curtainLeft);
        tweens.MoveX(curtainLeft, -x, kCurtainTime);
    }
    if (curtainRight) {
        tweens.Cancel(curtainRight);
        tweens.MoveX(curtainRight, x, kCurtainTime);
    }
}

eng::Routine G27::StartRound() {
    canAnswer = false;
    OpenCurtain(false);
    co_await eng::Wait(kShutWait);
    // The last right answer ends the run: the curtains stay shut on the finished show.
    if (GoalReached()) co_return;
    GenerateQuestion(ModeFor(currentCount));
    co_await eng::Wait(kDrawWait);
    OpenCurtain(true);
    run().PlaySound("curtain");
    canAnswer = true;
}

void G27::GenerateQuestion(int32_t _mode) {
    mode = _mode == AskDifferent ? AskDifferent : AskSame;
    if (textQuestion) textQuestion->SetText(mode == AskSame ? "SAME?" : "DIFFERENT?");
    if (board) {
        const eng::Picture& look = mode == AskSame ? boardSame : boardDifferent;
        if (!look.empty()) board->SetPicture(look);
    }
    correctIndex = run().Rand().Range(0, 2);
    // Yes is right when the question holds of the pair shown.
    const bool same = (correctIndex == kYes) == (mode == AskSame);
    RandomCats(same);
}

void G27::RandomCats(bool _same) {
    const int n = int(cats.size());
    if (n < 2) return;
    if (_same) {
        const int a = run().Rand().Range(0, n);
        ShowCats(a, a);
        return;
    }
    // A shuffle of every cat, the first two shown. Each place draws from the places up to and
    // including its own, so every ordered pair is as likely as any other.
    order_.resize(size_t(n));
    std::iota(order_.begin(), order_.end(), 0);
    for (int i = 0; i < n; ++i) std::swap(order_[size_t(i)], order_[size_t(run().Rand().Range(0, i + 1))]);
    ShowCats(order_[0], order_[1]);
}

void G27::ShowCats(int32_t _left, int32_t _right) {
    catLeft = _left;
    catRight = _right;
    if (imageCatLeft) imageCatLeft->SetPicture(cats[size_t(_left)]);
    if (imageCatRight) imageCatRight->SetPicture(cats[size_t(_right)]);
}

void G27::OnPress(int _index) {
    if (!canAnswer) return;
    canAnswer = false;
    const bool right = _index == correctIndex;
    run().Answer(right);
    if (right) ++currentCount;
    else ++wrongCount;
    StartRoutine(StartRound(), "StartRound");
}

void G27::OnPlaying() {
    // A developer's look at other pictures: a new different pair, the answer left as it was.
    if (eng::Input::GetKeyDown(kRedrawKey)) RandomCats(false);
}

EndBonus G27::Bonus() {
    // The share of the answer bonus, rounded down, in whole numbers: 40 a right answer.
    const int32_t count = std::max(0, std::min(currentCount, targetCount));
    return {.score = targetCount > 0 ? count * int32_t(maxScoreBonus) / targetCount : 0,
            .time = Points::ForTime(run().TimeLeft(), kMsPerTimePoint, maxTimeBonus)};
}

int G27::Hint() const { return playing() && canAnswer ? int(correctIndex) : kHintNone; }

GameSystem::HintPace G27::Pace() const {
    // The first pair stood open through the count-in; every later one is new when the curtains part.
    return currentCount + wrongCount == 0 ? HintPace::SeenAhead : HintPace::Reaction;
}
