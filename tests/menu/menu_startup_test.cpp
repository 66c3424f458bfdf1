// The menu's first moments: a first launch with its lucky draw, a time server that fails once and
// the Retry of the notice, and a save file that cannot be read.
#include <httplib.h>

#include <atomic>
#include <thread>

#include "engine/net/ServerTime.h"
#include "tests/menu/menu_harness.h"

namespace {
using namespace menutest;

TEST(MenuStartup, AFirstLaunchOpensTheLuckyDrawFirstAndPaysItsPrize) {
    Session s("first-launch");
    // Whatever the chest held, its panel pays it; every close button is tried in turn, and those
    // of windows that are not open are skipped.
    std::string script = "wait 0.5\n"
                         "dump {dir}/draw.json\n"
                         "click " + Small + "LuckyDraw/Chests/Chest1\n"
                         "wait 2.5\n"
                         "click " + Small + "LuckyDraw/Buttons/Close\n"
                         "wait 1.5\n";
    for (const char* close : {"Experience/Close", "FragmentReward/Buttons/Close", "UnitsReward/Buttons/Close"})
        script += "click " + Small + close + "\nwait 1.5\n";
    for (int i = 0; i < 4; ++i) script += "click " + Small + "UnlockGame/Close\nwait 0.4\n";
    script += "dump {dir}/menu.json\nquit\n";
    auto r = s.Play(script);
    ASSERT_EQ(r.status, 0) << r.output;

    auto opened = r.Opened("small");
    ASSERT_GE(opened.size(), 2u);
    EXPECT_EQ(opened[0], 0);
    EXPECT_TRUE(r.Find("draw.json", Small + "LuckyDraw").active);
    auto picks = r.Named("luckydraw.pick");
    ASSERT_EQ(picks.size(), 1u);
    const int kind = picks[0]["kind"], amount = picks[0]["amount"];
    // The prize's panel is the next window: experience, points and coins, or fragments.
    const int panel = kind == 0 ? 1 : kind <= 2 ? 3 : 2;
    EXPECT_EQ(opened[1], panel);
    EXPECT_EQ(opened.back(), 4);  // the games of level 1 are shown to the new player last

    auto saved = s.ReadSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->totalTimeOut, 0.0);
    EXPECT_EQ(saved->rewardExp, 0);
    EXPECT_EQ(saved->rewardPoint, 0);
    EXPECT_EQ(saved->rewardCoins, 0);
    EXPECT_EQ(*saved->rewardFragment, std::vector<int32_t>(7, 0));
    if (kind == 0) EXPECT_EQ(saved->exp, uint32_t(amount));
    else if (kind == 1) EXPECT_EQ(saved->points, uint32_t(amount));
    else if (kind == 2) EXPECT_EQ(saved->coins, uint32_t(amount));
    else EXPECT_EQ((*saved->fragmentList)[size_t(kind - 3)], amount);
    EXPECT_EQ(saved->unlockGame->size(), 3u);
    EXPECT_EQ(r.Named("queue.done").size(), 1u);
    EXPECT_EQ(r.Find("menu.json", M + "Header/Level/Value").text, "1");
}

// A time server that fails its first request and answers every later one.
class FailsOnce {
public:
    FailsOnce() {
        server_.Get(std::string(eng::kServerTimePath), [this](const httplib::Request&, httplib::Response& res) {
            if (hits_++ == 0) {
                res.status = 503;
                return;
            }
            res.set_content("2026:12:23:9:0:0", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] {
            server_.listen_after_bind();
            finished_ = true;
        });
        while (!server_.is_running() && !finished_) std::this_thread::yield();
    }
    ~FailsOnce() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + std::string(eng::kServerTimePath); }
    int hits() const { return hits_; }

private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<int> hits_{0};
    std::atomic<bool> finished_{false};
    int port_ = 0;
};

TEST(MenuStartup, TheServerDownNoticeRetriesAndTheMenuThenBuilds) {
    Session s("retry");
    FailsOnce server;
    auto r = s.Play("wait 0.5\n"
                    "dump {dir}/down.json\n"
                    "screenshot {dir}/down.png\n"
                    "click Canvas/Notices/ServerDown/Panel/Retry\n"
                    "wait 0.5\n"
                    "dump {dir}/up.json\n"
                    "quit\n",
                    "--time-server " + server.url());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(server.hits(), 2);
    EXPECT_TRUE(r.Find("down.json", "Canvas/Notices/ServerDown").active);
    EXPECT_TRUE(r.Find("down.json", "Canvas/LoadingCover").active);
    auto failed = r.Named("startup.failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["code"], 1);
    EXPECT_LT(r.Position("startup.failed"), r.Position("startup.retry"));
    EXPECT_LT(r.Position("startup.retry"), r.Position("startup.ok"));
    EXPECT_LT(r.Position("startup.ok"), r.Position("menu.built"));
    EXPECT_EQ(r.Named("menu.built").size(), 1u);
    EXPECT_FALSE(r.Find("up.json", "Canvas/Notices/ServerDown").active);
    EXPECT_FALSE(r.Find("up.json", "Canvas/LoadingCover").active);
    EXPECT_EQ(r.Opened("small").front(), 0);  // a first start: the lucky draw
}

TEST(MenuStartup, ARetryThatFailsSpinsOnTheNoticeAndTheCoverRepeatsNothing) {
    Session s("retry-fails");
    // Nothing listens on the discard port: every request is refused at once.
    auto r = s.Play("wait 0.5\n"
                    "dump {dir}/down.json\n"
                    "click Canvas/Notices/ServerDown/Panel/Retry\n"
                    "frames 6\n"
                    "dump {dir}/trying.json\n"
                    "wait 1.5\n"
                    "dump {dir}/again.json\n"
                    "quit\n",
                    "--time-server http://127.0.0.1:9/gameserver/quorrel/servertimestamp.php");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string label = "Canvas/Notices/ServerDown/Panel/Retry/Label";
    EXPECT_TRUE(r.Find("down.json", "Canvas/Notices/ServerDown").active);
    EXPECT_EQ(r.Find("down.json", label).text, "Retry");
    // One message: the cover behind the shade says nothing of its own.
    for (const char* cover : {"Canvas/LoadingCover/Status", "Canvas/LoadingCover/Notice"}) {
        Node n = r.Find("down.json", cover);
        EXPECT_TRUE(!n.active || n.text.empty()) << cover << ": " << n.text;
    }
    EXPECT_FALSE(r.Find("down.json", "Canvas/Notices/Connecting").active);
    Node trying = r.Find("trying.json", label);
    EXPECT_TRUE(r.Find("trying.json", "Canvas/Notices/ServerDown").active) << "the notice stays while it tries";
    EXPECT_EQ(trying.text, "Trying…");
    EXPECT_EQ(r.Named("startup.retry").size(), 1u);
    EXPECT_TRUE(r.Find("again.json", "Canvas/Notices/ServerDown").active);
    EXPECT_EQ(r.Find("again.json", label).text, "Retry");
    EXPECT_GE(r.Named("startup.failed").size(), 2u);
    EXPECT_TRUE(r.Named("menu.built").empty());
}

TEST(MenuStartup, AnUnreadableSaveIsToldWithWhereItsCopyWasKept) {
    Session s("unreadable");
    {
        std::ofstream out(s.saveFile(), std::ios::binary);
        out << "this is not a save file at all";
    }
    auto r = s.Play("wait 0.5\n"
                    "dump {dir}/notice.json\n"
                    "click Canvas/Notices/SaveUnreadable/Panel/Ok\n"
                    "wait 0.3\n"
                    "dump {dir}/after.json\n"
                    "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    auto notices = r.Named("notice.save");
    ASSERT_EQ(notices.size(), 1u);
    const std::string kept = notices[0]["path"];
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(Slurp(kept), "this is not a save file at all");
    Node text = r.Find("notice.json", "Canvas/Notices/SaveUnreadable/Panel/Text");
    EXPECT_TRUE(text.active);
    EXPECT_NE(text.text.find("could not be read"), std::string::npos) << text.text;
    EXPECT_EQ(r.Find("notice.json", "Canvas/Notices/SaveUnreadable/Panel/Path").text, kept);
    EXPECT_FALSE(r.Find("after.json", "Canvas/Notices/SaveUnreadable").active);
    // A fresh record took the old one's place, and the new player's lucky draw is under the note.
    EXPECT_EQ(r.Opened("small").front(), 0);
    EXPECT_TRUE(s.ReadSave());
}

}  // namespace
