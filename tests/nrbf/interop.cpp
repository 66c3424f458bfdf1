// Our save reader and writer against the platform serializer running under Mono.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "core/Data.h"
#include "tests/nrbf/SaveCases.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void WriteAll(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Runs a command; returns its exit status and appends what it printed.
int RunCommand(const std::string& cmd, std::string& output) {
    // The shell joins standard error to standard output, so whatever a peer complains about ends
    // up in the text the assertions print.
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    // The pipe is drained before this wait. pclose gives a wait status, not an exit code, so the
    // code has to be taken out of it; a child killed by a signal has none and counts as -1, which
    // the callers treat as failure.
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Interop : public ::testing::Test {
protected:
    static fs::path dir;

    static void SetUpTestSuite() {
        // The process id keeps two test processes out of each other's files, which matters because
        // the teardown removes the whole directory.
        dir = fs::temp_directory_path() / ("quorrel-nrbf-interop-" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::string out;
        // Both peers run before either status is asserted, so a failure message carries the output
        // of the pair.
        int a = RunCommand(std::string(QUORREL_MONO) + " " + QUORREL_NRBF_PEER + " write " + dir.string(), out);
        int b = RunCommand(std::string(QUORREL_MONO) + " " + QUORREL_NRBF_OLD_PEER + " " + dir.string(), out);
        ASSERT_EQ(a, 0) << out;
        ASSERT_EQ(b, 0) << out;
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
};
fs::path Interop::dir;

TEST(InteropCases, AreBuiltAlike) {
    // The cases must differ where the peer's do, or the comparisons below prove little.
    EXPECT_FALSE(*savecases::Full() == *savecases::New());
    EXPECT_FALSE(*savecases::Capacity() == *savecases::Full());
    EXPECT_EQ(savecases::Full()->unlockGame->size(), 27u);
    EXPECT_EQ(savecases::Full()->mission->size(), 30u);
    EXPECT_EQ(savecases::Full()->towerData->towerList.size(), 50u);
}

TEST_F(Interop, ReadsWhatThePlatformWrites) {
    for (std::string name : {"new", "full", "capacity", "strings", "nulls", "older"}) {
        SCOPED_TRACE(name);
        auto bytes = ReadAll(dir / (name + ".mono"));
        // ReadAll returns an empty vector for a file it cannot open, so this tells a file that was
        // not produced from one that does not decode.
        ASSERT_FALSE(bytes.empty());
        auto got = SaveFile::Decode(bytes);
        ASSERT_TRUE(got.ok()) << got.error().ToString();
        EXPECT_TRUE(**got == *savecases::Get(name));
    }
}

TEST_F(Interop, ReadsExactlyTheCountOfAListWithSpareCapacity) {
    auto got = SaveFile::Decode(ReadAll(dir / "capacity.mono"));
    ASSERT_TRUE(got.ok()) << got.error().ToString();
    EXPECT_EQ((*got)->unlockGame->size(), 27u);
    EXPECT_EQ((*got)->mission->size(), 28u);
    // The empty list must still be present: the dereference needs a list object with no entries,
    // not a null member.
    EXPECT_EQ((*got)->achieve->size(), 0u);
    EXPECT_EQ((*got)->towerData->towerList.size(), 50u);
    EXPECT_EQ((*(*got)->mission)[5]->missionId, "m6");
}

TEST_F(Interop, OlderLayoutLeavesItsMissingMembersEmpty) {
    auto got = SaveFile::Decode(ReadAll(dir / "older.mono"));
    ASSERT_TRUE(got.ok()) << got.error().ToString();
    const auto& d = **got;
    // Members absent from the older layout come back as null, not as empty lists; the level and
    // high score below show that members the layout does have still arrive.
    EXPECT_FALSE(d.towerData);
    EXPECT_FALSE(d.fragmentList);
    EXPECT_FALSE(d.rewardFragment);
    EXPECT_FALSE(d.upgrade);
    EXPECT_FALSE(d.achieve);
    EXPECT_EQ(d.level, 9u);
    EXPECT_EQ((*d.unlockGame)[1]->highScore, 640);
}

TEST_F(Interop, ThePlatformReadsWhatWeWrite) {
    for (std::string name : {"new", "full", "strings", "nulls"}) {
        auto bytes = SaveFile::Encode(*savecases::Get(name));
        ASSERT_TRUE(bytes.ok()) << bytes.error().ToString();
        WriteAll(dir / (name + ".ours"), *bytes);
    }
    // And one of the platform's own files, read and written again by us.
    auto capacity = SaveFile::Decode(ReadAll(dir / "capacity.mono"));
    ASSERT_TRUE(capacity.ok());
    auto again = SaveFile::Encode(**capacity);
    ASSERT_TRUE(again.ok());
    WriteAll(dir / "capacity.ours", *again);
    std::string out;
    int rc = RunCommand(std::string(QUORREL_MONO) + " " + QUORREL_NRBF_PEER + " check " + dir.string(), out);
    EXPECT_EQ(rc, 0) << out;
    // An exit status of 0 would not show that a case was skipped, so each name must also be
    // reported as equal.
    for (std::string name : {"new", "full", "capacity", "strings", "nulls"}) EXPECT_NE(out.find(name + ": equal"), std::string::npos) << out;
}

TEST_F(Interop, WritesTheSameBytesAsThePlatform) {
    // Where no text repeats, our layout and numbering match the platform's byte for byte.
    for (std::string name : {"new", "full", "nulls"}) {
        SCOPED_TRACE(name);
        auto ours = SaveFile::Encode(*savecases::Get(name));
        ASSERT_TRUE(ours.ok());
        auto theirs = ReadAll(dir / (name + ".mono"));
        // Comparing sizes first reports a length difference as two numbers; the content check then
        // says just true or false instead of printing whole vectors.
        ASSERT_EQ(ours->size(), theirs.size());
        EXPECT_TRUE(*ours == theirs);
    }
}

}  // namespace
