// The arrival queue on its own: steps of stand-in panels, each with a "done" slot that the test
// calls the way a panel does when the player closes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/ArrivalQueue.h"

namespace {

struct Panel {
    bool present = true;
    bool owed = false;
    int started = 0;
    std::function<void()> completeCallback;
};

struct Rig {
    ArrivalQueue queue;
    std::vector<Panel> panels;
    std::vector<int> opened;  // windows, in order
    std::vector<std::string> log;
    int closes = 0;
    int passes = 0;

    explicit Rig(size_t n) : panels(n) {
        for (size_t i = 0; i < n; ++i) {
            Panel* p = &panels[i];
            queue.steps.push_back({i == 0 ? "first" : "later", SmallWindow(int(i)), [p] { return p->owed; },
                                   [p]() -> std::function<void()>* { return p->present ? &p->completeCallback : nullptr; },
                                   [p] { ++p->started; }});
        }
        queue.openWindow = [this](SmallWindow w) { opened.push_back(Index(w)); };
        // Closing a window goes on with the queue, as the menu's window stack does.
        queue.closeWindow = [this] {
            ++closes;
            queue.Next();
        };
        queue.missing = [this](const char* what) { log.push_back(what); };
        queue.passDone = [this] { ++passes; };
    }
    // The panel on screen is closed by the player.
    void Finish(size_t i) {
        ASSERT_TRUE(panels[i].completeCallback) << "panel " << i << " cannot close its window";
        auto done = panels[i].completeCallback;
        done();
    }
};

TEST(ArrivalQueue, OpensWhatIsOwedInOrderOneWindowAtATimeThenEndsThePass) {
    Rig r(5);
    r.panels[1].owed = r.panels[3].owed = r.panels[4].owed = true;
    r.queue.Next();
    EXPECT_EQ(r.opened, std::vector<int>{1});
    EXPECT_EQ(r.panels[1].started, 1);
    EXPECT_EQ(r.passes, 0);
    // Only the panel on screen holds the way on.
    for (size_t i : {0u, 2u, 3u, 4u}) EXPECT_FALSE(r.panels[i].completeCallback) << i;

    r.Finish(1);
    EXPECT_EQ(r.opened, (std::vector<int>{1, 3}));
    EXPECT_FALSE(r.panels[1].completeCallback);
    r.Finish(3);
    r.Finish(4);
    EXPECT_EQ(r.opened, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(r.passes, 1);
    EXPECT_EQ(r.closes, 3);
    EXPECT_EQ(r.queue.position(), 0u);
    for (auto& p : r.panels) EXPECT_FALSE(p.completeCallback);
}

TEST(ArrivalQueue, ANewPassStartsAtTheFirstStepAndNothingOwedEndsAtOnce) {
    Rig r(3);
    r.queue.Next();
    EXPECT_TRUE(r.opened.empty());
    EXPECT_EQ(r.passes, 1);

    // Something owed early in the order after a pass has ended is paid at the next pass.
    r.panels[0].owed = true;
    r.queue.Next();
    EXPECT_EQ(r.opened, std::vector<int>{0});
    r.panels[0].owed = false;
    r.Finish(0);
    EXPECT_EQ(r.passes, 2);
}

TEST(ArrivalQueue, AStepWhosePanelIsMissingIsSkippedAndNamed) {
    Rig r(3);
    r.panels[0].owed = r.panels[1].owed = r.panels[2].owed = true;
    r.panels[1].present = false;
    r.queue.Next();
    EXPECT_EQ(r.opened, std::vector<int>{0});
    r.Finish(0);
    EXPECT_EQ(r.opened, (std::vector<int>{0, 2}));
    EXPECT_EQ(r.log, std::vector<std::string>{"later"});
    r.Finish(2);
    EXPECT_EQ(r.passes, 1);
    EXPECT_EQ(r.panels[1].started, 0);
}

TEST(ArrivalQueue, AStepOwedAgainWhileItsPanelIsOpenWaitsForTheNextPass) {
    Rig r(2);
    r.panels[0].owed = true;
    r.queue.Next();
    r.Finish(0);  // still owed: the pass has moved past it
    EXPECT_EQ(r.opened, std::vector<int>{0});
    EXPECT_EQ(r.passes, 1);
    r.queue.Next();
    EXPECT_EQ(r.opened, (std::vector<int>{0, 0}));
}

}  // namespace
