// The bytes of each case as the writer gave them when the files under nrbf/fixtures/golden were
// made: a change of layout, member order, numbering or text sharing shows here before it reaches
// a player's file. Both routes must give and take exactly these bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "core/Data.h"
#include "core/DataJson.h"
#include "tests/nrbf/MoreCases.h"

namespace {

std::string Golden(const std::string& name) {
    std::ifstream f(std::string(QUORREL_TEST_DIR) + "/nrbf/fixtures/golden/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Where two byte strings first differ, for a message that says more than "not equal".
::testing::AssertionResult SameBytes(const std::vector<uint8_t>& got, const std::string& kept) {
    std::vector<uint8_t> want(kept.begin(), kept.end());
    if (got == want) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return ::testing::AssertionFailure() << got.size() << " bytes against " << want.size() << " kept; first difference at byte "
                                         << i;
}

TEST(SaveGolden, EveryCaseIsWrittenAndReadAsKeptByBothRoutes) {
    for (const auto& [name, d] : savecases::AllCases()) {
        SCOPED_TRACE(name);
        std::string kept = Golden(name + ".nrbf");
        ASSERT_FALSE(kept.empty());
        auto direct = SaveFile::Encode(*d);
        auto graph = SaveFile::EncodeGraph(*d);
        ASSERT_TRUE(direct.ok()) << direct.error().ToString();
        ASSERT_TRUE(graph.ok()) << graph.error().ToString();
        EXPECT_TRUE(SameBytes(*direct, kept));
        EXPECT_TRUE(SameBytes(*graph, kept));

        std::vector<uint8_t> bytes(kept.begin(), kept.end());
        auto fast = SaveFile::DecodeDirect(bytes);
        ASSERT_TRUE(fast) << "the direct route declined the kept file";
        EXPECT_TRUE(*fast == *d);
        auto general = SaveFile::DecodeGraph(bytes);
        ASSERT_TRUE(general.ok()) << general.error().ToString();
        EXPECT_TRUE(**general == *d);
    }
}

TEST(SaveGolden, TheJsonViewIsAsKept) {
    // What reading the kept JSON back refuses, by case: a NaN has no JSON form and comes out as
    // null; a mission type the game does not name is refused in hand-written JSON.
    const std::map<std::string, std::string> refused = {
        {"full", ""}, {"nulls", ""}, {"limits", "totalTimeOut"}, {"texts", "mission[4].missionType"}};
    size_t seen = 0;
    for (const auto& [name, d] : savecases::AllCases()) {
        auto it = refused.find(name);
        if (it == refused.end()) continue;
        ++seen;
        SCOPED_TRACE(name);
        std::string kept = Golden(name + ".json");
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(SaveFile::ToJson(*d).dump(2) + "\n", kept);
        std::string error;
        auto back = SaveFile::FromJson(nlohmann::json::parse(kept), error);
        if (it->second.empty()) {
            ASSERT_TRUE(back) << error;
            EXPECT_TRUE(*back == *d);
        } else {
            EXPECT_FALSE(back);
            EXPECT_NE(error.find(it->second), std::string::npos) << error;
        }
    }
    EXPECT_EQ(seen, refused.size());
}

}  // namespace
