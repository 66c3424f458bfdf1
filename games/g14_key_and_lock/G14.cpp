/*
 * A round runs as a chain of routines: the old pieces slide out, a lock and a starting key are
 * drawn from the ring for the current count of opened locks, and the new pieces slide in. Presses
 * then start either a turn of the ring or a try of the key in view. The flag canChange ties these
 * together: each press routine clears it before its first wait, and it comes back only when the
 * pieces may be used again. After a right key it is the next StartRound that sets it, so once the
 * goal is reached it stays false.
 */
#include "games/g14_key_and_lock/G14.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/DefinitionReader.h"
#include "core/GameData.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "play/Points.h"

QUORREL_COMPONENT(G14);

namespace {
// A slide or swing of 0.2 s is over before the next step acts on the same pieces.
constexpr float kSettle = 0.21f;
// Longer than the 0.2 s push, so the key is fully in before the verdict. These waits are fixed
// while moveTime is bound, so they fit only as long as moveTime stays at or below 0.2.
constexpr float kInTheLock = 0.3f;
constexpr float kPulledOut = 0.2f;
}  // namespace

void G14::bind(eng::Binder& b) {
    b.ref("padlock", padlock);
    b.ref("locker", locker);
    b.ref("metal", metal);
    // Order counts here: entry 0 is taken as the key in view from the first round on.
    b.refs("keys", keys);
    b.value("keyList", keyList);
    b.value("lockerList", lockerList);
    b.value("padlockIn", padlockIn);
    b.value("padlockOut", padlockOut);
    b.value("holderIn", holderIn);
    b.value("holderOut", holderOut);
    b.value("keyRest", keyRest);
    b.value("keyPushed", keyPushed);
    b.value("metalClosed", metalClosed);
    b.value("metalOpen", metalOpen);
    b.value("swing", swing);
    b.value("moveTime", moveTime);
}

// Returns an empty string on success, otherwise the first error found.
std::string G14::LoadContent(const GameData& _game) {
    const std::string file = _game.folder + "/keys.json";
    eng::Resources::JsonResult json = eng::Resources::ReadJson(file);
    if (!json) return json.error;
    DefinitionReader r(json.value, file);
    rings.clear();
    r.ObjectList("rings", [&](DefinitionReader& e, size_t) {
        Ring ring;
        e.Integer("fromLock", ring.fromLock);
        e.Integer("first", ring.first);
        e.Integer("size", ring.size, 1);
        rings.push_back(ring);
    });
    r.RejectUnknown();
    // Leave before the range checks, which would otherwise judge rings that were only half read.
    if (!r.ok()) return r.errors().front();

    // Lock i is opened by key i: a ring reaches only as far as both lists do.
    const size_t pictures = std::min(keyList.size(), lockerList.size());
    if (rings.empty()) r.Fail("rings", "expected at least one ring, found none");
    for (size_t i = 0; i < rings.size(); ++i) {
        const Ring& ring = rings[i];
        const std::string at = r.Name("rings", i);
        // Without a ring from lock 0, RingFor(0) would fall back to an empty ring and the first
        // round would have no keys.
        if (i == 0 && ring.fromLock != 0)
            r.Fail(at + ".fromLock", "the first ring serves the first lock: expected 0, found " + std::to_string(ring.fromLock));
        // Strictly rising starts let RingFor simply keep the last ring that matches.
        if (i > 0 && ring.fromLock <= rings[i - 1].fromLock)
            r.Fail(at + ".fromLock", "expected more than the ring before (" + std::to_string(rings[i - 1].fromLock) +
                                         "), found " + std::to_string(ring.fromLock));
        // RandomKeyAndLock indexes both lists without a check and relies on this one. With 16
        // pictures, first 12 and size 4 just fit, while size 8 would reach key 19.
        if (size_t(ring.first) + ring.size > pictures)
            r.Fail(at + ".size", "keys " + std::to_string(ring.first) + " to " + std::to_string(ring.first + ring.size - 1) +
                                     " go past the " + std::to_string(pictures) + " keys and locks of the template");
    }
    if (!r.ok()) {
        rings.clear();
        return r.errors().front();
    }
    return {};
}

void G14::OnAwake() {
    maxScoreBonus = 750;
    maxTimeBonus = 250;
}

void G14::OnStart() { StartRoutine(StartRound(kCountIn), "StartRound"); }

std::string G14::GoalText() const { return std::to_string(curRound) + "/" + std::to_string(maxRounds); }

// The holder carries the slide and the swing, while the key inside it moves by itself only when
// pushed into the lock. An entry outside the list gives null.
eng::Object* G14::Holder(int entry) const {
    eng::Image* key = size_t(entry) < keys.size() ? keys[size_t(entry)] : nullptr;
    return key ? key->obj().parent() : nullptr;
}

// With rings from locks 0, 3 and 6, four opened locks give the ring from 3. If none matches, the
// result is a ring of size 0, which the caller must handle.
const G14::Ring& G14::RingFor(uint16_t opened) const {
    static const Ring kNone{};
    const Ring* found = &kNone;
    for (const Ring& ring : rings)
        if (ring.fromLock <= opened) found = &ring;
    return *found;
}

eng::Routine G14::StartRound(float _wait) {
    if (curRound >= maxRounds) co_return;
    co_await eng::Wait(_wait);
    GoOutKeyAndLock();
    // The pictures change only after the old pieces have slid out.
    co_await eng::Wait(kSettle);
    RandomKeyAndLock();
    GoInKeyAndLock();
    canChange = !keySelection.empty();
}

void G14::GoOutKeyAndLock() {
    auto& tweens = run().Tweens();
    if (padlock) tweens.MoveY(padlock, padlockOut, moveTime).Ease(eng::Ease::Linear);
    // Both holders move, so that the one turned out of view is at the right height when it swings
    // in.
    for (int i = 0; i < 2; ++i)
        if (eng::Object* holder = Holder(i)) tweens.MoveY(holder, holderOut, moveTime).Ease(eng::Ease::Linear);
}

void G14::RandomKeyAndLock() {
    const Ring& ring = RingFor(curRound);
    keySelection.clear();
    if (ring.size == 0) return;
    randomLock = uint8_t(ring.first + run().Rand().Range(0, ring.size));
    // Position within the ring, not in the full list: lock 6 of a ring from 4 gives 2.
    correctKey = uint8_t(randomLock - ring.first);
    keySelection.assign(keyList.begin() + ring.first, keyList.begin() + ring.first + ring.size);
    selectedKey = uint8_t(run().Rand().Range(0, ring.size));
    if (locker) locker->SetPicture(lockerList[randomLock]);
    if (!keys.empty() && keys[0]) keys[0]->SetPicture(keySelection[selectedKey]);
}

void G14::GoInKeyAndLock() {
    auto& tweens = run().Tweens();
    if (padlock) tweens.MoveY(padlock, padlockIn, moveTime).Ease(eng::Ease::Linear);
    for (int i = 0; i < 2; ++i)
        if (eng::Object* holder = Holder(i)) tweens.MoveY(holder, holderIn, moveTime).Ease(eng::Ease::Linear);
    if (metal) {
        // A slide still running on the metal would overwrite the closed position set next.
        tweens.Cancel(metal);
        metal->rect().anchoredPosition = {0, metalClosed};
    }
}

void G14::OnPress(int _index) {
    if (!canChange) return;
    if (_index == 0) StartRoutine(ChangeKey(0), "ChangeKey");
    else if (_index == 1) StartRoutine(TryThisKey(), "TryThisKey");
    else StartRoutine(ChangeKey(1), "ChangeKey");
}

eng::Routine G14::ChangeKey(int _move) {
    canChange = false;
    const size_t n = keySelection.size();
    // Wraps both ways: in a ring of 4, next from 3 is 0 and previous from 0 is 3. The ring cannot
    // be empty here, since canChange is set only for a filled one.
    if (_move == 1) selectedKey = uint8_t((selectedKey + 1) % n);
    else selectedKey = uint8_t(selectedKey == 0 ? n - 1 : selectedKey - 1);
    // The ring turns: the next key comes in from one side while the one in view leaves by the other.
    const float from = _move == 1 ? swing : -swing;
    auto& tweens = run().Tweens();
    if (eng::Object* in = Holder(1)) {
        in->rect().localRotation = from;
        tweens.Rotate(in, 0, moveTime).Ease(eng::Ease::Linear);
    }
    if (eng::Object* out = Holder(0)) tweens.Rotate(out, -from, moveTime).Ease(eng::Ease::Linear);
    // The new picture goes on the key swinging in, then the swap makes it entry 0. This has to
    // follow the tweens above, which look up the holders by their old entries.
    if (keys.size() >= 2) {
        if (keys[1]) keys[1]->SetPicture(keySelection[selectedKey]);
        std::swap(keys[0], keys[1]);
    }
    co_await eng::Wait(kSettle);
    canChange = true;
}

eng::Routine G14::TryThisKey() {
    canChange = false;
    auto& tweens = run().Tweens();
    eng::Object* key = !keys.empty() && keys[0] ? &keys[0]->obj() : nullptr;
    if (key) tweens.MoveY(key, keyPushed, moveTime).Ease(eng::Ease::Linear);
    co_await eng::Wait(kInTheLock);
    if (selectedKey == correctKey) {
        run().Answer(true);
        // Raised before StartRound is started, which reads it to choose the ring and to stop after
        // the last lock.
        curRound = uint16_t(curRound + 1);
        StartRoutine(StartRound(0), "StartRound");
        if (metal) tweens.MoveY(metal, metalOpen, moveTime).Ease(eng::Ease::Linear);
        if (key) tweens.MoveY(key, keyRest, moveTime).Ease(eng::Ease::Linear);
        co_return;
    }
    // Counted as it is reported, so that a miss just before the clock runs out still costs.
    run().Answer(false);
    // Stops at 255, as wrapping to 0 would wipe out the penalty.
    if (wrongKey < 255) wrongKey = uint8_t(wrongKey + 1);
    if (key) tweens.MoveY(key, keyRest, moveTime).Ease(eng::Ease::Linear);
    co_await eng::Wait(kPulledOut);
    canChange = true;
}

EndBonus G14::Bonus() {
    // 37 a lock (750 / 20, whole points, so twenty give 740), 10 off each wrong key; the total
    // stops at zero.
    const uint16_t perLock = Points::PerRound(maxScoreBonus, maxRounds);
    return {.score = std::min<int32_t>(maxScoreBonus, int32_t(perLock) * curRound),
            .time = Points::ForTime(run().TimeLeft(), 20, maxTimeBonus),
            .extra = -10 * int32_t(wrongKey)};
}

// The result is the button index that OnPress takes: 0 previous, 1 try, 2 next.
int G14::Hint() const {
    if (!playing() || !canChange || keySelection.empty()) return kHintNone;
    if (selectedKey == correctKey) return 1;
    // The shorter way round the ring; from halfway round both ways are as short: next.
    const int n = int(keySelection.size());
    // Adding n keeps the remainder from going negative: correct 1, selected 3 in a ring of 4 gives
    // 2, a tie, so next.
    const int ahead = (int(correctKey) - int(selectedKey) + n) % n;
    return ahead <= n - ahead ? 2 : 0;
}
