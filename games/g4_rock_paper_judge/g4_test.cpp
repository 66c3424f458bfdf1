/*
 * Plays runs of the rock-paper-scissors game in a simulated world and checks the pairs shown, the
 * judging and the end score. A test waits until a pair can be judged, presses the side it wants,
 * and compares the game's counters, pictures and positions with values worked out here from the
 * rules. The pure rules, which gesture wins and which look a round has, are checked without a
 * world. Runs are seeded, so a given seed repeats its pairs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "games/g4_rock_paper_judge/G4.h"
#include "tests/play/PlayWorld.h"

namespace {
struct Judge : PlayWorld {
    G4* g = nullptr;
    // With start false the world owns game 4 but runs nothing and g stays null, so that a test can
    // define a variant first and then call Begin.
    explicit Judge(uint64_t seed = 7, bool start = true) : PlayWorld(seed) {
        Own(4);
        if (start) Begin(4);
    }
    void Begin(uint16_t id) {
        Start(id);
        g = game<G4>();
    }
    // Frames until the next pair can be judged; false if it never comes.
    bool Pair(double limit = 5) {
        // canAnswer turns true as the slide in begins, so this returns with the pair still far
        // out, not at rest. When a pair can already be judged, no frame passes at all.
        for (int i = 0; i < int(limit * 60) && !g->canAnswer; ++i) Frame();
        return g->canAnswer;
    }
    // Judges the pair on show, rightly or wrongly.
    void Judge1(bool right) {
        ASSERT_TRUE(Pair());
        // There are only two sides, 0 and 1, so 1 - correctAnswer is the losing one.
        Press(right ? g->correctAnswer : 1 - g->correctAnswer);
    }
    static bool In(const std::vector<eng::Picture>& list, const eng::Picture& p) {
        return std::find(list.begin(), list.end(), p) != list.end();
    }
    // The pictures a gesture may show in a look.
    const std::vector<eng::Picture> Pool(int theme, uint8_t gesture) const {
        // Hands and words have one picture per gesture, wrapped in a list so that In can check
        // them the same way as objects, where any picture of the gesture's pool may be drawn.
        if (theme == G4::Hands) return {g->hands[gesture]};
        if (theme == G4::Words) return {g->words[gesture]};
        return gesture == G4::Rock ? g->rocks : gesture == G4::Paper ? g->papers : g->scissors;
    }
};
}  // namespace

TEST(G4, GesturesBeatInACircle) {
    EXPECT_TRUE(G4::Beats(G4::Paper, G4::Rock));
    EXPECT_TRUE(G4::Beats(G4::Scissors, G4::Paper));
    EXPECT_TRUE(G4::Beats(G4::Rock, G4::Scissors));
    // Goes through all nine combinations: a gesture never beats itself, and of two different ones
    // exactly one wins. The circle closes at rock, as (2 + 1) % 3 = 0 makes it beat scissors.
    for (uint8_t a = 0; a < 3; ++a) {
        EXPECT_FALSE(G4::Beats(a, a));
        for (uint8_t b = 0; b < 3; ++b)
            if (a != b) {
                EXPECT_NE(G4::Beats(a, b), G4::Beats(b, a)) << int(a) << " " << int(b);
            }
    }
}

TEST(G4, SixRoundsOfHandsTenOfObjectsFourOfWords) {
    for (uint16_t r = 0; r < 20; ++r) EXPECT_EQ(G4::ThemeOf(r, 20), r < 6 ? G4::Hands : r < 16 ? G4::Objects : G4::Words) << r;
    // Whole rounds, rounded down: 7 rounds give 2 of hands, 5 of objects and none of words.
    EXPECT_EQ(G4::ThemeOf(1, 7), G4::Hands);
    EXPECT_EQ(G4::ThemeOf(2, 7), G4::Objects);
    EXPECT_EQ(G4::ThemeOf(4, 7), G4::Objects);
    // In integers 7 * 3 / 10 is 2 and 7 * 8 / 10 is 5, so rounds 0 and 1 are hands, 2 to 4
    // objects, and 5 and 6 words.
    EXPECT_EQ(G4::ThemeOf(5, 7), G4::Words);
}

TEST(G4, EveryRoundShowsADecidedPairInTheLookOfItsRound) {
    Judge w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/20");
    w.Press(0);
    w.Press(1);  // during the count-in
    EXPECT_EQ(w.g->tappingCount, 0u);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    int winnersLeft = 0;
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(w.Pair()) << round;
        const int theme = round < 6 ? G4::Hands : round < 16 ? G4::Objects : G4::Words;
        ASSERT_EQ(w.g->theme, theme) << round;
        const uint8_t win = w.g->correctAnswer;
        winnersLeft += win == 0;
        // Tests the shown gestures against the rule itself, so a wrong entry in the game's pair
        // table would show up here when it is drawn.
        EXPECT_TRUE(G4::Beats(w.g->shown[win], w.g->shown[1 - win])) << round;
        auto& l = w.g->leftSide->obj().rect();
        auto& r = w.g->rightSide->obj().rect();
        const bool words = theme == G4::Words;
        EXPECT_EQ(l.sizeDelta.x, words ? 450 : 400) << round;
        EXPECT_EQ(l.sizeDelta.y, words ? 225 : 400) << round;
        EXPECT_EQ(r.sizeDelta.x, l.sizeDelta.x);
        EXPECT_EQ(r.sizeDelta.y, l.sizeDelta.y);
        // The two sides tilt by the same angle in opposite directions, the left one negative.
        EXPECT_EQ(l.localRotation, words ? -90 : -55) << round;
        EXPECT_EQ(r.localRotation, words ? 90 : 55) << round;
        EXPECT_EQ(r.localScale.x, words ? 1 : -1) << "hands and objects face each other, words read";
        EXPECT_TRUE(Judge::In(w.Pool(theme, w.g->shown[0]), w.g->leftSide->picture)) << round;
        EXPECT_TRUE(Judge::In(w.Pool(theme, w.g->shown[1]), w.g->rightSide->picture)) << round;
        // Judged while still sliding in, towards 160 from the centre.
        EXPECT_TRUE(w.world.tweens().IsTweening(&w.g->leftSide->obj()));
        EXPECT_EQ(w.arcade()->textTarget->text, std::to_string(round) + "/20");
        w.Press(win);
        EXPECT_EQ(w.g->ansRight, round + 1);
    }
    // Loose bounds, 3 to 17 wins on the left out of 20: enough to notice a winner stuck on one
    // side without asking for an even split.
    EXPECT_GT(winnersLeft, 2);
    EXPECT_LT(winnersLeft, 18);
    EXPECT_EQ(w.gm->gameState, GameState::Ending) << "the twentieth answer ends the run";
    EXPECT_EQ(w.arcade()->endGameState, 2);
    EXPECT_FALSE(w.g->canAnswer);
    // Longer than the default slide of 0.3 s, so the pair has arrived and its position can be
    // compared exactly. The slide out goes on although the run is already ending.
    w.Seconds(0.5);
    EXPECT_EQ(w.g->leftSide->obj().rect().anchoredPosition.x, -600) << "the last pair slides out";
    EXPECT_EQ(w.g->rightSide->obj().rect().anchoredPosition.x, 600);
    EXPECT_EQ(w.g->ansWrong, 0);
    EXPECT_EQ(w.g->curRound, 20);
}

TEST(G4, APairSlidesInAndIsJudgedOnceUntilTheNextOne) {
    Judge w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_TRUE(w.Pair());
    w.Seconds(0.5);
    EXPECT_EQ(w.g->leftSide->obj().rect().anchoredPosition.x, -160);
    EXPECT_EQ(w.g->rightSide->obj().rect().anchoredPosition.x, 160);

    w.Press(1 - w.g->correctAnswer);
    EXPECT_EQ(w.g->ansWrong, 1);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_FALSE(w.g->canAnswer);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    // Presses while the pair slides out are counted as taps and judge nothing.
    w.Press(0);
    w.Press(1);
    // The judged press and the two after it.
    EXPECT_EQ(w.g->tappingCount, 3u);
    EXPECT_EQ(w.g->ansRight + w.g->ansWrong, 1);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_LT(w.g->leftSide->obj().rect().anchoredPosition.x, -160) << "on its way out";

    // Both buttons in the same frame: the first judges, the second finds the round answered.
    ASSERT_TRUE(w.Pair());
    EXPECT_EQ(w.g->Hint(), w.g->correctAnswer);
    // Both presses are queued before a single frame so that they arrive together. The first clears
    // canAnswer in OnPress, and the second returns there without being judged, though it still
    // counts as a tap.
    eng::Input::QueueButton(eng::Input::kButtons[0], true);
    eng::Input::QueueButton(eng::Input::kButtons[1], true);
    w.Frame();
    eng::Input::QueueButton(eng::Input::kButtons[0], false);
    eng::Input::QueueButton(eng::Input::kButtons[1], false);
    w.Frame();
    EXPECT_EQ(w.g->tappingCount, 5u);
    EXPECT_EQ(w.g->ansRight + w.g->ansWrong, 2);
    EXPECT_EQ(w.g->curRound, 2);

    // A press in the middle of the slide in sends the pair straight back out, from where it was.
    ASSERT_TRUE(w.Pair());
    // Six frames are 0.1 s, about a third of the default slide, so the left side is somewhere
    // between -600 and -160.
    w.Frames(6);
    const float midway = w.g->leftSide->obj().rect().anchoredPosition.x;
    EXPECT_GT(midway, -600);
    EXPECT_LT(midway, -160);
    w.Touch(w.g->correctAnswer);
    EXPECT_EQ(w.g->curRound, 3);
    // The slide out replaces the running slide in and starts from where the side is, so x falls
    // again without a jump to the centre position.
    EXPECT_LT(w.g->leftSide->obj().rect().anchoredPosition.x, midway);
    float outmost = midway;
    // Tracks the smallest x over 24 frames, 0.4 s, instead of reading the last one: the slide out
    // takes 0.3 s by default, and by the end the next pair may already be moving in.
    for (int i = 0; i < 24; ++i, w.Frame()) outmost = std::min(outmost, w.g->leftSide->obj().rect().anchoredPosition.x);
    EXPECT_EQ(outmost, -600) << "all the way out before the next pair";
    // The third button is not this game's.
    ASSERT_TRUE(w.Pair());
    // OnPress would judge index 2 as a wrong answer, as it equals neither side, so this press must
    // not get that far; the button is inactive.
    w.Press(2);
    EXPECT_EQ(w.g->curRound, 3);
    EXPECT_FALSE(w.ButtonObject(2)->activeSelf());
}

TEST(G4, TheEndBonusIsRightAnswersLessWrongOnesAndTheTimeLeft) {
    struct Case {
        int right, wrong;
        float msLeft;  // set as the last answer is given; < 0: the run ends by time
        int score, trophy;
    };
    // A right answer brings 37, which is 750 / 20 cut to whole points, and a wrong one takes 10.
    // With 18 right, 2 wrong and 3010 ms that is 666 - 20 = 646, plus 150.5 rounded up to 151:
    // 797.
    const Case cases[] = {
        {20, 0, 5000, 990, 5},   // the best the rules allow: 740 + 250
        {20, 0, 12000, 990, 5},  // the time bonus stops at 250
        {20, 0, 4990, 990, 5},   // 249.5 rounded up
        {20, 0, 4970, 989, 5},   // 248.5 rounded up
        {20, 0, 4190, 950, 5},   // 740 + 210: just gold
        {20, 0, 4170, 949, 4},   // 740 + 209: silver
        {19, 1, 5000, 943, 4},   // 703 - 10 + 250: one slip is no gold
        {18, 2, 3000, 796, 3},   // 666 - 20 + 150
        {18, 2, 3010, 797, 3},   // 150.5 rounded up
        {1, 19, 5000, 97, 0},    // 37 - 190 + 250
        {0, 20, 9000, 50, 0},    // every answer wrong: 250 - 200
        {5, 12, -1, 65, 0},      // 185 - 120, no time left
        {1, 15, -1, 0, 0},       // 37 - 150: below zero is 0
    };
    for (const Case& c : cases) {
        Judge w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        const int answers = c.right + c.wrong;
        for (int i = 0; i < answers; ++i) {
            const bool right = i < c.right;
            // The clock is set once the last pair is up, so the wait for it takes nothing off.
            // Judge1 then finds canAnswer already true and presses without another waiting frame.
            if (i == answers - 1 && c.msLeft >= 0) {
                ASSERT_TRUE(w.Pair());
                w.arcade()->currentTime = c.msLeft;
            }
            w.Judge1(right);
        }
        if (c.msLeft >= 0) {
            EXPECT_EQ(w.gm->gameState, GameState::Ending) << c.right << "/" << c.wrong;
        }
        // The long limit is for the cases that end by time, whose clock has to run down by itself.
        ASSERT_TRUE(w.Until(GameState::Result, 40));
        EXPECT_EQ(w.arcade()->endGameState, c.msLeft >= 0 ? 2 : 1);
        EXPECT_EQ(w.g->ansRight, c.right);
        EXPECT_EQ(w.g->ansWrong, c.wrong);
        EXPECT_EQ(w.Count("run.bonus"), 1);
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << c.right << "/" << c.wrong << " at " << c.msLeft;
        EXPECT_EQ(w.Last("run.result")["trophy"], c.trophy) << c.right << "/" << c.wrong << " at " << c.msLeft;
        // Only this part stops at zero by itself; the total still feels the full deduction. With
        // 20 wrong answers and 9000 ms, scoreBonus is 0 but the score is 250 - 200 = 50.
        EXPECT_EQ(w.g->scoreBonus, std::max(0, 37 * c.right - 10 * c.wrong)) << "kept, never wrapped below zero";
    }
}

TEST(G4, NothingIsJudgedOnceTheTimeIsUp) {
    Judge w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.Judge1(true);
    ASSERT_TRUE(w.Pair());
    // A last millisecond instead of zero lets the clock run out by itself during the next frames,
    // with a pair still on show.
    w.arcade()->currentTime = 1;
    w.Frames(4);
    ASSERT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_EQ(w.arcade()->endGameState, 1);
    // canAnswer is still set for the pair on show, so it is the playing() condition in Hint that
    // withholds the answer.
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    w.Press(w.g->correctAnswer);
    w.Press(1 - w.g->correctAnswer);
    EXPECT_EQ(w.g->ansRight, 1);
    EXPECT_EQ(w.g->ansWrong, 0);
    EXPECT_EQ(w.g->curRound, 1);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.Last("run.result")["score"], 37);
}

TEST(G4, AGestureWithoutObjectPicturesShowsItsHand) {
    std::ifstream in(std::string(QUORREL_CONTENT_SOURCE_DIR) + "/games/g4_rock_paper_judge/template.json");
    nlohmann::json t = nlohmann::json::parse(in);
    // Only rocks and scissors are emptied. Paper keeps its pool, so the same run covers both the
    // fallback to hands and the ordinary draw.
    t["components"][0]["rocks"] = nlohmann::json::array();
    t["components"][0]["scissors"] = nlohmann::json::array();
    Judge w(7, false);
    w.Write("layouts/games/G4Bare.json", t.dump());
    w.Define(94, "G4", "games/G4Bare", 2, 25);
    w.Begin(94);
    ASSERT_NE(w.g, nullptr);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    // Rounds 0 to 5 show hands; answering them brings the run to round 6, the first of the ten
    // with objects.
    for (int i = 0; i < 6; ++i) w.Judge1(true);
    int seen = 0;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(w.Pair());
        ASSERT_EQ(w.g->theme, G4::Objects);
        for (int s = 0; s < 2; ++s) {
            const uint8_t gesture = w.g->shown[size_t(s)];
            const eng::Picture& p = (s == 0 ? w.g->leftSide : w.g->rightSide)->picture;
            if (gesture == G4::Paper) {
                EXPECT_TRUE(Judge::In(w.g->papers, p));
            } else {
                EXPECT_EQ(p, w.g->hands[gesture]);
                ++seen;
            }
        }
        w.Press(w.g->correctAnswer);
    }
    // Guards against a loop that never met the fallback. A decided pair has two different
    // gestures, so at most one is paper and at least one side per round shows a hand.
    EXPECT_GT(seen, 0);
}

TEST(G4, SameSeedSamePairs) {
    auto pairs = [](uint64_t seed) {
        Judge w(seed);
        std::vector<std::string> out;
        // EXPECT is used in here because ASSERT returns without a value, which a lambda that
        // returns the list cannot do.
        EXPECT_TRUE(w.Until(GameState::Playing, 5));
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(w.Pair());
            out.push_back(w.g->leftSide->picture.name + " " + w.g->rightSide->picture.name);
            w.Press(w.g->correctAnswer);
        }
        return out;
    };
    EXPECT_EQ(pairs(3), pairs(3));
    // Without this check, a game that ignored its seed would pass the comparison above.
    EXPECT_NE(pairs(3), pairs(4));
}
