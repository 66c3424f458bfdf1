/*
 * Plays the egg game frame by frame in a test world and checks its timing, answers, scoring and
 * template errors. The EggSwap fixture steps the world and compares each frame with the one
 * before, which turns changes in the egg list and the chick's height into a log of swaps and
 * reveals. The tests drive it through Ready, Tap and Answer, then read that log, the game's public
 * run state and the recorded run events. Swaps and reveals are logged only by Step, so frames run
 * in another way leave no trace there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "games/g25_egg_swap/G25.h"
#include "tests/play/PlayWorld.h"

namespace {
constexpr const char* kTemplate = "games/g25_egg_swap/template.json";

// A play world that keeps a log of what the game did. With start false nothing is loaded until
// Begin, which leaves room to write a changed template first.
struct EggSwap : PlayWorld {
    G25* g = nullptr;
    // What the frames showed: each swap as the frame it began in and the pair of positions it
    // exchanged (1: 0 and 1, 2: 1 and 2, 3: 0 and 2), each reveal as the frame the chick came up.
    struct Swap {
        int frame, type;
    };
    std::vector<Swap> swaps;
    std::vector<int> reveals;
    int frame = 0;
    std::vector<eng::Object*> lastOrder;
    bool chickUp = false;

    explicit EggSwap(uint64_t seed = 7, bool start = true) : PlayWorld(seed) {
        Own(25);
        if (start) Begin();
    }
    void Begin() {
        Start(25);
        g = game<G25>();
        // g stays null when the game refuses to load, and the template test relies on that.
        if (g) lastOrder = g->eggs;
    }
    // Runs one frame and logs what changed in it. SwitchEgg reorders the list as a swap begins, so
    // the frame logged is the swap's first, not its last.
    void Step() {
        Frame();
        ++frame;
        if (!g) return;
        if (g->eggs != lastOrder) {
            // Stays 0 when the change is not a plain exchange of two entries, for example when all
            // three differ; the first test rejects that value.
            int type = 0;
            const bool d0 = g->eggs[0] != lastOrder[0], d1 = g->eggs[1] != lastOrder[1], d2 = g->eggs[2] != lastOrder[2];
            if (d0 && d1 && !d2) type = 1;
            else if (!d0 && d1 && d2) type = 2;
            else if (d0 && !d1 && d2) type = 3;
            swaps.push_back({frame, type});
            lastOrder = g->eggs;
        }
        // The exact comparison works because the game assigns the chick's height outright and does
        // not tween it.
        const bool up = ChickY() == 70;
        // Only the change from hidden to shown counts, so a reveal lasting many frames is logged
        // once.
        if (up && !chickUp) reveals.push_back(frame);
        chickUp = up;
    }
    void Steps(double seconds) {
        // Time runs at 60 frames a second. Rounding keeps a product that lands just under a whole
        // number, such as 17.999 for 0.3 s, from losing a frame.
        for (int i = 0, n = int(std::lround(seconds * 60)); i < n; ++i) Step();
    }
    // Press and release each get a frame of their own, so a tap takes two frames and the next
    // round may already have begun when it returns.
    void Tap(int index) {
        eng::Input::QueueButton(eng::Input::kButtons[index], true);
        Step();
        eng::Input::QueueButton(eng::Input::kButtons[index], false);
        Step();
    }
    // Steps until an answer is accepted, for at most 8 * 60 = 480 frames, and runs no frame if
    // that is already so. The first round needs the most time: about 3 s of count-in, 1 s of
    // reveal and two swaps of 0.3 s.
    bool Ready(double limit = 8) {
        for (int i = 0; i < int(limit * 60) && !(g->canAnswer && gm->gameState == GameState::Playing); ++i) Step();
        return g->canAnswer && gm->gameState == GameState::Playing;
    }
    // Finds the chick's egg by name in the list and not through correctAnswer, so the two can be
    // checked against each other.
    int ChickEgg() const {
        for (int i = 0; i < 3; ++i)
            if (g->eggs[size_t(i)]->name() == "Egg_2") return i;
        return -1;
    }
    void Answer(bool right) {
        ASSERT_TRUE(Ready());
        // The wrong answer is the next position round, so it stays within 0 to 2: with the chick
        // at 2 it is (2 + 1) % 3 = 0.
        Tap(right ? g->correctAnswer : (g->correctAnswer + 1) % 3);
    }
    float ChickY() const { return g->chick->rect().anchoredPosition.y; }
    static float Y(eng::Object* o) { return o->rect().anchoredPosition.y; }
    std::string Failure() const {
        auto failed = Last("run.failed");
        // Empty when no failure was recorded, so it can be printed with any assertion.
        return failed.is_null() ? std::string() : failed["error"].get<std::string>();
    }
    // The eggs stand at the positions of their entries, each with its position's tilt.
    void ExpectInPlace(const std::string& when) const {
        // Written out here and not taken from eggPos and eggTilt, so that a change to those tables
        // shows up as a failure.
        const eng::Vec2 at[3] = {{-160, -90}, {0, 90}, {160, -90}};
        const float tilt[3] = {10, 0, -10};
        for (int i = 0; i < 3; ++i) {
            const auto& r = g->eggs[size_t(i)]->rect();
            EXPECT_NEAR(r.anchoredPosition.x, at[i].x, 1e-3) << when << ", position " << i;
            EXPECT_NEAR(r.anchoredPosition.y, at[i].y, 1e-3) << when << ", position " << i;
            EXPECT_NEAR(r.localRotation, tilt[i], 1e-3) << when << ", position " << i;
        }
    }
};

// The template with an object's name changed everywhere it is named, paths included.
nlohmann::json Renamed(const nlohmann::json& t, const std::string& from, const std::string& to) {
    std::string text = t.dump();
    // The search goes on behind the text just put in. Otherwise a new name containing the old one
    // would be found again without end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return nlohmann::json::parse(text);
}

// Reads the file afresh on each call, so a change made for one case does not reach the next.
nlohmann::json RealTemplate() {
    nlohmann::json t;
    std::ifstream(std::string(QUORREL_CONTENT_SOURCE_DIR) + "/" + kTemplate) >> t;
    return t;
}
}  // namespace

// Plays a whole perfect run and checks each round's number of swaps, their pace, the answer and
// where the eggs come to rest.
TEST(G25, EveryRoundRevealsTheChickThenSwapsMoreAndFaster) {
    const int kSwaps[20] = {2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 8, 8};
    EggSwap w;
    ASSERT_NE(w.g, nullptr) << w.Failure();
    EXPECT_EQ(w.arcade()->textTarget->text, "0/20");
    EXPECT_EQ(w.g->eggs[2]->name(), "Egg_2") << "the chick starts in the right egg";
    w.Tap(1);  // during the count-in: neither counted nor an answer
    EXPECT_EQ(w.g->tappingCount, 0u);

    std::set<int> types;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Marks where this round's swaps start in the log, which runs on over the whole game.
        const size_t before = w.swaps.size();
        ASSERT_TRUE(w.Ready());
        EXPECT_EQ(w.arcade()->textTarget->text, std::to_string(round) + "/20");
        ASSERT_EQ(w.reveals.size(), size_t(round + 1));
        const int reveal = w.reveals.back();
        const int n = int(w.swaps.size() - before);
        ASSERT_EQ(n, kSwaps[round]);
        // The lids stay open for a second; then a swap every 0.3 s, 0.01 s quicker each round.
        const float speed = 0.3f - 0.01f * float(round);
        EXPECT_NEAR(w.g->swapSpeed, speed, 1e-5);
        EXPECT_NEAR(w.swaps[before].frame - reveal, 60, 2);
        // Waits end on whole frames, hence the tolerance: at 0.29 s a swap is due every 17.4
        // frames.
        for (size_t i = before + 1; i < w.swaps.size(); ++i)
            EXPECT_NEAR(w.swaps[i].frame - w.swaps[i - 1].frame, speed * 60, 1.5);
        EXPECT_NEAR(w.frame - w.swaps.back().frame, speed * 60, 1.5) << "answerable as the last swap settles";
        for (size_t i = before; i < w.swaps.size(); ++i) {
            EXPECT_NE(w.swaps[i].type, 0) << "two eggs change places, never three";
            types.insert(w.swaps[i].type);
        }
        EXPECT_EQ(w.g->correctAnswer, w.ChickEgg());
        EXPECT_EQ(w.g->Hint(), w.ChickEgg());
        EXPECT_FLOAT_EQ(w.ChickY(), 600) << "hidden while the eggs move";
        // Three more frames let the last motion reach its end before positions are compared.
        w.Steps(0.05);
        w.ExpectInPlace("round " + std::to_string(round));
        w.Tap(w.g->correctAnswer);
    }
    // The rounds add up to 101 swaps, plenty for each of the three pairs to turn up.
    EXPECT_EQ(types, (std::set<int>{1, 2, 3})) << "every pair is drawn";
    EXPECT_EQ(w.g->ansCorrect, 20);
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    EXPECT_EQ(w.arcade()->endGameState, 2);
    EXPECT_EQ(w.Last("run.result")["score"], 1000) << "all right with far more than 5 s left";
}

TEST(G25, TheChickShowsWhileTheLidsAreUpAndHidesBeforeTheFirstSwap) {
    EggSwap w;
    // Sampled from the start of the game: the first reveal comes with the end of the count-in.
    struct Sample {
        double at;
        float lid;   // < 0: between shut and open
        float chick;
    };
    // With the reveal at about 3.0 s, the lids are up by 3.2, start down at 3.6 and are shut at
    // 3.8, when the chick is hidden too. The sample at 3.7 catches them on the way.
    const Sample samples[] = {
        {2.95, 0, 600}, {3.25, 180, 70}, {3.5, 180, 70}, {3.7, -1, 70}, {3.9, 0, 600},
    };
    double now = 0;
    for (const Sample& s : samples) {
        w.Steps(s.at - now);
        now = s.at;
        for (eng::Object* top : w.g->tops) {
            if (s.lid >= 0) EXPECT_NEAR(w.Y(top), s.lid, 1e-3) << s.at;
            else EXPECT_TRUE(w.Y(top) > 1 && w.Y(top) < 179) << s.at << ": " << w.Y(top);
        }
        EXPECT_FLOAT_EQ(w.ChickY(), s.chick) << s.at;
        EXPECT_TRUE(w.swaps.empty()) << s.at;
    }
    // This reaches about 4.1 s: past the first swap at 4.0 and short of the second at 4.3.
    w.Steps(0.2);
    EXPECT_EQ(w.swaps.size(), 1u) << "the first swap, a second after the reveal";
}

TEST(G25, TheAnswerIsReadFromTheEggsWhereverTheSwapsLeaveThem) {
    struct Case {
        std::vector<int> types;
        int chickAt;  // from the chick's egg on the right
    };
    // For {2, 1, 3} the chick goes from 2 to 1, then to 0, then back to 2. For {1, 2, 3} the first
    // swap misses it, the second takes it to 1 and the third leaves it there.
    const Case cases[] = {
        {{1}, 2},       {{2}, 1},    {{3}, 0},          {{1, 1}, 2},       {{2, 2}, 2},
        {{3, 3}, 2},    {{2, 1}, 0}, {{2, 1, 3}, 2},    {{1, 2, 3}, 1},    {{3, 2, 2, 1}, 1},
    };
    for (const Case& c : cases) {
        EggSwap w;
        // Once an answer is awaited, SwapEgg has ended and draws no swaps of its own. canAnswer
        // then stays true, which Hint needs below.
        ASSERT_TRUE(w.Ready());
        // Back to the first order, the chick's egg on the right, as the template sets them.
        std::sort(w.g->eggs.begin(), w.g->eggs.end(), [](eng::Object* a, eng::Object* b) { return a->name() < b->name(); });
        for (size_t i = 0; i < 3; ++i) {
            // The objects must be moved along with the list, since an egg that no swap touches
            // would otherwise stay where the opening round left it.
            w.g->eggs[i]->rect().anchoredPosition = w.g->eggPos[i];
            w.g->eggs[i]->rect().localRotation = w.g->eggTilt[i];
        }
        for (int type : c.types) {
            w.g->SwitchEgg(type);
            // Longer than the 0.3 s a swap takes in round 0, so each one settles before the next.
            w.Steps(0.35);
        }
        // Called by hand because SwapEgg, which normally does it, has already finished.
        w.g->CheckCorrectEgg();
        std::string trace;
        for (int t : c.types) trace += std::to_string(t);
        EXPECT_EQ(w.g->correctAnswer, c.chickAt) << trace;
        EXPECT_EQ(w.g->Hint(), c.chickAt) << trace;
        EXPECT_EQ(w.g->eggs[size_t(c.chickAt)]->name(), "Egg_2") << trace;
        w.ExpectInPlace(trace);
    }
}

TEST(G25, APressBeforeTheSwapsAreOverIsOnlyATap) {
    EggSwap w;
    w.Steps(3.1);  // the count-in is over and the lids are up
    ASSERT_EQ(w.gm->gameState, GameState::Playing);
    ASSERT_EQ(w.reveals.size(), 1u);
    w.Tap(w.ChickEgg());
    EXPECT_EQ(w.g->tappingCount, 1u);
    EXPECT_EQ(w.g->curRound, 0);
    // Leads to just after the first swap at about 4.0 s. The three taps take six frames, or 0.1 s,
    // and so end well before answering opens at about 4.6 s.
    w.Steps(0.9);
    ASSERT_FALSE(w.swaps.empty());
    ASSERT_FALSE(w.g->canAnswer) << "between two swaps";
    for (int i = 0; i < 3; ++i) w.Tap(i);
    // One tap during the reveal and three between the swaps; the two presses at the end bring it
    // to 6.
    EXPECT_EQ(w.g->tappingCount, 4u);
    EXPECT_EQ(w.g->curRound, 0);
    EXPECT_EQ(w.g->ansCorrect, 0);
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.g->curRound, 0) << "the round goes on to its answer";
    EXPECT_EQ(w.reveals.size(), 1u);

    // One answer a round: a second press right after it is a tap.
    w.Tap(w.g->correctAnswer);
    w.Tap(w.g->correctAnswer);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->ansCorrect, 1);
    EXPECT_EQ(w.g->tappingCount, 6u);
    EXPECT_FALSE(w.g->canAnswer);
    EXPECT_EQ(w.g->Hint(), GameSystem::kHintNone);
}

TEST(G25, AWrongAnswerStillEndsItsRoundAndTheNextRevealShowsTheTruth) {
    EggSwap w;
    ASSERT_TRUE(w.Ready());
    const int chick = w.ChickEgg();
    // A wrong press moves the round counter on just as a right one does, but leaves ansCorrect
    // alone.
    w.Tap((chick + 1) % 3);
    EXPECT_EQ(w.g->curRound, 1);
    EXPECT_EQ(w.g->ansCorrect, 0);
    EXPECT_EQ(w.arcade()->textTarget->text, "1/20");
    // The next round opens at once, the chick in the egg it really is in.
    w.Steps(0.1);
    EXPECT_EQ(w.reveals.size(), 2u);
    EXPECT_EQ(w.ChickEgg(), chick);
    // The lid is a child of its egg, so its height is measured from the egg and is above 0 only
    // while it is open.
    EXPECT_GT(w.Y(w.g->eggs[size_t(chick)]->Find("Top")), 0) << "its lid up";
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.swaps.size(), 2u + 2u) << "the second round has two swaps too";
}

TEST(G25, TheTwentiethAnswerShowsTheChickOnceMoreAndEndsTheRunWithItsTimeLeft) {
    EggSwap w;
    // Wrong at i = 0, 4, 8, 12 and 16, which leaves 14 right. The last answer makes 15, worth 15 *
    // 40 = 600.
    for (int i = 0; i < 19; ++i) w.Answer(i % 4 != 0);  // five wrong
    ASSERT_TRUE(w.Ready());
    EXPECT_EQ(w.arcade()->textTarget->text, "19/20");
    // 3000 ms are worth 120 points, below the limit of 200, so the time bonus still depends on the
    // exact time left.
    w.arcade()->currentTime = 3000;
    const size_t swaps = w.swaps.size();
    const auto order = w.g->eggs;
    w.Tap(w.g->correctAnswer);
    EXPECT_EQ(w.gm->gameState, GameState::Ending);
    EXPECT_EQ(w.arcade()->endGameState, 2) << "goal reached, not time up";
    EXPECT_EQ(w.arcade()->textTarget->text, "20/20");
    // One reveal for each of the 20 rounds and one after the last answer.
    EXPECT_EQ(w.reveals.size(), 21u) << "where the chick really was";
    EXPECT_FLOAT_EQ(w.ChickY(), 70);
    for (eng::Object* top : w.g->tops) EXPECT_GT(w.Y(top), 0);
    // Long enough for another round's reveal and first swaps to show, if one were started.
    w.Steps(3);
    EXPECT_EQ(w.swaps.size(), swaps) << "no more swaps";
    EXPECT_EQ(w.g->eggs, order);
    EXPECT_FALSE(w.g->canAnswer);
    ASSERT_TRUE(w.Until(GameState::Result, 5));
    const float msLeft = w.Last("run.ended")["ms"].get<float>();
    EXPECT_GT(msLeft, 2900);
    EXPECT_EQ(w.g->ansCorrect, 15);
    EXPECT_EQ(w.g->scoreBonus, 600);
    EXPECT_EQ(w.g->timeBonus, int(std::ceil(msLeft / 25)));
    EXPECT_EQ(w.Count("run.bonus"), 1);
    EXPECT_EQ(w.Last("run.result")["score"], 600 + int(std::ceil(msLeft / 25)));
}

TEST(G25, TheEndBonusIsFortyAnAnswerAndOneAPointPer25MsLeft) {
    struct Case {
        int rounds, right;
        float msLeft;  // the clock, held there from the last answer on; < 0: the run ends by time
        int score, trophy;
    };
    const Case cases[] = {
        {20, 20, 5000, 1000, 5},   // the best the rules allow: 800 + 200
        {20, 20, 30000, 1000, 5},  // the time bonus stops at 200
        {20, 20, 4990, 1000, 5},   // 199.6 rounded up
        {20, 20, 4970, 999, 5},    // 198.8 rounded up
        {20, 20, 3740, 950, 5},    // 800 + 149.6 rounded up: just gold
        {20, 20, 3720, 949, 4},    // 800 + 148.8 rounded up: silver
        {20, 19, 5000, 960, 5},    // one wrong answer
        {20, 0, 5000, 200, 0},     // every answer wrong: the time bonus alone
        {20, 1, 10, 41, 0},        // 40 + 0.4 rounded up
        {13, 13, -1, 520, 1},      // time up pays no time
        {12, 12, -1, 480, 0},
        {3, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.right) + "/" + std::to_string(c.rounds) + " at " + std::to_string(c.msLeft));
        EggSwap w;
        for (int i = 0; i < c.rounds; ++i) {
            ASSERT_TRUE(w.Ready());
            if (i == c.rounds - 1 && c.msLeft >= 0) {
                // Stopping the clock keeps the value set here exact until the bonus is worked out,
                // which the cases near a rounding edge need.
                w.arcade()->isTimerCountdown = false;
                w.arcade()->currentTime = c.msLeft;
            }
            // The first c.right answers are right and the others wrong.
            w.Answer(i < c.right);
        }
        if (c.msLeft < 0) {
            // The run is brought to an open question first, then left with 1 ms, so it ends by
            // time with c.rounds answers given.
            ASSERT_TRUE(w.Ready());
            w.arcade()->currentTime = 1;
        }
        ASSERT_TRUE(w.Until(GameState::Result, 10));
        // 2 stands for the goal reached and 1 for time up.
        EXPECT_EQ(w.arcade()->endGameState, c.msLeft >= 0 ? 2 : 1);
        EXPECT_EQ(w.g->curRound, c.rounds);
        EXPECT_EQ(w.g->ansCorrect, c.right);
        EXPECT_EQ(w.g->scoreBonus, 40 * c.right);
        EXPECT_EQ(w.Count("run.bonus"), 1);
        EXPECT_EQ(w.Last("run.result")["score"], c.score);
        EXPECT_EQ(w.Last("run.result")["trophy"], c.trophy);
    }
}

// The demo player goes through the whole game at both ends of its accuracy: 20 * 40 + 200 = 1000
// points, or the 200 for time alone.
TEST(G25, TheDemoPlayerScoresTheMostAtAccuracyOneAndOnlyTheTimeBonusAtZero) {
    for (float accuracy : {1.f, 0.f}) {
        SCOPED_TRACE(accuracy);
        EggSwap w(11);
        w.AddDemoPlayer(accuracy, 5);
        ASSERT_TRUE(w.Until(GameState::Result, 90));
        EXPECT_EQ(w.g->curRound, 20);
        EXPECT_EQ(w.g->ansCorrect, accuracy == 1 ? 20 : 0);
        EXPECT_EQ(w.Last("run.result")["score"], accuracy == 1 ? 1000 : 200);
        EXPECT_EQ(w.Last("run.result")["trophy"], accuracy == 1 ? 5 : 0);
    }
}

TEST(G25, SameSeedSameSwaps) {
    auto play = [](uint64_t seed) {
        EggSwap w(seed);
        for (int i = 0; i < 6; ++i) w.Answer(true);
        std::vector<int> out;
        // Packs frame and type into one number without clashes, since type is at most 3: frame 240
        // with type 3 gives 963. Equal lists therefore mean the same pairs at the same moments.
        for (const auto& s : w.swaps) out.push_back(s.frame * 4 + s.type);
        return out;
    };
    EXPECT_EQ(play(3), play(3));
    // Six rounds hold 2 + 2 + 3 + 3 + 3 + 4 = 17 swaps, enough for two seeds to differ.
    EXPECT_NE(play(3), play(4));
}

TEST(G25, ATemplateThatBreaksTheEggRulesKeepsTheGameFromStartingAndSaysWhere) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* error;
    };
    // The game's own fields sit in the template's first component.
    auto component = [](nlohmann::json& t) -> nlohmann::json& { return t["components"][0]; };
    // The bad path is reported with a message that LoadContent does not produce; the other cases
    // match its checks. Renaming the egg changes the paths as well, so the egg is still found and
    // only the name rule fails. Listing Egg_2 twice keeps three entries, but two of them carry the
    // name.
    const Case cases[] = {
        {"two eggs", [&](nlohmann::json& t) { component(t)["eggs"].erase(0); }, "field 'eggs': expected 3 eggs, found 2"},
        {"an egg not in the template", [&](nlohmann::json& t) { component(t)["eggs"][1] = "Field/Egg_7"; },
         "field 'eggs': no object at path 'Field/Egg_7'"},
        {"no chick's egg", [&](nlohmann::json& t) { t = Renamed(t, "Egg_2", "Egg_9"); }, "field 'eggs': expected exactly one egg named Egg_2, found 0"},
        {"the chick's egg twice", [&](nlohmann::json& t) { component(t)["eggs"][0] = "Field/Egg_2"; },
         "field 'eggs': expected exactly one egg named Egg_2, found 2"},
        {"a lid short", [&](nlohmann::json& t) { component(t)["tops"].erase(2); }, "field 'tops'"},
        {"no chick", [&](nlohmann::json& t) { component(t).erase("chick"); }, "field 'chick': missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json t = RealTemplate();
        c.change(t);
        EggSwap w(7, false);
        // Must come before Begin, which loads the game from the template as it then stands.
        w.Write(kTemplate, t.dump());
        w.Begin();
        EXPECT_EQ(w.g, nullptr);
        // The message has to name the template file as well as the field.
        EXPECT_NE(w.Failure().find(kTemplate), std::string::npos) << w.Failure();
        EXPECT_NE(w.Failure().find(c.error), std::string::npos) << w.Failure();
        // Leaves two frames for the return to the menu.
        w.Frames(2);
        EXPECT_EQ(w.world.sceneName(), "Menu 2") << "back to the menu";
    }
}
