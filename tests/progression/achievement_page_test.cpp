/*
 * Checks the achievements page: progress counted from play, levels completed and rewards banked on
 * opening, and the rows, alert marker and help window that show them. Awards builds the page
 * around an AchievementSystem for a level 12 player. Tests raise progress directly on the records
 * or through the save manager's Update calls, then call InitAchievement. That call only refreshes
 * the marker while the page is closed, but completes levels once SetDisplay(true) has been called,
 * so the order of the two decides the outcome.
 */
#include <gtest/gtest.h>

#include "core/AchievementDatabase.h"
#include "progression/AchievementSystem.h"
#include "tests/progression/upgrade_page_fixture.h"

namespace {

// The achievements page of a player who has reached it (level 12 and more).
struct Awards : PageWorld {
    AchievementSystem* system = nullptr;
    explicit Awards(const std::function<void(SaveFile::Data&)>& before = {})
        : PageWorld("menu/pages/Achievements", "AchievementSystem", HelpFields({{"alertImage", "/Canvas/Alert"}}),
                    "2026-03-10T12:00:00", before) {
        system = System<AchievementSystem>();
        // Set after the base class has been built, so it replaces any level that the before
        // callback wrote.
        data().level = 12;
        // While locks is true the alert marker stays hidden, whatever the progress.
        system->locks = false;
        system->InitAchievement();  // the after-queue refresh: records, no levels yet
    }
    // The player opens the page.
    void Open() {
        // Must precede InitAchievement, which completes levels only while the page is displayed.
        system->SetDisplay(true);
        system->InitAchievement();
    }
    std::shared_ptr<AchievementData> Def(const std::string& id) const {
        return gm->achievementDatabase->GetAchievementData(id);
    }
    // Skips empty entries and returns null for an unknown id. The tests dereference the result
    // directly, so they ask only for ids that have a record.
    std::shared_ptr<AchievementRecord> Rec(const std::string& id) const {
        for (auto& r : sm->GetAchievementRecordList())
            if (r && r->id == id) return r;
        return nullptr;
    }
    // Row indices start at 0 but the object names at 1, so Row(0) is Award1.
    std::string Row(int i) const { return "Canvas/Page/Viewport/Rows/Award" + std::to_string(i + 1); }
    bool Alert() { return Find("Canvas/Alert")->activeSelf(); }
    // Reads the balance a reward id pays into: 0 experience, 1 points, 2 coins, and from 3 up the
    // fragment at id - 3, so id 4 reads fragment 1.
    int32_t Banked(int rewardId) {
        if (rewardId == 0) return data().rewardExp;
        if (rewardId == 1) return data().rewardPoint;
        if (rewardId == 2) return data().rewardCoins;
        return (*data().rewardFragment)[size_t(rewardId - 3)];
    }
};

}  // namespace

TEST(AchievementPage, CountsFromLevelTwelveThroughTheLedgerAndOneRecordPerDefinition) {
    Awards w;
    ASSERT_EQ(w.gm->achievementDatabase->GetAchievementDataList().size(), 6u);
    ASSERT_EQ(w.sm->GetAchievementRecordList().size(), 6u);
    for (auto& r : w.sm->GetAchievementRecordList()) {
        EXPECT_EQ(r->level, 1);
        EXPECT_EQ(r->progress, 0.f);
        EXPECT_FALSE(r->complete);
    }
    EXPECT_EQ(w.File()->achieve->size(), 6u);

    // One level short of the threshold: the updates that follow must leave the achievements at
    // zero.
    w.data().level = 11;
    w.sm->UpdatePoint(5000);
    w.sm->UpdateTappingData(300);
    EXPECT_EQ(w.Rec("A1")->progress, 0.f);
    EXPECT_EQ(w.Rec("A5")->progress, 0.f);
    w.data().level = 12;
    w.sm->UpdatePoint(5000);
    w.sm->UpdateExp(700);
    w.sm->UpdateCoins(3);
    // The kind is 2 and the amount 4; A4 counts the amount.
    w.sm->UpdateFragment(2, 4);
    w.sm->UpdateTappingData(300);
    w.sm->UpdateGamePlayed(2);
    // 5000 rather than 10000: what was earned at level 11 is dropped, not added later.
    EXPECT_EQ(w.Rec("A1")->progress, 5000.f);
    EXPECT_EQ(w.Rec("A2")->progress, 700.f);
    EXPECT_EQ(w.Rec("A3")->progress, 3.f);
    EXPECT_EQ(w.Rec("A4")->progress, 4.f);
    EXPECT_EQ(w.Rec("A5")->progress, 300.f);
    EXPECT_EQ(w.Rec("A6")->progress, 2.f);
}

TEST(AchievementPage, EveryLadderStepCompletesOnOpeningBanksItsRewardAndCarriesTheExcess) {
    Awards w;
    for (auto& def : w.gm->achievementDatabase->GetAchievementDataList()) {
        SCOPED_TRACE(def->id);
        auto rec = w.Rec(def->id);
        const size_t levels = def->achievementList.size();
        for (size_t step = 0; step < levels; ++step) {
            const AchievementLevel& l = def->achievementList[step];
            // Taken before the level completes, so that the reward can be checked as a difference.
            const int32_t banked = w.Banked(l.rewardId);
            // The surplus of 3 is added once. Each completion subtracts the goal and keeps the 3,
            // so later steps add just the goal and again stand 3 above it.
            rec->progress += l.Goal + (step == 0 ? 3.f : 0.f);  // 3 more than the goal, carried on

            w.system->SetDisplay(false);
            w.system->InitAchievement();  // not open: the marker shows, nothing completes
            EXPECT_TRUE(w.Alert());
            EXPECT_EQ(rec->level, int(step + 1));
            EXPECT_EQ(w.Banked(l.rewardId), banked);

            w.Open();
            EXPECT_EQ(rec->level, int(step + 2));
            EXPECT_EQ(rec->progress, 3.f);
            // Only the last step completes the record. Its level then stands one past the ladder:
            // three steps would end at level 4.
            EXPECT_EQ(rec->complete, step + 1 == levels);
            EXPECT_EQ(w.Banked(l.rewardId), banked + l.reward);
            w.system->InitAchievement();
            EXPECT_FALSE(w.Alert());  // the marker shows what was ready before this call
        }
        // Works out the row from the distance to the first element, so def has to be a reference
        // into that same list, not a copy.
        const int i = int(&def - &w.gm->achievementDatabase->GetAchievementDataList()[0]);
        EXPECT_EQ(w.TextAt(w.Row(i) + "/TX_Current"), "MAX");
        EXPECT_EQ(w.TextAt(w.Row(i) + "/TX_Target"), "MAX");
        EXPECT_EQ(w.Get<eng::Image>(w.Row(i) + "/Bar/IMG_Bar")->fillAmount, 1.f);
        EXPECT_EQ(w.Get<eng::Image>(w.Row(i) + "/IMG_Trophy")->picture, def->achievementList.back().trophy);

        // Complete: more counting changes nothing that shows and banks nothing.
        const int32_t exp = w.data().rewardExp, points = w.data().rewardPoint, coins = w.data().rewardCoins;
        rec->progress += 1e6f;
        w.Open();
        EXPECT_EQ(w.TextAt(w.Row(i) + "/TX_Current"), "MAX");
        EXPECT_EQ(w.data().rewardExp, exp);
        EXPECT_EQ(w.data().rewardPoint, points);
        EXPECT_EQ(w.data().rewardCoins, coins);
    }
    int steps = 0;
    for (auto& def : w.gm->achievementDatabase->GetAchievementDataList()) steps += int(def->achievementList.size());
    // One event per completed level; the extra openings of finished records must have added none.
    EXPECT_EQ(w.Count("achievement.level"), steps);
    auto file = w.File();
    for (auto& a : *file->achieve) EXPECT_TRUE(a->complete) << a->id;
    w.Shot("achievements_complete");
}

TEST(AchievementPage, SeveralLevelsInOneOpeningAndTheRowShowsTheRest) {
    Awards w;
    auto def = w.Def("A1");
    ASSERT_GE(def->achievementList.size(), 3u);
    const float g1 = def->achievementList[0].Goal, g2 = def->achievementList[1].Goal;
    // Enough for two goals with 500 left, so a single opening goes from level 1 to level 3.
    w.Rec("A1")->progress = g1 + g2 + 500;
    w.Open();
    EXPECT_EQ(w.Rec("A1")->level, 3);
    EXPECT_EQ(w.Rec("A1")->progress, 500.f);
    EXPECT_EQ(w.Count("achievement.level"), 2);
    EXPECT_EQ(w.TextAt(w.Row(0) + "/TX_Current"), "500");
    // Level 3 is entry 2 of the ladder, because levels count from 1.
    EXPECT_EQ(w.TextAt(w.Row(0) + "/TX_Target"), GameManager::ChangeValueFormat(int(def->achievementList[2].Goal)));
    EXPECT_FLOAT_EQ(w.Get<eng::Image>(w.Row(0) + "/Bar/IMG_Bar")->fillAmount, 500.f / def->achievementList[2].Goal);
    EXPECT_EQ(w.Get<eng::Image>(w.Row(0) + "/IMG_Trophy")->picture, def->achievementList[2].trophy);
    EXPECT_EQ(w.TextAt(w.Row(0) + "/TX_Level"), "Level 3 of " + std::to_string(def->achievementList.size()));

    // Progress exactly at the goal: no marker, but opening completes the level.
    auto a2 = w.Def("A2");
    // The marker needs progress above the goal, while completion also accepts progress equal to
    // it.
    w.Rec("A2")->progress = a2->achievementList[0].Goal;
    w.system->SetDisplay(false);
    // Clears the progress of the other unfinished records so that none of them can light the
    // marker in place of A2.
    for (auto& r : w.sm->GetAchievementRecordList())
        if (r->id != "A2" && !r->complete && r->progress > 0) r->progress = 0;
    w.system->InitAchievement();
    EXPECT_FALSE(w.Alert());
    w.Open();
    EXPECT_EQ(w.Rec("A2")->level, 2);
    EXPECT_EQ(w.Rec("A2")->progress, 0.f);
    w.Rec("A3")->progress = 2;
    w.Open();
    w.Shot("achievements_progress");
    w.Shot("achievements_progress_short", 1067);
    w.Shot("achievements_progress_tall", 1333);
}

TEST(AchievementPage, AlertStaysHiddenWhileLocked) {
    Awards w;
    // Far beyond the goal, so the lock is the only thing that can keep the marker hidden.
    w.Rec("A6")->progress = 1e6f;
    w.system->locks = true;
    w.system->InitAchievement();
    EXPECT_FALSE(w.Alert());
    w.system->locks = false;
    w.system->InitAchievement();
    EXPECT_TRUE(w.Alert());
}

TEST(AchievementPage, BonusTextByRewardKind) {
    AchievementSystem s;
    // Coins are written out in full, while experience and points are cut to whole thousands: 2500
    // becomes 2K, not 3K, and 500 stays 500. Kinds 3 and 9 give an empty text.
    const std::vector<std::tuple<int, int, std::string>> cases = {
        {2, 2500, "2500 Coins"}, {0, 2500, "2K EXP"}, {1, 3000, "3K Points"}, {1, 500, "500 Points"},
        {3, 2, ""}, {9, 5, ""}};
    for (auto& [kind, amount, text] : cases) {
        AchievementLevel l;
        l.rewardId = kind;
        l.reward = amount;
        EXPECT_EQ(s.BonusType(l), text) << kind << " " << amount;
    }
}

TEST(AchievementPage, HelpShowsTheInfoAndTheBonusOfTheCurrentLevel) {
    Awards w;
    std::vector<int> opened;
    int closed = 0;
    // Both window callbacks are replaced by recorders. They show nothing themselves, which is why
    // the help object is activated by hand below.
    w.system->openHelpMenu = [&](SmallWindow i) { opened.push_back(Index(i)); };
    w.system->closeHelpMenu = [&] { ++closed; };
    w.Open();
    w.Find("Canvas/Help")->SetActive(true);
    w.Click(w.Row(0) + "/BTN_Help");
    ASSERT_EQ(opened, std::vector<int>{7});
    auto def = w.Def("A1");
    EXPECT_EQ(w.TextAt("Canvas/Help/Info"), def->info + "\n\n" + w.system->BonusType(def->achievementList[0]));
    EXPECT_EQ(w.TextAt("Canvas/Help/Title"), def->name);
    // While help is open the system is registered for the back key; one back press must close the
    // window once and remove the registration.
    EXPECT_TRUE(w.gm->callback.Contains(w.system));
    w.Shot("achievements_help");
    w.gm->callback.Invoke();  // the back key
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(w.gm->callback.Contains(w.system));
}

TEST(AchievementPage, ShortLongAndHandEditedRecordListsAreRepaired) {
    // Leaves a save with two records instead of six, one level below the ladder and one beyond it.
    // The constructor's InitAchievement call has to cope with them before any check runs.
    Awards w([](SaveFile::Data& d) {
        d.level = 12;
        d.achieve.emplace();
        auto a = std::make_shared<AchievementRecord>("A1");
        a->level = 0;
        auto b = std::make_shared<AchievementRecord>("A2");
        b->level = 99;  // past the end of its ladder
        d.achieve->push_back(a);
        d.achieve->push_back(b);
    });
    ASSERT_EQ(w.sm->GetAchievementRecordList().size(), 6u);
    // Level 0 is raised to 1, whereas a level past the end is taken as a finished ladder.
    EXPECT_EQ(w.Rec("A1")->level, 1);
    EXPECT_TRUE(w.Rec("A2")->complete);
    w.Open();
    EXPECT_EQ(w.TextAt(w.Row(1) + "/TX_Current"), "MAX");

    // More records than definitions: the extra ones are left alone.
    w.sm->AddAchievement(std::make_shared<AchievementRecord>("A9"));
    w.Open();
    EXPECT_EQ(w.sm->GetAchievementRecordList().size(), 7u);
}
