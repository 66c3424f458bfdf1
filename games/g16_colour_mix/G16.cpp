/*
 * Asks the questions of the colour quiz one after another and scores them at the end. LoadContent
 * checks the tables first, so the later draws can index them without tests of their own.
 * StartRound slides the old colours out, draws a question and its answers, slides them in and
 * opens canAnswer; OnPress shuts it, counts the answer, steps curRound and starts StartRound
 * again. The cycle stops once curRound reaches maxRounds, and Bonus turns the counts and the time
 * left into points.
 */
#include "games/g16_colour_mix/G16.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "core/DefinitionReader.h"
#include "core/GameData.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G16);

namespace {
// Where the drops and the palette stand: in view, and out of it between questions.
constexpr float kColorInX = 130, kColorOutX = 500;
constexpr float kAnswersInY = -150, kAnswersOutY = -600;
constexpr int kWrongPenalty = 10;
constexpr float kMsPerTimePoint = 12.5f;
}  // namespace

void G16::bind(eng::Binder& b) {
    b.ref("colorA", colorA);
    b.ref("colorB", colorB);
    b.ref("ansGroup", ansGroup);
    b.ref("answerA", answerA);
    b.ref("answerB", answerB);
    b.ref("answerC", answerC);
    b.value("colors", colors);
    b.value("moveSpeed", moveSpeed);
}

void G16::OnAwake() {
    maxScoreBonus = 600;
    maxTimeBonus = 400;
}

int G16::MixOf(int a, int b) {
    if (a < 0 || b < 0 || a >= kWheel || b >= kWheel) return -1;
    const int steps = (b - a + kWheel) % kWheel;  // from a forward to b
    if (steps == 0 || steps == kWheel / 2) return -1;
    // Starts at the colour from which the short way runs forward. For 0 and 10 the steps are 10,
    // so it starts at 10 with an arc of 2 and gives 11.
    const int from = steps < kWheel / 2 ? a : b;
    const int arc = std::min(steps, kWheel - steps);
    if (arc % 2) return -1;
    return (from + arc / 2) % kWheel;
}

// Reads into local lists and hands them over only when no check has failed, so on errors the
// caller's lists stay as they were and the messages come back joined by semicolons.
std::string G16::MakeQuizLibrary(const nlohmann::json& _table, const std::string& _file, std::vector<Quiz>& _quiz,
                                 std::vector<Stage>& _stages) {
    DefinitionReader r(_table, _file);
    std::vector<Quiz> quiz;
    std::vector<Stage> stages;
    r.ObjectList("quiz", [&](DefinitionReader& e, size_t) {
        int x = -1, y = -1, mix = -1;
        e.Integer("x", x, 0, kWheel - 1);
        e.Integer("y", y, 0, kWheel - 1);
        e.Integer("mix", mix, 0, kWheel - 1);
        if (x >= 0 && y >= 0 && mix >= 0) {
            const int want = MixOf(x, y);
            if (want < 0)
                e.Fail(e.Name("y"), "colours " + std::to_string(x) + " and " + std::to_string(y) +
                                        " have no colour halfway between them on the wheel");
            else if (want != mix)
                e.Fail(e.Name("mix"), "the mix of " + std::to_string(x) + " and " + std::to_string(y) + " is " +
                                          std::to_string(want) + ", found " + std::to_string(mix));
        }
        // A faulty entry is kept too, with 0 for what is missing, so that the size still matches
        // the list when the stages are checked against it.
        quiz.push_back({uint8_t(std::max(x, 0)), uint8_t(std::max(y, 0)), uint8_t(std::max(mix, 0))});
    });
    // Entries are drawn by 8-bit index, so a table of more than 256 cannot be addressed.
    if (r.ok() && (quiz.empty() || quiz.size() > 256))
        r.Fail("quiz", "expected 1 to 256 questions, found " + std::to_string(quiz.size()));
    // Held to 0..255 even for an empty or too long table, so the stages can still be checked and
    // their entries fit 8 bits: 9 questions give 8, none gives 0.
    const int lastEntry = int(std::clamp<size_t>(quiz.size(), 1, 256)) - 1;
    r.ObjectList("stages", [&](DefinitionReader& e, size_t i) {
        int from = -1, first = -1, last = -1;
        e.Integer("from", from, 0, 65535);
        e.Integer("first", first, 0, lastEntry);
        e.Integer("last", last, 0, lastEntry);
        if (first >= 0 && last >= 0 && last < first)
            e.Fail(e.Name("last"), "expected an entry no earlier than 'first' (" + std::to_string(first) + "), found " +
                                       std::to_string(last));
        if (from >= 0) {
            // Every question needs a stage: the first covers question 0, the rest follow in order.
            if (i == 0 && from != 0) e.Fail(e.Name("from"), "the first stage starts at question 0, found " + std::to_string(from));
            if (i > 0 && !stages.empty() && from <= int(stages.back().from))
                e.Fail(e.Name("from"), "expected a question after " + std::to_string(stages.back().from) + ", found " +
                                           std::to_string(from));
        }
        stages.push_back({uint16_t(std::max(from, 0)), uint8_t(std::max(first, 0)), uint8_t(std::max(last, 0))});
    });
    if (r.ok() && stages.empty()) r.Fail("stages", "expected at least one stage");
    r.RejectUnknown();
    if (!r.ok()) {
        std::string all;
        for (const std::string& e : r.errors()) all += (all.empty() ? "" : "; ") + e;
        return all;
    }
    _quiz = std::move(quiz);
    _stages = std::move(stages);
    return {};
}

std::string G16::LoadContent(const GameData& _game) {
    // The draw of three wrong answers needs every colour of the wheel to have a picture.
    if (colors.size() != size_t(kWheel))
        return _game.gamePrefab.layout + ": field 'colors': expected " + std::to_string(kWheel) +
               " pictures, one per colour of the wheel, found " + std::to_string(colors.size());
    const std::string file = _game.folder + "/colours.json";
    auto table = eng::Resources::ReadJson(file);
    if (!table) return table.error;
    return MakeQuizLibrary(table.value, file, colorQuiz, stages);
}

// Finds the first stage that starts after the round and takes the one before it. With stages from
// 0, 6 and 13, round 12 finds the one from 13 and returns the one from 6.
const G16::Stage& G16::StageOf(uint16_t _round) const {
    // Stages are checked on load: at least one, the first from question 0, in order.
    auto later = std::upper_bound(stages.begin(), stages.end(), _round,
                                  [](uint16_t r, const Stage& s) { return r < s.from; });
    return *(later - 1);
}

void G16::OnStart() {
    // Without its tables the game never started (the run sends the player back); nothing to ask.
    if (colorQuiz.empty() || stages.empty()) return;
    StartRoutine(StartRound(kCountIn), "StartRound");
}

std::string G16::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

eng::Routine G16::StartRound(float _wait) {
    if (curRound >= maxRounds) co_return;
    co_await eng::Wait(_wait);
    // The pictures change only after this slide has had its time, so the swap happens out of view.
    ColorGoOut();
    co_await eng::Wait(moveSpeed);
    RandomQuiz();
    RandomAnswer();
    ColorGoIn();
    // Answerable at once, while the colours are still sliding in.
    canAnswer = true;
}

void G16::SlideX(eng::Image* _image, float _x) {
    if (!_image) return;
    auto& tweens = run().Tweens();
    // An answer given during the slide in sends the drop out from where it is.
    tweens.Cancel(&_image->obj());
    tweens.MoveX(&_image->obj(), _x, moveSpeed);
}

void G16::ColorGoOut() {
    SlideX(colorA, -kColorOutX);
    SlideX(colorB, kColorOutX);
    if (ansGroup) {
        run().Tweens().Cancel(ansGroup);
        run().Tweens().MoveY(ansGroup, kAnswersOutY, moveSpeed);
    }
}

void G16::ColorGoIn() {
    SlideX(colorA, -kColorInX);
    SlideX(colorB, kColorInX);
    if (ansGroup) {
        run().Tweens().Cancel(ansGroup);
        run().Tweens().MoveY(ansGroup, kAnswersInY, moveSpeed);
    }
}

void G16::RandomQuiz() {
    // The upper bound of Range is left out, so this is 0 or 1; hence also the + 1 on the stage's
    // last entry. The order of the draws here and in RandomAnswer settles which questions a seed
    // gives.
    const int side = run().Rand().Range(0, 2);
    const Stage& stage = StageOf(curRound);
    quizEntry = uint8_t(run().Rand().Range(int(stage.first), int(stage.last) + 1));
    const Quiz& q = colorQuiz[quizEntry];
    correctColor = q.mix;
    shownColors = side == 1 ? std::array<uint8_t, 2>{q.y, q.x} : std::array<uint8_t, 2>{q.x, q.y};
    if (colorA) colorA->SetPicture(colors[shownColors[0]]);
    if (colorB) colorB->SetPicture(colors[shownColors[1]]);
}

void G16::RandomAnswer() {
    correctAnswer = uint8_t(run().Rand().Range(0, 3));
    // Three different wrong colours first; the mix then takes the right button's place.
    size_t found = 0;
    // Draws again when the colour is the mix or already in one of the places filled so far; the
    // places after those still hold older colours and are not looked at. Twelve colours leave
    // eleven wrong ones for three places.
    while (found < answerColors.size()) {
        const auto c = uint8_t(run().Rand().Range(0, kWheel));
        if (c == correctColor || std::find(answerColors.begin(), answerColors.begin() + found, c) != answerColors.begin() + found)
            continue;
        answerColors[found++] = c;
    }
    // One of the three wrong colours is lost here: 3, 7 and 9 with the mix 2 on button 1 become 3,
    // 2 and 9.
    answerColors[correctAnswer] = correctColor;
    eng::Image* answers[3] = {answerA, answerB, answerC};
    for (size_t i = 0; i < 3; ++i)
        if (answers[i]) answers[i]->SetPicture(colors[answerColors[i]]);
}

void G16::OnPress(int _index) {
    if (!canAnswer) return;
    // Shut before anything else, so a second button in the same frame finds the question already
    // taken.
    canAnswer = false;
    const bool right = _index == correctAnswer;
    run().Answer(right);
    if (right) ansCorrect = uint8_t(ansCorrect + 1);
    else ansWrong = uint8_t(ansWrong + 1);
    curRound = uint16_t(curRound + 1);
    StartRoutine(StartRound(0), "StartRound");
}

// With 600 points over 20 rounds a right answer is worth 30. The penalty is kept signed and apart,
// so the sum of the parts may be below zero: 4 right and 13 wrong give 120 and -130.
EndBonus G16::Bonus() {
    const uint16_t perRight = Points::PerRound(maxScoreBonus, maxRounds);
    return {.score = std::min<int32_t>(maxScoreBonus, int32_t(perRight) * ansCorrect),
            .time = Points::ForTime(run().TimeLeft(), kMsPerTimePoint, maxTimeBonus),
            .extra = -kWrongPenalty * int32_t(ansWrong)};
}

int G16::Hint() const { return playing() && canAnswer ? int(correctAnswer) : kHintNone; }
