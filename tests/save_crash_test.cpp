// A process that saves in a loop is killed at random moments; the save file must always hold one
// of the versions it wrote, never older than the last save it finished.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/DataManager.h"
#include "tests/nrbf/SaveCases.h"

namespace fs = std::filesystem;

namespace {

#ifndef QUORREL_CRASH_MAX_US
#define QUORREL_CRASH_MAX_US 20000
#endif

// Version k differs in size as well as in value, so a torn write could not pass for another one.
std::shared_ptr<SaveFile::Data> Version(uint32_t k) {
    auto d = savecases::Full();
    d->coins = k;
    d->mission->resize(k % 31);
    d->towerData->towerList.resize(k % 51);
    d->lastloginTime = int64_t(k) * 10'000'000;
    return d;
}

[[noreturn]] void SaveForever(const std::string& path, int ack) {
    SaveFile::DataManager dm(path);
    uint32_t k = dm.saveData->coins + 1;
    for (;; ++k) {
        if (dm.SaveData(Version(k))) _exit(3);
        if (write(ack, &k, sizeof k) != sizeof k) _exit(4);
    }
}

TEST(SaveCrash, KilledMidSaveNothingIsLost) {
    fs::path dir = fs::temp_directory_path() / ("quorrel-crash-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "quorrel").string();

    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayUs(0, QUORREL_CRASH_MAX_US);
    uint32_t finished = 0;  // the last version a save returned for
    uint32_t seen = 0;      // the version the file held after the last kill
    int kills = 0, midSave = 0;
    auto start = std::chrono::steady_clock::now();
    // 250 kills, or at least 200 when the machine is slow; never more than a minute and a half.
    auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    while (kills < 250 && !(kills >= 200 && elapsed() > std::chrono::seconds(40)) && elapsed() < std::chrono::seconds(90)) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            SaveForever(path, fds[1]);
        }
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself: " << WEXITSTATUS(status);
        ++kills;
        uint32_t k;
        while (read(fds[0], &k, sizeof k) == sizeof k) finished = std::max(finished, k);
        close(fds[0]);

        if (!fs::exists(path)) {
            ASSERT_EQ(finished, 0u) << "the save file vanished";
            continue;
        }
        auto d = SaveFile::ReadSaveFile(path);
        ASSERT_TRUE(d.ok()) << "after kill " << kills << ": " << d.error().ToString();
        // The saver went on from what the file held, which may be a version it wrote but was
        // killed before reporting; past that, at most the one save in flight is new.
        uint32_t known = std::max(finished, seen);
        uint32_t got = (*d)->coins;
        ASSERT_GE(got, known) << "a finished save was lost";
        ASSERT_LE(got, known + 1);
        seen = got;
        if (got == 0) EXPECT_TRUE(**d == *SaveFile::NewRecord());
        else EXPECT_TRUE(**d == *Version(got)) << "version " << got << " came back different";
        if (got > finished && got > known) ++midSave;
        if (fs::exists(path + ".bak")) {
            auto b = SaveFile::ReadSaveFile(path + ".bak");
            ASSERT_TRUE(b.ok()) << b.error().ToString();
            EXPECT_LE((*b)->coins, got);  // equal when killed between keeping it and the rename
        }
    }
    EXPECT_GE(kills, 200);
    EXPECT_GT(finished, 0u);
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_FALSE(e.path().filename().string().starts_with("quorrel.unreadable")) << e.path();
    RecordProperty("kills", kills);
    RecordProperty("versions", int(finished));
    std::printf("%d kills, %u versions saved, %d killed with a save in flight that made it\n", kills, finished, midSave);
    fs::remove_all(dir);
}

}  // namespace
