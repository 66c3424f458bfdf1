/*
 * Tests the colour quiz at three levels: the mixing rule and the table reader as plain functions,
 * whole runs played frame by frame in a test world, and games started on a table or layout written
 * by the test. The fixture leads a question through the same steps each time: wait until canAnswer
 * opens, then press a button. Tests with content of their own build the world unstarted, write the
 * file and only then begin, since the content is read at the start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "games/g16_colour_mix/G16.h"
#include "tests/play/PlayWorld.h"

namespace {
// Both the file that tests write over and the name expected in the reader's error messages.
constexpr const char* kTable = "games/g16_colour_mix/colours.json";

struct Mix : PlayWorld {
    G16* g = nullptr;
    // With start false the world is left before the game is loaded, which gives a test the chance
    // to write its own content first.
    explicit Mix(uint64_t seed = 7, bool start = true) : PlayWorld(seed) {
        Own(16);
        if (start) Begin();
    }
    void Begin() {
        Start(16);
        g = game<G16>();
    }
    // Frames until the next question can be answered; false if it never comes.
    bool Question(double limit = 5) {
        // The limit is in seconds, at 60 frames each. The result is returned rather than asserted,
        // so a caller that returns a value can use it too.
        for (int i = 0; i < int(limit * 60) && !g->canAnswer; ++i) Frame();
        return g->canAnswer;
    }
    void Answer(bool right) {
        ASSERT_TRUE(Question());
        // A wrong answer is the next button round, 2 going on to 0, which can never be the right
        // one.
        Press(right ? g->correctAnswer : (g->correctAnswer + 1) % 3);
    }
    // Runs the reader without a game. On errors the list stays empty, as the reader hands nothing
    // over then.
    static std::string Read(const nlohmann::json& table, std::vector<G16::Quiz>* quiz = nullptr) {
        std::vector<G16::Quiz> q;
        std::vector<G16::Stage> s;
        std::string error = G16::MakeQuizLibrary(table, kTable, q, s);
        if (quiz) *quiz = q;
        return error;
    }
    static nlohmann::json RealTable() {
        std::ifstream in(std::string(QUORREL_CONTENT_SOURCE_DIR) + "/" + kTable);
        return nlohmann::json::parse(in);
    }
};
}  // namespace

TEST(G16, TheMixIsHalfwayTheShortWayRoundTheWheel) {
    struct Case {
        int a, b, mix;
    };
    const Case cases[] = {
        {0, 4, 2},  {4, 8, 6},  {8, 0, 10},  // four steps apart, as in the first questions
        {0, 2, 1},  {2, 4, 3},  {4, 6, 5},  {6, 8, 7}, {8, 10, 9}, {10, 0, 11},
        {4, 0, 2},  {0, 8, 10}, {0, 10, 11},  // either order
        {11, 1, 0}, {9, 11, 10},               // across colour 0
        {0, 0, -1}, {0, 6, -1}, {3, 9, -1},   // the same colour; opposites have two halfways
        {0, 1, -1}, {0, 3, -1}, {7, 0, -1},   // an odd number of steps has none on the wheel
        {0, 12, -1}, {-1, 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(G16::MixOf(c.a, c.b), c.mix) << c.a << " + " << c.b;
}

TEST(G16, TheTableAsShippedIsThePaintersQuiz) {
    std::vector<G16::Quiz> quiz;
    ASSERT_EQ(Mix::Read(Mix::RealTable(), &quiz), "");
    const std::vector<G16::Quiz> want = {{0, 4, 2}, {4, 8, 6}, {8, 0, 10}, {0, 2, 1}, {2, 4, 3},
                                         {4, 6, 5}, {6, 8, 7}, {8, 10, 9}, {10, 0, 11}};
    EXPECT_EQ(quiz, want);
}

TEST(G16, TwentyQuestionsEachWithThreeDifferentAnswersAndOneMix) {
    Mix w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/20");
    w.Press(0);  // during the count-in
    EXPECT_EQ(w.g->tappingCount, 0u);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Entries seen in each of the three stages, compared with the table's order once the questions
    // are through.
    std::set<int> entries[3];
    for (int q = 0; q < 20; ++q) {
        ASSERT_TRUE(w.Question()) << q;
        G16& g = *w.g;
        EXPECT_EQ(w.arcade()->textTarget->text, std::to_string(q) + "/20");
        // Six questions four steps apart, seven two steps apart, the rest either.
        const int stage = q < 6 ? 0 : q < 13 ? 1 : 2;
        entries[stage].insert(g.quizEntry);
        if (stage == 0) {
            EXPECT_TRUE(g.correctColor == 2 || g.correctColor == 6 || g.correctColor == 10) << q;
        } else if (stage == 1) {
            EXPECT_EQ(g.correctColor % 2, 1) << q;
        }
        EXPECT_EQ(G16::MixOf(g.shownColors[0], g.shownColors[1]), g.correctColor) << q;
        const G16::Quiz& e = g.colorQuiz[g.quizEntry];
        EXPECT_TRUE((g.shownColors[0] == e.x && g.shownColors[1] == e.y) ||
                    (g.shownColors[0] == e.y && g.shownColors[1] == e.x))
            << q;
        EXPECT_EQ(g.colorA->picture, g.colors[g.shownColors[0]]);
        EXPECT_EQ(g.colorB->picture, g.colors[g.shownColors[1]]);

        const std::set<int> distinct(g.answerColors.begin(), g.answerColors.end());
        EXPECT_EQ(distinct.size(), 3u) << q;
        // Exactly one button carries the mix, so no other button could be right by picture and
        // wrong by index.
        EXPECT_EQ(std::count(g.answerColors.begin(), g.answerColors.end(), g.correctColor), 1) << q;
        EXPECT_EQ(g.answerColors[g.correctAnswer], g.correctColor) << q;
        const eng::Image* answers[3] = {g.answerA, g.answerB, g.answerC};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(answers[i]->picture, g.colors[g.answerColors[size_t(i)]]) << q;
        // Answerable while still sliding in.
        EXPECT_TRUE(w.world.tweens().IsTweening(g.ansGroup));
        EXPECT_EQ(g.Hint(), g.correctAnswer);
        // Pressed while the palette still moves, so the run takes little time and the whole time
        // bonus is left for the score at the end.
        w.Press(g.correctAnswer);
    }
    // Entries 0 to 2 are the pairs four steps apart and 3 to 8 those two steps apart, as in the
    // shipped table; the last stage may draw from either and is not checked.
    for (int e : entries[0]) EXPECT_LT(e, 3);
    for (int e : entries[1]) EXPECT_GE(e, 3);
    EXPECT_EQ(w.gm->gameState, GameState::Ending) << "the twentieth answer ends the run";
    EXPECT_EQ(w.arcade()->endGameState, 2);
    EXPECT_EQ(w.g->ansCorrect, 20);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.Last("run.result")["score"], 1000) << "600 for the answers, 400 for the time";
}

TEST(G16, EitherColourMayStandOnEitherSideAndTheMixStaysTheSame) {
    // Entry 0 (red and yellow) in the first questions of a few runs: both ways round, always orange.
    std::set<std::pair<int, int>> seen;
    // The side is drawn at random, so runs are tried until both ways round have come up, at most 8
    // of 6 questions each.
    for (uint64_t seed = 1; seed <= 8 && seen.size() < 2; ++seed) {
        Mix w(seed);
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        for (int q = 0; q < 6; ++q) {
            ASSERT_TRUE(w.Question());
            if (w.g->quizEntry == 0) {
                seen.insert({w.g->shownColors[0], w.g->shownColors[1]});
                EXPECT_EQ(w.g->correctColor, 2);
            }
            w.Press(w.g->correctAnswer);
        }
    }
    EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{0, 4}, {4, 0}}));
}

TEST(G16, OnlyAQuestionOnShowIsAnsweredAndEachOnlyOnce) {
    Mix w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_TRUE(w.Question());
    // Well past the 0.2 s slide, so the drops and the palette stand still at their places in view.
    w.Seconds(0.5);
    EXPECT_EQ(w.g->colorA->obj().rect().anchoredPosition.x, -130);
    EXPECT_EQ(w.g->colorB->obj().rect().anchoredPosition.x, 130);
    EXPECT_EQ(w.g->ansGroup->rect().anchoredPosition.y, -150);

    w.Press((w.g->correctAnswer + 2) % 3);
    EXPECT_EQ(w.g->ansWrong, 1);
    EXPECT_EQ(w.g->curRound, 1) << "a wrong answer moves on too";
    EXPECT_FALSE(w.g->canAnswer);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    // Presses during the slide out are taps, not answers.
    w.Press(0);
    w.Press(2);
    // One answer and two presses that came too late: each is counted as a tap.
    EXPECT_EQ(w.g->tappingCount, 3u);
    EXPECT_EQ(w.g->ansCorrect + w.g->ansWrong, 1);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_LT(w.g->colorA->obj().rect().anchoredPosition.x, -130) << "on its way out";

    // Two buttons in one frame: the first answers, the second finds the question gone.
    ASSERT_TRUE(w.Question());
    eng::Input::QueueButton(eng::Input::kButtons[0], true);
    eng::Input::QueueButton(eng::Input::kButtons[2], true);
    w.Frame();
    eng::Input::QueueButton(eng::Input::kButtons[0], false);
    eng::Input::QueueButton(eng::Input::kButtons[2], false);
    w.Frame();
    // Both are taps, 3 + 2, but curRound steps once only.
    EXPECT_EQ(w.g->tappingCount, 5u);
    EXPECT_EQ(w.g->curRound, 2);

    // An answer in the middle of the slide in sends the drops back out from where they were.
    ASSERT_TRUE(w.Question());
    // Five frames are about 0.083 s of the 0.2 s slide, so the drop is between its two places.
    w.Frames(5);
    const float midway = w.g->colorA->obj().rect().anchoredPosition.x;
    EXPECT_GT(midway, -500);
    EXPECT_LT(midway, -130);
    w.Touch(w.g->correctAnswer);
    // The first answer was wrong on purpose. For the count to be 1 here, the two-button answer
    // must have been wrong as well, which depends on what seed 7 draws.
    EXPECT_EQ(w.g->ansCorrect, 1);
    float outmost = midway;
    // Twenty frames are a third of a second, enough for the 0.2 s slide out and the start of the
    // way back in. The lowest x seen is therefore the turning point, which must be the full -500.
    for (int i = 0; i < 20; ++i, w.Frame()) outmost = std::min(outmost, w.g->colorA->obj().rect().anchoredPosition.x);
    EXPECT_EQ(outmost, -500) << "all the way out before the next question";
}

TEST(G16, TheEndBonusIsThirtyAnAnswerTheTimeLeftAndTenOffAWrongOne) {
    struct Case {
        int right, wrong;
        float msLeft;  // set as the last answer is given; < 0: the run ends by time after the answers
        int score, trophy;
    };
    const Case cases[] = {
        {20, 0, 5000, 1000, 5},  // the best the rules allow: 600 + 400
        {20, 0, 30000, 1000, 5}, // the time bonus stops at 400
        {20, 0, 4988, 1000, 5},  // 399.04 rounded up
        {20, 0, 4987, 999, 5},   // 398.96 rounded up
        {20, 0, 4975, 998, 5},   // exactly 398
        {20, 0, 4976, 999, 5},   // 398.08 rounded up
        {20, 0, 4375, 950, 5},   // 600 + 350: just gold
        {20, 0, 4362, 949, 4},   // 600 + 349 (348.96 up): silver
        {19, 1, 5000, 960, 5},   // 570 - 10 + 400
        {17, 3, 2513, 682, 2},   // 510 - 30 + 202 (201.04 up)
        {0, 20, 9000, 200, 0},   // every answer wrong: 400 - 200
        {7, 2, -1, 190, 0},      // 210 - 20, no time left
        {4, 13, -1, 0, 0},       // 120 - 130: below zero is 0, not a wrapped number
        {0, 0, -1, 0, 0},        // nothing answered
    };
    for (const Case& c : cases) {
        Mix w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        const int answers = c.right + c.wrong;
        for (int i = 0; i < answers; ++i) {
            if (i == answers - 1 && c.msLeft >= 0) {
                ASSERT_TRUE(w.Question());
                // Set when the last question is already up, right before its press. A frame of
                // about 16.7 ms is worth more than a point, so time lost in between would spoil
                // cases a few ms apart.
                w.arcade()->currentTime = c.msLeft;
            }
            // Wrong ones first, so that the last answer given is a right one whenever there is one.
            w.Answer(i >= c.wrong);
        }
        if (c.msLeft < 0) {
            ASSERT_TRUE(w.Question());
            // Leaves 1 ms, so the clock runs out at once, with no time points and the question on
            // show unanswered.
            w.arcade()->currentTime = 1;
        }
        ASSERT_TRUE(w.Until(GameState::Result, 40));
        const std::string label = std::to_string(c.right) + "/" + std::to_string(c.wrong) + " at " + std::to_string(c.msLeft);
        // 2 means the last question ended the run, 1 that the clock did.
        EXPECT_EQ(w.arcade()->endGameState, c.msLeft >= 0 ? 2 : 1) << label;
        EXPECT_EQ(w.g->ansCorrect, c.right) << label;
        EXPECT_EQ(w.g->ansWrong, c.wrong) << label;
        EXPECT_EQ(w.Count("run.bonus"), 1) << label;
        // Only right answers count here; the penalty comes off in the final score.
        EXPECT_EQ(w.g->scoreBonus, 30 * c.right) << label;
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << label;
        EXPECT_EQ(w.Last("run.result")["trophy"], c.trophy) << label;
    }
}

TEST(G16, NothingIsAnsweredOnceTheTimeIsUp) {
    Mix w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Answer(true);
    ASSERT_TRUE(w.Question());
    w.arcade()->currentTime = 1;
    w.Frames(4);
    ASSERT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_EQ(w.arcade()->endGameState, 1);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    // The right button and a wrong one are both tried, so neither count may move.
    w.Press(w.g->correctAnswer);
    w.Press((w.g->correctAnswer + 1) % 3);
    EXPECT_EQ(w.g->ansCorrect, 1);
    EXPECT_EQ(w.g->ansWrong, 0);
    EXPECT_EQ(w.g->curRound, 1);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.Last("run.result")["score"], 30);
}

TEST(G16, ATableOfItsOwnIsWhatTheGameAsks) {
    // One stage, one question: every question is red and orange, and the mix is red-orange.
    Mix w(7, false);
    // Written before Begin, as the table is read when the game starts. From 2 to 0 is ten steps
    // forward, so the mix is found going from 0 over an arc of 2, which gives 1.
    w.Write(kTable, R"({"quiz": [{"x": 2, "y": 0, "mix": 1}], "stages": [{"from": 0, "first": 0, "last": 0}]})");
    w.Begin();
    ASSERT_NE(w.g, nullptr);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    for (int q = 0; q < 20; ++q) {
        ASSERT_TRUE(w.Question()) << q;
        EXPECT_EQ(w.g->correctColor, 1);
        // Compared as a set, since the sides may be swapped.
        EXPECT_EQ(std::set<int>(w.g->shownColors.begin(), w.g->shownColors.end()), (std::set<int>{0, 2}));
        w.Press(w.g->correctAnswer);
    }
    EXPECT_EQ(w.arcade()->endGameState, 2);
}

TEST(G16, AFaultyTableNamesItsFileAndField) {
    struct Case {
        const char* table;
        const char* error;  // part of the message, after the file's name
    };
    // A question error must not set off a false one in the stages: with an empty quiz the last
    // entry is still taken as 0, so a stage from 0 to 0 passes. The place in a message counts list
    // items from 0, as in quiz[1].y for the second question.
    const Case cases[] = {
        {R"({"quiz": [], "stages": [{"from": 0, "first": 0, "last": 0}]})", "field 'quiz': expected 1 to 256 questions, found 0"},
        {R"({"stages": [{"from": 0, "first": 0, "last": 0}]})", "field 'quiz': missing"},
        {R"({"quiz": {"x": 0}, "stages": []})", "field 'quiz': expected a list"},
        {R"({"quiz": [{"x": 0, "y": 4, "mix": 3}], "stages": [{"from": 0, "first": 0, "last": 0}]})",
         "field 'quiz[0].mix': the mix of 0 and 4 is 2, found 3"},
        {R"({"quiz": [{"x": 0, "y": 4, "mix": 2}, {"x": 0, "y": 6, "mix": 3}], "stages": [{"from": 0, "first": 0, "last": 1}]})",
         "field 'quiz[1].y': colours 0 and 6 have no colour halfway"},
        {R"({"quiz": [{"x": 0, "y": 12, "mix": 0}], "stages": [{"from": 0, "first": 0, "last": 0}]})",
         "field 'quiz[0].y': expected an integer from 0 to 11, found 12"},
        {R"({"quiz": [{"x": 0, "mix": 2}], "stages": [{"from": 0, "first": 0, "last": 0}]})", "field 'quiz[0].y': missing"},
        {R"({"quiz": [{"x": 0, "y": 4, "mix": 2}], "stages": []})", "field 'stages': expected at least one stage"},
        {R"({"quiz": [{"x": 0, "y": 4, "mix": 2}], "stages": [{"from": 5, "first": 0, "last": 0}]})",
         "field 'stages[0].from': the first stage starts at question 0, found 5"},
        {R"({"quiz": [{"x": 0, "y": 4, "mix": 2}, {"x": 4, "y": 8, "mix": 6}],
             "stages": [{"from": 0, "first": 1, "last": 0}]})",
         "field 'stages[0].last': expected an entry no earlier than 'first' (1), found 0"},
        {R"({"quiz": [{"x": 0, "y": 4, "mix": 2}], "stages": [{"from": 0, "first": 0, "last": 1}]})",
         "field 'stages[0].last': expected an integer from 0 to 0, found 1"},
        {R"({"quiz": [{"x": 0, "y": 4, "mix": 2}],
             "stages": [{"from": 0, "first": 0, "last": 0}, {"from": 6, "first": 0, "last": 0}, {"from": 6, "first": 0, "last": 0}]})",
         "field 'stages[2].from': expected a question after 6, found 6"},
        {R"({"quiz": [{"x": 0, "y": 4, "mix": 2, "colour": 1}], "stages": [{"from": 0, "first": 0, "last": 0}]})",
         "quiz[0].colour"},
        {R"([1, 2])", "expected a JSON object"},
    };
    for (const Case& c : cases) {
        const std::string error = Mix::Read(nlohmann::json::parse(c.table));
        EXPECT_NE(error.find(std::string(kTable) + ":"), std::string::npos) << c.table << "\n" << error;
        // Looks for a part of the message, as several errors may be joined in one text.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.table << "\n" << error;
    }
}

TEST(G16, AGameThatCannotReadItsTableOrWheelSendsThePlayerBack) {
    std::ifstream in(std::string(QUORREL_CONTENT_SOURCE_DIR) + "/games/g16_colour_mix/template.json");
    nlohmann::json shortWheel = nlohmann::json::parse(in);
    // Cuts the wheel down to three pictures; the rest of the layout stays as shipped, so the count
    // is the one thing wrong with it.
    shortWheel["components"][0]["colors"] = {"games/g16/colour_00", "games/g16/colour_04", "games/g16/colour_08"};
    struct Case {
        std::string file, text, error;
    };
    const Case cases[] = {
        {kTable, R"({"quiz": [], "stages": []})", "could not be built: games/g16_colour_mix/colours.json: field 'quiz'"},
        {kTable, R"({"quiz": [ )", "colours.json"},
        // Three colours could never give three wrong answers: refused, not drawn for ever.
        {"games/g16_colour_mix/template.json", shortWheel.dump(),
         "field 'colors': expected 12 pictures, one per colour of the wheel, found 3"},
    };
    for (const Case& c : cases) {
        Mix w(7, false);
        w.Write(c.file, c.text);
        w.Begin();
        // The failure is reported as an event that names the file; null would mean none was sent.
        auto failed = w.Last("run.failed");
        ASSERT_FALSE(failed.is_null()) << c.error;
        EXPECT_NE(failed["error"].get<std::string>().find(c.error), std::string::npos) << failed.dump();
        w.Frames(2);
        EXPECT_EQ(w.world.sceneName(), "Menu 2");
    }
}

TEST(G16, SameSeedSameQuestions) {
    // Plays a whole run in a new world and notes the shown and offered colours of each question.
    // It uses EXPECT throughout, because ASSERT cannot leave a lambda that returns a value.
    auto questions = [](uint64_t seed) {
        Mix w(seed);
        std::vector<std::string> out;
        EXPECT_TRUE(w.Until(GameState::Playing, 5));
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(w.Question());
            std::string s;
            for (int c : w.g->shownColors) s += std::to_string(c) + " ";
            for (int c : w.g->answerColors) s += std::to_string(c) + " ";
            out.push_back(s);
            w.Press(w.g->correctAnswer);
        }
        return out;
    };
    // The same seed is played twice in separate worlds and must give the same run; a second seed
    // shows that the draw does depend on it.
    EXPECT_EQ(questions(3), questions(3));
    EXPECT_NE(questions(3), questions(4));
}
