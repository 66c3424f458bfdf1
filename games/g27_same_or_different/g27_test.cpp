/*
 * Plays G27 in a simulated world, stepped frame by frame at 60 frames a second, and checks its
 * questions, curtain timing, judging, bonus and content errors. A typical test builds a Cats
 * fixture, lets Pair run frames until a question can be answered in play, presses a button through
 * Answer and reads the game's public state. Input is queued and acts when a frame runs, so the
 * order of queueing, stepping and checking matters. Scores and the clock carry on within one
 * fixture, so the bonus, content-error and demo-player tests build a fresh one for each case.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "games/g27_same_or_different/G27.h"
#include "tests/play/PlayWorld.h"

namespace {
struct Cats : PlayWorld {
    G27* g = nullptr;
    // With begin false the game is not started and g stays null, which leaves a test time to write
    // its own template; it must then call Begin itself.
    explicit Cats(uint64_t seed = 7, bool begin = true) : PlayWorld(seed) {
        Own(27);
        if (begin) Begin();
    }
    void Begin() {
        Start(27);
        g = game<G27>();
    }
    // Frames until a pair can be answered in play; false if none comes.
    bool Pair(double limit = 5) {
        // Both conditions are needed: canAnswer already turns true during the count-in, when
        // presses are not judged yet. If a pair is ready no frame runs at all, so calling Pair
        // twice in a row costs no game time. The default limit of 5 s allows 300 frames.
        for (int i = 0; i < int(limit * 60) && !(g->canAnswer && g->playing()); ++i) Frame();
        return g->canAnswer && g->playing();
    }
    // Answers the pair on show, rightly or wrongly.
    void Answer(bool right) {
        // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper,
        // not the calling test.
        ASSERT_TRUE(Pair());
        // The buttons are numbered 0 and 1, so 1 - correctIndex is the wrong one: 1 - 0 = 1 and 1
        // - 1 = 0.
        Press(right ? g->correctIndex : 1 - g->correctIndex);
    }
    // Compares indices, not pictures, so it relies on G27 recording each pair it shows in catLeft
    // and catRight.
    bool SamePair() const { return g->catLeft == g->catRight; }
    bool Shows(eng::Image* image, int cat) const { return image->picture == g->cats[size_t(cat)]; }
    // A key typed on the keyboard, as the window passes it on: the key, and the game button it
    // stands for, if any.
    void Key(eng::Key k) {
        // Down and up each get a frame of their own, so the game sees the key go down before it is
        // released. The key and its button are queued before the same frame, as one keystroke
        // would deliver them.
        for (bool down : {true, false}) {
            eng::Input::QueueKey(k, down);
            if (int b = eng::Input::ButtonIndexForKey(k); b >= 0) eng::Input::QueueButton(eng::Input::kButtons[b], down);
            Frame();
        }
    }
};
}  // namespace

// ModeFor switches at 20 * 2 / 5 = 8 right answers. The plan holds ten right and five wrong ones,
// with a wrong one at seven right and another at eight, so counting rounds instead of right
// answers would change the question too early.
TEST(G27, TheQuestionTurnsToDifferentAfterEightRightAnswersWhateverTheWrongOnes) {
    Cats w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/20");
    // Wrong answers before, between and after the eighth right one: only the right ones count.
    const bool plan[] = {false, true, true, false, false, true, true, true, true, true, false, true, false, true, true};
    std::set<int> answersSeen;
    int right = 0;
    for (bool answerRightly : plan) {
        ASSERT_TRUE(w.Pair());
        const bool asksSame = right < 8;
        EXPECT_EQ(w.g->textQuestion->text, asksSame ? "SAME?" : "DIFFERENT?") << right << " right";
        EXPECT_EQ(w.g->board->picture, asksSame ? w.g->boardSame : w.g->boardDifferent);
        // Yes is right exactly when the question holds of the pair.
        EXPECT_EQ(w.g->correctIndex == G27::kYes, w.SamePair() == asksSame) << right << " right";
        EXPECT_TRUE(w.Shows(w.g->imageCatLeft, w.g->catLeft));
        EXPECT_TRUE(w.Shows(w.g->imageCatRight, w.g->catRight));
        answersSeen.insert(w.g->correctIndex);

        // Read before the press, so that a wrong answer can be compared with the text as it stood.
        const std::string goal = w.arcade()->textTarget->text;
        w.Answer(answerRightly);
        right += answerRightly;
        EXPECT_EQ(w.g->currentCount, right);
        EXPECT_FALSE(w.g->canAnswer) << "a new round starts at once";
        // The press takes two frames and the curtains need 0.4 s, or 24 frames, so the closing
        // tween must still be running here.
        EXPECT_TRUE(w.world.tweens().IsTweening(w.g->curtainLeft)) << "the curtains close on the answered pair";
        if (!answerRightly) EXPECT_EQ(w.arcade()->textTarget->text, goal) << "a wrong answer leaves the goal as it was";
        else EXPECT_EQ(w.arcade()->textTarget->text, std::to_string(right) + "/20");
    }
    EXPECT_EQ(w.g->wrongCount, 5);
    // A fair draw would give fifteen equal answers in a row about once in 16,000 runs, so a single
    // value here points to the draw, not to bad luck.
    EXPECT_EQ(answersSeen, (std::set<int>{G27::kNo, G27::kYes})) << "both answers come up";
    EXPECT_EQ(w.gm->gameState, GameState::Playing) << "wrong answers cost only time";
}

TEST(G27, ARoundShutsTheCurtainsDrawsBehindThemAndOpensAfterSixTenths) {
    Cats w;
    ASSERT_TRUE(w.Pair());
    // canAnswer turns true as the curtains begin to part, not once they are apart, so the wait
    // must outlast their 0.4 s.
    w.Seconds(0.5);  // the curtains are fully open
    EXPECT_FLOAT_EQ(w.g->curtainLeft->rect().anchoredPosition.x, -600);
    EXPECT_FLOAT_EQ(w.g->curtainRight->rect().anchoredPosition.x, 600);
    const std::pair<int, int> before{w.g->catLeft, w.g->catRight};
    const int correctBefore = w.g->correctIndex;
    w.Answer(true);  // two frames: the press and its release
    // With the two frames of the press this is 26 frames, about 0.43 s after the answer: past the
    // 0.4 s the curtains take, yet before the new pair is drawn at 0.5 s. A longer wait would miss
    // the moment when the old pair is still behind shut curtains.
    w.Seconds(0.4);
    EXPECT_FLOAT_EQ(w.g->curtainLeft->rect().anchoredPosition.x, -290) << "shut in 0.4 s";
    EXPECT_FLOAT_EQ(w.g->curtainRight->rect().anchoredPosition.x, 290);
    EXPECT_EQ(std::make_pair(w.g->catLeft, w.g->catRight), before) << "nothing is drawn while the curtains move";
    EXPECT_EQ(w.g->correctIndex, correctBefore);
    EXPECT_FALSE(w.g->canAnswer);
    // Presses while the curtains are shut are counted as taps and judge nothing.
    const uint32_t taps = w.g->tappingCount;
    // Both buttons are tried, so one of them is the correct answer and would raise currentCount if
    // it were judged.
    w.Press(0);
    w.Press(1);
    EXPECT_EQ(w.g->tappingCount, taps + 2);
    EXPECT_EQ(w.g->currentCount, 1);
    EXPECT_EQ(w.g->wrongCount, 0);
    // About 30 frames have gone since the answer, so roughly 0.1 s of the round remains; the 18
    // frames allowed here leave some slack.
    ASSERT_TRUE(w.Pair(0.3)) << "the next pair is answerable 0.6 s after the answer";
}

TEST(G27, TheFirstPairIsDrawnDuringTheCountInButPressesThereAreNotJudged) {
    Cats w;
    // The first round starts in OnStart and opens its curtains after 0.6 s, so by now the pair is
    // on show while the count-in still runs.
    w.Seconds(1.5);
    ASSERT_EQ(w.gm->gameState, GameState::NotPlaying);
    EXPECT_TRUE(w.g->canAnswer) << "the curtains parted on the first pair during the count-in";
    EXPECT_EQ(w.g->textQuestion->text, "SAME?");
    for (int i = 0; i < 3; ++i) w.Press(i % 2);
    EXPECT_EQ(w.g->currentCount, 0);
    EXPECT_EQ(w.g->wrongCount, 0);
    EXPECT_EQ(w.g->tappingCount, 0u);
    // Hint needs play as well as an answerable pair, so it stays silent although canAnswer is
    // true.
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    ASSERT_TRUE(w.Until(GameState::Playing, 3));
    EXPECT_EQ(w.g->Hint(), w.g->correctIndex);
    EXPECT_EQ(w.g->Pace(), GameSystem::HintPace::SeenAhead) << "the first pair was in view before the go";
    // A wrong answer is enough to change the pace, since Pace looks at right and wrong answers
    // together.
    w.Answer(false);
    ASSERT_TRUE(w.Pair());
    EXPECT_EQ(w.g->Pace(), GameSystem::HintPace::Reaction);
}

TEST(G27, TheEndBonusIsFortyARightAnswerAndOnePer25MsLeft) {
    struct Case {
        int right;
        float msLeftAtGoal;  // < 0: the run ends by time
        int scoreBonus, score, trophy;
    };
    const Case cases[] = {
        {20, 5000, 800, 1000, 5},   // the full time bonus from 5 s left
        {20, 4990, 800, 1000, 5},   // 199.6 steps, rounded up
        {20, 3010, 800, 921, 4},    // 120.4 steps, rounded up
        {20, 20, 800, 801, 4},
        {12, -1, 480, 480, 0},      // time up: no time left to pay
        {7, -1, 280, 280, 0},
        {0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Cats w;
        // Stops one short of the wanted count, nineteen for twenty, so that the clock can be set
        // just before the last answer.
        for (int i = 0; i + 1 < c.right; ++i) w.Answer(true);
        if (c.msLeftAtGoal >= 0) {
            ASSERT_TRUE(w.Pair());
            // The expected bonus relies on the goal stopping the clock before the press's own
            // frame is taken off. From 3010 ms, a frame of about 17 ms would leave 2993, or 119.7
            // steps, and pay 120 instead of 121.
            w.arcade()->currentTime = c.msLeftAtGoal;
            w.Answer(true);
            EXPECT_EQ(w.gm->gameState, GameState::Ending) << "the twentieth right answer ends the run at once";
            EXPECT_EQ(w.arcade()->endGameState, 2);
        } else if (c.right > 0) {
            w.Answer(true);
        }
        // Cases that miss the goal have to wait for the whole clock to run out, hence the long
        // limit.
        ASSERT_TRUE(w.Until(GameState::Result, 60));
        EXPECT_EQ(w.arcade()->endGameState, c.msLeftAtGoal >= 0 ? 2 : 1) << c.right;
        EXPECT_EQ(w.g->currentCount, c.right);
        EXPECT_EQ(w.g->scoreBonus, c.scoreBonus) << c.right;
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << c.right << " right, " << c.msLeftAtGoal << " ms";
        EXPECT_EQ(w.Last("run.result")["trophy"], c.trophy) << c.right;
        EXPECT_EQ(w.Count("run.bonus"), 1) << "the bonus is added once";
    }
}

TEST(G27, AfterTheLastRightAnswerTheCurtainsStayShutAndPressesChangeNothing) {
    Cats w;
    for (int i = 0; i < 20; ++i) w.Answer(true);
    ASSERT_EQ(w.gm->gameState, GameState::Ending);
    const std::pair<int, int> last{w.g->catLeft, w.g->catRight};
    w.Press(0);
    w.Press(1);
    // Longer than the 0.6 s of a round. The twentieth answer does start StartRound, which shuts
    // the curtains and then returns before drawing, so a pair drawn by mistake would show by now.
    w.Seconds(1);
    EXPECT_EQ(w.g->currentCount, 20);
    EXPECT_EQ(w.g->wrongCount, 0);
    EXPECT_FALSE(w.g->canAnswer);
    EXPECT_EQ(std::make_pair(w.g->catLeft, w.g->catRight), last) << "no pair is drawn after the show";
    EXPECT_FLOAT_EQ(w.g->curtainLeft->rect().anchoredPosition.x, -290);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
}

TEST(G27, ADifferentPairNeverRepeatsACatAndEveryOrderedPairComesUp) {
    Cats w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    for (size_t n : {size_t(2), size_t(3), w.g->cats.size()}) {
        // Each pass must put the full list back. Growing a list cut to two cats with resize(3)
        // would add an empty picture, not the third cat. The sizes in the loop header are taken
        // before any cut.
        const std::vector<eng::Picture> all = w.g->cats;
        w.g->cats.resize(n);
        std::set<std::pair<int, int>> seen;
        // The draws must cover n * (n - 1) ordered pairs, 2 for two cats and 6 for three, so a
        // much longer list of cats would need more of them.
        for (int i = 0; i < 400; ++i) {
            // Called directly with no frame between draws, so no round can replace the pair before
            // it is checked. With two cats the shuffle's last step draws place 0 or 1, which swaps
            // them or leaves them, giving both orders.
            w.g->RandomCats(false);
            ASSERT_NE(w.g->catLeft, w.g->catRight) << n << " cats";
            ASSERT_LT(w.g->catLeft, int(n));
            ASSERT_LT(w.g->catRight, int(n));
            EXPECT_TRUE(w.Shows(w.g->imageCatLeft, w.g->catLeft));
            EXPECT_TRUE(w.Shows(w.g->imageCatRight, w.g->catRight));
            seen.insert({w.g->catLeft, w.g->catRight});
        }
        // With two cats both orders; with more, every cat on either side beside every other.
        EXPECT_EQ(seen.size(), n * (n - 1)) << n << " cats";
        std::set<int> sameSeen;
        for (int i = 0; i < 200; ++i) {
            w.g->RandomCats(true);
            ASSERT_EQ(w.g->catLeft, w.g->catRight);
            sameSeen.insert(w.g->catLeft);
        }
        EXPECT_EQ(sameSeen.size(), n) << "every cat comes up as a same pair";
        w.g->cats = all;
    }
}

TEST(G27, TheDeveloperRedrawKeepsTheAnswerAndTheLeftKeyOnlyAnswersNo) {
    Cats w;
    ASSERT_TRUE(w.Pair());
    const int correct = w.g->correctIndex;
    for (int i = 0; i < 5; ++i) {
        // The redraw always makes a different pair and leaves correctIndex alone, so the pair on
        // show may no longer match the answer. Judging goes by correctIndex, which is why the
        // checks below use the saved value and not the cats.
        w.Key(eng::Key::C);
        EXPECT_NE(w.g->catLeft, w.g->catRight) << "a new different pair";
        EXPECT_EQ(w.g->correctIndex, correct) << "the answer stays";
        EXPECT_TRUE(w.g->canAnswer);
    }
    EXPECT_EQ(w.g->currentCount + w.g->wrongCount, 0);
    // A is the keyboard's left button: it answers no, and the pair judged stays on show.
    const std::pair<int, int> shown{w.g->catLeft, w.g->catRight};
    w.Key(eng::Key::A);
    EXPECT_EQ(w.g->currentCount, correct == G27::kNo ? 1 : 0);
    EXPECT_EQ(w.g->wrongCount, correct == G27::kNo ? 0 : 1);
    // The key takes two frames and the next pair is drawn 0.5 s after the answer, so a change here
    // would mean that A had triggered a redraw.
    EXPECT_EQ(std::make_pair(w.g->catLeft, w.g->catRight), shown);
}

TEST(G27, TheButtonsShowNoAndYesInPlayAndTheChoicesOnTheResultPage) {
    Cats w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    EXPECT_TRUE(w.ButtonObject(0)->activeSelf());
    EXPECT_TRUE(w.ButtonObject(1)->activeSelf());
    EXPECT_FALSE(w.ButtonObject(2)->activeSelf());
    // The pictures run no, no pressed, yes, yes pressed, so the buttons at rest show entries 0 and
    // 2.
    EXPECT_EQ(w.ButtonObject(0)->GetComponent<eng::Image>()->picture, w.g->answerButtons[0]);
    EXPECT_EQ(w.ButtonObject(1)->GetComponent<eng::Image>()->picture, w.g->answerButtons[2]);
    // A touch on the right-hand (yes) button answers like the virtual button.
    ASSERT_TRUE(w.Pair());
    const int correct = w.g->correctIndex;
    w.Touch(G27::kYes);
    EXPECT_EQ(w.g->currentCount, correct == G27::kYes ? 1 : 0);
    // One answer cannot reach the goal, so the run gets here by running out of time.
    ASSERT_TRUE(w.Until(GameState::Result, 40));
    EXPECT_EQ(w.ButtonObject(0)->GetComponent<eng::Image>()->picture, w.arcade()->buttonSprite[0]);
    EXPECT_EQ(w.ButtonObject(1)->GetComponent<eng::Image>()->picture, w.arcade()->buttonSprite[2]);
}

TEST(G27, ATemplateWithoutTwoCatsSendsThePlayerBack) {
    std::ifstream in(std::string(QUORREL_CONTENT_SOURCE_DIR) + "/games/g27_same_or_different/template.json");
    // Each case changes one field of the real template and keeps the rest, so the error comes from
    // that field. The real cats matter for the button case, because LoadContent checks the cats
    // first and returns at the first error.
    const nlohmann::json real = nlohmann::json::parse(in);
    struct Case {
        nlohmann::json cats, buttons;
        std::string error;
    };
    const Case cases[] = {
        {nlohmann::json::array({"games/g27/cat_0"}), nullptr, "field 'cats': expected at least 2 pictures, found 1"},
        {nlohmann::json::array(), nullptr, "field 'cats': expected at least 2 pictures, found 0"},
        {nullptr, nlohmann::json::array({"games/g27/button_no", "games/g27/button_yes"}),
         "field 'answerButtons': expected 4 pictures"},
    };
    for (const Case& c : cases) {
        // Not begun yet: the changed template has to be in place before Begin loads the game.
        Cats w(7, false);
        nlohmann::json t = real;
        if (!c.cats.is_null()) t["components"][0]["cats"] = c.cats;
        if (!c.buttons.is_null()) t["components"][0]["answerButtons"] = c.buttons;
        w.Write("games/g27_same_or_different/template.json", t.dump());
        w.Begin();
        auto failed = w.Last("run.failed");
        ASSERT_FALSE(failed.is_null()) << c.error;
        // Searches within the message, since LoadContent puts the layout's name in front of the
        // field.
        EXPECT_NE(failed["error"].get<std::string>().find(c.error), std::string::npos) << failed.dump();
        w.Frames(2);
        EXPECT_EQ(w.world.sceneName(), "Menu 2");
    }
}

TEST(G27, TheDemoPlayerWinsGoldAtFullAccuracyAndNothingAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        Cats w;
        w.AddDemoPlayer(accuracy, 5);
        ASSERT_TRUE(w.Until(GameState::Result, 60));
        const auto result = w.Last("run.result");
        if (accuracy == 1) {
            EXPECT_EQ(w.arcade()->endGameState, 2);
            EXPECT_EQ(w.g->wrongCount, 0);
            // Twenty answers at 40 make 800, and the time bonus reaches its cap of 200 at 5000 ms,
            // so a full score also proves the demo player was quick enough.
            EXPECT_EQ(result["score"], 1000) << "twenty right answers with more than 5 s to spare";
        } else {
            EXPECT_EQ(w.arcade()->endGameState, 1);
            // Only right answers are checked, as wrong ones pay nothing: 0 * 40 and no time left
            // give a result of 0.
            EXPECT_EQ(w.g->currentCount, 0);
            EXPECT_EQ(result["score"], 0);
            EXPECT_EQ(result["trophy"], 0);
        }
    }
}
