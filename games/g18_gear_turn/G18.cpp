#include "games/g18_gear_turn/G18.h"

#include <algorithm>

#include "core/GameData.h"
#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "play/Points.h"

QUORREL_COMPONENT(G18);

namespace {
// The cover drops out of the card (whose mask hides it) a little before the answer is judged.
constexpr float kCoverDrop = -800;
constexpr float kCoverTime = 0.18f;
constexpr float kReveal = 0.2f;
constexpr float kJudge = 0.2f;

std::string QuizName(int place) { return "Quiz_" + std::to_string(place); }

bool Contains(const eng::Object* ancestor, const eng::Object* o) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}
}  // namespace

void G18::bind(eng::Binder& b) {
    b.ref("quizzes", quizzes);
    b.ref("arrow", arrow);
    b.refs("turnLeft", turnLeft);
    b.refs("turnRight", turnRight);
    b.value("moveSpeed", moveSpeed);
    b.value("arrowY", arrowY);
    b.value("arrowTime", arrowTime);
}

std::string G18::LoadContent(const GameData& _game) {
    const std::string where = _game.folder + "/template.json: ";
    if (!quizzes) return where + "quizzes: expected the strip the cards go on";
    std::string errors;
    auto fail = [&](const std::string& e) { errors += (errors.empty() ? where : "; ") + e; };
    const char* names[2] = {"turnLeft", "turnRight"};
    const std::vector<eng::Object*>* lists[2] = {&turnLeft, &turnRight};
    for (size_t side = 0; side < 2; ++side) {
        const std::vector<eng::Object*>& list = *lists[side];
        const std::string name = names[side];
        if (list.size() < kPlaces) {
            fail(name + ": expected at least " + std::to_string(kPlaces) + " cards, found " + std::to_string(list.size()));
            continue;
        }
        const eng::Object* holder = list[0] ? list[0]->parent() : nullptr;
        // The holder goes once the cards are copied: it must not take the game or its strip with it.
        if (holder && (holder == &obj() || Contains(holder, &obj()) || Contains(holder, quizzes)))
            fail(name + ": the cards' holder also holds the game's strip");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = name + "[" + std::to_string(i) + "]";
            if (!list[i]) {
                fail(at + ": expected a card");
                continue;
            }
            if (list[i]->parent() != holder) fail(at + ": expected the same holder as " + name + "[0]");
            if (!list[i]->Find("Question")) fail(at + ": expected a child \"Question\"");
            if (!list[i]->Find("Queue")) fail(at + ": expected a child \"Queue\"");
        }
    }
    return errors;
}

void G18::OnAwake() {
    maxScoreBonus = 800;
    maxTimeBonus = 200;
}

void G18::OnStart() {
    SetupQuiz();
    MovingArrow();
    StartRoutine(StartRound(kCountIn), "StartRound");
}

std::string G18::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G18::SetupQuiz() {
    // Checked at load; a template short of cards gives a run without them rather than a crash.
    if (!quizzes || turnLeft.size() < kPlaces || turnRight.size() < kPlaces) return;
    for (size_t i = 0; i < kPlaces; ++i) {
        const uint8_t answer = uint8_t(run().Rand().Range(0, 2));
        selectedQuizzes[i] = answer == 0 ? turnLeft[i] : turnRight[i];
        correctAnswers[i] = answer;
    }
    for (size_t k = 0; k < kPlaces; ++k) {
        eng::Object* pick = selectedQuizzes[k];
        if (!pick) continue;
        pick->rect().anchoredPosition = {kSpacing * float(k + 1), 0};
        pick->SetActive(true);
        if (eng::Object* copy = world()->Instantiate(*pick, quizzes)) {
            copy->SetName(QuizName(int(k) + 1));
            selectedQuizzes[k] = copy;
        }
    }
    for (const auto* list : {&turnLeft, &turnRight})
        if (!list->empty() && (*list)[0] && (*list)[0]->parent()) (*list)[0]->parent()->Destroy();
    turnLeft.clear();
    turnRight.clear();
}

void G18::MovingArrow() {
    if (arrow) run().Tweens().MoveY(arrow, arrowY, arrowTime).Ease(eng::Ease::InOutCubic).Loop(eng::LoopMode::PingPong);
}

eng::Routine G18::StartRound(float _wait) {
    if (curRound >= maxRounds) co_return;
    co_await eng::Wait(_wait);
    // Once the run has ended the strip stays where the end put it.
    if (Over()) co_return;
    NextQuiz();
    co_await eng::Wait(moveSpeed);
    canAnswer = !Over();
}

void G18::NextQuiz() {
    if (quizzes) run().Tweens().MoveX(quizzes, -kSpacing * float(curRound + 1), moveSpeed).Ease(eng::Ease::OutCubic);
}

void G18::OnPress(int _index) {
    if (!canAnswer) return;
    canAnswer = false;
    StartRoutine(OnPressed(_index), "OnPressed");
}

void G18::RevealGears() {
    gearQuiz = gearAnswer = nullptr;
    eng::Object* card = quizzes ? quizzes->Find(QuizName(curRound + 1)) : nullptr;
    if (!card) return;
    gearQuiz = card->Find("Question");
    gearAnswer = card->Find("Queue");
    if (gearQuiz) run().Tweens().Move(gearQuiz, {0, kCoverDrop}, kCoverTime).Ease(eng::Ease::InCubic);
    if (gearAnswer) gearAnswer->rect().anchoredPosition = {0, 0};
}

eng::Routine G18::OnPressed(int _index) {
    RevealGears();
    co_await eng::Wait(kReveal);
    // A press still being revealed when the clock runs out is not judged: the end bonus was
    // counted as the run ended, and the right or wrong sound would play over the end banner.
    if (Over()) co_return;
    const bool right = curRound < kPlaces && _index == correctAnswers[curRound];
    run().Answer(right);
    if (right) ansCorrect = uint8_t(ansCorrect + 1);
    co_await eng::Wait(kJudge);
    curRound = uint16_t(curRound + 1);
    StartRoutine(StartRound(0), "StartRound");
}

EndBonus G18::Bonus() {
    if (quizzes) {
        // A slide under way would carry the strip on past the reset.
        run().Tweens().Cancel(quizzes);
        quizzes->rect().anchoredPosition = {0, 0};
    }
    // 40 a right answer (800 / 20), nothing off a wrong one; one point per 25 ms left, rounded up.
    const uint16_t answers = uint16_t(Points::PerRound(maxScoreBonus, maxRounds) * ansCorrect);
    return {.score = std::min(maxScoreBonus, answers), .time = Points::ForTime(run().TimeLeft(), 25, maxTimeBonus)};
}

int G18::Hint() const {
    return playing() && canAnswer && curRound < kPlaces ? int(correctAnswers[curRound]) : kHintNone;
}
