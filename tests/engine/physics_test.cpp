/*
 * Loads small scenes from JSON text into a TestWorld, advances them frame by frame and checks
 * where bodies end up and what they touch. Load and Dropped build the scenes; PivotOf reads an
 * object's place in the canvas, to be compared with its Body. Dynamic bodies move their objects,
 * while static and kinematic ones also follow objects moved by code. A change to an object's rect
 * reaches its shape only at the next step, which is why a frame is run between such a change and
 * its check. One call of Frames(60) covers one second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Registry.h"
#include "tests/engine/TestWorld.h"

using namespace eng;

namespace {

// A floor across the bottom of the canvas and whatever the test drops on it.
constexpr const char* kFloor = R"({"name": "Floor", "rect": {"anchor": "bottom-left", "pos": [300, 50], "size": [600, 100]},
    "components": [{"type": "Body", "bodyType": "static"}, {"type": "BoxCollider", "size": [600, 100]}]})";

// Several nodes are passed as one string, with the commas between them supplied by the caller.
std::string Scene(const std::string& nodes) { return std::string(R"({"roots": [)") + nodes + "]}"; }

// Returns the last root, or null when the scene has none. The check is an EXPECT because ASSERT
// needs a function returning void, and front() is evaluated only on failure, when the list is not
// empty.
Object* Load(TestWorld& tw, const std::string& nodes, const std::string& scene = "P") {
    tw.Write("layouts/scenes/" + scene + ".json", Scene(nodes));
    tw.world.LoadScene(scene);
    EXPECT_TRUE(tw.world.sceneErrors().empty()) << tw.world.sceneErrors().front();
    return tw.world.roots().empty() ? nullptr : tw.world.roots().back().get();
}

// `extra` is spliced in right after the Body's type, so it must be empty or begin with a comma.
// The position is that of the centre: a 40 unit box dropped at y 400 spans 380 to 420.
std::string Dropped(const std::string& name, float x, float y, const std::string& extra = "",
                    const std::string& collider = R"({"type": "BoxCollider", "size": [40, 40]})") {
    return R"({"name": ")" + name + R"(", "rect": {"anchor": "bottom-left", "pos": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(], "size": [40, 40]}, "components": [{"type": "Body")" + extra + "}, " + collider + "]}";
}

Vec2 PivotOf(Object* o) { return o->WorldTransform().Apply({0, 0}); }

}  // namespace

TEST(Physics, LayoutsThatCannotMakeAShapeFailNamingTheLayoutAndTheObject) {
    // `says` is a fragment of the expected message, not the whole of it. In the convex case the
    // point (8,2) lies inside the triangle of the other three, which dents the outline.
    struct Case {
        const char* components;
        const char* says;
    } cases[] = {
        {R"([{"type": "BoxCollider", "size": [10, 10]}])", "needs a Body on the same object"},
        {R"([{"type": "Body"}, {"type": "BoxCollider", "size": [-10, 10]}])", "size must be positive"},
        {R"([{"type": "Body"}, {"type": "BoxCollider", "size": [10, 0]}])", "size must be positive"},
        {R"([{"type": "Body"}, {"type": "CircleCollider", "radius": -1}])", "radius must be positive"},
        {R"([{"type": "Body"}, {"type": "PolygonCollider", "points": [[0,0],[10,0]]}])", "at least 3 points"},
        {R"([{"type": "Body"}, {"type": "PolygonCollider", "points": [[0,0],[10,0],[20,0]]}])", "in a line"},
        {R"([{"type": "Body"}, {"type": "PolygonCollider", "points": [[0,0],[10,0],[10,10],[8,2]]}])", "convex"},
        {R"([{"type": "Body"}, {"type": "EdgeCollider", "points": [[0,0],[0,0],[5,5]]}])", "closer than 1 unit"},
        {R"([{"type": "Body"}, {"type": "EdgeCollider", "points": [[0,0]]}])", "at least 2 points"},
        {R"([{"type": "Body", "mass": -2}, {"type": "CircleCollider"}])", "mass must not be negative"},
        {R"([{"type": "Body", "bodyType": "floating"}])", "unknown name"},
    };
    // A fresh world for each case keeps one layout's errors out of the next one's check.
    for (auto& c : cases) {
        TestWorld tw;
        tw.Write("layouts/scenes/Bad.json",
                 Scene(std::string(R"({"name": "Stage", "children": [{"name": "Crate", "components": )") + c.components + "}]}"));
        tw.world.LoadScene("Bad");
        // The errors are joined so that the checks depend neither on their number nor on their
        // order.
        std::string all;
        for (auto& e : tw.world.sceneErrors()) all += e + "\n";
        EXPECT_NE(all.find(c.says), std::string::npos) << c.components << "\n" << all;
        EXPECT_NE(all.find("Bad.json"), std::string::npos) << all;
        EXPECT_NE(all.find("Stage/Crate"), std::string::npos) << all;
    }
    // A good polygon, wound either way, and a good line load cleanly.
    TestWorld tw;
    // The check is the expectation inside Load. These polygon points run clockwise; the pile test
    // further down uses a counter-clockwise one.
    Load(tw, R"({"name": "A", "components": [{"type": "Body"}, {"type": "PolygonCollider", "points": [[0,0],[0,20],[20,0]]}]},
               {"name": "B", "components": [{"type": "Body", "bodyType": "static"}, {"type": "EdgeCollider", "points": [[0,0],[50,10],[90,0]]}]})");
}

TEST(Physics, ABoxFallsOntoTheFloorRestsThereAndReportsTheTouchBelowIt) {
    TestWorld tw;
    Load(tw, std::string(kFloor) + "," + Dropped("Crate", 300, 400));
    Object* crate = tw.world.Find("Crate");
    ASSERT_NE(crate, nullptr);
    auto* body = crate->GetComponent<Body>();
    auto* box = crate->GetComponent<BoxCollider>();
    Contact none[2];
    EXPECT_EQ(box->GetContacts(none), 0);  // in the air
    // A third of a second: the crate has fallen about 55 units and moves at about 327 units/s,
    // well past both limits below.
    tw.Frames(20);
    EXPECT_LT(PivotOf(crate).y, 400.f);  // the object follows its body down
    EXPECT_LT(body->velocity().y, -100.f);
    // Three seconds in all. The 280 units to the floor take about 0.75 s, which leaves the rest
    // for settling.
    tw.Frames(160);
    // Resting on the floor's top (y 100): its centre half its height above it.
    EXPECT_NEAR(PivotOf(crate).y, 120.f, 1.5f);
    EXPECT_NEAR(body->velocity().y, 0.f, 1.f);
    EXPECT_NEAR(PivotOf(crate).x, 300.f, 0.01f);
    Contact touches[4];
    int n = box->GetContacts(touches);
    // A box lying flat can touch at more than one point, so the count is only bounded from below.
    // It has to be an ASSERT, because touches[0] is read next.
    ASSERT_GE(n, 1);
    EXPECT_EQ(touches[0].other->object(), tw.world.Find("Floor"));
    EXPECT_NEAR(touches[0].point.y, 100.f, 2.f);
    EXPECT_NEAR(touches[0].normal.y, -1.f, 1e-3f);  // from the crate towards the floor
    EXPECT_TRUE(box->IsTouching(*tw.world.Find("Floor")->GetComponent<BoxCollider>()));
    // A buffer of one takes one.
    EXPECT_EQ(box->GetContacts(std::span<Contact>(touches, 1)), 1);
}

TEST(Physics, BodySettingsShapeTheFall) {
    TestWorld tw;
    // The bodies stand 100 units apart and are 40 wide, so none disturbs another's fall.
    Load(tw, Dropped("Light", 100, 800, R"(, "gravityScale": 0)") + "," +
                 Dropped("Heavy", 200, 800, R"(, "gravityScale": 2)") + "," + Dropped("Plain", 300, 800) + "," +
                 Dropped("Dragged", 400, 800, R"(, "linearDrag": 5)") + "," +
                 Dropped("Held", 500, 800, R"(, "freezeY": true)"));
    tw.Frames(30);
    auto y = [&](const char* n) { return PivotOf(tw.world.Find(n)).y; };
    EXPECT_FLOAT_EQ(y("Light"), 800.f);
    EXPECT_FLOAT_EQ(y("Held"), 800.f);
    EXPECT_LT(y("Heavy"), y("Plain"));
    EXPECT_GT(y("Dragged"), y("Plain"));
    // Half a second of 981 units/s² is about 123 units, twice that at gravity scale 2.
    EXPECT_NEAR(800.f - y("Plain"), 0.5f * 981.f * 0.25f, 8.f);
    // Stepping differs a little from the exact formula: with velocity updated before position, 30
    // steps give about 126.7 units instead of 122.6. That gap doubles with the gravity scale, and
    // so does the tolerance.
    EXPECT_NEAR(800.f - y("Heavy"), 2 * 0.5f * 981.f * 0.25f, 16.f);

    // Mass: the same push moves a heavier body less.
    auto* a = tw.world.Find("Light")->GetComponent<Body>();
    a->SetMass(1);
    // The comma operator applies the impulse first and then reads the velocity. "Light" has no
    // gravity and starts at rest, so the reading is the push alone.
    float v1 = (a->AddImpulse({100, 0}), a->velocity().x);
    // Without this reset the second reading would include the speed from the first push. With mass
    // 4 the same impulse gives a quarter of the speed.
    a->SetVelocity({0, 0});
    a->SetMass(4);
    EXPECT_FLOAT_EQ(a->currentMass(), 4.f);
    float v4 = (a->AddImpulse({100, 0}), a->velocity().x);
    EXPECT_NEAR(v1, 4 * v4, 1e-3f);
}

TEST(Physics, VelocityIsInCanvasUnitsAndKinematicAndStaticBodiesFollowTheirObjects) {
    TestWorld tw;
    Load(tw, Dropped("Slider", 100, 600, R"(, "bodyType": "kinematic")") + "," +
                 Dropped("Post", 300, 600, R"(, "bodyType": "static")"));
    Object* slider = tw.world.Find("Slider");
    slider->GetComponent<Body>()->SetVelocity({120, 0});
    tw.Frames(60);
    // 120 units/s for 60 frames takes it from 100 to 220.
    EXPECT_NEAR(PivotOf(slider).x, 220.f, 0.5f);
    EXPECT_NEAR(slider->GetComponent<Body>()->velocity().x, 120.f, 1e-3f);

    // Code moves the static post; its shape follows at the next step.
    Object* post = tw.world.Find("Post");
    post->rect().anchoredPosition = {500, 600};
    tw.Frames(1);
    EXPECT_NEAR(post->GetComponent<Body>()->position().x, 500.f, 1e-3f);
}

TEST(Physics, ContactsAreFoundBetweenBodiesTheSolverWouldNotPairAndTriggersAreFiltered) {
    TestWorld tw;
    // A kinematic figure moved by code onto a static spike and into a trigger zone.
    Load(tw, Dropped("Ninja", 100, 500, R"(, "bodyType": "kinematic")") + "," +
                 Dropped("Spike", 300, 500, R"(, "bodyType": "static")") + "," +
                 Dropped("Zone", 300, 500, R"(, "bodyType": "static")",
                         R"({"type": "CircleCollider", "radius": 30, "trigger": true})"));
    Object* ninja = tw.world.Find("Ninja");
    auto* co = ninja->GetComponent<BoxCollider>();
    tw.Frames(1);
    Contact c[4];
    EXPECT_EQ(co->GetContacts(c), 0);
    // The ninja now spans x 270 to 310 and the spike 280 to 320, so they overlap by 30 units. The
    // frame after this brings the shape along.
    ninja->rect().anchoredPosition = {290, 500};
    tw.Frames(1);
    int n = co->GetContacts(c);
    ASSERT_GE(n, 2);
    EXPECT_EQ(c[0].other->object()->name(), "Spike");  // in the order they were made
    EXPECT_EQ(c[n - 1].other->object()->name(), "Zone");
    EXPECT_LT(c[0].separation, 0.f);
    // Without triggers, only the spike.
    int solid = co->GetContacts(c, {.triggers = false});
    // This only shows that no trigger slips in; it would pass with no contacts at all. The Overlap
    // counts below show that the spike is still found.
    for (int i = 0; i < solid; ++i) EXPECT_EQ(c[i].other->object()->name(), "Spike");
    Collider* over[4];
    // Overlap counts colliders, not contact points: the spike and the zone make two, however many
    // points each touches at.
    EXPECT_EQ(co->Overlap(over), 2);
    EXPECT_EQ(co->Overlap(over, {.triggers = false}), 1);
    EXPECT_EQ(over[0]->object()->name(), "Spike");

    // A collider switched off touches nothing, and nothing touches it.
    tw.world.Find("Spike")->GetComponent<BoxCollider>()->SetEnabled(false);
    tw.Frames(1);
    EXPECT_EQ(co->GetContacts(c, {.triggers = false}), 0);
    tw.world.Find("Spike")->GetComponent<BoxCollider>()->SetEnabled(true);
    tw.Frames(1);
    EXPECT_GE(co->GetContacts(c, {.triggers = false}), 1);
    // Nor does a body out of the simulation.
    ninja->GetComponent<Body>()->SetSimulated(false);
    // No frame is run in between, so leaving the simulation has to clear the contacts at once.
    EXPECT_EQ(co->GetContacts(c), 0);
    EXPECT_EQ(co->Overlap(over), 0);
}

TEST(Physics, ATriggerLetsABodyFallThroughAndAFrozenBodyHoldsStill) {
    TestWorld tw;
    Load(tw, R"({"name": "Net", "rect": {"anchor": "bottom-left", "pos": [300, 300], "size": [600, 40]}, "components": [{"type": "Body", "bodyType": "static"},
        {"type": "BoxCollider", "size": [600, 40], "trigger": true}]},)" + std::string(kFloor) + "," +
                 Dropped("Ball", 300, 500, "", R"({"type": "CircleCollider", "radius": 20})"));
    Object* ball = tw.world.Find("Ball");
    auto* body = ball->GetComponent<Body>();
    // Overlaps are those of the moment and the ball is through the net within several frames, so
    // each frame is checked and one sighting is remembered.
    bool sawNet = false;
    for (int i = 0; i < 120; ++i) {
        tw.Frames(1);
        Collider* over[2];
        int n = ball->GetComponent<CircleCollider>()->Overlap(over);
        // The floor can turn up here as well once the ball lands, hence the check by name.
        for (int k = 0; k < n; ++k) sawNet = sawNet || over[k]->object()->name() == "Net";
    }
    EXPECT_TRUE(sawNet);
    EXPECT_NEAR(PivotOf(ball).y, 120.f, 1.5f);  // through the net, onto the floor

    // Frozen in place the way a game holds a figure for a moment: kinematic, still.
    body->SetType(BodyType::Kinematic);
    // A kinematic body goes on moving at its velocity, so any left over from the fall would carry
    // it away from where it is placed next.
    body->SetVelocity({0, 0});
    ball->rect().anchoredPosition = {300, 400};
    tw.Frames(30);
    EXPECT_NEAR(PivotOf(ball).y, 400.f, 1e-3f);
    body->SetType(BodyType::Dynamic);
    tw.Frames(10);
    EXPECT_LT(PivotOf(ball).y, 400.f);
}

TEST(Physics, BodiesUnderAMovedTurnedParentLandWhereTheSolverPutsThem) {
    TestWorld tw;
    Load(tw, R"({"name": "Map", "rect": {"anchor": "bottom-left", "pos": [100, 200], "size": [600, 600], "rotation": 90}, "children": [)" +
                 Dropped("Wheel", 50, 0, "", R"({"type": "CircleCollider", "radius": 20})") + "]}");
    Object* wheel = tw.world.Find("Map/Wheel");
    ASSERT_NE(wheel, nullptr);
    // Taken in canvas space after the parent's turn is applied, so it can be compared with the
    // body's position directly.
    Vec2 start = PivotOf(wheel);
    tw.Frames(30);
    Vec2 now = PivotOf(wheel);
    // The fall is straight down in the canvas, whatever the parent's turn.
    EXPECT_NEAR(now.x, start.x, 0.05f);
    // Half a second of fall is about 123 units. Were the motion written to the rect without
    // undoing the parent's quarter turn, it would show up sideways, in x.
    EXPECT_LT(now.y, start.y - 100);
    EXPECT_NEAR(now.x, wheel->GetComponent<Body>()->position().x, 0.05f);
    EXPECT_NEAR(now.y, wheel->GetComponent<Body>()->position().y, 0.05f);
}

TEST(Physics, ShapesFollowTheObjectsScaleAndAZeroScaleHasNone) {
    TestWorld tw;
    Load(tw, Dropped("Pop", 300, 500, R"(, "bodyType": "kinematic")") + "," +
                 Dropped("Probe", 345, 500, R"(, "bodyType": "kinematic")", R"({"type": "BoxCollider", "size": [10, 10]})"));
    Object* pop = tw.world.Find("Pop");
    auto* probe = tw.world.Find("Probe")->GetComponent<BoxCollider>();
    tw.Frames(1);
    EXPECT_FALSE(probe->IsTouching(*pop->GetComponent<BoxCollider>()));  // 20 + 5 < 45
    // Doubling the scale takes the half width from 20 to 40. The centres are 45 apart and the
    // probe adds 5, so the edges just meet.
    pop->rect().localScale = {2, 2};
    tw.Frames(1);
    EXPECT_TRUE(probe->IsTouching(*pop->GetComponent<BoxCollider>()));  // 40 + 5 > 45
    pop->rect().localScale = {0, 0};
    tw.Frames(1);
    EXPECT_TRUE(pop->GetComponent<BoxCollider>()->fixtures().empty());
    EXPECT_FALSE(probe->IsTouching(*pop->GetComponent<BoxCollider>()));
    // A size set by code takes effect at once.
    pop->rect().localScale = {1, 1};
    tw.Frames(1);
    // With the scale back at 1, a width of 80 again reaches 40 units. No frame follows, unlike
    // after the scale changes above.
    pop->GetComponent<BoxCollider>()->SetSize({80, 40});
    EXPECT_TRUE(probe->IsTouching(*pop->GetComponent<BoxCollider>()));
    pop->GetComponent<BoxCollider>()->SetSize({-1, 3});  // refused, logged
    // A refused size leaves the previous one in place, in both dimensions or neither.
    EXPECT_FLOAT_EQ(pop->GetComponent<BoxCollider>()->size.x, 80.f);
}

namespace {
struct EventLog {
    std::vector<std::string> lines;
    // Static because the observer is a plain function pointer; the log itself travels through
    // `user`.
    static void Observe(const nlohmann::json& line, void* user) {
        static_cast<EventLog*>(user)->lines.push_back(line.dump());
    }
};
}  // namespace

TEST(Physics, ABodyThatLeavesTheWorldIsParkedOnceAndTold) {
    TestWorld tw;
    Load(tw, Dropped("Lost", 300, 500));
    EventLog log;
    // The observer keeps a pointer to a local, so it must be cleared before `log` goes out of
    // scope.
    Events::SetObserver(&EventLog::Observe, &log);
    auto& physics = PhysicsWorld::Of(tw.world);
    physics.SetBounds({-100, -100, 800, 1400});
    // Four seconds, far longer than the 1.1 or so needed to fall 600 units to the lower edge at y
    // -100, so repeated parking would show in the count.
    tw.Frames(240);
    Events::SetObserver(nullptr, nullptr);
    auto* body = tw.world.Find("Lost")->GetComponent<Body>();
    EXPECT_TRUE(body->parked());
    EXPECT_EQ(body->velocity().y, 0.f);
    int parked = 0;
    for (auto& l : log.lines) parked += l.find("physics.parked") != std::string::npos;
    EXPECT_EQ(parked, 1);
    Vec2 there = PivotOf(tw.world.Find("Lost"));
    EXPECT_LT(there.y, -100.f);
    // At the edge the body moves at roughly 1085 units/s, or 18 a step, so one that stops on
    // crossing stays well within 50 units of it.
    EXPECT_GT(there.y, -150.f);  // stopped just past the edge, not falling on
    tw.Frames(30);
    EXPECT_EQ(PivotOf(tw.world.Find("Lost")).y, there.y);
}

namespace {
// Counts the physics steps it is called on, and pushes its body each step.
struct Pusher : Component {
    int steps = 0;
    void Awake() override {
        // The component is passed along with the callback, which ties the listener to it: the test
        // below relies on its steps stopping once the component is disabled.
        PhysicsWorld::Of(*world()).OnStep(*this, [this](float dt) {
            ++steps;
            EXPECT_FLOAT_EQ(dt, kPhysicsStep);
            // Set anew on each step, so the body covers 60 units in a second, from x 100 to 160.
            obj().GetComponent<Body>()->SetVelocity({60, 0});
        });
    }
};
// Lets a layout name the component as "Pusher", as the test below does.
QUORREL_COMPONENT(Pusher);
}  // namespace

TEST(Physics, TheSolverStepsOnAFixedBeatWhateverTheFrameRate) {
    TestWorld tw;
    Load(tw, R"({"name": "P", "rect": {"anchor": "bottom-left", "pos": [100, 500]}, "components": [{"type": "Body", "gravityScale": 0},
        {"type": "BoxCollider", "size": [10, 10]}, {"type": "Pusher"}]})");
    auto* pusher = tw.world.Find("P")->GetComponent<Pusher>();
    auto& physics = PhysicsWorld::Of(tw.world);
    // One second at 30 frames/s: each frame has to run two steps of a sixtieth.
    for (int i = 0; i < 30; ++i) tw.world.Step(1.f / 30.f);
    EXPECT_EQ(physics.steps(), 60u);
    EXPECT_EQ(pusher->steps, 60);
    EXPECT_NEAR(PivotOf(tw.world.Find("P")).x, 160.f, 0.1f);
    // Each of these frames is half a step long, so the remainder must carry over from frame to
    // frame: 60 frames add 30 steps.
    for (int i = 0; i < 60; ++i) tw.world.Step(1.f / 120.f);
    EXPECT_EQ(physics.steps(), 90u);
    // A long stall is not caught up step by step.
    tw.world.Step(2.f);
    // Two seconds would be 120 steps; at most four are allowed on top of the 90.
    EXPECT_LE(physics.steps(), 94u);
    // A disabled listener is skipped; a destroyed one is let go.
    pusher->SetEnabled(false);
    tw.Frames(3);
    // Three frames make three steps, so the listener has seen all the steps but those.
    EXPECT_EQ(pusher->steps, int(physics.steps() - 3));
}

TEST(Physics, TheSameScriptGivesTheSameMotionAndTheSameTouches) {
    // Each run builds its own world, so nothing but the scene and the frame count goes into the
    // result.
    auto run = [] {
        TestWorld tw;
        std::string nodes = kFloor;
        // Four columns, with each piece 70 units higher and 3 further right than the one before.
        // Piece 5 starts at x 245, above piece 1 at 233, so it lands off centre and the pile
        // tumbles.
        for (int i = 0; i < 12; ++i)
            nodes += "," + Dropped("C" + std::to_string(i), 120.f + float(i % 4) * 110.f + float(i) * 3.f, 300.f + float(i) * 70.f,
                                   R"(, "angularDrag": 0.1)",
                                   i % 2 ? R"({"type": "CircleCollider", "radius": 22, "bounciness": 0.4})"
                                         : R"({"type": "PolygonCollider", "points": [[-20,-20],[20,-20],[0,25]]})");
        Load(tw, nodes);
        std::vector<std::string> trace;
        for (int f = 0; f < 200; ++f) {
            tw.Frames(1);
            for (int i = 0; i < 12; ++i) {
                Object* o = tw.world.Find("C" + std::to_string(i));
                Vec2 p = PivotOf(o);
                Contact c[3];
                int n = o->GetComponent<Collider>()->GetContacts(c);
                // to_string writes six decimals, so motion is compared to a millionth of a unit.
                std::string line = std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                                   std::to_string(o->rect().localRotation) + ":";
                for (int k = 0; k < n; ++k) line += c[k].other->object()->name() + "@" + std::to_string(c[k].point.x) + " ";
                trace.push_back(line);
            }
        }
        return trace;
    };
    auto a = run();
    auto b = run();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "step line " << i;
    // The pile did something worth comparing: pieces touch each other, not only the floor.
    bool pieceOnPiece = false;
    // A first touch follows the colon and later ones a space, so both are searched. "Floor" does
    // not begin with C and cannot match.
    for (auto& l : a) pieceOnPiece = pieceOnPiece || l.find(":C") != std::string::npos || l.find(" C") != std::string::npos;
    EXPECT_TRUE(pieceOnPiece);
}

TEST(Physics, EachSceneHasItsOwnPhysicsAndTheDebugViewDrawsOverIt) {
    TestWorld tw;
    Load(tw, std::string(kFloor) + "," + Dropped("Crate", 300, 400));
    PhysicsWorld* first = PhysicsWorld::Find(tw.world);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->bodies().size(), 2u);
    // The switch is static rather than part of this world, and the view object comes and goes with
    // the next frame. It is turned off again before the scene changes.
    PhysicsWorld::SetDebugView(true);
    tw.Frames(1);
    EXPECT_NE(tw.world.Find("PhysicsDebugView"), nullptr);
    PhysicsWorld::SetDebugView(false);
    tw.Frames(1);
    EXPECT_EQ(tw.world.Find("PhysicsDebugView"), nullptr);

    tw.Write("layouts/scenes/Empty.json", R"({"roots": [{"name": "Nothing"}]})");
    tw.world.LoadScene("Empty");
    // Find returns null for a scene without bodies, so its result has to be checked before use.
    EXPECT_EQ(PhysicsWorld::Find(tw.world), nullptr);
    Load(tw, Dropped("Again", 300, 400), "Q");
    ASSERT_NE(PhysicsWorld::Find(tw.world), nullptr);
    EXPECT_EQ(PhysicsWorld::Find(tw.world)->bodies().size(), 1u);
    // A count of zero shows that this scene has a new physics world, not the first one carried
    // over.
    EXPECT_EQ(PhysicsWorld::Find(tw.world)->steps(), 0u);
}
