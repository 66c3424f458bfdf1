#include "games/g11_two_choice_quiz/G11.h"

#include <map>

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

QUORREL_COMPONENT(G11);

namespace {
// After 0-3 answers the first five questions of a list, then windows of ten that move on by five
// every four answers, up to the last ten.
constexpr uint16_t kStepAt[] = {4, 8, 12, 16, 20};
constexpr G11::Window kWindows[] = {{0, 5}, {0, 10}, {5, 15}, {10, 20}, {15, 25}, {20, 30}};
static_assert(std::size(kWindows) == std::size(kStepAt) + 1);
static_assert(kWindows[std::size(kWindows) - 1].end == G11::kListLength);

// Characters, not bytes: a sign such as "×" is one.
size_t Characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

void G11::bind(eng::Binder& b) {
    b.ref("quiz", quiz);
    b.ref("answer", answer);
    b.ref("bubbleL", bubbleL);
    b.ref("bubbleR", bubbleR);
    b.ref("wordL", wordL);
    b.ref("wordR", wordR);
    b.value("swapTime", swapTime);
    b.value("bobY", bobY);
    b.value("bobTime", bobTime);
}

G11::Window G11::WindowFor(uint16_t answered) {
    size_t step = 0;
    while (step < std::size(kStepAt) && answered >= kStepAt[step]) ++step;
    return kWindows[step];
}

std::string G11::LoadContent(const GameData& _game) {
    const std::string file = _game.folder + "/" + kTableFile;
    eng::Resources::JsonResult json = eng::Resources::ReadJson(file);
    if (!json) return json.error;
    DefinitionReader r(json.value, file);

    const char* wordKeys[2] = {"zeroWord", "oneWord"};
    for (size_t a = 0; a < 2; ++a) {
        r.String(wordKeys[a], answerWords[a]);
        if (Characters(answerWords[a]) > kMaxWord)
            r.Fail(r.Name(wordKeys[a]), "expected at most " + std::to_string(kMaxWord) + " characters, found \"" +
                                            answerWords[a] + "\"");
    }

    // A question twice in the tables has two right answers, or is a slip of the pen.
    std::map<std::string, std::string> seen;  // question -> where it was first read
    const char* listKeys[2] = {"ansZeroList", "ansOneList"};
    std::vector<std::string>* lists[2] = {&ansZeroList, &ansOneList};
    for (size_t a = 0; a < 2; ++a) {
        std::vector<std::string>& list = *lists[a];
        list.clear();
        r.ObjectList(listKeys[a], [&](DefinitionReader& q, size_t i) {
            std::string text;
            q.String("text", text);
            if (Characters(text) > kMaxQuestion)
                q.Fail(q.Name("text"), "expected at most " + std::to_string(kMaxQuestion) + " characters, found " +
                                           std::to_string(Characters(text)));
            const std::string where = r.Name(listKeys[a], i);
            if (auto [it, fresh] = seen.emplace(text, where); !fresh && !text.empty())
                q.Fail(q.Name("text"), "\"" + text + "\" is also " + it->second);
            list.push_back(std::move(text));
        });
        const auto& v = json.value;
        if (v.is_object() && v.contains(listKeys[a]) && v[listKeys[a]].is_array() && list.size() < kListLength)
            r.Fail(r.Name(listKeys[a]), "expected at least " + std::to_string(kListLength) + " questions, found " +
                                            std::to_string(list.size()));
    }
    r.RejectUnknown();
    if (r.ok()) {
        if (wordL) wordL->SetText(answerWords[0]);
        if (wordR) wordR->SetText(answerWords[1]);
        return {};
    }
    ansZeroList.clear();
    ansOneList.clear();
    std::string all;
    for (const std::string& e : r.errors()) all += (all.empty() ? "" : "; ") + e;
    return all;
}

void G11::OnAwake() {
    maxScoreBonus = 750;
    maxTimeBonus = 250;
    if (quiz) quiz->SetText({});
}

void G11::OnStart() {
    if (quiz) quizAnim_ = quiz->obj().GetComponent<eng::Animator>();
    if (bubbleL) homeL_ = bubbleL->rect().anchoredPosition.x;
    if (bubbleR) homeR_ = bubbleR->rect().anchoredPosition.x;
    MoveBubble();
    StartRoutine(StartRound(kCountIn), "StartRound");
}

std::string G11::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G11::MoveBubble() {
    if (answer) run().Tweens().MoveY(answer, bobY, bobTime).Ease(eng::Ease::InOutCirc).Loop(eng::LoopMode::PingPong);
}

eng::Routine G11::StartRound(float _wait) {
    if (curRound >= maxRounds) co_return;
    co_await eng::Wait(_wait);
    RandomQuiz();
    SwapBubble();
    co_await eng::Wait(swapTime * 0.5f);
    canAnswer = true;
}

void G11::RandomQuiz() {
    if (quizAnim_) quizAnim_->SetTrigger("Scale_7");
    theAnswer = uint8_t(run().Rand().Range(0, 2));
    const std::vector<std::string>& list = theAnswer == 1 ? ansOneList : ansZeroList;
    const Window w = WindowFor(curRound);
    shownPosition = run().Rand().Range(w.first, w.end);
    // The table was checked at load; a game built without it shows no question rather than crash.
    if (quiz) quiz->SetText(size_t(shownPosition) < list.size() ? list[size_t(shownPosition)] : std::string());
}

void G11::Slide(eng::Object* bubble, float x) {
    if (!bubble) return;
    auto& tweens = run().Tweens();
    // An answer given while the bubbles still slide may bring the next swap: the new slide takes
    // over, towards a resting side, so the bubbles never come to rest part-way.
    tweens.Cancel(bubble);
    tweens.MoveX(bubble, x, swapTime).Ease(eng::Ease::OutCirc);
}

void G11::SwapBubble() {
    const int draw = run().Rand().Range(0, 3);
    if (curRound < 16 || draw != 0) return;
    swapped = !swapped;
    // Each bubble goes to the other side of where it rests, not of where a slide left it.
    Slide(bubbleL, swapped ? -homeL_ : homeL_);
    Slide(bubbleR, swapped ? -homeR_ : homeR_);
    run().PlaySound("bubble_swap");
}

void G11::OnPress(int _index) {
    if (!canAnswer) return;
    const bool right = _index == SideOf(theAnswer);
    run().Answer(right);
    if (right) ansCorrect = uint8_t(ansCorrect + 1);
    canAnswer = false;
    curRound = uint16_t(curRound + 1);
    StartRoutine(StartRound(0), "StartRound");
}

EndBonus G11::Bonus() {
    // 25 a right answer (750 / 30), nothing off a wrong one; one point per 20 ms left, rounded up.
    return {.score = int32_t(Points::PerRound(maxScoreBonus, maxRounds)) * ansCorrect,
            .time = Points::ForTime(run().TimeLeft(), 20, maxTimeBonus)};
}

int G11::Hint() const { return playing() && canAnswer ? SideOf(theAnswer) : kHintNone; }
