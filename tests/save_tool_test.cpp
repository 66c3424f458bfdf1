// The save record as JSON, and the quorrel-save program that uses it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

#include "core/DataJson.h"
#include "core/DataManager.h"
#include "tests/nrbf/SaveCases.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

TEST(SaveJson, RoundTripsEveryCase) {
    for (auto name : {"new", "full", "capacity", "strings", "nulls", "older"}) {
        SCOPED_TRACE(name);
        auto d = savecases::Get(name);
        std::string error;
        // The detour through text means FromJson gets the number types the parser picks, not those
        // ToJson stored.
        auto back = SaveFile::FromJson(json::parse(SaveFile::ToJson(*d).dump()), error);
        ASSERT_TRUE(back) << error;
        EXPECT_TRUE(*back == *d);
    }
    auto j = SaveFile::ToJson(*savecases::Full());
    // Plain json sorts its keys, which would put "bgm" before "level", so this holds only while
    // ToJson keeps its own order.
    EXPECT_EQ(j.begin().key(), "level");
    EXPECT_EQ(j["mission"][1]["missionType"], 1);
    EXPECT_EQ(j["mission"][0]["gameId"], -1);
    EXPECT_EQ(j["lastloginTime"], 637000000000000000LL);
    EXPECT_EQ(j["towerData"]["towerList"].size(), 50u);
    // A null tower stays a JSON null and does not become an object with empty fields.
    EXPECT_TRUE(SaveFile::ToJson(*savecases::Nulls())["towerData"].is_null());
}

TEST(SaveJson, BadValuesAreNamedWithTheirPlace) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* expected;
    };
    // Each edit spoils one thing in a valid record. Integer limits are tried at the first value
    // outside them: 4294967296 is 2^32, 2147483648 is one above the largest int, and
    // 3155378976000000000 is one tick past the end of year 9999. 1e39 fits a double but not a
    // float, whose maximum is about 3.4e38.
    const Case cases[] = {
        {"negative unsigned", [](json& j) { j["coins"] = -1; }, "coins: expected an integer from 0 to 4294967295"},
        {"above 32 bits", [](json& j) { j["points"] = 4294967296ull; }, "points"},
        {"int out of range", [](json& j) { j["rewardExp"] = 2147483648ll; }, "rewardExp"},
        {"fraction", [](json& j) { j["level"] = 1.5; }, "level"},
        {"mission type", [](json& j) { j["mission"][2]["missionType"] = 4; }, "mission[2].missionType"},
        {"ticks before year 1", [](json& j) { j["lastloginTime"] = -1; }, "lastloginTime"},
        {"ticks after 9999", [](json& j) { j["lastloginTime"] = 3155378976000000000ll; }, "lastloginTime"},
        {"float too large", [](json& j) { j["adsTimer"] = 1e39; }, "adsTimer"},
        {"text for a flag", [](json& j) { j["bgm"] = "yes"; }, "bgm: expected true or false"},
        {"missing key", [](json& j) { j.erase("sfx"); }, "\"sfx\""},
        {"unknown key", [](json& j) { j["colour"] = 3; }, "unknown key \"colour\""},
        {"floor missing a key", [](json& j) { j["towerData"]["towerList"][7].erase("gameReward"); }, "towerData.towerList[7]"},
        {"fragment not a number", [](json& j) { j["fragmentList"][3] = "x"; }, "fragmentList[3]"},
        {"list of numbers", [](json& j) { j["unlockGame"] = json::array({1, 2}); }, "unlockGame[0]: expected an object"},
        {"not an object", [](json& j) { j = json::array(); }, "record: expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record for each case keeps one edit from causing the next case's error.
        json j = json::parse(SaveFile::ToJson(*savecases::Full()).dump());
        c.edit(j);
        std::string error;
        EXPECT_FALSE(SaveFile::FromJson(j, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// The result of one run. The code is -1 when no pipe could be opened or a signal ended the
// process.
struct Ran {
    int code;
    std::string out;
};

// Runs the tool through the shell, which splits args at spaces, so a path in it must need no
// quoting. Error messages come back in the same text as normal output.
Ran Tool(const std::string& args) {
    std::string cmd = std::string(QUORREL_BINARY_DIR) + "/app/save/quorrel-save " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    Ran r{-1, {}};
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    // Reading to the end comes first: a child blocked on a full pipe would keep pclose waiting.
    // The status it returns is a wait status, not the exit code itself.
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class SaveTool : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("quorrel-save-tool-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) { return (dir / name).string(); }
};

TEST_F(SaveTool, DumpWriteAndCheckAgree) {
    std::string fixture = std::string(QUORREL_TEST_DIR) + "/nrbf/fixtures/full.mono";
    Ran dump = Tool("dump " + fixture);
    ASSERT_EQ(dump.code, 0) << dump.out;
    auto j = json::parse(dump.out);
    EXPECT_EQ(j, json::parse(SaveFile::ToJson(*savecases::Full()).dump()));

    j["coins"] = 12;
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the tool opens it.
    std::ofstream(Path("edited.json")) << j.dump();
    Ran write = Tool("write " + Path("edited.json") + " " + Path("quorrel"));
    ASSERT_EQ(write.code, 0) << write.out;
    EXPECT_EQ(Tool("check " + Path("quorrel")).code, 0);
    auto back = SaveFile::ReadSaveFile(Path("quorrel"));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ((*back)->coins, 12u);

    // Writing again keeps the readable file it replaces.
    ASSERT_EQ(Tool("new " + Path("quorrel")).code, 0);
    EXPECT_TRUE(**SaveFile::ReadSaveFile(Path("quorrel")) == *SaveFile::NewRecord());
    EXPECT_EQ((*SaveFile::ReadSaveFile(Path("quorrel.bak")))->coins, 12u);
}

TEST_F(SaveTool, ReportsWhyAndWhereAndUsage) {
    // The length is given because the text begins with a zero byte; built from the pointer alone,
    // the string would be empty. The input then ends at offset 5, which the message must name.
    std::ofstream(Path("short"), std::ios::binary) << std::string("\0\1\0\0\0", 5);
    Ran check = Tool("check " + Path("short"));
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("byte 5"), std::string::npos) << check.out;

    std::ofstream(Path("bad.json")) << "{\"level\": ";
    Ran bad = Tool("write " + Path("bad.json") + " " + Path("out"));
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("not valid JSON"), std::string::npos) << bad.out;
    EXPECT_FALSE(fs::exists(Path("out")));

    auto j = json::parse(SaveFile::ToJson(*SaveFile::NewRecord()).dump());
    j["coins"] = -3;
    std::ofstream(Path("range.json")) << j.dump();
    Ran range = Tool("write " + Path("range.json") + " " + Path("out"));
    EXPECT_EQ(range.code, 1);
    EXPECT_NE(range.out.find("coins"), std::string::npos) << range.out;

    // Exit code 2 marks a wrong command line, while refused input gives 1 as above.
    EXPECT_EQ(Tool("").code, 2);
    EXPECT_EQ(Tool("dump").code, 2);
    EXPECT_EQ(Tool("frobnicate x").code, 2);
    Ran help = Tool("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage"), std::string::npos);
}

}  // namespace
