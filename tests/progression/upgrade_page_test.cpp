/*
 * Plays the upgrades page by clicking its buttons, then compares the records in memory, the texts
 * on screen, the events and the save file after each step. The fixture has already run InitUpgrade
 * when a test begins. Tests that set points or fragments by hand call DisplayUpgradeProgression
 * before they click, so that the buttons match the new stock. Definitions, records and row items
 * are lists in one order, so a single index serves all three.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "core/UpgradeDatabase.h"
#include "engine/anim/Animator.h"
#include "progression/UpgradeItem.h"
#include "progression/UpgradeSystem.h"
#include "tests/progression/upgrade_page_fixture.h"

namespace {

// The upgrades page in a session whose player has reached the page (level 4 and more).
struct Upgrades : PageWorld {
    UpgradeSystem* system = nullptr;
    // `before` goes on to PageWorld, so records planted through it are already there when the page
    // is set up below. The level is set after that and replaces any level `before` chose. Clearing
    // `locks` keeps the page open for tests that do not set it again.
    explicit Upgrades(const std::function<void(SaveFile::Data&)>& before = {})
        : PageWorld("menu/pages/Upgrades", "UpgradeSystem", HelpFields({{"alertImage", "/Canvas/Alert"}}), "2026-03-10T12:00:00",
                    before) {
        system = System<UpgradeSystem>();
        data().level = 6;
        system->locks = false;
        system->InitUpgrade();
        Frames(2);
    }
    std::string Row(const std::string& id) const { return "Canvas/Page/Viewport/Rows/Upgrade_" + id; }
    std::shared_ptr<UpgradeData> Def(const std::string& id) const { return gm->upgradeDatabase->GetUpgradeData(id); }
    std::shared_ptr<UpgradedData> Rec(const std::string& id) const { return sm->GetUpgradeData(id); }
    // The result also fits upgradeItemList and the saved upgrade list, because both follow the
    // order of the definitions. An unknown id gives -1.
    int Index(const std::string& id) const {
        auto& list = gm->upgradeDatabase->GetUpgradeDataList();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->upgradeId == id) return int(i);
        return -1;
    }
    // The index is cast without a check, so `id` must be a defined upgrade: -1 would turn into a
    // huge position.
    UpgradeItem* Item(const std::string& id) const { return system->upgradeItemList[size_t(Index(id))]; }
    void Pay(const std::string& id, int part) { Click(Row(id) + "/Part" + std::to_string(part) + "/Pay"); }
    // Kinds count from zero while the requirement ids of crystals start at 3, so id 5 draws on
    // fragmentList[2].
    int Fragments(int kind) { return (*data().fragmentList)[size_t(kind)]; }
    // What the parts of `id` need at `level`: points for a kind-1 part, fragments otherwise.
    int32_t Need(const std::string& id, int part, int level) const { return Def(id)->requireItems[size_t(part)].amount[size_t(level)]; }
};

}  // namespace

TEST(UpgradePage, BuildsOneRowPerDefinitionWithFreshRecordsAndSavesThem) {
    Upgrades w;
    auto& defs = w.gm->upgradeDatabase->GetUpgradeDataList();
    ASSERT_EQ(defs.size(), 5u);
    ASSERT_EQ(w.system->upgradeItemList.size(), 5u);
    // Records are read by position and not by id, so this also ties their order to that of the
    // definitions.
    for (size_t i = 0; i < defs.size(); ++i) {
        SCOPED_TRACE(defs[i]->upgradeId);
        auto rec = w.sm->GetUpgradeList()[i];
        EXPECT_EQ(rec->id, defs[i]->upgradeId);
        EXPECT_EQ(rec->level, 1);
        EXPECT_EQ(rec->fragmentAmount, (std::vector<int32_t>{0, 0}));
        const std::string row = w.Row(defs[i]->upgradeId);
        EXPECT_EQ(w.TextAt(row + "/Level/Text"), "01");
        EXPECT_EQ(w.TextAt(row + "/Part0/Total"), GameManager::ChangeValueFormat(w.Need(defs[i]->upgradeId, 0, 1)));
        EXPECT_EQ(w.TextAt(row + "/Part0/Paid"), "0");
        EXPECT_EQ(w.Get<eng::Image>(row + "/Bar/Fill")->fillAmount, 0.f);
    }
    auto file = w.File();
    ASSERT_TRUE(file && file->upgrade);
    EXPECT_EQ(file->upgrade->size(), 5u);

    // Built again on the next arrival: the same rows, no second set of records.
    w.system->InitUpgrade();
    EXPECT_EQ(w.system->upgradeItemList.size(), 5u);
    EXPECT_EQ(w.sm->GetUpgradeList().size(), 5u);
    EXPECT_EQ(w.Find("Canvas/Page/Viewport/Rows")->childCount(), 5u);
    w.Shot("upgrades_fresh");
    w.Shot("upgrades_fresh_short", 1067);
    w.Shot("upgrades_fresh_tall", 1333);
}

TEST(UpgradePage, APointsPartTakesAThousandATapAndRefusesWithAReasonWhenShortOrFull) {
    Upgrades w;
    const int32_t need = w.Need("U1", 0, 1);
    ASSERT_EQ(w.Def("U1")->requireItems[0].id, 1);
    // Two units or more are needed, so that the first tap leaves the part open and the loop
    // further down still has something to pay.
    ASSERT_GE(need, 2000);
    w.data().points = 1500;
    w.system->DisplayUpgradeProgression();
    auto* pay = w.Item("U1")->upgradePart[0];
    EXPECT_TRUE(pay->interactable);

    w.Pay("U1", 0);
    EXPECT_EQ(w.Rec("U1")->fragmentAmount[0], 1000);
    EXPECT_EQ(w.data().points, 500u);
    EXPECT_EQ(w.TextAt(w.Row("U1") + "/Part0/Paid"), "1K");
    EXPECT_EQ(w.TextAt("Canvas/Page/Stock/Points"), "500");
    EXPECT_FALSE(pay->interactable);  // 500 points cannot pay a unit
    EXPECT_EQ(w.File()->upgrade->at(size_t(w.Index("U1")))->fragmentAmount[0], 1000);  // saved at once

    // A tap with too little: nothing taken, and the reason is told.
    w.Pay("U1", 0);
    EXPECT_EQ(w.data().points, 500u);
    EXPECT_EQ(w.Rec("U1")->fragmentAmount[0], 1000);
    // The button is no longer interactable here, yet the tap must still reach the page, because
    // the event and the notice come from it.
    ASSERT_EQ(w.Count("upgrade.refused"), 1);
    EXPECT_NE(w.Of("upgrade.refused")[0]["reason"].get<std::string>().find("Not enough points"), std::string::npos);
    EXPECT_TRUE(w.Find("Canvas/Page/Notice")->activeSelf());
    EXPECT_NE(w.TextAt("Canvas/Page/Notice").find("1000"), std::string::npos);

    // Called directly, the purchase checks the stock itself: the balance never wraps.
    w.system->ProcessUpgrade(w.Index("U1"), 0);
    // points is unsigned, so taking 1000 from 500 would wrap to 4294966796. This call goes past
    // the button, so ProcessUpgrade has to do the check.
    EXPECT_EQ(w.data().points, 500u);

    w.data().points = 100000;
    w.system->DisplayUpgradeProgression();
    int taps = 0;
    while (w.Rec("U1")->fragmentAmount[0] < need && taps < 100) {
        w.Pay("U1", 0);
        ++taps;
    }
    // One unit was paid before the loop. A need of 3000 therefore takes two more taps and leaves
    // 100000 - 2000 = 98000 points.
    EXPECT_EQ(taps, need / 1000 - 1);
    EXPECT_EQ(w.data().points, uint32_t(100000 - (need - 1000)));
    EXPECT_FALSE(pay->interactable);  // full
    w.Pay("U1", 0);                   // a tap on a full part pays nothing
    EXPECT_EQ(w.Rec("U1")->fragmentAmount[0], need);
    EXPECT_EQ(w.data().points, uint32_t(100000 - (need - 1000)));
    EXPECT_NE(w.Of("upgrade.refused").back()["reason"].get<std::string>().find("full"), std::string::npos);
    EXPECT_EQ(w.Rec("U1")->level, 1);  // one part alone does not raise the level
    w.Frames(200);
    EXPECT_FALSE(w.Find("Canvas/Page/Notice")->activeSelf());  // the note goes after a moment
}

// With showNote set, the refusal text goes to that hook and the page's own Notice line stays
// hidden. The test above does not set the hook and sees the line appear.
TEST(UpgradePage, WithTheMenusNoteARefusalIsToldThereAndThePageLineStaysHidden) {
    Upgrades w;
    std::vector<std::string> notes;
    w.system->showNote = [&](const std::string& s) { notes.push_back(s); };
    w.data().points = 500;
    w.system->DisplayUpgradeProgression();
    w.Pay("U1", 0);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], w.Of("upgrade.refused")[0]["reason"].get<std::string>());
    EXPECT_NE(notes[0].find("Not enough points"), std::string::npos);
    EXPECT_FALSE(w.Find("Canvas/Page/Notice")->activeSelf());
    EXPECT_EQ(w.data().points, 500u);
}

// The level rises with the tap that fills the last open part, here the crystals, since the points
// are paid first. The same tap clears both counters and moves the row on to the costs of level 2.
TEST(UpgradePage, FillingTheSecondPartRaisesTheLevelAtOnceAndShowsTheNextTotals) {
    Upgrades w;
    const int kind = w.Def("U1")->requireItems[1].id - 3;
    w.data().points = 1000000;
    w.system->DisplayUpgradeProgression();
    for (int i = 0; i < w.Need("U1", 0, 1) / 1000; ++i) w.Pay("U1", 0);

    // No crystal of the part's kind: refused with the crystal named.
    w.Pay("U1", 1);
    EXPECT_EQ(w.Rec("U1")->fragmentAmount[1], 0);
    EXPECT_NE(w.Of("upgrade.refused").back()["reason"].get<std::string>().find("crystal"), std::string::npos);

    (*w.data().fragmentList)[size_t(kind)] = 10;
    w.system->DisplayUpgradeProgression();
    for (int i = 0; i < w.Need("U1", 1, 1); ++i) w.Pay("U1", 1);
    EXPECT_EQ(w.Rec("U1")->level, 2);
    EXPECT_EQ(w.Rec("U1")->fragmentAmount, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(w.Fragments(kind), 10 - w.Need("U1", 1, 1));
    ASSERT_EQ(w.Count("upgrade.bought"), 1);
    EXPECT_EQ(w.Of("upgrade.bought")[0]["level"], 2);
    EXPECT_EQ(w.TextAt(w.Row("U1") + "/Level/Text"), "02");
    EXPECT_EQ(w.TextAt(w.Row("U1") + "/Part0/Total"), GameManager::ChangeValueFormat(w.Need("U1", 0, 2)));
    EXPECT_EQ(w.TextAt(w.Row("U1") + "/Part1/Total"), std::to_string(w.Need("U1", 1, 2)));
    EXPECT_EQ(w.TextAt(w.Row("U1") + "/Part0/Paid"), "0");
    EXPECT_EQ(w.Get<eng::Image>(w.Row("U1") + "/Bar/Fill")->fillAmount, 0.f);
    EXPECT_EQ(w.Item("U1")->animLevelUp->currentState(), "LevelUp");
    EXPECT_EQ(w.TextAt(w.Row("U1") + "/Bonus"), UpgradeItem::ShortNumber(w.Def("U1")->reward[1]) + "% PTS GET");

    // Half of the next level paid: the bar shows a quarter (one part half full, the other empty).
    const int half = w.Need("U1", 0, 2) / 2000;
    // The division rounds down, so the expected fill is worked out from the units really paid. For
    // a need of 4000, two taps give 0.5 * 2000 / 4000 = 0.25; for 5000 it is two taps as well, but
    // the bar stands at 0.2.
    for (int i = 0; i < half; ++i) w.Pay("U1", 0);
    EXPECT_FLOAT_EQ(w.Get<eng::Image>(w.Row("U1") + "/Bar/Fill")->fillAmount,
                    0.5f * float(half * 1000) / float(w.Need("U1", 0, 2)));
    w.Shot("upgrades_progress");
}

TEST(UpgradePage, EveryUpgradeClimbsToItsTopLevelAndStopsThere) {
    Upgrades w;
    const int32_t start = 50'000'000;
    w.data().points = uint32_t(start);
    for (auto& f : *w.data().fragmentList) f = 1000;
    w.system->DisplayUpgradeProgression();

    for (auto& def : w.gm->upgradeDatabase->GetUpgradeDataList()) {
        const std::string id = def->upgradeId;
        SCOPED_TRACE(id);
        int64_t pointsNeeded = 0;
        std::vector<int> fragmentsNeeded(7, 0);
        for (int level = 1; level < 10; ++level)
            for (int p = 0; p < 2; ++p) {
                // Id 1 is paid in points. The other ids are crystals, and 3 to 9 map to the seven
                // counters 0 to 6.
                if (def->requireItems[size_t(p)].id == 1) pointsNeeded += w.Need(id, p, level);
                else fragmentsNeeded[size_t(def->requireItems[size_t(p)].id - 3)] += w.Need(id, p, level);
            }
        const uint32_t pointsBefore = w.data().points;
        const std::vector<int32_t> fragmentsBefore = *w.data().fragmentList;
        int guard = 0;
        // The guard turns a climb that gets stuck into a failed level check instead of an endless
        // loop.
        while (w.Rec(id)->level < 10 && guard++ < 2000) {
            const int level = w.Rec(id)->level;
            // Part 0 is filled before part 1. The level is read again on each pass, because the
            // tap that completes part 1 raises it and empties both counters, which changes the
            // need.
            const int p = w.Rec(id)->fragmentAmount[0] < w.Need(id, 0, level) ? 0 : 1;
            w.Pay(id, p);
        }
        ASSERT_EQ(w.Rec(id)->level, 10);
        EXPECT_EQ(int64_t(pointsBefore) - int64_t(w.data().points), pointsNeeded);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(fragmentsBefore[size_t(k)] - w.Fragments(k), fragmentsNeeded[size_t(k)]) << k;

        UpgradeItem* item = w.Item(id);
        EXPECT_FALSE(item->upgradePart[0]->interactable);
        EXPECT_FALSE(item->upgradePart[1]->interactable);
        EXPECT_EQ(w.TextAt(w.Row(id) + "/Level/Text"), "10");
        EXPECT_EQ(w.TextAt(w.Row(id) + "/Part0/Total"), "-");
        EXPECT_EQ(w.TextAt(w.Row(id) + "/Part1/Paid"), "-");
        EXPECT_EQ(w.Get<eng::Image>(w.Row(id) + "/Bar/Fill")->fillAmount, 1.f);

        // More taps at the top take nothing.
        const uint32_t points = w.data().points;
        w.Pay(id, 0);
        w.Pay(id, 1);
        EXPECT_EQ(w.data().points, points);
        EXPECT_EQ(w.Rec(id)->level, 10);

        // The help names the top bonus.
        w.Click(w.Row(id) + "/Help");
        EXPECT_EQ(w.TextAt("Canvas/Help/Info"),
                  def->upgradeInfo + "\n\nBonus:\n" + UpgradeItem::ShortNumber(def->reward[9]) + item->BonusType());
        w.system->BackTrigger();
    }
    // Five upgrades with nine raises each make 45 events; the refused taps at the top add none.
    EXPECT_EQ(w.Count("upgrade.bought"), 5 * 9);
    // Every level survives a rebuild from the file.
    w.system->InitUpgrade();
    auto file = w.File();
    for (auto& u : *file->upgrade) EXPECT_EQ(u->level, 10) << u->id;
    w.Shot("upgrades_top");
}

TEST(UpgradePage, AlertShowsOnlyWhenUnlockedAndSomePartCanTakeWhatThePlayerHolds) {
    Upgrades w;
    auto* alert = w.Find("Canvas/Alert");
    w.data().points = 0;
    for (auto& f : *w.data().fragmentList) f = 0;
    w.system->ShowAlert();
    EXPECT_FALSE(alert->activeSelf());

    // The alert goes by what one tap could pay: 999 points are short of a unit and keep it off,
    // while 1000 are exactly one unit and turn it on.
    w.data().points = 999;
    w.system->ShowAlert();
    EXPECT_FALSE(alert->activeSelf());
    w.data().points = 1000;
    w.system->ShowAlert();
    EXPECT_TRUE(alert->activeSelf());

    w.system->locks = true;
    w.system->ShowAlert();
    EXPECT_FALSE(alert->activeSelf());
    w.system->locks = false;

    // A fragment whose part is already full does not count.
    w.data().points = 0;
    const int kind = w.Def("U1")->requireItems[1].id - 3;
    (*w.data().fragmentList)[size_t(kind)] = 1;
    // The part is filled by writing the record directly. The points part stays empty, so U1
    // remains at level 1 and this need still applies.
    w.Rec("U1")->fragmentAmount[1] = w.Need("U1", 1, 1);
    // If another upgrade used the same crystal, it could take the one held and the alert would be
    // right to show. The case would then prove nothing.
    for (auto& def : w.gm->upgradeDatabase->GetUpgradeDataList())
        for (auto& part : def->requireItems)
            if (part.id == kind + 3 && def->upgradeId != "U1") GTEST_SKIP() << "another upgrade takes that crystal";
    w.system->ShowAlert();
    EXPECT_FALSE(alert->activeSelf());
}

TEST(UpgradePage, HelpOpensWindowSevenWithTheBonusAndCloses) {
    Upgrades w;
    std::vector<int> opened;
    int closed = 0;
    // The hooks only record the calls and open nothing, which is why Canvas/Help is switched on by
    // hand before the click.
    w.system->openHelpMenu = [&](SmallWindow i) { opened.push_back(Index(i)); };
    w.system->closeHelpMenu = [&] { ++closed; };
    w.Find("Canvas/Help")->SetActive(true);
    w.Click(w.Row("U1") + "/Help");
    ASSERT_EQ(opened, std::vector<int>{7});
    EXPECT_EQ(w.TextAt("Canvas/Help/Info"),
              w.Def("U1")->upgradeInfo + "\n\nBonus:\n" + UpgradeItem::ShortNumber(w.Def("U1")->reward[0]) + "% PTS GET");
    EXPECT_EQ(w.TextAt("Canvas/Help/Title"), w.Def("U1")->upgradeName);
    EXPECT_TRUE(w.gm->callback.Contains(w.system));
    w.Shot("upgrades_help");

    w.Click("Canvas/Help/Close");
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(w.gm->callback.Contains(w.system));
    EXPECT_FALSE(w.Find("Canvas/Help/Close")->activeSelf());
}

// The suffix depends on the id and brings its own percent sign or leading space, so it can follow
// the number directly: 110 with U1 reads "110% PTS GET". An unknown id such as U9 gives an empty
// text.
TEST(UpgradeItemText, BonusTypesAndShortNumbers) {
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"U1", "% PTS GET"}, {"U2", "% EXP GET"}, {"U3", " COINS"}, {"U4", " SEC"}, {"U5", " LIFE"}, {"U9", ""}};
    for (auto& [id, text] : kinds) {
        UpgradeItem item;
        item.upgradeData = std::make_shared<UpgradeData>();
        item.upgradeData->upgradeId = id;
        EXPECT_EQ(item.BonusType(), text) << id;
    }
    EXPECT_EQ(UpgradeItem::ShortNumber(110), "110");
    EXPECT_EQ(UpgradeItem::ShortNumber(1.5f), "1.5");
    EXPECT_EQ(UpgradeItem::ShortNumber(0.25f), "0.25");
    EXPECT_EQ(UpgradeItem::ShortNumber(2.2f), "2.2");
    EXPECT_EQ(UpgradeItem::ShortNumber(0), "0");
}

// Plants three damaged records and none for U4 and U5. Once the page is up, missing counters are
// back, negative ones are zero, and levels lie between 1 and 10: 42 becomes 10 and -3 becomes 1.
TEST(UpgradePage, OlderAndHandEditedRecordsAreRepairedNotTrusted) {
    Upgrades w([](SaveFile::Data& d) {
        d.level = 6;
        d.points = 5000;
        d.upgrade.emplace();
        auto a = std::make_shared<UpgradedData>("U1");
        a->fragmentAmount.clear();  // an older layout stored no counters
        auto b = std::make_shared<UpgradedData>("U2");
        b->level = 42;
        b->fragmentAmount = {-7, 3};
        auto c = std::make_shared<UpgradedData>("U3");
        c->level = -3;
        d.upgrade->push_back(a);
        d.upgrade->push_back(b);
        d.upgrade->push_back(c);
    });
    ASSERT_EQ(w.sm->GetUpgradeList().size(), 5u);  // the two missing ones were added
    EXPECT_EQ(w.Rec("U1")->fragmentAmount, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(w.Rec("U2")->level, 10);
    EXPECT_EQ(w.Rec("U2")->fragmentAmount[0], 0);
    EXPECT_EQ(w.Rec("U3")->level, 1);
    w.Pay("U1", 0);
    EXPECT_EQ(w.Rec("U1")->fragmentAmount[0], 1000);
    EXPECT_EQ(w.data().points, 4000u);

    // A part holding more than it needs counts as full: it takes no more and is not raised past.
    w.Rec("U4")->fragmentAmount[0] = w.Need("U4", 0, 1) + 5000;
    const uint32_t before = w.data().points;
    // A comparison for equality would miss this case, since the counter stands 5000 past the need,
    // and would take another unit.
    w.system->ProcessUpgrade(w.Index("U4"), 0);
    EXPECT_EQ(w.data().points, before);
}
