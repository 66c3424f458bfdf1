/*
 * Tests how animation definitions are read from JSON and how an Animator plays them on an Object.
 * The AnimationDef tests pass JSON text to FromJson and check lengths, links, error texts and
 * track sampling. The playback tests share a fixture that loads one chest definition; they move
 * time by hand with Tick, so results don't depend on a real clock, and read the outcome back from
 * the current state, the picture and the object's rect. The last two tests load definitions from a
 * file, by content name and from a layout node, and the first of them swaps the global resource
 * roots for a while.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Object.h"

using eng::AnimationDef;
using eng::Animator;
using eng::Object;
using eng::Vec2;
using nlohmann::json;

namespace {

// A chest: closed until opened, opening shows three frames and lifts the lid, then it stays open;
// "CloseChest" from any state shuts it again.
const char* kChest = R"({
  "default": "Closed",
  "states": [
    { "name": "Closed", "frames": ["chest/closed"], "loop": true },
    { "name": "Opening", "frames": ["chest/open_0", "chest/open_1", "chest/open_2"], "fps": 12,
      "next": "Open",
      "tracks": [ { "property": "y", "keys": [ { "t": 0, "v": 0, "ease": "easeOutCubic" }, { "t": 0.25, "v": 40 } ] },
                  { "property": "alpha", "keys": [ { "t": 0, "v": 0.5 }, { "t": 0.25, "v": 1 } ] } ] },
    { "name": "Open", "frames": ["chest/open_2"], "loop": true },
    { "name": "Wobble", "loop": true,
      "tracks": [ { "property": "rotation", "keys": [ { "t": 0, "v": -10 }, { "t": 0.5, "v": 10 }, { "t": 1, "v": -10 } ] } ] }
  ],
  "transitions": [
    { "from": "Closed", "trigger": "OpenChest", "to": "Opening" },
    { "from": "*", "trigger": "CloseChest", "to": "Closed" }
  ]
})";

// Gives each test a fresh object with its Animator already in "Closed". anim is a plain pointer to
// a component added to obj, and nothing here deletes it, so it must not be used once obj is gone.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        obj = std::make_unique<Object>("Chest");
        anim = obj->AddComponent<Animator>();
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on an Animator
        // without a definition.
        ASSERT_TRUE(anim->Load(json::parse(kChest)));
        // Hooked up after Load, so the first picture, "chest/closed", is not in the list and tests
        // can compare the whole list with the changes they caused.
        anim->onPicture = [this](const std::string& p) { pictures.push_back(p); };
    }
    // The default step is one frame at the 12 fps of "Opening": one tick shows the next frame, and
    // three ticks make up its whole 0.25 s.
    void Run(int ticks, float dt = 1 / 12.f) {
        for (int i = 0; i < ticks; ++i) anim->Tick(dt);
    }

    std::unique_ptr<Object> obj;
    Animator* anim = nullptr;
    std::vector<std::string> pictures;
};

}  // namespace

TEST(AnimationDef, ReadsStatesLengthsAndDefaults) {
    std::string error;
    auto def = AnimationDef::FromJson(json::parse(kChest), &error);
    // Stops here on failure, because the lines below dereference def.
    ASSERT_TRUE(def) << error;
    EXPECT_EQ(def->defaultState, "Closed");
    ASSERT_EQ(def->states.size(), 4u);
    EXPECT_FLOAT_EQ(def->Find("Opening")->length, 0.25f);  // three frames at 12 fps, and the last key
    EXPECT_FLOAT_EQ(def->Find("Wobble")->length, 1.f);    // its last key
    EXPECT_EQ(def->Find("Opening")->next, "Open");
    EXPECT_EQ(def->transitions[1].from, "*");

    // Without "default" the first state is the default; "length" wins over frames.
    auto plain = AnimationDef::FromJson(
        json::parse(R"({"states": [{"name": "A", "frames": ["a", "b"], "fps": 4, "length": 2}]})"), &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->defaultState, "A");
    // The two frames at 4 fps would last only 0.5 s, so 2 shows that the written length was taken.
    EXPECT_FLOAT_EQ(plain->states[0].length, 2.f);
}

TEST(AnimationDef, RejectsMalformedDefinitionsWithAReason) {
    // reason is just a piece of the expected message, enough to tell that the right check refused
    // the text while leaving the rest of the wording free.
    struct Case {
        const char* text;
        const char* reason;
    };
    // Every text must be well-formed JSON, because json::parse throws on bad syntax before
    // FromJson is reached. What is wrong is the meaning: a missing name, a link to a state that
    // isn't there, a value of the wrong shape.
    const Case cases[] = {
        {R"([])", "must be an object"},
        {R"({"states": []})", "\"states\""},
        {R"({"states": [{"frames": ["a"]}]})", "\"name\""},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "twice"},
        {R"({"states": [{"name": "A", "frames": ["a"], "fps": 0}]})", "fps"},
        {R"({"states": [{"name": "A", "frames": [3]}]})", "picture names"},
        {R"({"states": [{"name": "A", "next": "B"}]})", "next"},
        {R"({"states": [{"name": "A"}], "default": "B"})", "default"},
        {R"({"states": [{"name": "A"}], "transitions": [{"trigger": "T", "to": "B"}]})", "\"to\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "B", "trigger": "T", "to": "A"}]})", "\"from\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "A"}]})", "trigger"},
        {R"({"states": [{"name": "A", "tracks": [{"property": "colour", "keys": [{"t": 0, "v": 1}]}]}]})",
         "colour"},
        {R"({"states": [{"name": "A", "tracks": [{"property": "x", "keys": []}]}]})", "keys"},
        {R"({"states": [{"name": "A", "tracks": [{"property": "x", "keys": [{"v": 1}]}]}]})", "\"t\""},
        {R"({"states": [{"name": "A", "tracks": [{"property": "x", "keys": [{"t": 0, "v": [1, 2]}]}]}]})",
         "\"v\""},
        {R"({"states": [{"name": "A", "tracks": [{"property": "position", "keys": [{"t": 0, "v": [1]}]}]}]})",
         "[x, y]"},
        {R"({"states": [{"name": "A", "tracks": [{"property": "x", "keys": [{"t": 0, "v": 1, "ease": "wobbly"}]}]}]})",
         "easing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew for each case, so a message left by the previous one can't satisfy the search
        // below.
        std::string error;
        EXPECT_FALSE(AnimationDef::FromJson(json::parse(c.text), &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// A key's easing shapes the stretch from that key to the next one, and times outside the keys take
// the value of the nearest end key.
TEST(AnimationDef, TrackSamplesBetweenKeysWithTheirEasing) {
    eng::AnimTrack t;
    t.keys = {{0, 0, eng::Ease::Linear}, {1, 10, eng::Ease::InQuad}, {2, 20, eng::Ease::Linear}};
    EXPECT_FLOAT_EQ(t.Sample(-1), 0);
    EXPECT_FLOAT_EQ(t.Sample(0.5f), 5);
    // Halfway from the key at 1 to the key at 2, InQuad turns 0.5 into 0.25, giving 10 + 10 * 0.25
    // = 12.5. Using the later key's Linear would give 15.
    EXPECT_FLOAT_EQ(t.Sample(1.5f), 12.5f);
    EXPECT_FLOAT_EQ(t.Sample(2), 20);
    EXPECT_FLOAT_EQ(t.Sample(9), 20);
}

TEST_F(AnimatorTest, StartsInTheDefaultStateWithItsPicture) {
    EXPECT_EQ(anim->currentState(), "Closed");
    EXPECT_EQ(anim->currentPicture(), "chest/closed");
    // "Closed" loops on a single frame, so time passes without a state end or a picture change,
    // and onPicture must stay silent.
    Run(10);
    EXPECT_EQ(anim->currentState(), "Closed");
    EXPECT_TRUE(pictures.empty()) << "the picture did not change";
}

TEST_F(AnimatorTest, TriggerFiresItsTransitionAndFramesFollowTheFrameRate) {
    anim->SetTrigger("OpenChest");
    EXPECT_EQ(anim->currentState(), "Closed") << "triggers are taken on the next tick";
    // A tick of zero length takes the trigger without moving time on, which leaves the new state
    // exactly on its first frame. Taking the transition also uses the trigger up.
    anim->Tick(0);
    EXPECT_EQ(anim->currentState(), "Opening");
    EXPECT_FALSE(anim->IsTriggerSet("OpenChest"));
    EXPECT_EQ(anim->currentPicture(), "chest/open_0");
    Run(1);
    EXPECT_EQ(anim->currentPicture(), "chest/open_1");
    Run(1);
    EXPECT_EQ(anim->currentPicture(), "chest/open_2");
    EXPECT_EQ(pictures, (std::vector<std::string>{"chest/open_0", "chest/open_1", "chest/open_2"}));
}

// "Opening" lasts three ticks: after two, 2/12 s have passed and it still plays; the third reaches
// the end, reports it and follows "next". "Open" loops, so the 30 ticks after that must add no
// further end report.
TEST_F(AnimatorTest, NonLoopingStateEndsOnceAndMovesToItsNext) {
    std::vector<std::string> ended;
    anim->onStateEnd = [&](const std::string& s) { ended.push_back(s); };
    anim->Play("Opening");
    Run(2);
    EXPECT_EQ(anim->currentState(), "Opening");
    Run(1);  // 0.25 s: the end
    EXPECT_EQ(ended, std::vector<std::string>{"Opening"});
    EXPECT_EQ(anim->currentState(), "Open");
    Run(30);
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(anim->currentPicture(), "chest/open_2");
}

TEST_F(AnimatorTest, StateEndCallbackMayPlayAnotherState) {
    // "Opening" has "Open" as its next state. A Play made inside the callback must win over that
    // link, or the Animator would leave "Wobble" as soon as the callback returned.
    anim->onStateEnd = [&](const std::string&) { anim->Play("Wobble"); };
    anim->Play("Opening");
    Run(3);
    EXPECT_EQ(anim->currentState(), "Wobble");
}

// A trigger that no transition of the current state uses stays set instead of being dropped. It
// takes effect once a state that uses it is reached, unless ResetTrigger clears it first.
TEST_F(AnimatorTest, TriggerWaitsForAStateThatUsesIt) {
    anim->Play("Open");
    anim->SetTrigger("OpenChest");  // no transition from Open
    Run(3);
    EXPECT_EQ(anim->currentState(), "Open");
    EXPECT_TRUE(anim->IsTriggerSet("OpenChest"));
    anim->SetTrigger("CloseChest");  // from any state
    // One transition is taken per tick here: this tick goes to "Closed", and the waiting
    // "OpenChest" fires on the next tick, not in the same one.
    Run(1);
    EXPECT_EQ(anim->currentState(), "Closed");
    Run(1);
    EXPECT_EQ(anim->currentState(), "Opening") << "the waiting trigger is used once Closed";

    anim->Play("Open");
    anim->SetTrigger("OpenChest");
    // The same wait as above, but the trigger is cleared before "Closed" is reached, so nothing is
    // left to open the chest.
    anim->ResetTrigger("OpenChest");
    anim->Play("Closed");
    Run(2);
    EXPECT_EQ(anim->currentState(), "Closed");
}

TEST_F(AnimatorTest, SpeedScalesPlaybackAndZeroHoldsIt) {
    anim->speed = 0;
    anim->Play("Opening");
    Run(20);
    EXPECT_EQ(anim->currentPicture(), "chest/open_0");
    EXPECT_EQ(anim->currentState(), "Opening");
    anim->SetSpeed(2);
    // One tick at speed 2 is 2/12 s, which is the third frame at 12 fps and two thirds of the 0.25
    // s length.
    Run(1);
    EXPECT_EQ(anim->currentPicture(), "chest/open_2");
    EXPECT_NEAR(anim->normalizedTime(), 2 / 3.f, 1e-4f);
}

// Position tracks are offsets added to the place where the object rests, not absolute positions,
// so one definition works wherever the object stands. The rest position has to be set before Play
// for the offsets to start from it.
TEST_F(AnimatorTest, TracksMoveFromWhereTheObjectRestsAndPutItBack) {
    obj->rect().anchoredPosition = {100, -200};
    bool alphaSeen = false;
    anim->onAlpha = [&](float a) { alphaSeen = a > 0.5f && a < 1.f; };
    anim->Play("Opening");
    EXPECT_EQ(obj->rect().anchoredPosition, Vec2(100, -200));
    // The first key applies as soon as Play returns, without waiting for a tick.
    EXPECT_FLOAT_EQ(anim->alpha(), 0.5f);
    Run(1);  // a third of the way, eased out
    // easeOutCubic at one third is 1 - (2/3)^3, about 0.704, so the lid is lifted by about 28.1
    // and y is near -171.9.
    float third = 1.f / 3.f, eased = 1 - (1 - third) * (1 - third) * (1 - third);
    EXPECT_NEAR(obj->rect().anchoredPosition.y, -200 + 40 * eased, 1e-3f);
    EXPECT_EQ(obj->rect().anchoredPosition.x, 100);
    EXPECT_TRUE(alphaSeen);
    Run(1);
    // Open has no position track: the lid offset goes, the object is where it rested.
    Run(1);
    EXPECT_EQ(anim->currentState(), "Open");
    EXPECT_EQ(obj->rect().anchoredPosition, Vec2(100, -200));
    // "Open" has no alpha track either, so alpha goes back to full instead of keeping the last
    // value it was given.
    EXPECT_FLOAT_EQ(anim->alpha(), 1.f);

    // The object moved by game code between plays rests at its new place.
    obj->rect().anchoredPosition = {0, 0};
    // With 1 as the second argument the last key's offset of 40 applies at once. Added to the new
    // rest y of 0 it gives 40; a rest position remembered from the first play would give -160.
    anim->Play("Opening", 1.f);
    EXPECT_NEAR(obj->rect().anchoredPosition.y, 40, 1e-4f);
}

TEST_F(AnimatorTest, LoopingTrackWrapsAround) {
    anim->Play("Wobble");
    EXPECT_FLOAT_EQ(obj->rect().localRotation, -10);
    Run(6, 1 / 12.f);
    // Six ticks are 0.5 s, the time of the middle key.
    EXPECT_NEAR(obj->rect().localRotation, 10, 1e-3f);
    Run(9, 1 / 12.f);  // 1.25 s: a quarter into the second round
    // Wrapped to 0.25 s, the time lies halfway between the keys -10 and 10, hence 0.
    EXPECT_NEAR(obj->rect().localRotation, 0, 1e-3f);
    EXPECT_EQ(anim->currentState(), "Wobble");
}

TEST_F(AnimatorTest, UnknownStateIsIgnored) {
    anim->Play("Opening");
    anim->Play("Exploding");
    EXPECT_EQ(anim->currentState(), "Opening");
    // An empty state list is refused, and Load must return false without touching the definition
    // that is playing.
    EXPECT_FALSE(anim->Load(json::parse(R"({"states": []})")));
    EXPECT_EQ(anim->currentState(), "Opening") << "a bad definition leaves the old one";
}

TEST(AnimatorLoad, FromAFileAndByContentName) {
    Object o("Star");
    auto* a = o.AddComponent<Animator>();
    ASSERT_TRUE(a->LoadFile(std::string(QUORREL_TEST_DIR) + "/anim/data/anim/pop.json"));
    EXPECT_EQ(a->currentState(), "Idle");
    EXPECT_FALSE(a->LoadFile(std::string(QUORREL_TEST_DIR) + "/anim/data/anim/none.json"));

    // The roots are global, so the old ones are kept and put back. The checks in between are
    // EXPECTs, because a failed ASSERT would return from the test with the roots still swapped.
    auto roots = eng::Resources::Roots();
    eng::Resources::SetRoots({std::string(QUORREL_TEST_DIR) + "/anim/data"});
    Object p("Star2");
    auto* b = p.AddComponent<Animator>();
    // A JSON string, unlike an object, names a definition to be looked up under the resource
    // roots.
    EXPECT_TRUE(b->Load(json("pop")));
    EXPECT_FALSE(b->Load(json("nothing_here")));
    eng::Resources::SetRoots(roots);
    ASSERT_NE(b->definition(), nullptr);
    b->SetTrigger("Pop");
    b->Tick(0.1f);
    EXPECT_EQ(b->currentState(), "Pop");
    EXPECT_EQ(b->currentPicture(), "fx/pop_1");
    // The picture and both scales come from the loaded data file, so a change to its frames or
    // keys must be matched here.
    EXPECT_FLOAT_EQ(p.rect().localScale.x, 0.75f);
    EXPECT_FLOAT_EQ(p.rect().localScale.y, 0.5f);
}

TEST(AnimatorLoad, LayoutBindsAnInlineDefinitionAndSpeed) {
    json node = json::parse(R"({
      "name": "Flash",
      "components": [ { "type": "Animator", "speed": 2,
        "animation": { "states": [ { "name": "Off", "loop": true },
                                   { "name": "On", "length": 0.5, "next": "Off" } ],
                       "transitions": [ { "trigger": "Flash", "to": "On" } ] } } ]
    })");
    auto built = eng::Layout::BuildNode(node, "test");
    ASSERT_TRUE(built) << (built.errors.empty() ? "" : built.errors[0]);
    ASSERT_EQ(built.roots.size(), 1u);
    auto* a = built.roots[0]->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->speed, 2);
    a->SetTrigger("Flash");
    // The tick that takes the trigger also moves the new state on: 0.1 s at speed 2 puts "On" at
    // 0.2 s of its 0.5 s. The transition names no "from" and fires from "Off".
    a->Tick(0.1f);
    EXPECT_EQ(a->currentState(), "On");
    a->Tick(0.2f);  // 0.6 s of the state at double speed
    EXPECT_EQ(a->currentState(), "Off");

    // Copies carry the definition along.
    json copy = eng::Layout::Serialize(*built.roots[0]);
    // The copy is built from the serialized node alone, so being in "Off" shows that the inline
    // states were written out with it.
    auto again = eng::Layout::BuildNode(copy, "copy");
    ASSERT_TRUE(again);
    EXPECT_EQ(again.roots[0]->GetComponent<Animator>()->currentState(), "Off");
}
