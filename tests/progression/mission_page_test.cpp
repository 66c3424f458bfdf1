/*
 * Checks the missions page against a record prepared before the page starts: which missions are
 * made, how counters fill them, what collecting pays and how a damaged list is mended. Missions
 * lets a test edit the saved data first, then opens the page, lifts the level to 8, releases the
 * lock and runs InitMission. Afterwards tests change counters through the save manager or
 * directly, call InitMission to bring the page in line with the record, and collect. The save
 * manager's mission list is the state shared by the counters, the page and the saved file.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/GameDatabase.h"
#include "engine/core/Random.h"
#include "progression/MissionSystem.h"
#include "tests/progression/upgrade_page_fixture.h"

namespace {

using MT = MissionData::MissionType;

// Replaces the list of owned games instead of adding to it, so the ids given are the whole
// collection. Repeated ids stay as separate records, which the last test relies on.
void Own(SaveFile::Data& d, std::vector<int> ids) {
    d.unlockGame.emplace();
    for (int id : ids) d.unlockGame->push_back(std::make_shared<GameRecordData>(id));
}

// The missions page of a player at level 8 or more. The record comes from `before` (an earlier
// session's file); a first start owns the three games of level 1.
struct Missions : PageWorld {
    MissionSystem* system = nullptr;
    int rewardCalls = 0;
    explicit Missions(const std::function<void(SaveFile::Data&)>& before = {}, const char* now = "2026-03-10T12:00:00")
        : PageWorld("menu/pages/Missions", "MissionSystem", {{"alertImage", "/Canvas/Alert"}}, now, before) {
        system = System<MissionSystem>();
        // Counts the calls that start the reward queue; collecting makes such a call after a
        // delay.
        system->rewardCallback = [this] { ++rewardCalls; };
        Frames(1);  // started: the collect button is bound
        // Below level 8 the counters stand still, so a lower level is lifted here. A test of a
        // lower level has to set it back after construction.
        if (data().level < 8) data().level = 8;
        // While locks is true the collect button and the alert stay off even with a finished
        // mission, so it is cleared before the InitMission below.
        system->locks = false;
        system->InitMission();
    }
    // Hides PageWorld::Of, which looks up events by name; a test that wants events through this
    // name has to write w.PageWorld::Of.
    RecordList<MissionData> Of(MT type) const { return sm->GetMissionList(type); }
    std::shared_ptr<MissionData> M(const std::string& id) const { return sm->GetMissionData(id); }
    std::string Content() const { return "Canvas/Page/Viewport/Content"; }
    bool CollectOn() const { return system->collectAllMissionBtn->interactable; }
    // A set drops repeats, so its size equals the number of daily missions exactly when they all
    // name different games.
    std::set<int> DailyGames() const {
        std::set<int> games;
        for (auto& m : Of(MT::Daily)) games.insert(m->gameId);
        return games;
    }
};

}  // namespace

TEST(MissionPage, AFirstRefreshMakesTheSixProgressMissionsAndTheSpecialOneButNoDailyBelowFourGames) {
    Missions w([](SaveFile::Data& d) {
        d.level = 8;
        // Three records are one short of the four that open the daily draw. The count is of
        // records, not of different games: the last test draws daily missions from five records
        // that hold two games.
        Own(d, {1, 2, 7});
    });
    const auto& all = *w.data().mission;
    ASSERT_EQ(all.size(), 7u);
    const char* ids[] = {"p1", "p2", "p3", "p4", "p5", "p6", "s1"};
    // The order matters as well as the ids: the six progress missions come first and the special
    // one last.
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(all[i]->missionId, ids[i]);
    EXPECT_EQ(w.M("p2")->target, 5000u);
    EXPECT_EQ(w.M("p2")->reward, 120u);
    EXPECT_EQ(w.M("p2")->gameId, -1);
    EXPECT_EQ(w.M("s1")->target, 777u);
    EXPECT_EQ(w.M("s1")->reward, 7777u);
    EXPECT_TRUE(w.Of(MT::Daily).empty());
    EXPECT_TRUE(w.data().dailyMissionReset);  // kept until daily missions can be drawn
    EXPECT_TRUE(w.Find(w.Content() + "/DailyNote")->activeSelf());
    EXPECT_FALSE(w.Find(w.Content() + "/Daily0")->activeSelf());
    EXPECT_FALSE(w.CollectOn());
    EXPECT_EQ(w.File()->mission->size(), 7u);
    w.Shot("missions_first");
}

TEST(MissionPage, DailyMissionsNameDifferentGamesEvenWithExactlyFourOwned) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // The draw is random, so twelve fixed seeds repeat it over the smallest pool allowed,
        // three picks out of four games, where a repeated game would soon show. Seeding must come
        // before the page is built, because the draw happens while it opens.
        eng::Random::Global().Seed(seed);
        Missions w([](SaveFile::Data& d) {
            d.level = 9;
            Own(d, {1, 2, 3, 7});
        });
        auto dailies = w.Of(MT::Daily);
        // One mission per daily button; the asserted sizes also keep the indexing below within
        // bounds.
        ASSERT_EQ(dailies.size(), w.system->dMissionBtn.size());
        ASSERT_EQ(dailies.size(), 3u);
        EXPECT_EQ(w.DailyGames().size(), 3u);
        for (size_t i = 0; i < dailies.size(); ++i) {
            EXPECT_EQ(dailies[i]->missionId, "d" + std::to_string(i));
            EXPECT_EQ(dailies[i]->target, 600u);
            EXPECT_EQ(dailies[i]->reward, 180u);
            EXPECT_TRUE(w.sm->HaveUnlockedGame(dailies[i]->gameId));
            auto* icon = w.Get<eng::Image>(w.Content() + "/Daily" + std::to_string(i) + "/Icon");
            EXPECT_EQ(icon->picture, w.gm->gameDatabase->GetGameData(dailies[i]->gameId)->image);
        }
        EXPECT_FALSE(w.data().dailyMissionReset);
        EXPECT_FALSE(w.Find(w.Content() + "/DailyNote")->activeSelf());
    }
}

TEST(MissionPage, ADailyMissionOpensItsGameAndIsDoneOnlyAboveSixHundred) {
    Missions w([](SaveFile::Data& d) {
        d.level = 9;
        Own(d, {1, 2, 3, 4, 7});
    });
    // The page asks the menu for the game info window, its game already chosen.
    std::vector<int> infoFor;
    // Records the chosen game at the moment of the call, so the list comes out wrong if the window
    // is asked for before selectGame is set.
    w.system->openGameInfo = [&] { infoFor.push_back(w.gm->selectGame); };
    auto d0 = w.M("d0");
    ASSERT_TRUE(d0);
    w.Click(w.Content() + "/Daily0");
    EXPECT_EQ(w.gm->selectGame, d0->gameId);
    ASSERT_EQ(w.PageWorld::Of("mission.daily.open").size(), 1u);
    EXPECT_EQ(infoFor, std::vector<int>{d0->gameId});

    // The score has to exceed the target: 600 against a target of 600 leaves the mission open, 601
    // completes it.
    w.sm->UpdateDailyMission(uint16_t(d0->gameId), 600);
    EXPECT_FALSE(d0->complete);
    w.sm->UpdateDailyMission(uint16_t(d0->gameId), 601);
    EXPECT_TRUE(d0->complete);
    // The update changed the mission in the record; InitMission then carries that to the button,
    // the status text and the alert.
    w.system->InitMission();
    EXPECT_FALSE(w.system->dMissionBtn[0]->interactable);  // done: it no longer opens the game
    w.Click(w.Content() + "/Daily0");
    EXPECT_EQ(infoFor.size(), 1u);
    EXPECT_EQ(w.TextAt(w.Content() + "/Daily0/TX_Status"), "Done!");
    EXPECT_TRUE(w.CollectOn());
    EXPECT_TRUE(w.Find("Canvas/Alert")->activeSelf());
    w.Shot("missions_daily_done");
    w.Shot("missions_daily_done_short", 1067);
    w.Shot("missions_daily_done_tall", 1333);
}

TEST(MissionPage, CollectingBanksEveryRewardOnceAndCallsTheQueueAfterASecondAndAHalf) {
    Missions w([](SaveFile::Data& d) {
        d.level = 9;
        Own(d, {1, 2, 3, 4, 7});
    });
    // Daily missions name different games, so a score of 700 for one of these games completes that
    // mission and leaves d2 open.
    for (const char* id : {"d0", "d1"}) w.sm->UpdateDailyMission(uint16_t(w.M(id)->gameId), 700);
    // p1 has a target of 7, so 15 is two full rounds with 1 left over: it pays 2 x 120 and keeps
    // the 1. With the two daily rewards of 180 the total is 600.
    w.M("p1")->current = 15;
    w.system->InitMission();
    ASSERT_TRUE(w.CollectOn());

    w.Click("Canvas/Page/Collect");
    EXPECT_EQ(w.data().rewardPoint, 180 + 180 + 2 * 120);
    EXPECT_TRUE(w.M("d0")->collected);
    EXPECT_TRUE(w.M("d1")->collected);
    EXPECT_FALSE(w.M("d2")->collected);
    EXPECT_EQ(w.M("p1")->current, 1u);
    EXPECT_FALSE(w.M("p1")->complete);
    EXPECT_FALSE(w.CollectOn());
    EXPECT_EQ(w.File()->rewardPoint, 600);

    // A second tap, or a call with nothing ready, pays nothing and runs the queue no second time.
    w.Click("Canvas/Page/Collect");
    // Calls the handler directly, past the disabled button, so the handler itself has to find
    // nothing to pay.
    w.system->CollectAllRewards();
    EXPECT_EQ(w.data().rewardPoint, 600);
    EXPECT_EQ(w.Count("mission.collected"), 1);

    EXPECT_EQ(w.rewardCalls, 0);
    w.Frames(80);  // about 1.33 s
    EXPECT_EQ(w.rewardCalls, 0);
    // Together 100 frames, about 1.67 s, which passes the second and a half. The 120 frames that
    // follow show that the call is not repeated.
    w.Frames(20);
    EXPECT_EQ(w.rewardCalls, 1);
    w.Frames(120);
    EXPECT_EQ(w.rewardCalls, 1);
}

TEST(MissionPage, ProgressAndSpecialMissionsRepeatWithTheirExcess) {
    Missions w([](SaveFile::Data& d) {
        d.level = 9;
        Own(d, {1, 2, 7});
    });
    // 12345 over a target of 5000 is two rounds, paid 2 x 120, with 2345 carried on. The bar then
    // stands at 2345 / 5000, about 0.47.
    w.M("p2")->current = 12345;
    // The special mission counts how often its score was hit, so its 777 is not a number of rounds
    // to reach: a count of 2 pays 2 x 7777 and leaves 0.
    w.M("s1")->current = 2;
    w.system->InitMission();
    EXPECT_TRUE(w.M("p2")->complete);
    EXPECT_TRUE(w.M("s1")->complete);
    EXPECT_EQ(w.TextAt(w.Content() + "/P2/Count"), "12K / 5K");
    w.Shot("missions_ready");
    w.system->CollectAllRewards();
    EXPECT_EQ(w.data().rewardPoint, 2 * 120 + 2 * 7777);
    EXPECT_EQ(w.M("p2")->current, 2345u);
    EXPECT_FALSE(w.M("p2")->complete);
    EXPECT_FALSE(w.M("p2")->collected);
    EXPECT_EQ(w.M("s1")->current, 0u);
    EXPECT_FALSE(w.M("s1")->complete);
    EXPECT_FLOAT_EQ(w.Get<eng::Image>(w.Content() + "/P2/Bar/Fill")->fillAmount, 2345.f / 5000.f);
}

TEST(MissionPage, CountersMoveOnlyFromLevelEightAndTheButtonWaitsForTheUnlock) {
    Missions w([](SaveFile::Data& d) {
        d.level = 7;
        Own(d, {1, 2, 7});
    });
    // The fixture has just raised the level to 8; it is put back so that the three updates below
    // meet a player under the limit.
    w.data().level = 7;
    w.sm->UpdateGamePlayed(9);
    w.sm->UpdatePoint(6000);
    w.sm->UpdateGameHighScore(1, 777, 3);
    EXPECT_EQ(w.M("p1")->current, 0u);
    EXPECT_EQ(w.M("p2")->current, 0u);
    EXPECT_EQ(w.M("s1")->current, 0u);
    w.data().level = 8;
    w.sm->UpdateGamePlayed(9);
    // A score of exactly 777 moves the special mission by one, and the last argument, 3, goes to
    // p3. Had the calls at level 7 counted too, p1 would now stand at 18 instead of 9.
    w.sm->UpdateGameHighScore(1, 777, 3);
    EXPECT_EQ(w.M("p1")->current, 9u);
    EXPECT_EQ(w.M("s1")->current, 1u);
    EXPECT_EQ(w.M("p3")->current, 3u);

    // 9 played games exceed p1's target of 7, so the mission is complete and the lock alone keeps
    // the button and the alert off.
    w.system->locks = true;
    w.system->InitMission();
    EXPECT_TRUE(w.M("p1")->complete);
    EXPECT_FALSE(w.CollectOn());
    EXPECT_FALSE(w.Find("Canvas/Alert")->activeSelf());
}

TEST(MissionPage, ANewLoginDayDrawsNewDailyMissionsForDifferentGames) {
    std::shared_ptr<SaveFile::Data> yesterday;
    std::vector<int> firstGames;
    {
        Missions w([](SaveFile::Data& d) {
            d.level = 10;
            Own(d, {1, 2, 3, 4, 5, 6, 7, 8});
        });
        for (auto& m : w.Of(MT::Daily)) firstGames.push_back(m->gameId);
        w.sm->UpdateDailyMission(uint16_t(firstGames[0]), 900);
        w.system->InitMission();
        w.system->CollectAllRewards();
        ASSERT_TRUE(w.M("d0")->collected);
        // Lets the delayed call to the reward queue go by before the record is copied as the state
        // of the day before.
        w.Frames(100);
        // A deep copy, since this world ends with the block and the record has to serve two later
        // sessions.
        yesterday = SaveFile::DeepCopy(*w.File());
    }
    ASSERT_EQ(firstGames.size(), 3u);

    // The same day again: the missions stay as they were.
    {
        // Copied once more for this session, so that its missions are not the objects the next
        // day's session starts from.
        Missions w([&](SaveFile::Data& d) { d = *SaveFile::DeepCopy(*yesterday); }, "2026-03-10T18:00:00");
        EXPECT_TRUE(w.M("d0")->collected);
        EXPECT_EQ(w.M("d0")->gameId, firstGames[0]);
    }
    // Past the 10:00 reset the next day: drawn again, none collected, each for a game of its own.
    Missions w([&](SaveFile::Data& d) { d = *SaveFile::DeepCopy(*yesterday); }, "2026-03-11T10:30:00");
    auto dailies = w.Of(MT::Daily);
    ASSERT_EQ(dailies.size(), 3u);
    // Different from one another is all that is asked; a game of the day before may come up again.
    EXPECT_EQ(w.DailyGames().size(), 3u);
    for (auto& m : dailies) {
        EXPECT_FALSE(m->collected);
        EXPECT_FALSE(m->complete);
    }
    EXPECT_EQ(w.Count("mission.drawn"), 3);
    EXPECT_FALSE(w.data().dailyMissionReset);
    // The others were kept, and the daily ones come after them.
    EXPECT_EQ(w.data().mission->size(), 10u);
    EXPECT_EQ(w.data().mission->back()->missionType, MT::Daily);
}

TEST(MissionPage, MissionListsOfTheWrongLengthAreRepairedOrIgnoredNeverTrusted) {
    Missions w([](SaveFile::Data& d) {
        d.level = 9;
        // With the reset off, the two stored daily missions are not replaced by a fresh draw, so
        // the page has to fill up a list that is one short.
        d.dailyMissionReset = false;
        Own(d, {1, 2, 3, 4, 7});
        d.mission.emplace();
        auto add = [&](std::string id, int game, uint32_t target, MT type) {
            auto m = std::make_shared<MissionData>(id, game, target, 120, type);
            d.mission->push_back(m);
            return m;
        };
        add("p1", -1, 7, MT::Progress)->current = 8;
        add("p1", -1, 7, MT::Progress)->current = 70;  // a second copy: not paid
        add("p2", -1, 0, MT::Progress)->current = 9000;  // no target
        add("p9", -1, 5, MT::Progress)->current = 50;    // no such mission
        add("d0", 1, 600, MT::Daily);                    // two daily missions for three buttons
        add("d1", 2, 600, MT::Daily);
    });
    // Four stored entries, the second p1 and the unknown p9 among them, plus the four that were
    // missing. Odd entries stay in the list and are merely passed over when paying.
    EXPECT_EQ(w.Of(MT::Progress).size(), 4u + 4u);  // p3 to p6 added
    for (const char* id : {"p3", "p4", "p5", "p6", "s1"}) EXPECT_TRUE(w.M(id)) << id;
    // The stored target of 0 cannot be used to count rounds, so it is set back to 5000; 9000 then
    // makes one round.
    EXPECT_EQ(w.M("p2")->target, 5000u);
    auto dailies = w.Of(MT::Daily);
    ASSERT_EQ(dailies.size(), 3u);
    EXPECT_EQ(dailies[2]->missionId, "d2");
    // The added d2 must avoid games 1 and 2, which the stored missions already use.
    EXPECT_EQ(w.DailyGames().size(), 3u);
    EXPECT_TRUE(w.Find(w.Content() + "/Daily2")->activeSelf());

    w.system->CollectAllRewards();
    EXPECT_EQ(w.data().rewardPoint, 120 + 120);  // p1 once (8 / 7) and p2 once (9000 / 5000)
    // Index 1 is the second p1. Its 70 over 7 would have paid ten rounds, so an untouched counter
    // shows it was skipped.
    EXPECT_EQ(w.sm->GetMissionList(MT::Progress)[1]->current, 70u);  // the copy was left alone

    // More daily missions than buttons: the extra ones are neither shown nor paid.
    auto extra = std::make_shared<MissionData>("d3", 4, 600, 180, MT::Daily);
    // Complete and not yet collected, so it would bring 180 points, 420 in all, if the page looked
    // past its three buttons.
    extra->complete = true;
    w.sm->AddMission(extra);
    w.system->InitMission();
    EXPECT_FALSE(w.CollectOn());
    w.system->CollectAllRewards();
    EXPECT_EQ(w.data().rewardPoint, 240);
}

TEST(MissionPage, OwnedRecordsThatRepeatAGameCannotHangTheDraw) {
    Missions w([](SaveFile::Data& d) {
        d.level = 9;
        Own(d, {1, 1, 2, 2, 2});  // five records, two games
    });
    // Three different games cannot be had from two. A draw that kept trying until it found a third
    // would not end, so it stops at two and the third button is hidden.
    EXPECT_EQ(w.Of(MT::Daily).size(), 2u);
    EXPECT_EQ(w.DailyGames(), (std::set<int>{1, 2}));
    EXPECT_FALSE(w.Find(w.Content() + "/Daily2")->activeSelf());
}
