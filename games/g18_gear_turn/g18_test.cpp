/*
 * Tests the gear game at two levels: the authored cards straight from the template's JSON, and
 * whole runs played frame by frame in a simulated world. The card test rebuilds each gear train
 * from positions and picture names and works out the turns the game itself takes on faith. The run
 * tests share one fixture, which starts a run, steps it until a card can be answered and presses
 * buttons. They then read the game's public state, the strip's position and the run events.
 * Several tests set the clock or the round by hand to reach an end at an exact moment, and one
 * feeds in damaged templates to check the load errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Widgets.h"
#include "games/g18_gear_turn/G18.h"
#include "tests/play/PlayWorld.h"

namespace {
// It is listed before PlayWorld among the bases of Gears, so the device opens before the world is
// built and closes only after the world is gone.
struct SilentAudio {
    SilentAudio() { eng::AudioDevice::Open(eng::AudioBackend::Null); }
    ~SilentAudio() { eng::AudioDevice::Close(); }
};

// The world most run tests use: it owns game 18 and, unless told otherwise, has already started it
// when the constructor returns. The seed decides which cards are drawn.
struct Gears : SilentAudio, PlayWorld {
    G18* g = nullptr;
    // Pass start = false to write and define another template first and then call Begin with its
    // id; g stays null until then.
    explicit Gears(uint64_t seed = 7, bool start = true) : PlayWorld(seed) {
        gm->audioManager = gm->obj().AddComponent<AudioManager>();
        eng::AudioDevice::WaitForLoads();
        Own(18);
        if (start) Begin(18);
    }
    void Begin(uint16_t id) {
        Start(id);
        g = game<G18>();
    }
    // Steps frames until the card in view takes a press, or gives up and returns false. The limit
    // is in seconds at 60 frames each, so the default 5 allows 300 frames. Both conditions are
    // needed, as the run is already Playing while the first card still slides in.
    bool Ready(double limit = 5) {
        for (int i = 0; i < int(limit * 60) && !(g->canAnswer && gm->gameState == GameState::Playing); ++i) Frame();
        return g->canAnswer && gm->gameState == GameState::Playing;
    }
    // Valid only while curRound is below 20; past the last card it would index beyond the array.
    int Right() const { return g->correctAnswers[g->curRound]; }
    // Places count from 1, as in the names SetupQuiz gives: the card of curRound 0 is Card(1).
    eng::Object* Card(int place) const { return g->quizzes->Find("Quiz_" + std::to_string(place)); }
    static eng::Vec2 Pos(const eng::Object* o) { return o->rect().anchoredPosition; }
    // Answers the cards right until `answered` of them are pressed for.
    void AnswerUpTo(uint16_t answered) {
        // Returns straight after the last press, while that answer is still being revealed, so
        // curRound is one short of the target then. Callers go on with Ready() or Until(). A
        // failed assertion here leaves only this helper, not the test that called it.
        for (uint16_t n = g->curRound; n < answered; ++n) {
            ASSERT_TRUE(Ready());
            Press(Right());
        }
    }
};

nlohmann::json RealTemplate() {
    std::ifstream in(std::string(QUORREL_CONTENT_SOURCE_DIR) + "/games/g18_gear_turn/template.json");
    return nlohmann::json::parse(in);
}

// The pointer leads into the document itself, so edits through it change the template. Adding or
// removing siblings afterwards can invalidate it. Null when no child has the name.
nlohmann::json* Child(nlohmann::json& o, const std::string& name) {
    for (auto& c : o["children"])
        if (c["name"] == name) return &c;
    return nullptr;
}

// An object without components or without an Image gives an empty string, which matches none of
// the picture names compared below.
std::string PictureOf(const nlohmann::json& o) {
    for (auto& c : o.value("components", nlohmann::json::array()))
        if (c["type"] == "Image") return c["picture"];
    return {};
}
}  // namespace

// The cards are authored, and the game trusts them: each must be a real gear train whose asked
// gear turns the way its list says, with an answer view that shows every gear turning its way.
TEST(G18, EveryAuthoredCardIsASoundTrainWhoseAskedGearTurnsAsItsListSays) {
    nlohmann::json t = RealTemplate();
    const auto& fields = t["components"][0];
    for (const char* list : {"turnLeft", "turnRight"}) {
        ASSERT_EQ(fields[list].size(), 20u) << list;
        const int expected = std::string(list) == "turnLeft" ? 1 : -1;  // 1 anticlockwise
        std::set<std::string> seen;
        for (const auto& path : fields[list]) {
            const std::string p = path;
            // A path such as "TurnRight/R04" splits at the first slash into the holder "TurnRight"
            // and the card "R04".
            const std::string holder = p.substr(0, p.find('/')), name = p.substr(p.find('/') + 1);
            nlohmann::json* card = Child(*Child(t, holder), name);
            ASSERT_NE(card, nullptr) << p;
            EXPECT_TRUE(seen.insert(name).second) << p << " is listed twice";
            struct G {
                float x, y, r;
                bool gold;
            };
            std::vector<G> gears;
            // -1 marks a gear not found yet and 0 a drive without a direction; the assertions
            // after the loop reject a card that leaves them so.
            int drive = 0, asked = -1, driver = -1;
            for (auto& c : (*card)["children"]) {
                const std::string pic = PictureOf(c), n = c["name"];
                if (n.rfind("Gear", 0) == 0 || n == "Asked") {
                    const bool gold = pic.find("/gold_") != std::string::npos;
                    // The radius is read from the number after the last underscore of the
                    // picture's name, so renaming gear pictures breaks the geometry below.
                    gears.push_back({c["rect"]["pos"][0], c["rect"]["pos"][1], std::stof(pic.substr(pic.rfind('_') + 1)), gold});
                    if (n == "Asked") asked = int(gears.size()) - 1;
                    if (gold) driver = int(gears.size()) - 1;
                }
                if (n == "Drive") drive = pic == "games/g18/drive_left" ? 1 : pic == "games/g18/drive_right" ? -1 : 0;
            }
            ASSERT_GE(asked, 0) << p;
            ASSERT_GE(driver, 0) << p;
            ASSERT_NE(drive, 0) << p << ": the driver shows no turn";
            // Meshed: pitch circles touch. Anything closer than teeth apart would jam or overlap.
            const size_t n = gears.size();
            std::vector<std::vector<size_t>> mesh(n);
            size_t edges = 0;
            for (size_t a = 0; a < n; ++a)
                for (size_t b = a + 1; b < n; ++b) {
                    const float d = std::hypot(gears[a].x - gears[b].x, gears[a].y - gears[b].y);
                    const float pitch = gears[a].r + gears[b].r;
                    // Radii 40 and 60 mesh at a distance of 100, give or take less than 0.5. Any
                    // other pair must be more than 24 beyond its pitch distance, here above 124.
                    if (std::abs(d - pitch) < 0.5f) {
                        mesh[a].push_back(b), mesh[b].push_back(a), ++edges;
                    } else {
                        EXPECT_GT(d, pitch + 14 + 10) << p << ": gears " << a << " and " << b << " touch without meshing";
                    }
                }
            // One train without loops (a loop of gears jams or decides nothing new).
            EXPECT_EQ(edges, n - 1) << p;
            // Walks outward from the driver, flipping the sign at each mesh: a driver at 1 gives
            // its neighbours -1 and theirs 1. Zero means not reached yet, which also keeps a gear
            // from being queued twice.
            std::vector<int> turn(n, 0);
            std::vector<size_t> queue{size_t(driver)};
            turn[size_t(driver)] = drive;
            for (size_t q = 0; q < queue.size(); ++q)
                for (size_t next : mesh[queue[q]])
                    if (!turn[next]) turn[next] = -turn[queue[q]], queue.push_back(next);
            // The edge count alone would not prove a single train: three gears in a loop plus one
            // standing apart also make 4 gears and 3 edges. Reaching all n gears closes that gap.
            EXPECT_EQ(queue.size(), n) << p << ": a gear is not driven";
            EXPECT_EQ(turn[size_t(asked)], expected) << p << ": the asked gear turns the other way";
            // The answer view shows each gear's turn, in the button colours.
            nlohmann::json* view = Child(*card, "Queue");
            ASSERT_NE(view, nullptr) << p;
            // Arrow positions are relative to "Queue", which the reveal moves to 0, 0 on the card,
            // so they can be compared with the gears' own positions. An arrow that sits on no gear
            // is not counted.
            size_t shown = 0;
            for (auto& arrow : (*view)["children"]) {
                const float x = arrow["rect"]["pos"][0], y = arrow["rect"]["pos"][1];
                for (size_t k = 0; k < n; ++k)
                    if (std::abs(gears[k].x - x) < 0.5f && std::abs(gears[k].y - y) < 0.5f) {
                        ++shown;
                        EXPECT_EQ(PictureOf(arrow), turn[k] > 0 ? "games/g18/turn_left" : "games/g18/turn_right") << p;
                    }
            }
            EXPECT_EQ(shown, n) << p;
            EXPECT_NE(Child(*card, "Question"), nullptr) << p;
        }
    }
}

TEST(G18, TheRunLaysTwentyPickedCardsOnTheStripAndDropsTheCandidates) {
    std::set<int> answers;
    for (uint64_t seed : {7u, 8u}) {
        Gears w(seed);
        ASSERT_NE(w.g, nullptr);
        EXPECT_EQ(w.arcade()->textTarget->text, "0/20");
        w.Frames(2);
        ASSERT_EQ(w.g->quizzes->childCount(), 20u);
        for (int k = 0; k < 20; ++k) {
            eng::Object* card = w.g->quizzes->child(size_t(k));
            EXPECT_EQ(card->name(), "Quiz_" + std::to_string(k + 1));
            // Quiz_1 lies at 600 and Quiz_20 at 12000, so a strip at 0 has no card in the middle,
            // and moving it by -600 brings in the first.
            EXPECT_EQ(w.Pos(card).x, 600.f * float(k + 1));
            EXPECT_EQ(w.Pos(card).y, 0.f);
            EXPECT_TRUE(card->activeInHierarchy());
            // SetupQuiz first stores the template's card and then replaces it with the copy. The
            // pointer must be the copy's, because the originals go with their holders.
            EXPECT_EQ(w.g->selectedQuizzes[size_t(k)], card);
            // The card on the strip is the candidate of that place for the drawn answer.
            const uint8_t a = w.g->correctAnswers[size_t(k)];
            answers.insert(a);
            // The picture of Turn0 serves as the sign of which list a card came from: left for
            // answer 0, right for 1.
            auto* arrow = card->FindPath("Queue/Turn0")->GetComponent<eng::Image>();
            EXPECT_EQ(arrow->picture.name, a == 0 ? "games/g18/turn_left" : "games/g18/turn_right") << k;
            EXPECT_EQ(w.Pos(card->Find("Question")).y, 0.f);
            EXPECT_NE(w.Pos(card->Find("Queue")).y, 0.f) << "the answer view waits out of the card";
        }
        EXPECT_EQ(w.g->obj().Find("TurnLeft"), nullptr);
        EXPECT_EQ(w.g->obj().Find("TurnRight"), nullptr);
        EXPECT_TRUE(w.g->turnLeft.empty());
        EXPECT_TRUE(w.g->turnRight.empty());
    }
    EXPECT_EQ(answers, (std::set<int>{0, 1})) << "both lists are drawn from";
}

TEST(G18, AnAnswerUncoversTheGearsIsJudgedAndTheStripSlidesOn) {
    Gears w;
    EXPECT_EQ(w.Pos(w.g->quizzes).x, 0.f) << "no card in view during the count-in";
    ASSERT_TRUE(w.Ready());
    EXPECT_NEAR(w.Pos(w.g->quizzes).x, -600, 1e-3) << "the first card in the middle";
    eng::Object* card = w.Card(1);
    w.Press(w.Right());
    EXPECT_FALSE(w.g->canAnswer);
    EXPECT_EQ(w.g->gearQuiz, card->Find("Question"));
    EXPECT_EQ(w.g->gearAnswer, card->Find("Queue"));
    EXPECT_EQ(w.Pos(w.g->gearAnswer).y, 0.f);
    EXPECT_EQ(w.g->ansCorrect, 0) << "judged only after the reveal";
    // The cover takes 0.18 s to drop and the judgement comes at 0.2 s, so both are done here,
    // while curRound waits another 0.2 s.
    w.Seconds(0.2);
    EXPECT_EQ(w.Pos(w.g->gearQuiz).y, -800.f);
    EXPECT_EQ(w.g->ansCorrect, 1);
    EXPECT_TRUE(w.Sounding("right", 0.2));
    EXPECT_EQ(w.g->curRound, 0);
    w.Seconds(0.2);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.arcade()->textTarget->text, "1/20");
    ASSERT_TRUE(w.Ready());
    // The strip's target is -600 * (curRound + 1), so round 1 rests at -1200.
    EXPECT_NEAR(w.Pos(w.g->quizzes).x, -1200, 1e-3);

    w.Press(1 - w.Right());
    // Past the judgement at 0.2 s but before the round ends at 0.4 s.
    w.Seconds(0.25);
    EXPECT_TRUE(w.Sounding("wrong", 0.2));
    EXPECT_EQ(w.g->ansCorrect, 1);
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.g->curRound, 2) << "a wrong answer moves on too";
}

TEST(G18, PressesOutsideAnAnswerAreCountedButNotJudged) {
    Gears w;
    // During the count-in: nothing at all.
    w.Press(0);
    EXPECT_EQ(w.g->tappingCount, 0u);
    EXPECT_EQ(w.g->curRound, 0);
    // While the first card slides in.
    for (int i = 0; i < 600 && w.gm->gameState != GameState::Playing; ++i) w.Frame();
    // Play has begun, but canAnswer comes only after the slide of moveSpeed, 0.5 s.
    ASSERT_FALSE(w.g->canAnswer);
    w.Press(0);
    EXPECT_EQ(w.g->tappingCount, 1u);
    // A second press while the answer routine runs.
    ASSERT_TRUE(w.Ready());
    w.Press(w.Right());
    const uint16_t right = w.g->correctAnswers[0];
    w.Press(1 - right);
    w.Press(right);
    // One press during the slide and three here. Only the first of the three finds canAnswer set,
    // so the wrong one cannot spoil the answer, nor the repeated right one count twice.
    EXPECT_EQ(w.g->tappingCount, 4u);
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->ansCorrect, 1);
}

// 40 a right answer; one point per 25 ms left, rounded up, at most 200.
TEST(G18, TheEndBonusAtItsBounds) {
    // 4976 / 25 is 199.04 and rounds up to 200, while 4975 / 25 is exactly 199. 30000 would give
    // 1200 and is capped. 13 right make 13 * 40 = 520, and 1001 ms round up from 40.04 to 41.
    struct Case {
        uint8_t right;
        float ms;
        int score, time;
    } cases[] = {
        {20, 5000, 800, 200}, {20, 4976, 800, 200}, {20, 4975, 800, 199}, {20, 30000, 800, 200},
        {13, 1001, 520, 41},  {7, 26, 280, 2},       {1, 0, 40, 0},         {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Gears w;
        ASSERT_TRUE(w.Ready());
        w.arcade()->isTimerCountdown = false;  // the clock stands where the case puts it
        w.arcade()->currentTime = c.ms;
        w.g->ansCorrect = c.right;
        if (c.ms > 0) w.g->curRound = 20;  // the goal, or the clock at 0, ends the run
        ASSERT_TRUE(w.Until(GameState::Result, 5));
        // 2 is the end by reaching the goal, 1 the end by the clock.
        EXPECT_EQ(w.arcade()->endGameState, c.ms > 0 ? 2 : 1);
        EXPECT_EQ(w.g->scoreBonus, c.score) << int(c.right) << " right, " << c.ms << " ms";
        EXPECT_EQ(w.g->timeBonus, c.time) << int(c.right) << " right, " << c.ms << " ms";
        EXPECT_EQ(w.Last("run.result")["score"], c.score + c.time);
    }
}

TEST(G18, TwentyRightAnswersWithTimeToSpareScoreAThousand) {
    Gears w;
    w.AnswerUpTo(20);
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.g->ansCorrect, 20);
    EXPECT_EQ(w.arcade()->endGameState, 2);
    // 20 * 40 for the answers plus the full 200 for time, which needs more than 4975 ms left.
    EXPECT_EQ(w.Last("run.result")["score"], 1000);
    EXPECT_EQ(w.Last("run.result")["trophy"], 5);
    EXPECT_EQ(w.Pos(w.g->quizzes).x, 0.f) << "the strip is put back for the end";
    EXPECT_EQ(w.g->curRound, 20);
}

TEST(G18, TheClockRunningOutDuringTheRevealLeavesThatPressUnjudgedAndTheStripStill) {
    Gears w;
    w.AnswerUpTo(3);
    ASSERT_TRUE(w.Ready());
    w.arcade()->currentTime = 60;  // out within the 0.2 s of the reveal
    w.Press(w.Right());
    w.Seconds(0.5);
    EXPECT_EQ(w.arcade()->endGameState, 1);
    EXPECT_EQ(w.g->ansCorrect, 3);
    EXPECT_FALSE(w.Sounding("right", 0.5)) << "no judgement over the end banner";
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    // Three judged answers at 40 each; the clock is out, so time adds nothing.
    EXPECT_EQ(w.Last("run.result")["score"], 120);
    EXPECT_EQ(w.Pos(w.g->quizzes).x, 0.f);
}

TEST(G18, TheClockRunningOutAfterTheJudgementOrDuringASlideLeavesTheStripAtRest) {
    // Counted from the press, the judgement falls at 200 ms, the next round at 400 and its slide
    // runs until 900. So 300 ends the run between judgement and slide, and 600 ends it in
    // mid-slide.
    for (float ms : {300.f, 600.f}) {  // out while the answer settles; out while the next card slides in
        Gears w;
        w.AnswerUpTo(2);
        ASSERT_TRUE(w.Ready());
        w.arcade()->currentTime = ms;
        w.Press(w.Right());
        ASSERT_TRUE(w.Until(GameState::Ending, 2));
        // Longer than a whole slide, so a tween that outlived the reset would have moved the strip
        // by now.
        w.Seconds(1);
        EXPECT_EQ(w.Pos(w.g->quizzes).x, 0.f) << ms;
        EXPECT_FALSE(w.g->canAnswer);
        ASSERT_TRUE(w.Until(GameState::Result, 5));
        EXPECT_EQ(w.Last("run.result")["score"], 120) << "the judged answer counts; " << ms;
    }
}

TEST(G18, SameSeedSameCards) {
    auto draw = [](uint64_t seed) {
        Gears w(seed);
        w.Frame();
        return w.g->correctAnswers;
    };
    EXPECT_EQ(draw(3), draw(3));
    // This rests on the two seeds chosen: different seeds may in principle draw the same twenty
    // answers.
    EXPECT_NE(draw(3), draw(4));
}

TEST(G18, ATemplateShortOfSoundCardsIsALoadErrorNotARun) {
    using Edit = std::function<void(nlohmann::json&)>;
    auto fields = [](nlohmann::json& t) -> nlohmann::json& { return t["components"][0]; };
    // Each edit breaks one thing in a fresh copy of the real template. The expected text is only
    // searched for within the error, since LoadContent puts the folder's path in front of it.
    struct Case {
        Edit edit;
        std::string error;
    } cases[] = {
        {[&](nlohmann::json& t) { fields(t)["turnLeft"].erase(19); }, "turnLeft: expected at least 20 cards, found 19"},
        {[&](nlohmann::json& t) {
             auto& card = *Child(*Child(t, "TurnRight"), "R05");
             card["children"].erase(card["children"].size() - 2);  // the answer view
         },
         "turnRight[4]: expected a child \"Queue\""},
        {[&](nlohmann::json& t) {
             auto& card = *Child(*Child(t, "TurnLeft"), "L12");
             card["children"].erase(card["children"].size() - 1);  // the cover
         },
         "turnLeft[11]: expected a child \"Question\""},
        {[&](nlohmann::json& t) { fields(t)["turnLeft"][3] = "TurnRight/R04"; },
         "turnLeft[3]: expected the same holder as turnLeft[0]"},
        {[&](nlohmann::json& t) {
             // The left cards put straight on the stage that holds the strip.
             auto& stage = *Child(t, "Stage");
             for (auto& c : (*Child(t, "TurnLeft"))["children"]) stage["children"].push_back(c);
             // Drops the nine characters of "TurnLeft/", so the paths follow the cards to their
             // new place under the stage.
             for (auto& p : fields(t)["turnLeft"]) p = "Stage/" + p.get<std::string>().substr(9);
         },
         "turnLeft: the cards' holder also holds the game's strip"},
    };
    uint16_t id = 90;
    for (const Case& c : cases) {
        Gears w(7, false);
        nlohmann::json t = RealTemplate();
        c.edit(t);
        const std::string folder = "games/g18_fixture_" + std::to_string(id);
        w.Write(folder + "/template.json", t.dump());
        auto d = w.Define(id, "G18", folder + "/template.json", 2, 40);
        // LoadContent builds the start of its messages from this folder.
        d->folder = folder;
        w.Own(id);
        w.Begin(id);
        auto failed = w.Last("run.failed");
        ASSERT_FALSE(failed.is_null()) << c.error;
        EXPECT_NE(failed["error"].get<std::string>().find(c.error), std::string::npos) << failed.dump();
        w.Frames(2);
        EXPECT_EQ(w.world.sceneName(), "Menu 2") << c.error;
        ++id;
    }
    // The real template, through the same fixture path, starts.
    Gears w(7, false);
    w.Write("games/g18_fixture_99/template.json", RealTemplate().dump());
    auto d = w.Define(99, "G18", "games/g18_fixture_99/template.json", 2, 40);
    d->folder = "games/g18_fixture_99";
    w.Own(99);
    w.Begin(99);
    EXPECT_TRUE(w.Last("run.failed").is_null());
    EXPECT_NE(w.g, nullptr);
}

TEST(G18, TheDemoPlayerSolvesEveryCardAtAccuracyOneAndNoneAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        Gears w(11);
        w.AddDemoPlayer(accuracy, 5);
        ASSERT_TRUE(w.Until(GameState::Result, 60));
        auto result = w.Last("run.result");
        if (accuracy == 1) {
            EXPECT_EQ(w.g->ansCorrect, 20);
            EXPECT_EQ(result["score"], 1000);
            EXPECT_EQ(result["trophy"], 5);
        } else {
            EXPECT_EQ(w.g->ansCorrect, 0);
            EXPECT_EQ(w.g->curRound, 20);
            // No answer points, but the full time bonus: a wrong answer costs nothing and still
            // moves the run on to its goal.
            EXPECT_EQ(result["score"], 200) << "every card answered wrong, with time to spare";
            EXPECT_EQ(result["trophy"], 0);
        }
    }
}
