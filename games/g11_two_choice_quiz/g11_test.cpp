#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "games/g11_two_choice_quiz/G11.h"
#include "tests/play/PlayWorld.h"

namespace {
// A silent audio device that still keeps which voice plays what, open before the session loads
// its sounds, so that a test can tell which sound a press made.
struct SilentAudio {
    SilentAudio() { eng::AudioDevice::Open(eng::AudioBackend::Null); }
    ~SilentAudio() { eng::AudioDevice::Close(); }
};

struct Quiz : SilentAudio, PlayWorld {
    G11* g = nullptr;
    explicit Quiz(uint64_t seed = 7, bool start = true) : PlayWorld(seed) {
        gm->audioManager = gm->obj().AddComponent<AudioManager>();
        eng::AudioDevice::WaitForLoads();
        Own(11);
        if (start) Begin(11);
    }
    void Begin(uint16_t id) {
        Start(id);
        g = game<G11>();
    }
    // Frames until the question on show can be answered; false if it never comes.
    bool Ready(double limit = 5) {
        for (int i = 0; i < int(limit * 60) && !(g->canAnswer && gm->gameState == GameState::Playing); ++i) Frame();
        return g->canAnswer && gm->gameState == GameState::Playing;
    }
    // The side the right answer stands on now, from what is on screen: the bubble of the right
    // answer is the one on the left or the right.
    int RightSide() const {
        eng::Object* bubble = g->theAnswer == 0 ? g->bubbleL : g->bubbleR;
        return bubble->rect().anchoredPosition.x < 0 ? 0 : 1;
    }
    void Answer(bool right) {
        ASSERT_TRUE(Ready());
        // Let a swap finish first, so that the screen says which side is which.
        Seconds(0.3);
        Press(right ? RightSide() : 1 - RightSide());
    }
    float X(eng::Object* o) const { return o->rect().anchoredPosition.x; }
    const std::vector<std::string>& List() const { return g->theAnswer == 1 ? g->ansOneList : g->ansZeroList; }

    // A catalogue entry that plays the real game with the question table in a scratch folder.
    std::shared_ptr<GameData> WithTable(const std::string& table, uint16_t id = 95) {
        auto real = db->GetGameData(11);
        auto d = Define(id, "G11", real->gamePrefab.layout, 2, 60);
        d->folder = "games/g11_fixture_" + std::to_string(id);
        if (!table.empty()) Write(d->folder + "/questions.json", table);
        Own(id);
        return d;
    }
};

// A table of the right shape: words, then n questions in each list with a prefix of their own.
nlohmann::json Table(int zeros = 30, int ones = 30) {
    nlohmann::json t = {{"zeroWord", "NAY"}, {"oneWord", "AYE"}};
    for (int i = 0; i < zeros; ++i) t["ansZeroList"].push_back({{"text", "Zero " + std::to_string(i) + "?"}});
    for (int i = 0; i < ones; ++i) t["ansOneList"].push_back({{"text", "One " + std::to_string(i) + "?"}});
    return t;
}
}  // namespace

TEST(G11, QuestionsComeFromLaterPlacesOfTheListsEveryFourAnswers) {
    struct Case {
        uint16_t answered;
        int first, end;
    };
    const Case cases[] = {{0, 0, 5},   {3, 0, 5},   {4, 0, 10},  {7, 0, 10},  {8, 5, 15},  {11, 5, 15},
                          {12, 10, 20}, {15, 10, 20}, {16, 15, 25}, {19, 15, 25}, {20, 20, 30}, {29, 20, 30},
                          {30, 20, 30}, {65535, 20, 30}};
    for (const Case& c : cases) {
        const G11::Window w = G11::WindowFor(c.answered);
        EXPECT_EQ(w.first, c.first) << c.answered;
        EXPECT_EQ(w.end, c.end) << c.answered;
    }

    // In play: every question is the string at the drawn place of its answer's list, within the
    // window of its round; over a few runs both lists and the ends of each window are seen.
    std::set<std::pair<int, int>> seen;  // (round window, position)
    int ones = 0, questions = 0;
    for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {
        Quiz w(seed);
        ASSERT_NE(w.g, nullptr);
        EXPECT_EQ(w.g->quiz->text, "") << "no question before the first";
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        for (uint16_t round = 0; round < 30; ++round) {
            ASSERT_TRUE(w.Ready()) << round;
            const G11::Window win = G11::WindowFor(round);
            ASSERT_GE(w.g->shownPosition, win.first) << round;
            ASSERT_LT(w.g->shownPosition, win.end) << round;
            EXPECT_EQ(w.g->quiz->text, w.List()[size_t(w.g->shownPosition)]) << round;
            seen.insert({win.first, w.g->shownPosition});
            ones += w.g->theAnswer;
            ++questions;
            w.Press(w.g->Hint());
        }
        EXPECT_EQ(w.g->ansCorrect, 30);
        EXPECT_EQ(w.gm->gameState, GameState::Ending) << "the thirtieth answer ends the run";
        EXPECT_EQ(w.arcade()->endGameState, 2);
    }
    EXPECT_GT(ones, questions / 4);
    EXPECT_LT(ones, questions * 3 / 4);
    for (auto [first, pos] : {std::pair{0, 0}, {0, 4}, {0, 9}, {5, 5}, {5, 14}, {20, 20}, {20, 29}})
        EXPECT_TRUE(seen.count({first, pos})) << "window from " << first << " never drew " << pos;
}

TEST(G11, TheBubblesStayPutUntilTheSeventeenthQuestionThenMayChangePlaces) {
    int swaps = 0, laterQuestions = 0;
    for (uint64_t seed : {11, 12, 13, 14}) {
        Quiz w(seed);
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        const float homeL = w.X(w.g->bubbleL), homeR = w.X(w.g->bubbleR);
        EXPECT_LT(homeL, 0);
        EXPECT_EQ(homeR, -homeL);
        for (uint16_t round = 0; round < 30; ++round) {
            ASSERT_TRUE(w.Ready()) << round;
            const bool wasSwapped = w.g->swapped;
            if (round < 16) {
                EXPECT_FALSE(w.g->swapped) << round;
                EXPECT_FALSE(w.world.tweens().IsTweening(w.g->bubbleL)) << round;
                EXPECT_EQ(w.X(w.g->bubbleL), homeL) << round;
                EXPECT_EQ(w.g->Hint(), w.g->theAnswer) << "the left button answers 0";
            } else {
                ++laterQuestions;
                EXPECT_EQ(w.g->Hint(), w.g->swapped ? 1 - w.g->theAnswer : w.g->theAnswer) << round;
            }
            w.Seconds(0.3);
            // Once a swap has played out, the bubbles rest on their sides, mirrored.
            EXPECT_EQ(w.X(w.g->bubbleL), w.g->swapped ? homeR : homeL) << round;
            EXPECT_EQ(w.X(w.g->bubbleR), w.g->swapped ? homeL : homeR) << round;
            EXPECT_EQ(w.RightSide(), w.g->Hint()) << "the hint follows the bubbles on screen";
            w.Press(w.RightSide());
            EXPECT_EQ(w.g->ansCorrect, round + 1) << round;
            if (round + 1 < 30) {
                ASSERT_TRUE(w.Ready());
                const bool swap = w.g->swapped != wasSwapped;
                swaps += swap;
                EXPECT_EQ(w.Sounding("bubble_swap", 0.4), swap) << "a swap is heard";
            }
        }
    }
    // One chance in three from the seventeenth question on.
    EXPECT_GT(swaps, laterQuestions / 6);
    EXPECT_LT(swaps, laterQuestions * 2 / 3);
}

TEST(G11, WithTheBubblesSwappedTheOtherButtonIsRight) {
    struct Case {
        bool swapped;
        uint8_t answer;
        int press;
        bool right;
    };
    const Case cases[] = {{false, 0, 0, true}, {false, 0, 1, false}, {false, 1, 1, true}, {false, 1, 0, false},
                          {true, 1, 0, true},  {true, 1, 1, false},  {true, 0, 1, true},  {true, 0, 0, false}};
    for (const Case& c : cases) {
        Quiz w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        ASSERT_TRUE(w.Ready());
        w.g->swapped = c.swapped;
        w.g->theAnswer = c.answer;
        w.Press(c.press);
        EXPECT_EQ(w.g->ansCorrect, c.right ? 1 : 0) << c.swapped << " " << int(c.answer) << " " << c.press;
        EXPECT_EQ(w.g->curRound, 1) << "right or wrong, on to the next question";
        EXPECT_EQ(w.Sounding("right"), c.right);
        EXPECT_EQ(w.Sounding("wrong"), !c.right);
    }
}

TEST(G11, OnlyAPressWhileAQuestionStandsIsAnAnswer) {
    Quiz w;
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.arcade()->textTarget->text, "0/30");
    w.Press(0);
    w.Press(1);  // during the count-in: neither counted nor judged
    EXPECT_EQ(w.g->tappingCount, 0u);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone) << "the first question is still coming";

    ASSERT_TRUE(w.Ready());
    EXPECT_FALSE(w.g->quiz->text.empty());
    w.Press(1 - w.g->Hint());
    EXPECT_EQ(w.g->curRound, 1) << "a wrong answer still moves on";
    EXPECT_EQ(w.g->ansCorrect, 0);
    EXPECT_FALSE(w.g->canAnswer);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    EXPECT_EQ(w.arcade()->textTarget->text, "1/30");
    // The quarter second before the next question is ready: taps, not answers.
    w.Frames(10);
    w.Press(0);
    EXPECT_TRUE(w.Sounding("tap")) << "a tap is heard";
    EXPECT_FALSE(w.Sounding("right") || w.Sounding("wrong")) << "and not judged";
    w.Press(1);
    EXPECT_EQ(w.g->tappingCount, 3u);
    EXPECT_EQ(w.g->curRound, 1);
    ASSERT_TRUE(w.Ready());
    // The third button is not this game's.
    w.Press(2);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_FALSE(w.ButtonObject(2)->activeSelf());
    // Both buttons in one frame: the first answers, the second finds the question answered.
    eng::Input::QueueButton(eng::Input::kButtons[0], true);
    eng::Input::QueueButton(eng::Input::kButtons[1], true);
    w.Frame();
    eng::Input::QueueButton(eng::Input::kButtons[0], false);
    eng::Input::QueueButton(eng::Input::kButtons[1], false);
    w.Frame();
    EXPECT_EQ(w.g->curRound, 2);
    EXPECT_EQ(w.g->tappingCount, 5u);
}

TEST(G11, EveryNewQuestionPopsInWhileTheBubblesBob) {
    Quiz w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    eng::Animator* pop = w.g->quiz->obj().GetComponent<eng::Animator>();
    ASSERT_NE(pop, nullptr);
    float low = 0, high = -1000;
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(w.Ready());
        EXPECT_EQ(pop->currentState(), "Pop") << round;
        for (int i = 0; i < 40; ++i, w.Frame()) {
            const float y = w.g->answer->rect().anchoredPosition.y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        EXPECT_EQ(pop->currentState(), "Idle");
        w.Press(w.g->Hint());
    }
    // Two seconds down to -80, then back: 160 frames see most of the way.
    EXPECT_LT(low, -60);
    EXPECT_GE(low, -80);
    EXPECT_LE(high, 0);
    EXPECT_TRUE(w.world.tweens().IsTweening(w.g->answer));
}

TEST(G11, AnAnswerDuringASwapLeavesTheBubblesOnTheirSides) {
    // The next swap may begin while the last one still slides (a question can be answered a
    // quarter second into a half-second swap). Each bubble still comes to rest on one side or
    // the other, never part-way.
    Quiz w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    for (int round = 0; round < 16; ++round) {
        ASSERT_TRUE(w.Ready());
        w.Press(w.g->Hint());
    }
    ASSERT_TRUE(w.Ready());
    const float homeL = w.g->homeL(), homeR = w.g->homeR();
    w.Seconds(0.6);
    for (int flips : {1, 2, 3}) {
        // Flip `flips` times, each a quarter second after the one before.
        for (int f = 0; f < flips; ++f) {
            const bool before = w.g->swapped;
            for (int guard = 0; guard < 100 && w.g->swapped == before; ++guard) w.g->SwapBubble();
            ASSERT_NE(w.g->swapped, before);
            if (f + 1 < flips) {
                w.Seconds(0.25);
                EXPECT_NE(w.X(w.g->bubbleL), homeL);
                EXPECT_NE(w.X(w.g->bubbleL), homeR) << "still on its way";
            }
        }
        w.Seconds(0.6);
        EXPECT_EQ(w.X(w.g->bubbleL), w.g->swapped ? homeR : homeL) << flips;
        EXPECT_EQ(w.X(w.g->bubbleR), w.g->swapped ? homeL : homeR) << flips;
        EXPECT_EQ(w.RightSide(), w.g->Hint());
    }
}

TEST(G11, TheEndBonusIsRightAnswersAndTheTimeLeft) {
    struct Case {
        int right, wrong;
        float msLeft;  // set as the last answer is given; < 0: the run ends by time
        int score, trophy;
    };
    const Case cases[] = {
        {30, 0, 9000, 1000, 5},  // the best the rules allow: 750 + 250, the time bonus capped
        {30, 0, 4981, 1000, 5},  // 249.05 rounded up
        {30, 0, 4980, 999, 5},   // exactly 249
        {30, 0, 3981, 950, 5},   // 199.05 rounded up: just gold
        {30, 0, 3980, 949, 4},   // 750 + 199: silver
        {29, 1, 9000, 975, 5},   // a wrong answer earns nothing and costs nothing
        {20, 10, 1234, 562, 1},  // 500 + 62 (61.7 rounded up)
        {0, 30, 9000, 250, 0},   // every answer wrong: only the time
        {9, 3, -1, 225, 0},      // time up after 12 questions, 9 right
        {0, 0, -1, 0, 0},        // time up before any answer
    };
    for (const Case& c : cases) {
        Quiz w;
        ASSERT_TRUE(w.Until(GameState::Playing, 5));
        const int answers = c.right + c.wrong;
        for (int i = 0; i < answers; ++i) {
            ASSERT_TRUE(w.Ready());
            if (i == answers - 1 && c.msLeft >= 0) w.arcade()->currentTime = c.msLeft;
            w.Press(i < c.right ? w.g->Hint() : 1 - w.g->Hint());
        }
        if (c.msLeft < 0) w.arcade()->currentTime = 1;
        ASSERT_TRUE(w.Until(GameState::Result, 40));
        EXPECT_EQ(w.arcade()->endGameState, c.msLeft >= 0 ? 2 : 1);
        EXPECT_EQ(w.g->ansCorrect, c.right);
        EXPECT_EQ(w.g->curRound, answers);
        EXPECT_EQ(w.Count("run.bonus"), 1);
        EXPECT_EQ(w.g->scoreBonus, 25 * c.right);
        EXPECT_EQ(w.Last("run.result")["score"], c.score) << c.right << "/" << c.wrong << " at " << c.msLeft;
        EXPECT_EQ(w.Last("run.result")["trophy"], c.trophy) << c.right << "/" << c.wrong << " at " << c.msLeft;
    }
}

TEST(G11, NothingIsAnsweredOnceTheTimeIsUp) {
    Quiz w;
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    ASSERT_TRUE(w.Ready());
    w.Press(w.g->Hint());
    ASSERT_TRUE(w.Ready());
    w.arcade()->currentTime = 1;
    w.Frames(3);
    ASSERT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_EQ(w.arcade()->endGameState, 1);
    EXPECT_TRUE(w.g->canAnswer) << "a question stood when the time ran out";
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
    w.Press(0);
    w.Press(1);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->ansCorrect, 1);
    ASSERT_TRUE(w.Until(GameState::Result, 10));
    EXPECT_EQ(w.Last("run.result")["score"], 25);
}

TEST(G11, TheQuestionTableIsReadFromTheGamesFolder) {
  {
    Quiz w(7, false);
    w.WithTable(Table(31, 30).dump());
    w.Begin(95);
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.g->ansZeroList.size(), 31u);
    EXPECT_EQ(w.g->wordL->text, "NAY");
    EXPECT_EQ(w.g->wordR->text, "AYE");
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    for (int round = 0; round < 30; ++round) {
        ASSERT_TRUE(w.Ready());
        const std::string expect =
            std::string(w.g->theAnswer ? "One " : "Zero ") + std::to_string(w.g->shownPosition) + "?";
        EXPECT_EQ(w.g->quiz->text, expect);
        w.Press(w.g->Hint());
    }
    ASSERT_TRUE(w.Until(GameState::Result, 10));
  }
    // The game's own table: two words and thirty questions a list, each short enough to read at
    // a glance.
    Quiz real;
    ASSERT_NE(real.g, nullptr);
    EXPECT_EQ(real.g->ansZeroList.size(), 30u);
    EXPECT_EQ(real.g->ansOneList.size(), 30u);
    EXPECT_EQ(real.g->wordL->text, "NO");
    EXPECT_EQ(real.g->wordR->text, "YES");
}

TEST(G11, AFaultyQuestionTableSendsThePlayerBackNamingFileAndField) {
    auto with = [](auto&& change) {
        nlohmann::json t = Table();
        change(t);
        return t.dump();
    };
    struct Case {
        std::string table;  // empty: no file at all
        std::string error;
    };
    const std::string file = "games/g11_fixture_95/questions.json";
    const Case cases[] = {
        {"", "games/g11_fixture_95/questions.json"},
        {"{\"zeroWord\": ", "questions.json"},
        {"[]", file + ": expected a JSON object"},
        {with([](auto& t) { t["ansOneList"].erase(29); }), file + ": field 'ansOneList': expected at least 30 questions, found 29"},
        {with([](auto& t) { t["ansZeroList"] = nlohmann::json::array(); }), "field 'ansZeroList': expected at least 30 questions, found 0"},
        {with([](auto& t) { t.erase("ansZeroList"); }), "field 'ansZeroList': missing"},
        {with([](auto& t) { t["ansZeroList"] = "Is snow hot?"; }), "field 'ansZeroList': expected a list"},
        {with([](auto& t) { t["ansZeroList"][3]["text"] = ""; }), "field 'ansZeroList[3].text'"},
        {with([](auto& t) { t["ansZeroList"][4] = "Is snow hot?"; }), "field 'ansZeroList[4]': expected an object"},
        {with([](auto& t) { t["ansOneList"][7]["text"] = 7; }), "field 'ansOneList[7].text'"},
        {with([](auto& t) { t["ansOneList"][0]["answer"] = 1; }), "field 'ansOneList[0].answer'"},
        {with([](auto& t) { t["ansOneList"][2]["text"] = std::string(33, 'a'); }),
         "field 'ansOneList[2].text': expected at most 32 characters, found 33"},
        {with([](auto& t) { t["ansOneList"][5]["text"] = "Zero 12?"; }),
         "field 'ansOneList[5].text': \"Zero 12?\" is also ansZeroList[12]"},
        {with([](auto& t) { t.erase("zeroWord"); }), "field 'zeroWord': missing"},
        {with([](auto& t) { t["oneWord"] = "CERTAINLY"; }), "field 'oneWord': expected at most 6 characters"},
        {with([](auto& t) { t["extra"] = true; }), "field 'extra'"},
    };
    for (const Case& c : cases) {
        Quiz w(7, false);
        w.WithTable(c.table);
        w.Begin(95);
        auto failed = w.Last("run.failed");
        ASSERT_FALSE(failed.is_null()) << c.error;
        EXPECT_NE(failed["error"].get<std::string>().find(c.error), std::string::npos) << failed.dump();
        w.Frames(2);
        EXPECT_EQ(w.world.sceneName(), "Menu 2") << c.error;
    }
    // A question exactly 32 characters long still fits, also with signs that take two bytes.
    Quiz w(7, false);
    w.WithTable(with([](auto& t) {
        std::string text;
        for (int i = 0; i < 16; ++i) text += "a×";
        t["ansOneList"][2]["text"] = text;
    }));
    w.Begin(95);
    EXPECT_TRUE(w.Last("run.failed").is_null());
    ASSERT_NE(w.g, nullptr);
}

TEST(G11, SameSeedSameQuestionsAndSwaps) {
    auto run = [](uint64_t seed) {
        Quiz w(seed);
        std::vector<std::string> out;
        EXPECT_TRUE(w.Until(GameState::Playing, 5));
        for (int i = 0; i < 30; ++i) {
            EXPECT_TRUE(w.Ready());
            out.push_back(w.g->quiz->text + (w.g->swapped ? " <>" : ""));
            w.Press(w.g->Hint());
        }
        return out;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}
