#include "games/g7_totem_stack/G7.h"

#include <algorithm>
#include <string>

#include "engine/core/Random.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G7);

void G7::bind(eng::Binder& b) {
    b.refs("totemImage", totemImage);
    b.value("totemSprite", totemSprite);
    b.value("totemPosition", totemPosition);
    b.ref("stack", stack);
    b.ref("flyer", flyer);
    b.ref("marker", marker);
}

void G7::OnAwake() {
    maxRounds = 50;
    maxScoreBonus = 800;
    maxTimeBonus = 200;
}

std::string G7::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

void G7::OnStart() {
    // Kind k is matched by button k, so a kind past the last button could never be matched.
    const int kinds = std::clamp<int>(int(totemSprite.size()), 1, 3);
    totemIndexList.clear();
    queueList.clear();
    totemIndex = 0;
    for (int i = 0; i < maxRounds; ++i) {
        const int32_t kind = run().Rand().Range(0, kinds);
        totemIndexList.push_back(kind);
        if (size_t(i) < totemImage.size() && totemImage[size_t(i)]) {
            Show(totemImage[size_t(i)], kind);
            queueList.push_back(totemImage[size_t(i)]);
            ++totemIndex;
        }
    }
    if (flyer) flyer->obj().SetActive(false);
    if (marker)
        run().Tweens().ScaleX(marker, 1.08f, 0.45f).Ease(eng::Ease::InOutSine).Loop(eng::LoopMode::PingPong);
}

void G7::Show(eng::Image* slot, int32_t kind) {
    if (size_t(kind) < totemSprite.size()) slot->SetPicture(totemSprite[size_t(kind)]);
}

int32_t G7::BottomKind() const {
    return curRound < totemIndexList.size() ? totemIndexList[curRound] : -1;
}

void G7::OnPress(int _index) {
    selectTotem = _index;
    StartRoutine(StartRound(kDropWait), "StartRound");
}

eng::Routine G7::StartRound(float _wait) {
    if (curRound >= maxRounds) co_return;
    // Judged against the bottom piece even while it is about to drop: the stack moves on only
    // when the wait is over.
    if (selectTotem == BottomKind()) {
        run().Answer(true);
        // A piece is knocked out once. A second right press before it drops would otherwise take
        // the next piece too, unmatched, and score it.
        if (knocking) co_return;
        knocking = true;
        ++ansCorrect;
        co_await eng::Wait(_wait);
        RepositionTotem();
        curRound = uint16_t(curRound + 1);
        knocking = false;
        co_return;
    }
    run().Answer(false);
    ++ansWrong;
    if (stack) run().Tweens().Shake(stack, {14, 0}, 0.25f, 30);
}

void G7::RepositionTotem() {
    if (queueList.empty()) return;
    eng::Image* bottom = queueList.front();
    queueList.pop_front();
    bottom->obj().SetAsFirstSibling();
    bottom->obj().SetActive(false);
    FlyOff(BottomKind());

    if (totemIndex < int32_t(maxRounds) && size_t(totemIndex) < totemIndexList.size()) {
        Show(bottom, totemIndexList[size_t(totemIndex)]);
        ++totemIndex;
        queueList.push_back(bottom);
    }

    auto& tweens = run().Tweens();
    for (size_t i = 0; i < queueList.size() && i < totemPosition.size(); ++i) {
        eng::Object* piece = &queueList[i]->obj();
        tweens.Cancel(piece);
        // The recycled piece travels hidden from the bottom and appears when it reaches the top.
        tweens.MoveY(piece, float(totemPosition[i]), kDropWait)
            .Ease(eng::Ease::InOutBounce)
            .OnComplete([piece] { piece->SetActive(true); });
    }
}

void G7::FlyOff(int32_t kind) {
    if (!flyer || kind < 0 || size_t(kind) >= totemSprite.size()) return;
    eng::Object* o = &flyer->obj();
    auto& tweens = run().Tweens();
    tweens.Cancel(o);
    flyer->SetPicture(totemSprite[size_t(kind)]);
    // Alternate sides so that a quick run of pieces fans out both ways.
    const float side = curRound % 2 ? 1.f : -1.f;
    o->rect().anchoredPosition = {0, float(totemPosition[0])};
    o->rect().localRotation = 0;
    o->rect().localScale = {1, 1};
    o->SetActive(true);
    tweens.Move(o, {side * 520, float(totemPosition[0]) + 140}, 0.35f).Ease(eng::Ease::OutQuad);
    tweens.Rotate(o, -side * 70, 0.35f).Ease(eng::Ease::Linear);
    tweens.Scale(o, {0.7f, 0.7f}, 0.35f).Ease(eng::Ease::Linear).OnComplete([o] { o->SetActive(false); });
}

EndBonus G7::Bonus() {
    // The miss penalty is weighed at full width, so that a flood of misses never wraps into a gain.
    const int64_t gain = int64_t(Points::PerRound(maxScoreBonus, maxRounds)) * ansCorrect;
    const int64_t loss = int64_t(kMissPenalty) * ansWrong;
    return {.score = int32_t(gain > loss ? gain - loss : 0),
            .time = Points::ForTime(run().TimeLeft(), 25, maxTimeBonus)};
}

int G7::Hint() const {
    // While the bottom piece is dropping, a press would be judged against it again.
    if (!playing() || knocking || curRound >= maxRounds) return kHintNone;
    return BottomKind();
}
