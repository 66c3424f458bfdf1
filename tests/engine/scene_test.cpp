/*
 * Builds object trees in code and from JSON layouts written by the test, then checks lifecycle
 * order, lookup, copying, error texts and rectangle placement. The scene tests read a shared log
 * that Probe components append to, so the order of entries is the order of calls. The layout tests
 * call Layout::Build directly and inspect the roots and errors it returns, without loading a scene
 * into the world. Component types used in layouts are registered by a macro and take their fields
 * through bind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/scene/Binder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Ease.h"

using namespace eng;

namespace {
// Shared by all Probes in the process, so each Scene test clears it before it creates its world.
std::vector<std::string> gLog;

// Records its lifecycle calls and, when asked, what its reference saw at Awake.
class Probe : public Component {
public:
    std::string tag;
    Object* other = nullptr;
    // The names given here are the JSON keys a layout may use; another key, such as "tagg", is
    // reported as unknown.
    void bind(Binder& b) override {
        b.value("tag", tag);
        b.ref("other", other);
    }
    void Awake() override {
        // The component count shows how complete the other object is at this moment. Without a
        // reference only the tag is logged.
        gLog.push_back("awake " + tag + (other ? " sees " + other->name() + ":" + std::to_string(other->components().size()) : ""));
    }
    void Start() override { gLog.push_back("start " + tag); }
    void Update() override { gLog.push_back("update " + tag); }
    void LateUpdate() override { gLog.push_back("late " + tag); }
    void OnDestroy() override { gLog.push_back("destroy " + tag); }
    void OnApplicationQuit() override { gLog.push_back("quit " + tag); }
};
QUORREL_COMPONENT(Probe);
}  // namespace

TEST(Scene, EveryComponentIsCreatedAndBoundBeforeAnyAwakesAndAllAwakeBeforeAnyStarts) {
    gLog.clear();
    TestWorld tw;
    // A names B although B comes later in the file, so the reference can be resolved only once
    // both objects exist.
    tw.Write("layouts/scenes/S.json", R"({"roots": [
        {"name": "A", "components": [{"type": "Probe", "tag": "a", "other": "/B"}]},
        {"name": "B", "components": [{"type": "Probe", "tag": "b"}, {"type": "Probe", "tag": "b2"}]}]})");
    // Awake runs within the load itself; the three entries checked next are there before any
    // frame.
    tw.world.LoadScene("S");
    // A's reference reaches B, which already carries both its components when A awakes.
    ASSERT_EQ(gLog.size(), 3u);
    EXPECT_EQ(gLog[0], "awake a sees B:2");
    tw.Frames(1);
    // Skips the three awake entries. The ASSERT above matters here, as begin() + 3 would be
    // invalid on a shorter log.
    std::vector<std::string> frame(gLog.begin() + 3, gLog.end());
    // Each phase goes through all components before the next phase begins, in scene order and then
    // in component order.
    EXPECT_EQ(frame, (std::vector<std::string>{"start a", "start b", "start b2", "update a", "update b", "update b2",
                                               "late a", "late b", "late b2"}));
}

TEST(Scene, InactiveObjectsAwakeWhenFirstActivatedAndDestroyWaitsForTheEndOfTheFrame) {
    gLog.clear();
    TestWorld tw;
    Object* root = tw.world.CreateRoot("Root");
    Object* child = root->AddChild("Child");
    // Switched off before the Probe is added; on an active object the Probe would awake before its
    // tag is set.
    child->SetActive(false);
    auto* p = child->AddComponent<Probe>();
    p->tag = "c";
    EXPECT_TRUE(gLog.empty());
    // Awake runs inside SetActive, with no frame in between, and sees the tag set above.
    child->SetActive(true);
    EXPECT_EQ(gLog, std::vector<std::string>{"awake c"});

    // The raw child pointer dangles once the frame ends, so only the weak handle may be asked
    // afterwards.
    Weak<Object> weak(child);
    child->Destroy();
    EXPECT_TRUE(weak);                      // still there during the frame
    EXPECT_EQ(root->Find("Child"), nullptr);  // but no longer found by name
    tw.Frames(1);
    EXPECT_FALSE(weak);
    EXPECT_EQ(gLog.back(), "destroy c");
}

TEST(Scene, DelayedDestroyAndSceneLoadsKeepPersistentRoots) {
    gLog.clear();
    TestWorld tw;
    tw.Write("layouts/scenes/One.json", R"({"roots": [{"name": "Keep"}, {"name": "Gone"}]})");
    tw.Write("layouts/scenes/Two.json", R"({"roots": [{"name": "Fresh"}]})");
    tw.world.LoadScene("One");
    tw.world.Find("Keep")->DontDestroyOnLoad();
    Object* timed = tw.world.Find("Keep")->AddChild("Timed");
    Weak<Object> weak(timed);
    // 0.5 s is 30 frames of 1/60 s. The object must exist after 29 and be gone after 31, which
    // leaves open on which of the two last frames it goes.
    timed->Destroy(0.5f);
    tw.Frames(29);
    EXPECT_TRUE(weak);
    tw.Frames(2);
    EXPECT_FALSE(weak);

    // Loading replaces the roots of the first scene except the one marked to persist.
    tw.world.LoadScene("Two");
    EXPECT_NE(tw.world.Find("Keep"), nullptr);
    EXPECT_EQ(tw.world.Find("Gone"), nullptr);
    EXPECT_NE(tw.world.Find("Fresh"), nullptr);
    EXPECT_EQ(tw.world.sceneName(), "Two");
}

TEST(Scene, PathsSiblingOrderAndCopies) {
    gLog.clear();
    TestWorld tw;
    Object* root = tw.world.CreateRoot("Canvas");
    Object* menu = root->AddChild("Menu");
    Object* play = menu->AddChild("Play");
    auto* p = play->AddComponent<Probe>();
    p->tag = "orig";
    p->other = menu;
    menu->AddChild("Second");
    // From the world a path starts with the root's name; from an object it is relative, and ".."
    // climbs to the parent.
    EXPECT_EQ(tw.world.Find("Canvas/Menu/Play"), play);
    EXPECT_EQ(play->FindPath("../Second"), menu->Find("Second"));
    EXPECT_EQ(play->Path(), "Canvas/Menu/Play");
    // Play was added first, at index 0, with Second at 1; moving it last swaps them.
    play->SetAsLastSibling();
    EXPECT_EQ(play->siblingIndex(), 1);

    // A copy carries the authored fields; a reference outside the copy keeps pointing outside.
    // Registered by name only when created from a layout, so build the original that way too.
    tw.Write("layouts/templates/Row.json", R"({"name": "Row", "children": [{"name": "Icon"}],
        "components": [{"type": "Probe", "tag": "row", "other": "Icon"}]})");
    Object* row = tw.world.Instantiate("templates/Row", menu);
    ASSERT_NE(row, nullptr);
    // This overload copies a live object, unlike the call above, which builds from a layout file.
    Object* copy = tw.world.Instantiate(*row, menu);
    ASSERT_NE(copy, nullptr);
    auto* cp = copy->GetComponent<Probe>();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->tag, "row");
    // The row and its copy each have their own Icon, so a plain copy of the pointer would fail
    // here.
    EXPECT_EQ(cp->other, copy->Find("Icon"));  // re-pointed inside the copy
}

TEST(Scene, QuitReachesEveryAwokenComponent) {
    gLog.clear();
    TestWorld tw;
    Object* root = tw.world.CreateRoot("R");
    root->AddComponent<Probe>()->tag = "r";
    // Quit calls the components at once; no frame is run before the log is checked.
    tw.world.Quit();
    EXPECT_EQ(gLog.back(), "quit r");
    EXPECT_TRUE(tw.world.quitRequested());
}

TEST(Layout, ErrorsNameTheFileTheLineAndTheField) {
    TestWorld tw;
    // The stray second comma stands on the third line of the text, hence "Bad.json:3" below.
    tw.Write("layouts/scenes/Bad.json", "{\n \"roots\": [\n  {\"name\": \"A\",, }\n ]\n}");
    auto r = Layout::Build("scenes/Bad");
    ASSERT_FALSE(r.errors.empty());
    EXPECT_NE(r.errors[0].find("Bad.json:3"), std::string::npos) << r.errors[0];

    // Four separate mistakes in one file: building must go on after each so that all four are
    // reported.
    tw.Write("layouts/scenes/Fields.json", R"({"roots": [{"name": "A", "colour": 1,
        "components": [{"type": "Probe", "tagg": "x"}, {"type": "NoSuchThing"}, {"type": "Probe", "other": "Missing/Path"}]}]})");
    auto f = Layout::Build("scenes/Fields");
    std::string all;
    // Joined into one text, so the checks do not depend on the order of the errors.
    for (auto& e : f.errors) all += e + "\n";
    EXPECT_NE(all.find("unknown node field 'colour'"), std::string::npos) << all;
    EXPECT_NE(all.find("unknown field 'tagg'"), std::string::npos) << all;
    EXPECT_NE(all.find("unknown component type 'NoSuchThing'"), std::string::npos) << all;
    EXPECT_NE(all.find("no object at path 'Missing/Path'"), std::string::npos) << all;
}

TEST(Layout, TemplatesNestAndOverridesReachTheirComponents) {
    TestWorld tw;
    tw.Write("layouts/templates/Button.json", R"({"name": "Button", "rect": {"size": [300, 96]},
        "children": [{"name": "Label", "components": [{"type": "Probe", "tag": "label"}]}]})");
    // The scene node sets anchor and position but no size, so the size must come from the
    // template.
    tw.Write("layouts/scenes/S.json", R"({"roots": [{"name": "Play", "template": "templates/Button",
        "rect": {"anchor": "bottom", "pos": [0, 40]},
        "overrides": [{"path": "Label", "type": "Probe", "fields": {"tag": "play"}}]}]})");
    auto r = Layout::Build("scenes/S");
    // The message is evaluated only on failure, so errors[0] is not read from an empty list.
    ASSERT_TRUE(r) << r.errors[0];
    // The result owns the roots, and this pointer is valid only as long as r lives.
    Object* play = r.roots[0].get();
    EXPECT_EQ(play->name(), "Play");
    EXPECT_EQ(play->rect().sizeDelta, (Vec2{300, 96}));
    EXPECT_EQ(play->rect().anchorMin, (Vec2{0.5f, 0}));
    EXPECT_EQ(play->Find("Label")->GetComponent<Probe>()->tag, "play");

    // The template names itself, so only the depth limit ends the nesting, with an error in place
    // of endless recursion.
    tw.Write("layouts/templates/Loop.json", R"({"name": "L", "template": "templates/Loop"})");
    auto loop = Layout::Build("templates/Loop");
    ASSERT_FALSE(loop.errors.empty());
    EXPECT_NE(loop.errors[0].find("deeper than 64"), std::string::npos);
}

TEST(Layout, AnchorsPivotsScaleAndRotationPlaceRectangles) {
    TestWorld tw;
    tw.world.SetCanvasSize({600, 1000});
    Object* full = tw.world.CreateRoot("Full");
    full->rect().anchorMin = {0, 0};
    full->rect().anchorMax = {1, 1};
    full->rect().sizeDelta = {0, 0};
    Object* topRight = full->AddChild("TR");
    topRight->rect().anchorMin = topRight->rect().anchorMax = {1, 1};
    // The pivot is the rectangle's own upper right corner, placed at (590, 980). The centre lies
    // half of 100 by 50 to the left and below, at (540, 955).
    topRight->rect().pivot = {1, 1};
    topRight->rect().sizeDelta = {100, 50};
    topRight->rect().anchoredPosition = {-10, -20};
    Vec2 c = topRight->WorldCenter();
    EXPECT_NEAR(c.x, 600 - 10 - 50, 1e-3);
    EXPECT_NEAR(c.y, 1000 - 20 - 25, 1e-3);

    // Scale and rotation turn about the pivot: a child at the parent's right edge swings round.
    Object* spun = full->AddChild("Spun");
    spun->rect().sizeDelta = {200, 200};
    // Degrees, with positive turns going anticlockwise, since y points up.
    spun->rect().localRotation = 90;
    spun->rect().localScale = {2, 2};
    Object* edge = spun->AddChild("Edge");
    edge->rect().anchorMin = edge->rect().anchorMax = {1, 0.5f};
    edge->rect().sizeDelta = {0, 0};
    Vec2 e = edge->WorldCenter();
    EXPECT_NEAR(e.x, 300, 1e-3);
    EXPECT_NEAR(e.y, 500 + 200, 1e-3);  // 100 units right of the pivot, doubled, turned to point up
}

namespace {
class Eased : public Component {
public:
    Ease ease = Ease::Linear;
    // The enumeration is read by name: "easeOutCubic" in the layout gives Ease::OutCubic.
    void bind(Binder& b) override { b.value("ease", ease); }
};
QUORREL_COMPONENT(Eased);
}  // namespace

TEST(Layout, EnumerationsWithNamesBindFromText) {
    TestWorld tw;
    tw.Write("layouts/scenes/E.json", R"({"roots": [{"name": "A", "components": [{"type": "Eased", "ease": "easeOutCubic"}]},
        {"name": "B", "components": [{"type": "Eased", "ease": "wobbly"}]}]})");
    auto r = Layout::Build("scenes/E");
    // The bad name on B costs one error but not the object: both roots are still built.
    ASSERT_EQ(r.roots.size(), 2u);
    EXPECT_EQ(r.roots[0]->GetComponent<Eased>()->ease, Ease::OutCubic);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("unknown name \"wobbly\""), std::string::npos) << r.errors[0];
}
