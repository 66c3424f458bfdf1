#include "games/g17_turning_box/G17.h"

#include <algorithm>
#include <cmath>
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

QUORREL_COMPONENT(G17);

namespace {
// Where the pieces stand: the face and the box on the table, the box lifted off it, the face put
// aside while the box turns (a flip would show it), the answers' bubble in view and below it.
constexpr float kTableY = 120, kLiftedY = 430, kFaceAsideX = 500;
constexpr float kBubbleInY = -200, kBubbleOutY = -500;
constexpr float kRevealHold = 0.8f;
constexpr float kTurnStep = 0.01f;
constexpr float kMsPerTimePoint = 12.5f;
constexpr size_t kAnswers = 3;

// The nearest whole quarter turn, 0 to 270 degrees: the box turns from there, so that a long run
// never piles up degrees.
float QuarterOf(float degrees) {
    float q = std::fmod(std::round(degrees / 90.f), 4.f);
    if (q < 0) q += 4;
    return q * 90.f;
}
}  // namespace

void G17::bind(eng::Binder& b) {
    b.ref("face", face);
    b.ref("magicBox", magicBox);
    b.ref("bubble", bubble);
    b.refs("answers", answers);
    b.value("images", images);
    b.value("moveSpeed", moveSpeed);
}

void G17::OnAwake() {
    maxScoreBonus = 600;
    maxTimeBonus = 400;
}

std::string G17::ReadStages(const nlohmann::json& _table, const std::string& _file, uint16_t _rounds,
                            std::vector<Stage>& _stages) {
    DefinitionReader r(_table, _file);
    std::vector<Stage> stages;
    r.ObjectList("stages", [&](DefinitionReader& e, size_t i) {
        Stage s;
        int from = -1;
        e.Integer("from", from, 0, 65535);
        e.String("turns", s.turns);
        if (from >= 0) {
            // Every round needs a stage: the first covers round 0, the rest follow in order.
            if (i == 0 && from != 0) e.Fail(e.Name("from"), "the first stage starts at round 0, found " + std::to_string(from));
            if (i > 0 && !stages.empty() && from <= int(stages.back().from))
                e.Fail(e.Name("from"), "expected a round after " + std::to_string(stages.back().from) + ", found " +
                                           std::to_string(from));
        }
        s.from = uint16_t(std::max(from, 0));
        if (s.turns.find_first_not_of("QA") != std::string::npos)
            e.Fail(e.Name("turns"), "expected the letters Q (a quarter turn) and A (any turn), found \"" + s.turns + "\"");
        stages.push_back(std::move(s));
    });
    if (r.ok() && stages.empty()) r.Fail("stages", "expected at least one stage");
    if (r.ok()) {
        // Every turn is a little faster than the one before: a run of too many would reach turns
        // of no time at all.
        int total = 0;
        for (uint16_t round = 0, k = 0; round < _rounds; ++round) {
            while (k + 1u < stages.size() && stages[k + 1u].from <= round) ++k;
            total += int(stages[k].turns.size());
        }
        if (total > kMaxTurns)
            r.Fail("stages", "the " + std::to_string(_rounds) + " rounds take " + std::to_string(total) +
                                 " turns, expected at most " + std::to_string(kMaxTurns));
    }
    r.RejectUnknown();
    if (!r.ok()) {
        std::string all;
        for (const auto& err : r.errors()) all += (all.empty() ? "" : "; ") + err;
        return all;
    }
    _stages = std::move(stages);
    return {};
}

std::string G17::LoadContent(const GameData& _game) {
    if (answers.size() != kAnswers)
        return _game.gamePrefab.layout + ": field 'answers': expected 3 answer pictures, one per button, found " +
               std::to_string(answers.size());
    if (images.size() != 2)
        return _game.gamePrefab.layout + ": field 'images': expected 2 pictures, the face and its mirror, found " +
               std::to_string(images.size());
    const std::string file = _game.folder + "/turns.json";
    auto table = eng::Resources::ReadJson(file);
    if (!table) return table.error;
    return ReadStages(table.value, file, maxRounds, stages);
}

const std::string& G17::TurnsOf(uint16_t _round) const {
    // Stages are checked on load: at least one, the first from round 0, in order.
    auto later = std::upper_bound(stages.begin(), stages.end(), _round,
                                  [](uint16_t round, const Stage& s) { return round < s.from; });
    return (later - 1)->turns;
}

std::string G17::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G17::OnStart() {
    // Without its table the game never started (the run sends the player back); nothing to turn.
    if (stages.empty()) return;
    StartRoutine(StartRound(kCountIn), "StartRound");
}

eng::Routine G17::StartRound(float _wait) {
    if (curRound >= maxRounds) {
        // The last answer is given: the box shows the face once more, and the run is over.
        StartRoutine(RevealAnswer(), "RevealAnswer");
        co_return;
    }
    co_await eng::Wait(_wait);
    StartRoutine(RevealAnswer(), "RevealAnswer");
    BubbleOut();
    co_await eng::Wait(moveSpeed * 2 + 1);
    co_await RotateBox();
}

eng::Routine G17::RevealAnswer() {
    if (face) {
        face->obj().rect().anchoredPosition = {0, kTableY};
        ImageUpdate(face, correctAnswer);
    }
    if (magicBox) run().Tweens().MoveY(magicBox, kLiftedY, moveSpeed).Ease(eng::Ease::OutCubic);
    co_await eng::Wait(moveSpeed + kRevealHold);
    if (magicBox) run().Tweens().MoveY(magicBox, kTableY, moveSpeed).Ease(eng::Ease::OutCubic);
    co_await eng::Wait(moveSpeed);
    if (face) face->obj().rect().anchoredPosition = {kFaceAsideX, kTableY};
}

eng::Routine G17::RotateBox() {
    const std::string& turns = TurnsOf(curRound);
    for (char t : turns) {
        TurnBox(run().Rand().Range(0, t == 'A' ? 3 : 2));
        co_await eng::Wait(turnSpeed * 1.02f);
    }
    DetectAnswer();
    BubbleIn();
    canAnswer = true;
}

void G17::LandBox() {
    if (magicBox && run().Tweens().IsTweening(magicBox)) run().Tweens().Stop(magicBox, true);
}

void G17::TurnBox(int _turn) {
    turnSpeed -= kTurnStep;
    turnsMade = uint16_t(turnsMade + 1);
    LandBox();
    eng::RectTransform* box = magicBox ? &magicBox->rect() : nullptr;
    auto& tweens = run().Tweens();
    if (_turn == CounterClockwise || _turn == Clockwise) run().PlaySound("box_turn");
    else if (_turn == Flip) run().PlaySound("box_flip");
    switch (_turn) {
    case CounterClockwise:
        if (box) {
            box->localRotation = QuarterOf(box->localRotation);
            tweens.Rotate(magicBox, box->localRotation + 90, turnSpeed).Ease(eng::Ease::OutCirc);
        }
        correctAnswer = int16_t(correctAnswer + 1);
        if (correctAnswer >= kOrientations) correctAnswer = 0;
        break;
    case Clockwise:
        if (box) {
            box->localRotation = QuarterOf(box->localRotation);
            tweens.Rotate(magicBox, box->localRotation - 90, turnSpeed).Ease(eng::Ease::OutCirc);
        }
        correctAnswer = int16_t(correctAnswer - 1);
        if (correctAnswer < 0) correctAnswer = kOrientations - 1;
        break;
    case Flip:
        if (box) tweens.ScaleX(magicBox, -box->localScale.x, turnSpeed).Ease(eng::Ease::OutCirc);
        correctAnswer = int16_t(correctAnswer + 4 >= kOrientations ? correctAnswer - 4 : correctAnswer + 4);
        break;
    default:
        break;
    }
}

void G17::DetectAnswer() {
    // The quarter turns keep only the number of turns right (from 3 they step to 4); whether the
    // face is mirrored is read off the box.
    LandBox();
    if (!magicBox) return;
    const bool mirrored = magicBox->rect().localScale.x < 0;
    if (correctAnswer <= 3 && mirrored) correctAnswer = int16_t(correctAnswer + 4);
    else if (correctAnswer >= 4 && !mirrored) correctAnswer = int16_t(correctAnswer - 4);
}

void G17::BubbleIn() {
    auto& rand = run().Rand();
    correctIndex = uint8_t(rand.Range(0, int(kAnswers)));
    // Three different wrong orientations, then the right one in its place.
    size_t collected = 0;
    while (collected < kAnswers) {
        const auto v = int16_t(rand.Range(0, int(ansIndex.size())));
        if (v == correctAnswer || std::find(shown.begin(), shown.begin() + long(collected), v) != shown.begin() + long(collected))
            continue;
        shown[collected++] = v;
    }
    shown[correctIndex] = correctAnswer;
    for (size_t i = 0; i < kAnswers && i < answers.size(); ++i) ImageUpdate(answers[i], shown[i]);
    if (bubble) run().Tweens().MoveY(bubble, kBubbleInY, moveSpeed).Ease(eng::Ease::Linear);
}

void G17::BubbleOut() {
    if (bubble) run().Tweens().MoveY(bubble, kBubbleOutY, moveSpeed).Ease(eng::Ease::Linear);
}

void G17::ImageUpdate(eng::Image* _obj, int16_t _index) const {
    if (!_obj || _index < 0 || _index >= kOrientations || images.size() < 2) return;
    _obj->obj().rect().localRotation = float(_index % 4) * 90.f;
    _obj->SetPicture(images[_index < 4 ? 0 : 1]);
}

void G17::OnPress(int _index) {
    if (!canAnswer) return;
    canAnswer = false;
    curRound = uint16_t(curRound + 1);
    const bool right = _index == correctIndex;
    if (right) correct = uint8_t(correct + 1);
    run().Answer(right);
    StartRoutine(StartRound(0), "StartRound");
}

EndBonus G17::Bonus() {
    return {.score = std::min<int>(maxScoreBonus, Points::PerRound(maxScoreBonus, maxRounds) * correct),
            .time = Points::ForTime(run().TimeLeft(), kMsPerTimePoint, maxTimeBonus)};
}

int G17::Hint() const { return playing() && canAnswer ? correctIndex : kHintNone; }
