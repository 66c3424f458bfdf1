/*
 * Checks that upgrades bought on the menu page change what a later run pays. A PageWorld buys the
 * levels and writes them to its save file; a copy of that file becomes the record of a PlayWorld,
 * where a probe game finishes with a fixed score. The settled points, experience and starting time
 * are then compared with the values GetUpgradeBonus gives.
 */
#include <gtest/gtest.h>

#include "engine/scene/Registry.h"
#include "progression/UpgradeSystem.h"
#include "tests/play/PlayWorld.h"
#include "tests/progression/upgrade_page_fixture.h"

// A mini-game that ends its run at once with the score the test sets.
class BonusProbeGame : public GameSystem {
public:
    uint16_t finalScore = 0;

protected:
    bool GoalReached() const override { return true; }
    // Tops the run up to finalScore: a run at 0 with 640 wanted gets an extra of 640. The
    // subtraction is signed, so a higher run score gives a negative extra.
    EndBonus Bonus() override { return {.extra = int32_t(finalScore) - int32_t(run().Score())}; }
};
// Registration lets the JSON layout below create the component by its type name.
QUORREL_COMPONENT(BonusProbeGame);

namespace {

// Raises an upgrade on the page, a tap at a time, to `level`.
void Raise(PageWorld& w, const std::string& id, int level) {
    auto rec = w.sm->GetUpgradeData(id);
    // The cap ends the loop when taps stop paying; the assertion afterwards then reports the level
    // reached.
    for (int guard = 0; rec->level < level && guard < 500; ++guard) {
        auto def = w.gm->upgradeDatabase->GetUpgradeData(id);
        // Pays the first item until this level's amount is met, then the second. With 3 of 5 paid
        // the tap goes to Part0, with 5 of 5 to Part1.
        const int part = rec->fragmentAmount[0] < def->requireItems[0].amount[size_t(rec->level)] ? 0 : 1;
        w.Click("Canvas/Page/Viewport/Rows/Upgrade_" + id + "/Part" + std::to_string(part) + "/Pay");
    }
    ASSERT_EQ(rec->level, level) << id;
}

}  // namespace

TEST(UpgradeBonus, LevelsBoughtOnThePageRaiseTheSettledRunsPointsExperienceAndTime) {
    std::shared_ptr<SaveFile::Data> bought;
    {
        // The inner scope ends this world first, since its destructor clears process-wide settings
        // such as the clock and event observer.
        PageWorld w("menu/pages/Upgrades", "UpgradeSystem");
        auto* system = w.System<UpgradeSystem>();
        w.data().level = 9;
        w.data().points = 2'000'000;
        for (auto& f : *w.data().fragmentList) f = 200;
        system->locks = false;
        system->InitUpgrade();
        Raise(w, "U1", 4);
        Raise(w, "U2", 3);
        Raise(w, "U4", 5);
        system->InitUpgrade();  // the next arrival saves the raised levels
        // Copied from the file, not from memory, so only levels that were really saved reach the
        // run.
        bought = SaveFile::DeepCopy(*w.File());
    }
    ASSERT_TRUE(bought);

    PlayWorld w;
    w.sm->dataManager->saveData = bought;
    w.sm->playerData = bought;
    w.Write("layouts/games/BonusProbe.json",
            R"({"name": "BonusProbe", "rect": {"anchor": "stretch", "size": [0, 0]}, "components": [{"type": "BonusProbeGame"}]})");
    auto def = w.Define(91, "BonusProbeGame", "games/BonusProbe", 1, 30);
    w.Own(91);
    const float u1 = w.gm->GetUpgradeBonus("U1", 4), u2 = w.gm->GetUpgradeBonus("U2", 3), u4 = w.gm->GetUpgradeBonus("U4", 5);
    // U1 and U2 are percentages, so above 100 they must raise the reward; at exactly 100 the
    // checks below would prove nothing.
    ASSERT_GT(u1, 100.f);
    ASSERT_GT(u2, 100.f);
    ASSERT_GT(u4, 0.f);

    w.Start(91);
    w.Frames(2);
    ASSERT_TRUE(w.arcade());
    // The clock counts milliseconds: a U4 bonus of 5 seconds would start it at 35000.
    EXPECT_FLOAT_EQ(w.arcade()->currentTime, (30.f + u4) * 1000.f);
    ASSERT_TRUE(w.Until(GameState::Playing, 5));
    w.game<BonusProbeGame>()->finalScore = 640;
    ASSERT_TRUE(w.Until(GameState::Result, 15));
    const int32_t pointsBefore = w.data().rewardPoint, expBefore = w.data().rewardExp;
    w.Press(0);
    // The product is truncated to a whole number; a bonus of 125 would turn 640 into 800.
    EXPECT_EQ(w.data().rewardPoint - pointsBefore, int32_t(u1 / 100.f * 640.f));
    EXPECT_EQ(w.data().rewardExp - expBefore, int32_t(u2 / 100.f * 640.f));
    EXPECT_GT(w.data().rewardPoint - pointsBefore, 640);
    auto settled = w.Last("run.settled");
    EXPECT_EQ(settled["points"], int32_t(u1 / 100.f * 640.f));
}
