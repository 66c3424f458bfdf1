// The real game on a disk that fills up and on a folder it cannot write: the good copies stay,
// the player is told, play goes on, and once there is room the next save keeps it all.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

#include "tests/core/SaveProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace saveproc;

namespace {

std::vector<json> Named(const std::vector<json>& events, const std::string& name) {
    std::vector<json> out;
    for (auto& e : events)
        if (e.value("event", "") == name) out.push_back(e);
    return out;
}

// A data folder on a small disk of its own.
class SmallDisk : public ::testing::Test {
protected:
    fs::path dir, data;
    bool mounted = false;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("quorrel-disk-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        data = dir / "data";
        fs::create_directories(data);
        if (geteuid() != 0) GTEST_SKIP() << "skipped: mounting a small disk needs root";
        if (mount("quorrel-test", data.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0)
            GTEST_SKIP() << "skipped: mounting a small disk was refused: " << std::strerror(errno);
        mounted = true;
    }
    void TearDown() override {
        if (mounted) umount2(data.c_str(), MNT_DETACH);
        fs::remove_all(dir);
    }

    // One headless run of game 1 to its end; `during` is called on each look at its events.
    int Play(int seed, const std::function<void(const std::vector<json>&)>& during = {}, std::vector<std::string> more = {}) {
        fs::remove(dir / "events.jsonl");
        auto args = GameArgs(data, dir / "events.jsonl", seed);
        args.insert(args.end(), more.begin(), more.end());
        Process game(QUORREL_GAME_EXE, args, dir / "game.out", dir / "game.err");
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!game.Poll() && std::chrono::steady_clock::now() < giveUp) {
            if (during) during(Events(dir / "events.jsonl"));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return game.Wait();
    }
    std::vector<json> LastEvents() { return Events(dir / "events.jsonl"); }

    // Fills the disk to its last byte; returns the file that holds it.
    fs::path Fill() {
        fs::path filler = data / "filler";
        int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> block(4096, 'x');
        for (size_t n = block.size(); n > 0;) {
            if (::write(fd, block.data(), n) < 0) {
                if (errno != ENOSPC) ADD_FAILURE() << std::strerror(errno);
                n /= 2;  // down to the last byte that fits
            }
        }
        ::close(fd);
        return filler;
    }

    // Every file of the data folder but the filler, with its bytes.
    std::map<std::string, std::string> Files() {
        std::map<std::string, std::string> out;
        for (auto& e : fs::directory_iterator(data))
            if (e.path().filename() != "filler") out[e.path().filename().string()] = Slurp(e.path());
        return out;
    }

    uint64_t Games(const json& record) { return record.value("totalGamesPlayed", uint64_t(0)); }

    // A fresh folder after two runs, with a good save and backup (or the save spoilt): its files,
    // and the record the game will start from.
    void TwoRuns(bool unreadable, std::map<std::string, std::string>& files, json& record) {
        for (auto& e : fs::directory_iterator(data)) fs::remove_all(e.path());
        ASSERT_EQ(Play(1), 0) << Slurp(dir / "game.err");
        ASSERT_EQ(Play(2), 0) << Slurp(dir / "game.err");
        if (unreadable) WriteText(data / "quorrel", "not a save");
        files = Files();
        auto good = Loadable(data, dir);
        ASSERT_TRUE(good);
        record = *good;
    }
};

TEST_F(SmallDisk, AFullDiskInRecoveryOrSavingKeepsTheGoodCopiesTellsThePlayerAndSavesOnceThereIsRoom) {
    for (bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable ? "an unreadable save and a good backup" : "a good save and backup");
        std::map<std::string, std::string> before;
        json good;
        ASSERT_NO_FATAL_FAILURE(TwoRuns(unreadable, before, good));
        const fs::path filler = Fill();

        // The start-up's save fails on the full disk; room is made once the player has been told.
        bool freed = false;
        std::map<std::string, std::string> whileFull;
        int rc = Play(3, [&](const std::vector<json>& events) {
            if (freed || Named(events, "save.failed").empty()) return;
            whileFull = Files();
            fs::remove(filler);
            freed = true;
        });
        ASSERT_EQ(rc, 0) << Slurp(dir / "game.err");
        ASSERT_TRUE(freed) << "no save failed on the full disk";
        auto events = LastEvents();
        auto failed = Named(events, "save.failed");
        ASSERT_FALSE(failed.empty());
        EXPECT_TRUE(failed[0].value("told", false)) << "the player is told";
        EXPECT_FALSE(Named(events, "run.result").empty()) << "play goes on";
        EXPECT_FALSE(Named(events, "save.recovered").empty()) << "a save went through once there was room";

        // While the disk was full nothing good was touched: the backup as it was, the save as it
        // was (or, unreadable, still there or kept aside beside it).
        EXPECT_EQ(whileFull["quorrel.bak"], before.at("quorrel.bak"));
        EXPECT_EQ(whileFull["quorrel"], before.at("quorrel"));
        if (unreadable) {
            bool kept = false;
            for (auto& [name, bytes] : Files()) kept |= name.starts_with("quorrel.unreadable-") && bytes == "not a save";
            EXPECT_TRUE(kept) << "the unreadable save was kept aside";
        }
        // Nothing lost: the record has the backup's progress (or the save's) and this run too.
        auto after = Dump(data / "quorrel", dir);
        ASSERT_TRUE(after);
        EXPECT_EQ(Games(*after), Games(good) + 1);
        EXPECT_TRUE(Dump(data / "quorrel.bak", dir)) << "a good backup beside it";
    }
}

TEST_F(SmallDisk, AReadOnlyFolderKeepsEveryFileTellsThePlayerAndPlayGoesOn) {
    for (bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable ? "an unreadable save and a good backup" : "a good save and backup");
        std::map<std::string, std::string> before;
        json good;
        ASSERT_NO_FATAL_FAILURE(TwoRuns(unreadable, before, good));

        ASSERT_EQ(mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr), 0)
            << std::strerror(errno);
        int rc = Play(3);
        auto events = LastEvents();
        // What is on screen a moment after start-up.
        WriteText(dir / "look.txt", "frames 10\ndump " + (dir / "tree.json").string() + "\n");
        int looked = Play(3, {}, {"--script", (dir / "look.txt").string()});
        ASSERT_EQ(mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, nullptr), 0) << std::strerror(errno);
        ASSERT_EQ(looked, 0) << Slurp(dir / "game.err");
        bool noticeShown = false;
        std::function<void(const json&)> find = [&](const json& o) {
            if (o.value("active", false) && o.value("text", "").find("Your progress is kept") != std::string::npos) noticeShown = true;
            if (o.value("active", false) && o.contains("children"))
                for (auto& c : o["children"]) find(c);
        };
        const json tree = json::parse(Slurp(dir / "tree.json"));
        for (auto& root : tree["roots"]) find(root);
        EXPECT_TRUE(noticeShown) << "the notice is on screen";
        ASSERT_EQ(rc, 0) << Slurp(dir / "game.err");
        auto failed = Named(events, "save.failed");
        ASSERT_FALSE(failed.empty());
        EXPECT_TRUE(failed[0].value("told", false));
        EXPECT_EQ(failed.size(), size_t(std::count_if(failed.begin(), failed.end(), [](const json& e) { return e.value("told", true) == false; }) + 1))
            << "told once";
        EXPECT_FALSE(Named(events, "run.result").empty()) << "play goes on";
        EXPECT_EQ(Files(), before) << "not a file changed";

        // Writable again: the next start saves, from the good record.
        ASSERT_EQ(Play(4), 0) << Slurp(dir / "game.err");
        EXPECT_TRUE(Named(LastEvents(), "save.failed").empty());
        auto after = Dump(data / "quorrel", dir);
        ASSERT_TRUE(after);
        EXPECT_EQ(Games(*after), Games(good) + 1);
    }
}

}  // namespace
