// The save file on disk: first start, backups, unreadable files, failed writes, the data directory.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/DataManager.h"
#include "engine/storage/Storage.h"
#include "tests/nrbf/SaveCases.h"

namespace fs = std::filesystem;
using SaveFile::DataManager;

namespace {

std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void WriteAll(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

std::vector<fs::path> Unreadable(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("quorrel.unreadable-")) out.push_back(e.path());
    return out;
}

class SaveFileTest : public ::testing::Test {
protected:
    fs::path dir;
    fs::path file;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quorrel-save-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "quorrel";
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    std::shared_ptr<SaveFile::Data> Load(const fs::path& p) {
        auto d = SaveFile::ReadSaveFile(p.string());
        EXPECT_TRUE(d.ok()) << p << ": " << (d.ok() ? "" : d.error().ToString());
        return d.ok() ? *d : nullptr;
    }
};

TEST_F(SaveFileTest, FirstStartWritesANewRecordAndLaterSavesKeepTheLastOne) {
    DataManager first(file.string());
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(dir / "quorrel.bak"));
    EXPECT_TRUE(*Load(file) == *SaveFile::NewRecord());
    EXPECT_TRUE(*first.GetSaveData() == *SaveFile::NewRecord());

    auto v2 = savecases::Full();
    ASSERT_FALSE(first.SaveData(v2));
    EXPECT_TRUE(*Load(file) == *v2);
    EXPECT_TRUE(*Load(dir / "quorrel.bak") == *SaveFile::NewRecord());

    v2->coins = 5;
    ASSERT_FALSE(first.Saving());
    EXPECT_EQ(Load(file)->coins, 5u);
    EXPECT_EQ(Load(dir / "quorrel.bak")->coins, 4000000000u);
    EXPECT_FALSE(fs::exists(dir / "quorrel.tmp"));

    DataManager again(file.string());
    EXPECT_TRUE(*again.saveData == *v2);
    EXPECT_FALSE(again.restoredFromBackup || again.replacedUnreadable);

    // No record: a first-start record is written.
    ASSERT_FALSE(again.SaveData(nullptr));
    EXPECT_TRUE(*Load(file) == *SaveFile::NewRecord());
}

TEST_F(SaveFileTest, AnUnreadableFileFallsBackToTheBackupAndIsKept) {
    {
        DataManager dm(file.string());
        auto d = savecases::Full();
        dm.SaveData(d);
        d->coins = 77;
        dm.SaveData(d);
    }
    auto good = ReadAll(file);
    auto damaged = std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2));
    WriteAll(file, damaged);

    DataManager dm(file.string());
    EXPECT_TRUE(dm.restoredFromBackup);
    EXPECT_FALSE(dm.replacedUnreadable);
    EXPECT_EQ(dm.saveData->coins, 4000000000u);  // the version before the last
    EXPECT_FALSE(dm.loadError.empty());
    auto kept = Unreadable(dir);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(dm.unreadableCopyPath, kept[0].string());
    EXPECT_EQ(ReadAll(kept[0]), damaged);

    // The next save must not push the good backup out with anything unreadable.
    dm.saveData->coins = 1;
    ASSERT_FALSE(dm.Saving());
    EXPECT_EQ(Load(file)->coins, 1u);
    EXPECT_EQ(Load(dir / "quorrel.bak")->coins, 4000000000u);
    ASSERT_FALSE(dm.Saving());
    EXPECT_EQ(Load(dir / "quorrel.bak")->coins, 1u);
}

TEST_F(SaveFileTest, WhenNothingIsReadableANewRecordTakesOverAndTheFileIsKept) {
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
    WriteAll(file, junk);
    WriteAll(dir / "quorrel.bak", {0, 1, 2});

    DataManager dm(file.string());
    EXPECT_TRUE(dm.replacedUnreadable);
    EXPECT_FALSE(dm.restoredFromBackup);
    EXPECT_TRUE(*dm.saveData == *SaveFile::NewRecord());
    EXPECT_TRUE(*Load(file) == *SaveFile::NewRecord());
    ASSERT_FALSE(dm.unreadableCopyPath.empty());
    EXPECT_EQ(ReadAll(dm.unreadableCopyPath), junk);
    EXPECT_EQ(ReadAll(dir / "quorrel.bak"), (std::vector<uint8_t>{0, 1, 2}));

    // A second unreadable file on the same second is kept under another name; the same one
    // again is kept once.
    const std::vector<uint8_t> junk2 = {'a', 'l', 's', 'o', ' ', 'n', 'o', 't'};
    WriteAll(file, junk2);
    DataManager again(file.string());
    EXPECT_TRUE(again.replacedUnreadable);
    EXPECT_EQ(Unreadable(dir).size(), 2u);
    EXPECT_EQ(ReadAll(again.unreadableCopyPath), junk2);
    WriteAll(file, junk);
    DataManager third(file.string());
    EXPECT_EQ(Unreadable(dir).size(), 2u);
    EXPECT_EQ(third.unreadableCopyPath, dm.unreadableCopyPath);
}

TEST_F(SaveFileTest, ARecoveryCutOffAtAnyChangeToTheDiskLosesNothing) {
    // Two ways a start finds the player's record only in the backup: the save unreadable, or the
    // save gone (a start cut off in an older recovery). Each start is cut off after every number
    // of changes to the disk in turn, then the game starts again in full.
    for (bool missing : {false, true}) {
        for (int cut = 0;; ++cut) {
            SCOPED_TRACE((missing ? "missing, cut after " : "unreadable, cut after ") + std::to_string(cut));
            fs::remove_all(dir);
            fs::create_directories(dir);
            {
                DataManager dm(file.string());
                auto d = savecases::Full();
                dm.SaveData(d);
                d->coins = 77;
                dm.SaveData(d);  // the file holds 77, its backup 4000000000
            }
            if (missing) fs::remove(file);
            else WriteAll(file, {'b', 'a', 'd'});

            eng::storage::CutAfter(cut);
            {
                DataManager dm(file.string());
                EXPECT_TRUE(dm.restoredFromBackup);
                dm.saveData->coins = 5;  // a run played after the recovery, saved twice
                dm.Saving();
                dm.Saving();
            }
            const bool finished = eng::storage::ChangesMade() <= cut;
            eng::storage::CutAfter(-1);

            DataManager next(file.string());
            EXPECT_FALSE(next.replacedUnreadable) << "never a first start";
            ASSERT_TRUE(next.saveData);
            const uint32_t coins = next.saveData->coins;
            EXPECT_TRUE(coins == 4000000000u || coins == 5u) << coins;
            // Whatever was cut, one good copy of the player's record is on disk beside the file.
            auto bak = SaveFile::ReadSaveFile((dir / "quorrel.bak").string());
            ASSERT_TRUE(bak.ok()) << bak.error().ToString();
            EXPECT_TRUE((*bak)->coins == 4000000000u || (*bak)->coins == 5u) << (*bak)->coins;
            if (!missing) {
                // The unreadable file is still there, or kept aside (or both).
                const std::vector<uint8_t> bad{'b', 'a', 'd'};
                bool keptBad = ReadAll(file) == bad;
                for (auto& p : Unreadable(dir)) keptBad |= ReadAll(p) == bad;
                EXPECT_TRUE(keptBad);
            }
            if (finished) {
                EXPECT_EQ(coins, 5u);
                break;
            }
            ASSERT_LT(cut, 200) << "the recovery never finished";
        }
    }
}

TEST_F(SaveFileTest, StartsCutOffAgainAndAgainOnTheSameUnreadableFileKeepOneCopyOfIt) {
    {
        DataManager dm(file.string());
        dm.SaveData(savecases::Full());
        dm.Saving();
    }
    const std::vector<uint8_t> bad{'b', 'a', 'd'};
    WriteAll(file, bad);
    // Each start keeps its copy and is cut off before its first save: once there were more
    // copies than names for them, and no start could save again.
    for (int start = 0; start < 120; ++start) {
        DataManager dm(file.string());
        ASSERT_TRUE(dm.restoredFromBackup) << start;
        ASSERT_FALSE(dm.unreadableCopyPath.empty()) << start;
    }
    ASSERT_EQ(Unreadable(dir).size(), 1u);
    EXPECT_EQ(ReadAll(Unreadable(dir)[0]), bad);
    DataManager last(file.string());
    EXPECT_FALSE(last.Saving());
    EXPECT_EQ(Load(file)->coins, 4000000000u);
}

TEST_F(SaveFileTest, ACopyThatCouldNotBeKeptIsTriedAgainAtTheNextSaveAndUntilThenNothingIsReplaced) {
    const std::vector<uint8_t> bad{'b', 'a', 'd'}, badBak{'o', 'l', 'd'};
    {
        DataManager dm(file.string());
        dm.SaveData(savecases::Full());
        dm.Saving();
    }
    auto goodBak = ReadAll(dir / "quorrel.bak");

    // The save unreadable and no change to the disk allowed at start-up (a full or read-only
    // disk): nothing is kept aside, so nothing may be written over the unreadable file.
    WriteAll(file, bad);
    eng::storage::CutAfter(0);
    {
        DataManager dm(file.string());
        EXPECT_TRUE(dm.restoredFromBackup);
        EXPECT_TRUE(dm.unreadableCopyPath.empty());
        EXPECT_TRUE(dm.Saving());
        EXPECT_EQ(ReadAll(file), bad);
        // Room again: the copy is kept now and the save goes through.
        eng::storage::CutAfter(-1);
        ASSERT_FALSE(dm.Saving());
        EXPECT_FALSE(dm.unreadableCopyPath.empty());
        ASSERT_EQ(Unreadable(dir).size(), 1u);
        EXPECT_EQ(ReadAll(Unreadable(dir)[0]), bad);
        EXPECT_EQ(Load(file)->coins, 4000000000u);
        EXPECT_EQ(ReadAll(dir / "quorrel.bak"), goodBak);
    }

    // Both unreadable; the save's copy is kept (a link and a directory sync), the backup's is not.
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteAll(file, bad);
    WriteAll(dir / "quorrel.bak", badBak);
    eng::storage::CutAfter(2);
    DataManager dm(file.string());
    eng::storage::CutAfter(-1);
    EXPECT_TRUE(dm.replacedUnreadable);
    // The saves after: the first writes the new record, the next would take it as the backup.
    ASSERT_FALSE(dm.Saving());
    ASSERT_FALSE(dm.Saving());
    bool keptBak = false;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("quorrel.bak.unreadable-")) keptBak |= ReadAll(e.path()) == badBak;
    EXPECT_TRUE(keptBak) << "the unreadable backup was replaced without a copy kept";
}

// Runs `body` in a child process and returns its exit code, so limits and identities stay there.

TEST_F(SaveFileTest, AFullDiskIsReportedAndTheOldFileStays) {
    DataManager dm(file.string());
    auto before = ReadAll(file);
    auto record = savecases::Full();
    eng::storage::Status err;
    {
        // Writes past 512 bytes fail as they would on a full disk. Set in this process, not in a
        // forked child: a child of a process with threads may block for ever on a lock it copied.
        auto old = signal(SIGXFSZ, SIG_IGN);
        rlimit was{};
        getrlimit(RLIMIT_FSIZE, &was);
        rlimit lim{512, was.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lim);
        err = dm.SaveData(record);
        setrlimit(RLIMIT_FSIZE, &was);
        signal(SIGXFSZ, old);
    }
    ASSERT_TRUE(err);
    EXPECT_EQ(err->code, EFBIG);
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_FALSE(fs::exists(dir / "quorrel.tmp"));
}

TEST_F(SaveFileTest, AReadOnlyDirectoryIsReportedAndTheOldFileStays) {
    DataManager dm(file.string());
    auto before = ReadAll(file);
    auto record = savecases::Full();
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Root ignores permissions: save as an ordinary user for the while.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    auto err = dm.SaveData(record);
    if (root) {
        ASSERT_EQ(seteuid(0), 0);
    }
    ASSERT_TRUE(err);
    EXPECT_NE(err->message.find("quorrel"), std::string::npos) << err->message;
    EXPECT_EQ(ReadAll(file), before);
}

TEST(DataDirectory, FollowsXdgThenHomeUnlessSet) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    eng::storage::SetDataDirectory("");
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(eng::storage::DataDirectory(), "/xdg/data/quorrel");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(eng::storage::DataDirectory(), "/home/player/.local/share/quorrel");
    eng::storage::SetDataDirectory("/chosen/dir/");
    EXPECT_EQ(eng::storage::DataDirectory(), "/chosen/dir");
    eng::storage::SetDataDirectory("");

    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(SaveFileTest, TheDefaultPathIsQuorrelInTheDataDirectory) {
    eng::storage::SetDataDirectory((dir / "nested" / "data").string());
    {
        DataManager dm;
        EXPECT_EQ(dm.path, (dir / "nested" / "data" / "quorrel").string());
    }
    eng::storage::SetDataDirectory("");
    EXPECT_TRUE(fs::exists(dir / "nested" / "data" / "quorrel"));
}

}  // namespace
