/*
 * Drives a real SaveManager over a record held in memory and checks what each operation changes
 * there, which operations pass their amount on to missions and achievements, and which ones reach
 * the disk. The fixture wires the manager up by hand, and its helpers return the same shared
 * objects they add, so a test reads the outcome from its own pointers. Table-driven tests put a
 * fresh record in place for each row, so rows cannot affect one another. The save file is removed
 * during set-up, so finding one later proves that an operation wrote it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "core/GameManager.h"
#include "core/SaveManager.h"
#include "core/UpgradeDatabase.h"
#include "engine/storage/Storage.h"
#include "tests/engine/TestWorld.h"

namespace fs = std::filesystem;
using MT = MissionData::MissionType;

namespace {

// A save manager after start-up, on a fresh record, with a save file that the operations must
// leave alone (it is deleted before each operation runs).
class Ledger : public ::testing::Test {
protected:
    // The order matters here. The upgrade file is written before the database component exists, so
    // it is there whenever it gets loaded. In its reward array 2.5 stands at index 1, so level 2
    // reads the entry one below its number and level 1 gives 0.
    void SetUp() override {
        // The coin upgrade "U3": level 2 gives 2.5 extra coins.
        tw.Write("data/Upgrade/u3.json", R"({"upgradeId": "U3", "upgradeName": "Coins", "upgradeImage": "ui/icon_star",
            "upgradeInfo": "x", "requireItems": [
              {"id": 5, "image": "rewards/reward_5", "amount": [0, 1, 1, 1, 1, 1, 1, 1, 1, 1]},
              {"id": 6, "image": "rewards/reward_6", "amount": [0, 1, 1, 1, 1, 1, 1, 1, 1, 1]}],
            "reward": [0, 2.5, 3, 4, 5, 6, 7, 8, 9, 10]})");
        eng::Object* g = tw.world.CreateRoot("GameManager");
        // Held inactive until upgradeDatabase is assigned, so that anything activation starts
        // already finds the database in place.
        g->SetActive(false);
        gm = g->AddComponent<GameManager>();
        gm->upgradeDatabase = g->AddComponent<UpgradeDatabase>();
        g->SetActive(true);

        eng::Object* o = tw.world.CreateRoot("SaveManager");
        o->SetActive(false);  // no start-up: the record is put in place by hand
        sm = o->AddComponent<SaveManager>();
        sm->dataManager = std::make_unique<SaveFile::DataManager>((tw.dir / "quorrel").string());
        // The manager and its data manager start out with the same record. A test that later
        // assigns playerData swaps only the manager's pointer, and dataManager->saveData keeps the
        // earlier record until something such as SaveData brings the two together again.
        sm->playerData = sm->dataManager->saveData;
        ASSERT_TRUE(sm->playerData);
        fs::remove(SavePath());
    }
    std::string SavePath() const { return (tw.dir / "quorrel").string(); }
    // Looks the record up on every call, so it follows a playerData that a test has just replaced.
    // Don't keep the returned reference across such a replacement, because the old record may be
    // gone.
    SaveFile::Data& d() { return *sm->playerData; }
    // A game of -1 stands for a mission tied to no game. Ids are not checked for duplicates, and
    // several tests rely on adding the same id twice.
    std::shared_ptr<MissionData> Mission(const char* id, int game, uint32_t target, MT type) {
        auto m = std::make_shared<MissionData>(id, game, target, 100, type);
        sm->AddMission(m);
        return m;
    }
    std::shared_ptr<AchievementRecord> Achievement(const char* id) {
        auto a = std::make_shared<AchievementRecord>(id);
        sm->AddAchievement(a);
        return a;
    }
    // Returns what f writes to stderr. Google Test allows one stderr capture at a time, so f must
    // not start its own or call LogOf again.
    std::string LogOf(const std::function<void()>& f) {
        testing::internal::CaptureStderr();
        f();
        return testing::internal::GetCapturedStderr();
    }

    TestWorld tw;
    // Components created on objects of tw.world. The fixture never deletes them, and they must not
    // be used once tw is gone.
    GameManager* gm = nullptr;
    SaveManager* sm = nullptr;
};

}  // namespace

// Runs one operation per row and compares the whole set of achievements and missions, so an amount
// that lands on the wrong id fails as well as one that is missing. The level gates apply to the
// feeding only: at level 7, three games still raise totalGamesPlayed to 3 while A6 and p1 stay at
// 0.
TEST_F(Ledger, CountersFeedAchievementsFromLevel12AndMissionsFromLevel8) {
    struct Case {
        uint32_t level;
        std::function<void(SaveManager&)> op;
        const char* achievement;
        float progress;      // of the achievement record
        const char* mission;  // nullptr: none involved
        // Expected count of the first mission with that id. It is not capped at the target: 250
        // points give p2 a current of 250 although its target is 10.
        uint32_t current;
        // Extra checks on the record's own counters. A row with nullptr makes an empty function,
        // which must be tested before it is called.
        std::function<void(const SaveFile::Data&)> counters;
    };
    // Two kinds of row are easy to misread. A balance of 0 less 100 is 2^32 - 100 = 4294967196 in
    // 32 unsigned bits, while fragments are signed and simply become -1. Fragment 7 is one past
    // the last of the seven slots (0 to 6), so that call must leave the list as it was.
    const Case cases[] = {
        {8, [](SaveManager& s) { s.UpdateGamePlayed(3); }, "A6", 0, "p1", 3, [](auto& d) { EXPECT_EQ(d.totalGamesPlayed, 3u); }},
        {12, [](SaveManager& s) { s.UpdateGamePlayed(3); }, "A6", 3, "p1", 3, nullptr},
        {7, [](SaveManager& s) { s.UpdateGamePlayed(3); }, "A6", 0, "p1", 0, [](auto& d) { EXPECT_EQ(d.totalGamesPlayed, 3u); }},
        {12, [](SaveManager& s) { s.UpdateGamePlayed(0); }, "A6", 0, "p1", 0, nullptr},
        {12, [](SaveManager& s) { s.UpdateExp(500); }, "A2", 500, nullptr, 0, [](auto& d) { EXPECT_EQ(d.exp, 500u); }},
        {12, [](SaveManager& s) { s.UpdateTappingData(40); }, "A5", 40, nullptr, 0, [](auto& d) { EXPECT_EQ(d.totalTapCounts, 40u); }},
        {12, [](SaveManager& s) { s.UpdateTappingData(0); }, "A5", 0, nullptr, 0, nullptr},
        {12, [](SaveManager& s) { s.UpdatePoint(250); }, "A1", 250, "p2", 250, [](auto& d) { EXPECT_EQ(d.points, 250u); }},
        {11, [](SaveManager& s) { s.UpdatePoint(250); }, "A1", 0, "p2", 250, nullptr},
        {12, [](SaveManager& s) { s.UpdatePoint(0); }, "A1", 0, "p2", 0, nullptr},
        // Spending wraps the unsigned balance (spenders check first) and counts as nothing gained.
        {12, [](SaveManager& s) { s.UpdatePoint(-100); }, "A1", 0, "p2", 0, [](auto& d) { EXPECT_EQ(d.points, 4294967196u); }},
        {12, [](SaveManager& s) { s.UpdateCoins(5); }, "A3", 5, nullptr, 0, [](auto& d) { EXPECT_EQ(d.coins, 5u); }},
        {12, [](SaveManager& s) { s.UpdateCoins(-2); }, "A3", 0, nullptr, 0, [](auto& d) { EXPECT_EQ(d.coins, 4294967294u); }},
        {12, [](SaveManager& s) { s.UpdateFragment(2, 3); }, "A4", 3, nullptr, 0,
         [](auto& d) { EXPECT_EQ((*d.fragmentList)[2], 3); }},
        {12, [](SaveManager& s) { s.UpdateFragment(2, -1); }, "A4", 0, nullptr, 0,
         [](auto& d) { EXPECT_EQ((*d.fragmentList)[2], -1); }},
        {12, [](SaveManager& s) { s.UpdateFragment(7, 1); }, "A4", 0, nullptr, 0,
         [](auto& d) { EXPECT_EQ(*d.fragmentList, std::vector<int32_t>(7, 0)); }},
        {11, [](SaveManager& s) { s.UpdateAchievement("A1", 9); }, "A1", 0, nullptr, 0, nullptr},
        {12, [](SaveManager& s) { s.UpdateAchievement("A1", 9); }, "A1", 9, nullptr, 0, nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        sm->playerData = SaveFile::NewRecord();
        d().level = c.level;
        for (const char* id : {"A1", "A2", "A3", "A4", "A5", "A6"}) Achievement(id);
        // Added after the six standard records, so the list holds two entries of this id. The loop
        // below expects the same progress in both, which catches a search that stops at the first
        // match.
        auto twin = Achievement(c.achievement);  // every record of the id is fed
        auto p1 = Mission("p1", -1, 10, MT::Progress);
        auto p2 = Mission("p2", -1, 10, MT::Progress);
        // Always the last mission in the list, which is how the back() check below finds it. For a
        // row with a mission it duplicates p1 or p2 and must stay at 0; otherwise it is an
        // unrelated id.
        Mission(c.mission ? c.mission : "none", -1, 10, MT::Progress);  // only the first of an id counts

        c.op(*sm);
        for (auto& a : *d().achieve) EXPECT_EQ(a->progress, a->id == c.achievement ? c.progress : 0.f) << a->id;
        EXPECT_EQ(twin->progress, c.progress);
        // The null test has to come first, since building a std::string from a null pointer is
        // undefined.
        EXPECT_EQ(p1->current, c.mission && std::string(c.mission) == "p1" ? c.current : 0u);
        EXPECT_EQ(p2->current, c.mission && std::string(c.mission) == "p2" ? c.current : 0u);
        EXPECT_EQ(d().mission->back()->current, 0u);
        if (c.counters) c.counters(d());
    }
    EXPECT_FALSE(fs::exists(SavePath()));
}

TEST_F(Ledger, UpdateExpOfZeroChangesNothingAndLogsNothing) {
    // At level 12 achievements are open, so A2 staying at 0 is due to the zero amount and not to
    // the level gate.
    d().level = 12;
    auto a2 = Achievement("A2");
    EXPECT_EQ(LogOf([&] { sm->UpdateExp(0); }).find("Logging a post-score event."), std::string::npos);
    EXPECT_EQ(d().exp, 0u);
    EXPECT_EQ(a2->progress, 0.f);
    // The counterpart with 1 shows that the searched text is really what gets logged. Without it,
    // a reworded message would let the check for silence pass for the wrong reason.
    EXPECT_NE(LogOf([&] { sm->UpdateExp(1); }).find("Logging a post-score event."), std::string::npos);
}

// Kind 0 is experience, 1 points, 2 coins, and 3 to 9 are fragments 0 to 6, so kind 9 fills the
// last slot. Kinds outside 0 to 9 give nothing.
TEST_F(Ledger, PrizesByRewardKindWithTheirDefaults) {
    struct Case {
        uint32_t level;
        int kind;
        // -1 asks for the default. For experience that is 1000 per level up to level 10: level 7
        // gives 7000, while 10 and 11 both give 10000. An explicit amount is taken as it is,
        // whatever the level. Coins and fragments default to 1.
        int amount;
        int32_t exp, points, coins;
        std::vector<int32_t> fragments;
    };
    const std::vector<int32_t> none(7, 0);
    const Case cases[] = {
        {7, 0, -1, 7000, 0, 0, none},
        {10, 0, -1, 10000, 0, 0, none},
        {11, 0, -1, 10000, 0, 0, none},
        {11, 0, 1000, 1000, 0, 0, none},
        {3, 0, 1000, 1000, 0, 0, none},
        {3, 1, -1, 0, 3000, 0, none},
        {3, 1, 250, 0, 250, 0, none},
        {3, 2, -1, 0, 0, 1, none},
        {3, 2, 4, 0, 0, 4, none},
        {3, 3, -1, 0, 0, 0, {1, 0, 0, 0, 0, 0, 0}},
        {3, 9, 4, 0, 0, 0, {0, 0, 0, 0, 0, 0, 4}},
        {3, 5, 0, 0, 0, 0, none},  // no fragment for an amount of 0
        {3, -1, -1, 0, 0, 0, none},
        {3, 10, 5, 0, 0, 0, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " kind " + std::to_string(c.kind) + " amount " +
                     std::to_string(c.amount));
        sm->playerData = SaveFile::NewRecord();
        d().level = c.level;
        // The false books a coin prize without the upgrade bonus; the next test covers true.
        sm->UpdateAdsBonus(c.kind, c.amount, false);
        EXPECT_EQ(d().rewardExp, c.exp);
        EXPECT_EQ(d().rewardPoint, c.points);
        EXPECT_EQ(d().rewardCoins, c.coins);
        EXPECT_EQ(*d().rewardFragment, c.fragments);
        EXPECT_EQ(d().exp, 0u);  // banked, not paid
    }
}

// The bonus needs both the flag and an owned U3: 1 + 2.5 = 3.5, stored as 3. Without either one,
// the plain 1 is booked. An amount of 0 earns no bonus, or the row would show 2.
TEST_F(Ledger, CoinPrizesBookedWithTheUpgradeGetItsBonusTruncated) {
    auto u3 = std::make_shared<UpgradedData>("U3");
    u3->level = 2;  // 2.5 extra coins
    struct Case {
        bool haveRecord;
        int amount;
        bool record;
        int32_t coins;
    };
    const Case cases[] = {{true, 1, true, 3}, {true, 1, false, 1}, {true, 0, true, 0}, {false, 1, true, 1}, {true, -2, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + (c.record ? " counted" : " plain") + (c.haveRecord ? "" : " no record"));
        sm->playerData = SaveFile::NewRecord();
        if (c.haveRecord) sm->AddUpgrade(u3);
        sm->UpdateRewardGold(c.amount, c.record);
        EXPECT_EQ(d().rewardCoins, c.coins);
    }
    // Through the prize operation, which passes the flag on.
    sm->playerData = SaveFile::NewRecord();
    sm->AddUpgrade(u3);
    // Kind 2 with -1 takes the default of one coin before the bonus is added, so the result is
    // again 3.5 cut to 3.
    sm->UpdateAdsBonus(2, -1, true);
    EXPECT_EQ(d().rewardCoins, 3);
}

// Pending experience is signed and takes reductions, 100 - 30 = 70. Pending fragments are
// stricter: index -1, an amount of 0 and an amount of -3 are all ignored, unlike UpdateFragment on
// the owned list, which accepts a negative amount.
TEST_F(Ledger, PendingRewardsAddAndReset) {
    sm->UpdateRewardExp(100);
    sm->UpdateRewardExp(-30);
    sm->UpdateRewardPoint(500);
    sm->UpdateRewardFragment(3, 2);
    sm->UpdateRewardFragment(-1, 5);
    sm->UpdateRewardFragment(4, 0);
    sm->UpdateRewardFragment(4, -3);
    EXPECT_EQ(d().rewardExp, 70);
    EXPECT_EQ(d().rewardPoint, 500);
    EXPECT_EQ(*d().rewardFragment, (std::vector<int32_t>{0, 0, 0, 2, 0, 0, 0}));
    EXPECT_TRUE(sm->HaveRewardFragment());
    // Set directly, so that ResetRewardCoins has something to clear.
    d().rewardCoins = 9;
    sm->ResetRewardExp();
    sm->ResetRewardPoint();
    sm->ResetRewardCoins();
    sm->ResetRewardFragment();
    EXPECT_EQ(d().rewardExp, 0);
    EXPECT_EQ(d().rewardPoint, 0);
    EXPECT_EQ(d().rewardCoins, 0);
    EXPECT_EQ(*d().rewardFragment, std::vector<int32_t>(7, 0));
    EXPECT_FALSE(sm->HaveRewardFragment());
}

// The two missions count differently. The Special one gains 1 when the score equals its target of
// 850, so 849 leaves it at 0, while the Progress one gains the number of trophies, 4 or 5 here.
// Below level 8 the score is still recorded but neither mission moves.
TEST_F(Ledger, HighScoresRecordAndFeedTheTrophyMissionsFromLevel8) {
    struct Case {
        uint32_t level;
        int game;
        uint16_t score, trophy;
        int32_t highScore, trophies;  // of owned game 5
        uint32_t s1, p3;
    };
    const Case cases[] = {
        {8, 5, 850, 4, 850, 4, 1, 4},
        {8, 5, 849, 4, 849, 4, 0, 4},  // s1 wants a score equal to its target
        {8, 5, 620, 0, 620, 0, 0, 0},  // no trophy: recorded, feeds nothing
        {7, 5, 850, 4, 850, 4, 0, 0},
        {8, 6, 850, 5, 0, 0, 1, 5},  // a game not owned records nothing; the missions still count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("game " + std::to_string(c.game) + " score " + std::to_string(c.score));
        sm->playerData = SaveFile::NewRecord();
        d().level = c.level;
        auto owned = std::make_shared<GameRecordData>(5);
        sm->AddUnlockGame(owned);
        auto s1 = Mission("s1", -1, 850, MT::Special);
        auto p3 = Mission("p3", -1, 100, MT::Progress);
        sm->UpdateGameHighScore(c.game, c.score, c.trophy);
        EXPECT_EQ(owned->highScore, c.highScore);
        EXPECT_EQ(owned->trophies, c.trophies);
        EXPECT_EQ(s1->current, c.s1);
        EXPECT_EQ(p3->current, c.p3);
    }
}

// The comparison is strict: a score of 500 completes the target of 499 but not the one of 500.
// Completion sets only the flag and leaves current at 0. A mission must name the game that was
// played, so the one with game -1 is passed over.
TEST_F(Ledger, DailyMissionsCompleteOnlyBelowTheRunsScore) {
    d().level = 8;
    auto at499 = Mission("d0", 7, 499, MT::Daily);
    auto at500 = Mission("d1", 7, 500, MT::Daily);
    auto other = Mission("d2", 8, 10, MT::Daily);
    auto progress = Mission("p1", 7, 3, MT::Progress);  // any type with that game
    auto noGame = Mission("p2", -1, 3, MT::Progress);
    sm->UpdateDailyMission(7, 500);
    EXPECT_TRUE(at499->complete);
    EXPECT_FALSE(at500->complete);
    EXPECT_FALSE(other->complete);
    EXPECT_TRUE(progress->complete);
    EXPECT_FALSE(noGame->complete);
    EXPECT_EQ(at499->current, 0u);

    d().level = 7;
    // Game 8 and a score far above the target of 10 would complete this mission, so the level
    // alone keeps it open.
    sm->UpdateDailyMission(8, 1000);
    EXPECT_FALSE(other->complete);
}

TEST_F(Ledger, MissionsCompleteRemoveAndRenew) {
    auto d1 = Mission("d1", 3, 5, MT::Daily);
    auto d1b = Mission("d1", 4, 5, MT::Daily);
    // Every mission with the id is completed, not just the first. A count of -1 leaves current
    // alone; any other value tried here is stored as given, even 7 against a target of 5.
    sm->UpdateMissionComplete("d1", -1);
    EXPECT_TRUE(d1->complete && d1b->complete);
    EXPECT_EQ(d1->current, 0u);
    sm->UpdateMissionComplete("d1", 7);
    EXPECT_EQ(d1->current, 7u);
    EXPECT_EQ(d1b->current, 7u);

    struct Case {
        const char* id;
        MT type;
        std::vector<std::string> left;
    };
    // A mission goes when its id or its type matches, and the rest keep their order. For s1 with
    // Daily, that takes d0 and d1 by type and s1 by id, leaving p1 and p2.
    const Case cases[] = {
        {"", MT::None, {"d0", "p1", "d1", "s1", "p2"}},
        {"p2", MT::None, {"d0", "p1", "d1", "s1"}},
        {"", MT::Daily, {"p1", "s1", "p2"}},
        {"s1", MT::Daily, {"p1", "p2"}},  // by id or by type
        {"nothing", MT::Progress, {"d0", "d1", "s1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " / " + std::to_string(int(c.type)));
        sm->playerData = SaveFile::NewRecord();
        Mission("d0", 1, 5, MT::Daily);
        Mission("p1", -1, 5, MT::Progress);
        Mission("d1", 2, 5, MT::Daily);
        Mission("s1", -1, 5, MT::Special);
        Mission("p2", -1, 5, MT::Progress);
        sm->RemoveMission(c.id, c.type);
        std::vector<std::string> left;
        for (auto& m : *d().mission) left.push_back(m->missionId);
        EXPECT_EQ(left, c.left);
    }

    sm->playerData = SaveFile::NewRecord();
    Mission("d0", 1, 5, MT::Daily);
    Mission("p1", -1, 5, MT::Progress);
    // With the flag down nothing is removed and the result is false. With it up, the daily
    // missions go and the result is true, but the flag stays up until UpdateDailyMissionReset is
    // called. New daily missions added before that call would be removed by another check.
    EXPECT_FALSE(sm->CheckResetDailyMision());
    EXPECT_EQ(d().mission->size(), 2u);
    d().dailyMissionReset = true;
    EXPECT_TRUE(sm->CheckResetDailyMision());
    EXPECT_EQ(sm->GetMissionList(MT::Daily).size(), 0u);
    EXPECT_EQ(d().mission->size(), 1u);
    EXPECT_TRUE(d().dailyMissionReset) << "the mission system clears the flag";
    sm->UpdateDailyMissionReset();
    EXPECT_FALSE(d().dailyMissionReset);
}

// Game 3 is owned twice on purpose. Lookups take the first entry, with 700 and not 10, while the
// totals count both.
TEST_F(Ledger, QueriesFindTheFirstMatchAndCount) {
    const std::vector<std::tuple<int, int, int>> owned = {{3, 700, 3}, {9, 960, 5}, {3, 10, 0}, {12, 500, 1}};
    for (auto [id, score, trophies] : owned) {
        auto g = std::make_shared<GameRecordData>(id);
        g->highScore = score;
        g->trophies = trophies;
        sm->AddUnlockGame(g);
    }
    EXPECT_EQ(sm->GetGameRecordData(3)->highScore, 700);
    EXPECT_EQ(sm->GetGameRecordData(4), nullptr);
    EXPECT_TRUE(sm->HaveUnlockedGame(12));
    EXPECT_FALSE(sm->HaveUnlockedGame(13));
    EXPECT_EQ(sm->GetGameHighScore(9), 960);
    EXPECT_EQ(sm->GetGameHighScore(4), 0);
    EXPECT_EQ(sm->GetTotalUnlockedGame(), 4);  // no duplicate check on adding
    // 3 + 5 + 0 + 1, with both entries of game 3 included.
    EXPECT_EQ(sm->GetTotalCollectedTrophies(), 9);
    // Counts the games with at least that many trophies: 3 and 5 qualify for 3, and all four games
    // qualify for 0.
    EXPECT_EQ(sm->GetTotalTrophiesType(3), 2);
    EXPECT_EQ(sm->GetTotalTrophiesType(0), 4);

    *d().fragmentList = {1, 0, 2, 0, 0, 4, 1};
    EXPECT_EQ(sm->GetTotalFragments(), 8);
    d().exp = 1234;
    d().totalTapCounts = 56;
    d().totalGamesPlayed = 7;
    d().totalDaysPlayed = 3;
    EXPECT_EQ(sm->GetExp(), 1234);
    EXPECT_EQ(sm->GetTotalTapCount(), 56);
    EXPECT_EQ(sm->GetTotalPlayed(), 7);
    EXPECT_EQ(sm->GetTotalDaysPlayedCount(), 3);

    auto a = Mission("d0", 4, 5, MT::Daily);
    auto b = Mission("p1", -1, 5, MT::Progress);
    auto c = Mission("d1", 6, 5, MT::Daily);
    Mission("d0", 8, 5, MT::Daily);
    EXPECT_EQ(sm->GetMissionData("d0"), a);
    EXPECT_EQ(sm->GetMissionData("x"), nullptr);
    auto daily = sm->GetMissionList(MT::Daily);
    ASSERT_EQ(daily.size(), 3u);
    EXPECT_EQ(daily[0], a);  // the same objects, in record order
    EXPECT_EQ(daily[1], c);
    daily.clear();
    EXPECT_EQ(d().mission->size(), 4u) << "a new list, not the record's";
    EXPECT_TRUE(sm->CheckMissionContainGameId(MT::Daily, 6));
    EXPECT_FALSE(sm->CheckMissionContainGameId(MT::Progress, 6));
    // -1 is compared like any other game number, so it matches p1, which has no game.
    EXPECT_TRUE(sm->CheckMissionContainGameId(MT::Progress, -1));
}

TEST_F(Ledger, UpgradesTowerAndSettings) {
    auto u1 = std::make_shared<UpgradedData>("U1");
    auto u2 = std::make_shared<UpgradedData>("U2");
    sm->AddUpgrade(u1);
    sm->AddUpgrade(u2);
    sm->AddUpgrade(std::make_shared<UpgradedData>("U1"));
    auto raised = std::make_shared<UpgradedData>("U1");
    raised->level = 4;
    // Puts the given object in place of each entry with its id. Afterwards entries 0 and 2 are one
    // shared object, so a later change made through either shows in both.
    sm->UpdateUpgrade(raised);
    EXPECT_EQ((*d().upgrade)[0], raised);
    EXPECT_EQ((*d().upgrade)[1], u2);
    EXPECT_EQ((*d().upgrade)[2], raised);
    EXPECT_EQ(sm->GetUpgradeData("U1")->level, 4);
    EXPECT_EQ(sm->GetUpgradeData("U5"), nullptr);
    // Compares addresses: the caller gets the record's own list and not a copy, so changes through
    // it reach the record.
    EXPECT_EQ(&sm->GetUpgradeList(), &*d().upgrade);
    EXPECT_EQ(&sm->GetAchievementRecordList(), &*d().achieve);

    auto tower = sm->GetTowerData();
    ASSERT_TRUE(tower);
    tower->currentFloor = 7;  // callers change it in place
    EXPECT_EQ(d().towerData->currentFloor, 7);
    sm->ClearTowerData();
    // The local pointer keeps the old tower alive, so the new one cannot reuse its address and the
    // comparison is meaningful. It also lets the old tower be put back below.
    EXPECT_NE(sm->GetTowerData(), tower);
    EXPECT_EQ(*sm->GetTowerData(), TowerData());
    sm->UpdateTowerData(tower);
    EXPECT_EQ(sm->GetTowerData(), tower);

    d().totalTimeOut = 12.5;
    sm->ResetTotalTimeOut();
    EXPECT_EQ(d().totalTimeOut, 0);

    sm->UpdateBgm(false);
    sm->UpdateSfx(false);
    sm->UpdateNotification(false);
    sm->UpdateVibration(false);
    EXPECT_FALSE(d().bgm || d().sfx || d().notification || d().vibration);
    sm->UpdateLevel(14);
    EXPECT_EQ(d().level, 14u);
    EXPECT_FALSE(fs::exists(SavePath())) << "none of these writes the file";
}

TEST_F(Ledger, OnlySaveDataAndResetUpgradeWriteTheFileStampedWithServerNow) {
    eng::SteppedClock clock(eng::DateTime{2026, 3, 10, 9, 0, 0}.Ticks());
    eng::Time::SetDevice(&clock);
    // The stamp is the device clock plus this gap, in ticks: 9:00 and two hours give the 11:00
    // expected in the file.
    sm->gapTime = 2 * SaveManager::kTicksPerHour;
    sm->UpdatePoint(10);
    sm->SaveData();
    // Done before the first assertion, because a failing ASSERT returns at once and would leave
    // the global clock pointing at a local that no longer exists.
    eng::Time::SetDevice(nullptr);
    auto file = SaveFile::ReadSaveFile(SavePath());
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)->points, 10u);
    EXPECT_EQ((*file)->lastloginTime, (eng::DateTime{2026, 3, 10, 11, 0, 0}.Ticks()));

    // Clears away the first save, so that the file read next can only come from ResetUpgrade.
    fs::remove(SavePath());
    sm->AddUpgrade(std::make_shared<UpgradedData>("U2"));
    sm->ResetUpgrade();
    file = SaveFile::ReadSaveFile(SavePath());
    ASSERT_TRUE(file);
    EXPECT_TRUE((*file)->upgrade->empty());

    // Without a record the save is of a first start's record, which becomes the one in use.
    sm->SaveData(nullptr);
    // This compares contents, and the next line compares pointers: the new record must be shared
    // by the manager and its data manager again, as it was after set-up.
    EXPECT_EQ(*sm->playerData, *SaveFile::NewRecord());
    EXPECT_EQ(sm->playerData, sm->dataManager->saveData);
    file = SaveFile::ReadSaveFile(SavePath());
    ASSERT_TRUE(file);
    EXPECT_EQ(**file, *SaveFile::NewRecord());
}
