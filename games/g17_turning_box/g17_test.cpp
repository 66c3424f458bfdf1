/*
 * Plays the turning-box game frame by frame in a simulated world and compares its own record of
 * the hidden face with the way the box really stands. The Box fixture starts a run, waits for a
 * question and presses buttons, while the checks read the game's public run state. A question must
 * be up before a press counts as an answer, so nearly every run alternates between waiting and
 * pressing. The table reader is static and is also checked without a run, on JSON given directly.
 * Expected numbers, such as 52 turns, follow the shipped table, so the two must change together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "games/g17_turning_box/G17.h"
#include "tests/play/PlayWorld.h"

namespace {
constexpr const char* kTable = "games/g17_turning_box/turns.json";

// A play world that holds one run of the game. With start false, nothing is loaded until Begin(),
// which leaves room to write a replacement table or layout first; g stays null until then.
struct Box : PlayWorld {
    G17* g = nullptr;
    explicit Box(uint64_t seed = 7, bool start = true) : PlayWorld(seed) {
        Own(17);
        if (start) Begin();
    }
    void Begin() {
        Start(17);
        g = game<G17>();
    }
    // Frames until the answers are up; false if they never come.
    bool Question(double limit = 12) {
        // The limit is turned into frames at 60 a second, so the default allows 720. If a question
        // is already waiting, no frame passes at all, which lets a test set the clock and then
        // answer without losing time.
        for (int i = 0; i < int(limit * 60) && !g->canAnswer; ++i) Frame();
        return g->canAnswer;
    }
    // ASSERT_TRUE leaves only this helper when it fails, and the calling test carries on. A wrong
    // answer is the next button round, which with three buttons is always a different one: index 2
    // gives 0.
    void Answer(bool right) {
        ASSERT_TRUE(Question());
        Press(right ? g->correctIndex : (g->correctIndex + 1) % 3);
    }
    // The orientation the box itself stands in: its quarter turns and whether it is mirrored. The
    // face inside starts upright in an unturned box, so it always stands as the box does.
    int BoxOrientation() const {
        const auto& r = g->magicBox->rect();
        // A box can rest at a negative angle or a full circle, because a turn starts from 0 to 270
        // degrees and adds or takes 90. So -90 gives -1, raised to 3, and 360 gives 4, reduced to
        // 0.
        int q = int(std::lround(r.localRotation / 90.f)) % 4;
        if (q < 0) q += 4;
        return q + (r.localScale.x < 0 ? 4 : 0);
    }
    // Puts the box and the face inside it in orientation `o`.
    void PlaceBox(int o) {
        // The box and correctAnswer must be set together. DetectAnswer() takes the mirroring from
        // the sign of the box's x scale and only the quarter turns from correctAnswer, so a
        // mismatch would settle on another orientation.
        auto& r = g->magicBox->rect();
        r.localRotation = float(o % 4) * 90.f;
        r.localScale = {o >= 4 ? -1.f : 1.f, 1.f};
        g->correctAnswer = int16_t(o);
    }
    // Checks a table for ten rounds, the game's default number. ReadStages() fills its output only
    // on success, so after an error the caller's list ends up empty.
    static std::string Read(const nlohmann::json& table, std::vector<G17::Stage>* stages = nullptr) {
        std::vector<G17::Stage> s;
        std::string error = G17::ReadStages(table, kTable, 10, s);
        if (stages) *stages = s;
        return error;
    }
};

// The lengths of the shipped turn strings, round by round; each stage covers two rounds. They add
// up to 52.
const int kTurnsPerRound[10] = {3, 3, 4, 4, 5, 5, 6, 6, 8, 8};
}  // namespace

// Compares two independent records of the same turns: the number TurnBox() steps and
// DetectAnswer() settles, and the rotation and scale the tweens leave on the box. Stepping alone
// is not enough, since 3 plus one turn gives 4, a mirrored value, until the box is consulted.
TEST(G17, TurnsAndFlipsLeaveTheFaceAsTheBoxNowHoldsIt) {
    using T = G17::Turn;
    // Here settled is expected of both records. For example, from 1 a flip gives 5, two clockwise
    // turns give 4 and then 3, and the second flip gives 7; the box is no longer mirrored, so 7
    // settles to 3.
    struct Case {
        int from;
        std::vector<int> turns;
        int settled;
    };
    const Case cases[] = {
        {0, {T::Flip, T::CounterClockwise}, 5},  // the mirror picture a quarter turn counter-clockwise
        {3, {T::CounterClockwise}, 0},           // steps to 4, settled back to 0: the box is not mirrored
        {4, {T::Clockwise}, 7},                  // steps to 3, settled to 7: the box is mirrored
        {7, {T::CounterClockwise}, 4},
        {0, {T::Clockwise}, 3},
        {5, {T::Flip}, 1},
        {2, {T::Flip, T::Flip}, 2},
        {1, {T::Flip, T::Clockwise, T::Clockwise, T::Flip}, 3},
        {3, {T::CounterClockwise, T::Flip, T::CounterClockwise}, 5},  // 3 -> 4 -> 0 -> 1, settled 5
        {6, {T::Clockwise, T::Clockwise, T::Clockwise, T::Clockwise}, 6},
    };
    Box w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    for (const Case& c : cases) {
        // While the answers wait, nothing else turns the box.
        ASSERT_TRUE(w.Question());
        w.PlaceBox(c.from);
        for (int t : c.turns) {
            w.g->TurnBox(t);
            // Longer than the slowest turn, which takes under 0.7 s, so each tween ends by itself
            // before the next turn starts.
            w.Seconds(0.8);
        }
        w.g->DetectAnswer();
        EXPECT_EQ(w.g->correctAnswer, c.settled) << "from " << c.from;
        EXPECT_EQ(w.BoxOrientation(), c.settled) << "from " << c.from;
    }
}

TEST(G17, EveryRoundTurnsAsScheduledAndOffersOneRightAmongThreeDifferentFaces) {
    // Each seed gives another sequence of turns and answers, while the number of turns in a round
    // depends on the table alone.
    for (uint64_t seed : {7u, 11u, 23u}) {
        Box w(seed);
        ASSERT_NE(w.g, nullptr);
        EXPECT_EQ(w.arcade()->textTarget->text, "0/10");
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        // turnsMade counts over the whole run, so the turns of one round are the difference from
        // the count at the previous question.
        uint16_t turnsBefore = 0;
        for (int round = 0; round < 10; ++round) {
            ASSERT_TRUE(w.Question()) << round;
            G17& g = *w.g;
            EXPECT_EQ(w.arcade()->textTarget->text, std::to_string(round) + "/10");
            EXPECT_EQ(g.turnsMade - turnsBefore, kTurnsPerRound[round]) << round;
            turnsBefore = g.turnsMade;
            EXPECT_EQ(g.correctAnswer, w.BoxOrientation()) << "seed " << seed << " round " << round;
            if (round < 2) {
                EXPECT_LT(g.correctAnswer, 4) << "quarter turns only, never a mirror picture";
            }

            const std::set<int> distinct(g.shown.begin(), g.shown.end());
            EXPECT_EQ(distinct.size(), 3u) << round;
            // BubbleIn() first draws three wrong orientations and then overwrites one with the
            // right one. The right one must therefore appear exactly once, and at correctIndex.
            EXPECT_EQ(std::count(g.shown.begin(), g.shown.end(), g.correctAnswer), 1) << round;
            EXPECT_EQ(g.shown[g.correctIndex], g.correctAnswer) << round;
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(g.answers[i]->obj().rect().localRotation, float(g.shown[i] % 4) * 90.f) << round;
                EXPECT_EQ(g.answers[i]->picture, g.images[g.shown[i] < 4 ? 0 : 1]) << round;
            }
            EXPECT_EQ(g.Hint(), g.correctIndex);
            w.Press(g.correctIndex);
            EXPECT_EQ(g.Hint(), GameSystem::kHintNone);
        }
        EXPECT_EQ(w.gm->gameState, GameState::Ending) << "the tenth answer ends the run";
        EXPECT_EQ(w.arcade()->endGameState, 2);
        EXPECT_EQ(w.g->turnsMade, 52);
        // 0.7 less 52 steps of 0.01 leaves 0.18. The steps are subtracted one by one in floating
        // point, so the result is compared with a tolerance.
        EXPECT_NEAR(w.g->turnSpeed, 0.18f, 1e-4f);
        EXPECT_EQ(w.g->correct, 10);
        // The box lifts once more and shows the face as it ended.
        w.Seconds(0.5);
        // Half a second falls within the reveal: the box rises for 0.2 s and stays up for 0.8 s,
        // and the face is put aside only after it has come down again, at 1.2 s.
        EXPECT_EQ(w.g->face->obj().rect().anchoredPosition.x, 0);
        EXPECT_EQ(w.g->face->obj().rect().localRotation, float(w.g->correctAnswer % 4) * 90.f);
        EXPECT_GT(w.g->magicBox->rect().anchoredPosition.y, 400);
        ASSERT_TRUE(w.Until(GameState::Result, 10));
        EXPECT_EQ(w.Last("run.result")["score"], 1000) << "600 for the answers, 400 for the time";
    }
}

// Follows the positions of face, box and bubble through a reveal and the next one. The sample
// times rest on moveSpeed being 0.2 s and the hold 0.8 s, so a change to either can move a check
// into the middle of a tween.
TEST(G17, EachRoundFirstShowsTheFaceThenHidesItWhileTheBoxTurns) {
    Box w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // The first round shows the face upright as play begins.
    w.Seconds(0.5);
    EXPECT_EQ(w.g->face->obj().rect().anchoredPosition.x, 0);
    EXPECT_EQ(w.g->face->picture, w.g->images[0]);
    EXPECT_EQ(w.g->face->obj().rect().localRotation, 0);
    EXPECT_GT(w.g->magicBox->rect().anchoredPosition.y, 400);
    // This makes 1.5 s since play began. The reveal is over after 1.2 s and the turning starts
    // after 1.4 s, but turns change only rotation and scale, so the height can be compared
    // exactly.
    w.Seconds(1.0);
    EXPECT_EQ(w.g->magicBox->rect().anchoredPosition.y, 120) << "down again";
    EXPECT_EQ(w.g->face->obj().rect().anchoredPosition.x, 500) << "aside, out of sight";

    // After an answer the face comes back as the box held it, and the bubble goes.
    ASSERT_TRUE(w.Question());
    EXPECT_LT(w.g->bubble->rect().anchoredPosition.y, -400) << "the bubble is on its way in";
    w.Seconds(0.4);
    EXPECT_EQ(w.g->bubble->rect().anchoredPosition.y, -200);
    // Kept before the press, as the orientation the next reveal has to show. The press is wrong on
    // purpose: the face must come back as the box held it, not as the player guessed.
    const int held = w.g->correctAnswer;
    w.Press((w.g->correctIndex + 1) % 3);
    w.Seconds(0.4);
    EXPECT_EQ(w.g->face->obj().rect().anchoredPosition.x, 0);
    EXPECT_EQ(w.g->face->obj().rect().localRotation, float(held % 4) * 90.f);
    EXPECT_EQ(w.g->face->picture, w.g->images[held < 4 ? 0 : 1]);
    EXPECT_EQ(w.g->bubble->rect().anchoredPosition.y, -500);
}

// Separates taps from answers: a press can be counted in tappingCount and still leave curRound and
// correct alone, because OnPress() returns at once unless canAnswer is set.
TEST(G17, OnlyTheAnswersOnShowAreAnsweredAndEachOnlyOnce) {
    Box w;
    w.Press(0);  // during the count-in
    EXPECT_EQ(w.g->tappingCount, 0u);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // While the box turns, presses are taps, not answers.
    w.Seconds(2);
    ASSERT_FALSE(w.g->canAnswer);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    w.Press(0);
    w.Press(1);
    w.Touch(2);
    EXPECT_EQ(w.g->tappingCount, 3u);
    EXPECT_EQ(w.g->curRound, 0);

    // Two buttons in one frame: the first answers, the second finds the question gone.
    ASSERT_TRUE(w.Question());
    // Both buttons are queued before the one frame that handles them. The taps go from 3 to 5, yet
    // curRound rises by only one, since the first press clears canAnswer.
    eng::Input::QueueButton(eng::Input::kButtons[0], true);
    eng::Input::QueueButton(eng::Input::kButtons[2], true);
    w.Frame();
    eng::Input::QueueButton(eng::Input::kButtons[0], false);
    eng::Input::QueueButton(eng::Input::kButtons[2], false);
    w.Frame();
    EXPECT_EQ(w.g->tappingCount, 5u);
    EXPECT_EQ(w.g->curRound, 1);
    // correctIndex still belongs to the question just answered; BubbleIn() picks a new one only
    // after the next round's turns.
    EXPECT_EQ(w.g->correct, w.g->correctIndex == 0 ? 1 : 0);
    EXPECT_FALSE(w.g->canAnswer);

    // Once the time is up, nothing is answered.
    ASSERT_TRUE(w.Question());
    const uint8_t right = w.g->correct;
    w.arcade()->currentTime = 1;
    w.Frames(4);
    ASSERT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_EQ(w.arcade()->endGameState, 1);
    // No button was pressed since this question came up, so canAnswer is still set. The hint has
    // to vanish because play has stopped, which is the other half of the condition in Hint().
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    w.Press(w.g->correctIndex);
    w.Press((w.g->correctIndex + 1) % 3);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->correct, right);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    // With the time used up only the answers pay: 0 or 60 here, as a single question was answered.
    EXPECT_EQ(w.Last("run.result")["score"], 60 * right);
}

// Plays whole runs to a chosen number of right and wrong answers and a chosen time left. The bonus
// is the sum of two capped parts, with a started 12.5 ms counting as a full point.
TEST(G17, TheEndBonusIsSixtyARightAnswerAndTheTimeLeft) {
    struct Case {
        int right, wrong;
        float msLeft;  // set as the last answer is given; < 0: the run ends by time after the answers
        int score, trophy;
    };
    const Case cases[] = {
        {10, 0, 5000, 1000, 5},  // the best the rules allow: 600 + 400
        {10, 0, 30000, 1000, 5}, // the time bonus stops at 400
        {10, 0, 4988, 1000, 5},  // 399.04 rounded up
        {10, 0, 4987, 999, 5},   // 398.96 rounded up
        {10, 0, 4975, 998, 5},   // exactly 398
        {10, 0, 4375, 950, 5},   // 600 + 350: just gold
        {10, 0, 4362, 949, 4},   // 600 + 349 (348.96 up): silver
        {9, 1, 5000, 940, 4},    // 540 + 400; a wrong answer costs nothing but its 60
        {7, 3, 1263, 522, 1},    // 420 + 102 (101.04 up)
        {0, 10, 9000, 400, 0},   // every answer wrong: the time alone
        {3, 0, -1, 180, 0},      // no time left
        {0, 0, -1, 0, 0},        // nothing answered
    };
    for (const Case& c : cases) {
        Box w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        const int answers = c.right + c.wrong;
        for (int i = 0; i < answers; ++i) {
            if (i == answers - 1 && c.msLeft >= 0) {
                ASSERT_TRUE(w.Question());
                // Set once the last question is up, so the Answer() below finds it waiting and
                // presses without further frames. The cases 4988 and 4987 lie on either side of
                // 4987.5, where the 400th point begins, so even one lost millisecond would change
                // a score.
                w.arcade()->currentTime = c.msLeft;
            }
            // Wrong ones first, so that the last answer given is a right one whenever there is one.
            w.Answer(i >= c.wrong);
        }
        // These runs leave the goal unreached. The clock is cut to its last millisecond while a
        // question waits, so the run ends by time, with endGameState 1 instead of 2.
        if (c.msLeft < 0) {
            ASSERT_TRUE(w.Question());
            w.arcade()->currentTime = 1;
        }
        ASSERT_TRUE(w.Until(GameState::Result, 40));
        const std::string label = std::to_string(c.right) + "/" + std::to_string(c.wrong) + " at " + std::to_string(c.msLeft);
        EXPECT_EQ(w.arcade()->endGameState, c.msLeft >= 0 ? 2 : 1) << label;
        EXPECT_EQ(w.g->correct, c.right) << label;
        EXPECT_EQ(w.g->curRound, answers) << label;
        EXPECT_EQ(w.Count("run.bonus"), 1) << label;
        EXPECT_EQ(w.g->scoreBonus, 60 * c.right) << label;
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << label;
        EXPECT_EQ(w.Last("run.result")["trophy"], c.trophy) << label;
    }
}

TEST(G17, AnOrientationOutsideTheEightChangesNothing) {
    Box w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    eng::Image* img = w.g->answers[1];
    // Orientation 6 is two quarter turns of the mirror picture, hence 180 degrees and images[1].
    // Starting from a picture that is neither upright nor plain makes an unwanted change visible:
    // 8 taken modulo 4 would turn it upright.
    w.g->ImageUpdate(img, 6);
    EXPECT_EQ(img->obj().rect().localRotation, 180);
    EXPECT_EQ(img->picture, w.g->images[1]);
    for (int16_t bad : {int16_t(-1), int16_t(8), int16_t(12), int16_t(-4)}) {
        w.g->ImageUpdate(img, bad);
        EXPECT_EQ(img->obj().rect().localRotation, 180) << bad;
        EXPECT_EQ(img->picture, w.g->images[1]) << bad;
    }
}

// Reads the table from the content source folder and pins its exact stages. The first A stands in
// the stage from round 2, so the first two rounds cannot contain a flip. Two rounds a stage give 6
// + 8 + 10 + 12 + 16 = 52 turns.
TEST(G17, TheTableAsShippedTakesFiftyTwoTurnsWithFlipsFromTheThirdRound) {
    std::ifstream in(std::string(QUORREL_CONTENT_SOURCE_DIR) + "/" + kTable);
    std::vector<G17::Stage> stages;
    ASSERT_EQ(Box::Read(nlohmann::json::parse(in), &stages), "");
    const std::vector<G17::Stage> want = {
        {0, "QQQ"}, {2, "QQQA"}, {4, "QQQQA"}, {6, "QQAQQA"}, {8, "QQQAQQQA"}};
    EXPECT_EQ(stages, want);
}

TEST(G17, ATableOfItsOwnIsWhatTheBoxTurns) {
    // One quarter turn a round: every question is one step from the last face shown.
    Box w(7, false);
    // Written before Begin(), because the table is read when the game loads. Its single stage has
    // no successor and so serves all ten rounds.
    w.Write(kTable, R"({"stages": [{"from": 0, "turns": "Q"}]})");
    w.Begin();
    ASSERT_NE(w.g, nullptr);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    int last = 0;
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(w.Question()) << round;
        EXPECT_EQ(w.g->turnsMade, round + 1);
        // Adding 3 modulo 4 is a step back without going negative. From 0 a clockwise turn wraps
        // to 7, which the unmirrored box settles to 3, and (0 + 3) % 4 is 3 as well.
        EXPECT_TRUE(w.g->correctAnswer == (last + 1) % 4 || w.g->correctAnswer == (last + 3) % 4) << round;
        last = w.g->correctAnswer;
        w.Press(w.g->correctIndex);
    }
    EXPECT_EQ(w.arcade()->endGameState, 2);
}

// Each table breaks one rule, and the message must contain both the file's name and the given
// part. Searching for a part leaves room for further errors, since ReadStages() joins all it finds
// into one string.
TEST(G17, AFaultyTableNamesItsFileAndField) {
    struct Case {
        const char* table;
        const char* error;  // part of the message, after the file's name
    };
    const Case cases[] = {
        {R"({"stages": []})", "field 'stages': expected at least one stage"},
        {R"({})", "field 'stages': missing"},
        {R"({"stages": {"from": 0}})", "field 'stages': expected a list"},
        {R"({"stages": [{"from": 2, "turns": "QQ"}]})", "field 'stages[0].from': the first stage starts at round 0, found 2"},
        {R"({"stages": [{"from": 0, "turns": "QQ"}, {"from": 0, "turns": "QA"}]})",
         "field 'stages[1].from': expected a round after 0, found 0"},
        {R"({"stages": [{"from": 0, "turns": "QQ"}, {"from": -1, "turns": "QA"}]})",
         "field 'stages[1].from': expected an integer from 0 to 65535, found -1"},
        {R"({"stages": [{"from": 0, "turns": ""}]})", "field 'stages[0].turns'"},
        {R"({"stages": [{"from": 0}]})", "field 'stages[0].turns': missing"},
        {R"({"stages": [{"from": 0, "turns": "QXQ"}]})",
         "field 'stages[0].turns': expected the letters Q (a quarter turn) and A (any turn), found \"QXQ\""},
        {R"({"stages": [{"from": 0, "turns": "qqq"}]})", "field 'stages[0].turns'"},
        // Seven turns in each of ten rounds would leave the last turns no time.
        {R"({"stages": [{"from": 0, "turns": "QQQQQQA"}]})", "field 'stages': the 10 rounds take 70 turns, expected at most 60"},
        {R"({"stages": [{"from": 0, "turns": "QQQ"}, {"from": 9, "turns": "QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ"}]})",
         "field 'stages': the 10 rounds take 61 turns"},  // nine rounds of three, the last of 34
        {R"({"stages": [{"from": 0, "turns": "Q", "speed": 1}]})", "stages[0].speed"},
        {R"([1, 2])", "expected a JSON object"},
    };
    for (const Case& c : cases) {
        const std::string error = Box::Read(nlohmann::json::parse(c.table));
        EXPECT_NE(error.find(std::string(kTable) + ":"), std::string::npos) << c.table << "\n" << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.table << "\n" << error;
    }
    // Sixty turns over the run is the most that is still taken.
    EXPECT_EQ(Box::Read(nlohmann::json::parse(R"({"stages": [{"from": 0, "turns": "QQQQQA"}]})")), "");
}

TEST(G17, AGameThatCannotReadItsTableOrPicturesSendsThePlayerBack) {
    std::ifstream in(std::string(QUORREL_CONTENT_SOURCE_DIR) + "/games/g17_turning_box/template.json");
    const nlohmann::json shipped = nlohmann::json::parse(in);
    // Each copy of the shipped layout shortens one list only, so the failure can be traced to that
    // field. LoadContent() checks both counts before it reads the table.
    nlohmann::json twoAnswers = shipped, oneImage = shipped;
    twoAnswers["components"][0]["answers"] = {"Stage/Bubble/Answer0", "Stage/Bubble/Answer1"};
    oneImage["components"][0]["images"] = {"games/g17/face"};
    struct Case {
        std::string file, text, error;
    };
    const Case cases[] = {
        {kTable, R"({"stages": []})", "could not be built: games/g17_turning_box/turns.json: field 'stages'"},
        {kTable, R"({"stages": [ )", "turns.json"},
        {"games/g17_turning_box/template.json", twoAnswers.dump(),
         "field 'answers': expected 3 answer pictures, one per button, found 2"},
        {"games/g17_turning_box/template.json", oneImage.dump(),
         "field 'images': expected 2 pictures, the face and its mirror, found 1"},
    };
    for (const Case& c : cases) {
        Box w(7, false);
        w.Write(c.file, c.text);
        w.Begin();
        // A message returned by LoadContent() must surface in the failure event, and the player
        // must be back in the menu two frames later.
        auto failed = w.Last("run.failed");
        ASSERT_FALSE(failed.is_null()) << c.error;
        EXPECT_NE(failed["error"].get<std::string>().find(c.error), std::string::npos) << failed.dump();
        w.Frames(2);
        EXPECT_EQ(w.world.sceneName(), "Menu 2");
    }
}

TEST(G17, SameSeedSameTurnsAndAnswers) {
    // Plays a full run and writes each question down as the right orientation followed by the
    // three shown, in button order. The placing of the answers is thus compared as well as the
    // turns. The checks inside are EXPECT, because a fatal ASSERT needs a function that returns
    // nothing.
    auto questions = [](uint64_t seed) {
        Box w(seed);
        std::vector<std::string> out;
        EXPECT_TRUE(w.Until(GameState::Playing, 5));
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(w.Question());
            std::string s = std::to_string(w.g->correctAnswer) + ":";
            for (int o : w.g->shown) s += " " + std::to_string(o);
            out.push_back(s);
            w.Press(w.g->correctIndex);
        }
        return out;
    };
    EXPECT_EQ(questions(3), questions(3));
    EXPECT_NE(questions(3), questions(4));
}
