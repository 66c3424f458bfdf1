/*
 * Checks the shipped content and the loaders that read it. The fixture tests point the resource
 * roots at the real content folders and hold games, upgrades, achievements and the menu scene to
 * numbering rules that tie ids, folders, pictures and music together. The tests further down write
 * small definitions into a test world, spoil them, and read the error texts that come back. A
 * loader returns its accepted items and its errors side by side, so the content tests assert that
 * there are no errors before they look at the items.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>

#include "core/AchievementDatabase.h"
#include "core/AudioManager.h"
#include "core/GameData.h"
#include "core/UpgradeDatabase.h"
#include "engine/resources/Resources.h"
#include "tests/engine/TestWorld.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Puts each error on a line of its own for a failure message; an empty list gives an empty string.
std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
}

// The game's own content, as the game reads it.
class Content : public ::testing::Test {
protected:
    // The roots are shared by the whole process, so the old ones are read before the new ones are
    // set. In the other order TearDown would put the content folders back instead.
    void SetUp() override {
        saved_ = eng::Resources::Roots();
        eng::Resources::SetRoots({QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR});
    }
    // gtest runs this even when an ASSERT has ended the test body early, so the next test does not
    // inherit these roots.
    void TearDown() override { eng::Resources::SetRoots(saved_); }

    // Built from its SVG: the build rasterises every picture under the name the game uses.
    static bool PictureExists(const eng::Picture& p) { return eng::Resources::PicturePath(p.name).has_value(); }

    std::vector<std::string> saved_;
};

}  // namespace

// The position in the list is the yardstick for everything else. Position 3 must be game 4: id 4,
// type "G4", a folder starting with "g4_", picture "games/icon_g4" and music 104.
TEST_F(Content, TheCatalogueHoldsGamesOneToTwentySevenEachComplete) {
    auto games = LoadGameDefinitions("games");
    ASSERT_TRUE(games.errors.empty()) << Join(games.errors);
    // Stops here on a wrong count, because one missing game would shift every later position and
    // bury the cause under failures.
    ASSERT_EQ(games.items.size(), 27u);

    auto audio = LoadAudioDefinitions(*AudioDefinitionFolder());
    // Collected once, so that the music id of each game can be looked up in the loop.
    std::set<int> soundIds;
    for (auto& ad : audio.items) soundIds.insert(ad.id);

    std::set<std::string> names;
    int premium = 0, fromStart = 0;
    for (size_t i = 0; i < games.items.size(); ++i) {
        const GameData& g = *games.items[i];
        SCOPED_TRACE(g.file);
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(g.id, i + 1);  // the catalogue is in id order (folder names sort g10 before g2)
        // insert().second is false when the name is already in the set, which is how a repeated
        // name is caught.
        EXPECT_TRUE(names.insert(g.name).second) << "name used twice: " << g.name;
        EXPECT_EQ(g.type, "G" + n);
        const fs::path folder = fs::path(g.file).parent_path();
        // rfind with start 0 can match only at the very beginning, so this is a "starts with"
        // test. The underscore matters: without it "g1" would also accept the folder of game 10.
        EXPECT_EQ(folder.filename().string().rfind("g" + n + "_", 0), 0u);
        EXPECT_EQ(g.folder, "games/" + folder.filename().string());
        // The layout stays empty for a folder without template.json, which is allowed; when there
        // is one it must come from the game's own folder.
        if (!g.gamePrefab.layout.empty()) {
            EXPECT_EQ(g.gamePrefab.layout, "games/" + folder.filename().string() + "/template.json");
        }
        EXPECT_EQ(g.image.name, "games/icon_g" + n);
        EXPECT_TRUE(PictureExists(g.image));
        EXPECT_EQ(g.bgmId, 100 + i + 1);
        EXPECT_TRUE(soundIds.count(g.bgmId)) << "no audio definition for music " << g.bgmId;
        EXPECT_GE(g.time, 15u);
        EXPECT_LE(g.time, 90u);
        EXPECT_GE(g.guide.size(), 2u);
        EXPECT_LE(g.guide.size(), 3u);
        // Pages count from 1 in the file names but from 0 in the list: the second page of game 4
        // is "guide/g4_2".
        for (size_t p = 0; p < g.guide.size(); ++p) EXPECT_EQ(g.guide[p].name, "guide/g" + n + "_" + std::to_string(p + 1));
        EXPECT_FALSE(g.fragment.empty());
        // A set drops duplicates, so the sizes agree only when no kind is listed twice: 3, 9, 3
        // would give 2 against 3.
        EXPECT_EQ(std::set<int32_t>(g.fragment.begin(), g.fragment.end()).size(), g.fragment.size());
        EXPECT_GE(g.unReq, 1u);
        if (g.premium) {
            ++premium;
            // A bought game gets its tile only once the level is reached: premium games need none.
            EXPECT_EQ(g.unReq, 1u);
        } else if (g.unReq == 1) {
            // Counts only games that are not premium. Premium games also have unReq 1, and
            // counting them here would hide a catalogue with too little to play for free.
            ++fromStart;
        }
    }
    EXPECT_GE(premium, 3);
    EXPECT_LE(premium, 8);
    EXPECT_GE(fromStart, 3) << "a new player needs a few games to play";
}

TEST_F(Content, UpgradesAndAchievementsLoadInTheirOrderWithPicturesThatExist) {
    auto upgrades = LoadUpgradeDefinitions("Data/Upgrade");
    ASSERT_TRUE(upgrades.errors.empty()) << Join(upgrades.errors);
    // The loop and the checks after it index entries 0 to 4 directly, so the count has to be
    // settled first.
    ASSERT_EQ(upgrades.items.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const UpgradeData& u = *upgrades.items[i];
        SCOPED_TRACE(u.file);
        EXPECT_EQ(u.upgradeId, "U" + std::to_string(i + 1));  // row order is save-record order
        EXPECT_TRUE(PictureExists(u.upgradeImage));
        for (auto& p : u.requireItems) {
            // The kinds a part may ask for are 1 and 3 to 9; 0 and 2 are refused. The id also
            // fixes the picture, so part 3 must show "rewards/reward_3".
            EXPECT_TRUE(p.id == 1 || (p.id >= 3 && p.id <= 9)) << "a part that can never be paid";
            EXPECT_EQ(p.image.name, "rewards/reward_" + std::to_string(p.id));
            // Entry 0 is left out: the sample upgrade further down has 0 there for both of its
            // parts. From entry 1 on, a 0 would make that step cost nothing of this part.
            for (size_t l = 1; l < 10; ++l) EXPECT_GT(p.amount[l], 0) << "level " << l;
        }
    }
    // Without a record the game counts "U1"/"U2" as 100 % and "U5" at level 1: level 1 agrees.
    EXPECT_EQ(upgrades.items[0]->reward[0], 100.f);
    EXPECT_EQ(upgrades.items[1]->reward[0], 100.f);
    EXPECT_GE(upgrades.items[4]->reward[0], 1.f);

    auto achievements = LoadAchievementDefinitions("Data/Achievement");
    ASSERT_TRUE(achievements.errors.empty()) << Join(achievements.errors);
    ASSERT_EQ(achievements.items.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const AchievementData& a = *achievements.items[i];
        SCOPED_TRACE(a.file);
        EXPECT_EQ(a.id, "A" + std::to_string(i + 1));
        // Starts again at 0 for each achievement, so the first goal must be above zero. The
        // comparison is strict: goals 5, 10, 10 fail at the third.
        float last = 0;
        for (auto& l : a.achievementList) {
            EXPECT_GT(l.Goal, last) << "goals climb";
            last = l.Goal;
            EXPECT_TRUE(PictureExists(l.trophy)) << l.trophy.name;
        }
    }
}

// Reads the scene file as plain JSON and builds no world, so a failure here points at the file
// itself and not at the code that loads scenes.
TEST_F(Content, TheMenuSceneLinksTheSessionObjectAndTenRewardPictures) {
    auto scene = eng::Resources::ReadJson("layouts/scenes/Menu 2.json");
    ASSERT_TRUE(scene) << scene.error;
    // Points into scene.value, so it must not be used after scene is gone. It stays null when no
    // root named GameManager carries a component of that type.
    const json* gm = nullptr;
    for (auto& root : scene.value["roots"])
        if (root["name"] == "GameManager")
            for (auto& c : root["components"])
                if (c["type"] == "GameManager") gm = &c;
    ASSERT_NE(gm, nullptr);
    const auto& pictures = (*gm)["rewardsSpriteList"];
    // Keeps the loop below from reading past the end of a shorter list.
    ASSERT_EQ(pictures.size(), 10u);
    for (size_t k = 0; k < 10; ++k) {
        // The index is the reward kind: entry k has to be the picture of reward k, so the order of
        // the list matters as much as its contents.
        EXPECT_EQ(pictures[k], "rewards/reward_" + std::to_string(k));
        EXPECT_TRUE(PictureExists({pictures[k].get<std::string>()}));
    }
}

namespace {

// A definition the loader accepts as long as it lies in a folder of game 4, since the id must
// agree with the folder number. Each call parses a new object, so a test may spoil its copy
// freely.
json GoodGame() {
    return json::parse(R"({"id": 4, "premium": false, "name": "Four", "image": "games/icon_g4", "title": "Four",
        "button": 2, "time": 25, "bgmId": 104,
        "guide": ["guide/g4_1"], "goals": [500], "fragment": [3, 9], "unReq": 2})");
}

// The smallest upgrade that passes: two parts, ten amounts for each, points in whole thousands and
// ten rewards written as percentages. The upgrade cases below each break one of these rules.
json GoodUpgrade() {
    return json::parse(R"({"upgradeId": "U1", "upgradeName": "Points", "upgradeImage": "ui/icon_star",
        "upgradeInfo": "More points.",
        "requireItems": [{"id": 1, "image": "rewards/reward_1", "amount": [0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000]},
                         {"id": 3, "image": "rewards/reward_3", "amount": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}],
        "reward": [100, 101, 102, 103, 104, 105, 106, 107, 108, 109]})");
}

// One level is enough for an achievement; the cases below take it away or spoil its goal, its
// reward kind or the id.
json GoodAchievement() {
    return json::parse(R"({"id": "A3", "name": "Coins", "info": "Win coins.",
        "achievementList": [{"Goal": 5, "trophy": "trophy/trophy_1", "rewardId": 0, "reward": 100}]})");
}

// One fault: spoil changes the definition in place, and field is the path the error has to show,
// with list positions counted from 0, as in "requireItems[1].amount".
struct BadCase {
    const char* what;
    std::function<void(json&)> spoil;
    const char* field;  // the field the error must name; empty: the whole file
};

// What the loop below needs to know to write and load one kind of definition. A null file function
// means that the definitions lie flat in one folder under any name.
struct Kind {
    const char* folder;
    // Where a definition of this kind with the given id lives in the content.
    std::function<std::string(const json& id)> file;
    // Called anew for each case, so no case sees the damage done by the one before.
    std::function<json()> good;
    const char* idField;  // the bad file gets an id of its own, so only its own fault shows
    // Kept as JSON because game ids are numbers and the other ids are strings.
    json otherId;
    // Returns only the errors. It is handed the folder to read, which the game loader ignores
    // because games lie under "games".
    std::function<std::vector<std::string>(const std::string&)> load;
    std::vector<BadCase> cases;
};

}  // namespace

// Each case puts one good file beside one spoilt file. No error may blame the good one, and at
// least one must name the spoilt field.
TEST(Definitions, AMalformedDefinitionIsReportedWithItsFileAndFieldAndLeftOut) {
    const std::vector<Kind> kinds = {
        {"Game", [](const json& id) { return "games/g" + id.dump() + "_game/game.json"; }, GoodGame, "id", 5,
         [](const std::string&) { return LoadGameDefinitions("games").errors; },
         {{"missing field", [](json& j) { j.erase("time"); }, "time"},
          {"text for a number", [](json& j) { j["button"] = "two"; }, "button"},
          {"four buttons", [](json& j) { j["button"] = 4; }, "button"},
          {"no buttons", [](json& j) { j["button"] = 0; }, "button"},
          {"negative level", [](json& j) { j["unReq"] = -1; }, "unReq"},
          {"id beyond 16 bits", [](json& j) { j["id"] = 70000; }, "id"},
          {"fractional time", [](json& j) { j["time"] = 25.5; }, "time"},
          {"number for a flag", [](json& j) { j["premium"] = 1; }, "premium"},
          {"empty title", [](json& j) { j["title"] = ""; }, "title"},
          {"not a fragment kind", [](json& j) { j["fragment"] = json::array({3, 2}); }, "fragment[1]"},
          {"list that is a number", [](json& j) { j["guide"] = 3; }, "guide"},
          {"picture with extension", [](json& j) { j["image"] = "games/icon_g4.svg"; }, "image"},
          {"misspelt field", [](json& j) { j["bgmID"] = 104; }, "bgmID"},
          {"not an object", [](json& j) { j = json::array({1, 2}); }, ""}}},
        {"Upgrade", nullptr, GoodUpgrade, "upgradeId", "U2", [](const std::string& p) { return LoadUpgradeDefinitions(p).errors; },
         {{"unknown id", [](json& j) { j["upgradeId"] = "U6"; }, "upgradeId"},
          {"one part", [](json& j) { j["requireItems"].erase(1); }, "requireItems"},
          {"short amounts", [](json& j) { j["requireItems"][1]["amount"] = json::array({0, 1}); }, "requireItems[1].amount"},
          {"points not in thousands", [](json& j) { j["requireItems"][0]["amount"][3] = 2500; }, "requireItems[0].amount[3]"},
          {"missing part image", [](json& j) { j["requireItems"][0].erase("image"); }, "requireItems[0].image"},
          {"nine rewards", [](json& j) { j["reward"].erase(9); }, "reward"},
          {"factor for a percentage", [](json& j) { j["reward"][2] = 1.1; }, "reward[2]"}}},
        {"Achievement", nullptr, GoodAchievement, "id", "A4",
         [](const std::string& p) { return LoadAchievementDefinitions(p).errors; },
         {{"unknown reward kind", [](json& j) { j["achievementList"][0]["rewardId"] = 10; }, "achievementList[0].rewardId"},
          {"zero goal", [](json& j) { j["achievementList"][0]["Goal"] = 0; }, "achievementList[0].Goal"},
          {"no levels", [](json& j) { j["achievementList"] = json::array(); }, "achievementList"},
          {"unknown id", [](json& j) { j["id"] = "B1"; }, "id"}}},
    };

    for (const Kind& kind : kinds)
        for (const BadCase& c : kind.cases) {
            SCOPED_TRACE(std::string(kind.folder) + ": " + c.what);
            TestWorld tw;
            // Written as "data/" but loaded below as "Data/", the spelling the content tests use.
            // The errors are expected to give the path as it is on disk.
            const std::string folder = std::string("data/") + kind.folder;
            const json good = kind.good();
            // Games take their path from the id, so the good one lands in "games/g4_game" and the
            // bad one in "games/g5_game". The other kinds use two fixed names.
            const std::string goodFile = kind.file ? kind.file(good[kind.idField]) : folder + "/a_good.json";
            const std::string badFile = kind.file ? kind.file(kind.otherId) : folder + "/b_bad.json";
            tw.Write(goodFile, good.dump());
            json bad = good;
            bad[kind.idField] = kind.otherId;
            // Must come after the new id is set. Some cases spoil the id itself and would be
            // overwritten, and the "not an object" case turns the value into an array, which
            // cannot be indexed by a field name.
            c.spoil(bad);
            tw.Write(badFile, bad.dump(2));

            auto errors = kind.load(std::string("Data/") + kind.folder);
            const std::string file = (tw.dir / badFile).string();
            bool named = false;
            for (auto& e : errors) {
                EXPECT_EQ(e.rfind(file + ": ", 0), 0u) << e;  // only the bad file is blamed
                // An empty field means the whole file is at fault, and then the general message is
                // looked for. One match is enough, as a single fault may bring further errors
                // about the same file.
                named |= e.find(*c.field ? "field '" + std::string(c.field) + "'" : std::string(": expected a JSON object")) !=
                         std::string::npos;
            }
            // Stays false when there are no errors at all, so a bad file that is silently accepted
            // fails here too.
            EXPECT_TRUE(named) << Join(errors);
        }
}

// Four bad folders lie around one good one. Errors are expected in folder name order, so g4_four
// is taken before g4_twin and keeps the id, and the twin is the one refused.
TEST(Definitions, TheGoodOnesStayWhenAnotherIsBadAndASecondIdIsRefused) {
    TestWorld tw;
    tw.Write("games/g4_four/game.json", GoodGame().dump());
    json twin = GoodGame();
    twin["name"] = "Twin";
    tw.Write("games/g4_twin/game.json", twin.dump());
    json broken = GoodGame();
    broken["id"] = 6;
    // Two fields go missing so that both must be reported: loading may not stop at the first fault
    // in a file. That is why four bad folders give five errors.
    broken.erase("name");
    broken.erase("button");
    tw.Write("games/g6_broken/game.json", broken.dump());
    tw.Write("games/g7_astray/game.json", GoodGame().dump());  // game 4 in the folder of game 7
    tw.Write("games/seven/game.json", GoodGame().dump());      // a folder without its number
    auto games = LoadGameDefinitions("games");
    ASSERT_EQ(games.items.size(), 1u);
    EXPECT_EQ(games.items[0]->name, "Four");
    EXPECT_EQ(games.items[0]->type, "G4") << "the class comes from the number";
    EXPECT_TRUE(games.items[0]->gamePrefab.layout.empty()) << "a folder without template.json has no game to play yet";
    ASSERT_EQ(games.errors.size(), 5u) << Join(games.errors);
    EXPECT_NE(games.errors[0].find("g4_twin/game.json: field 'id': 4 is already the id of"), std::string::npos) << games.errors[0];
    EXPECT_NE(games.errors[1].find("g6_broken/game.json: field 'name': missing"), std::string::npos) << games.errors[1];
    EXPECT_NE(games.errors[2].find("g6_broken/game.json: field 'button': missing"), std::string::npos) << games.errors[2];
    EXPECT_NE(games.errors[3].find("g7_astray/game.json: field 'id': is 4, but the folder holds game 7"), std::string::npos)
        << games.errors[3];
    // Here 'folder' is not a field of the JSON; the error uses that name for the folder itself,
    // which does not show a game number.
    EXPECT_NE(games.errors[4].find("seven/game.json: field 'folder'"), std::string::npos) << games.errors[4];

    // The same folder is loaded again with a template beside the definition. Only the presence of
    // that file has changed, and it alone fills in the layout.
    tw.Write("games/g4_four/template.json", R"({"name": "Four"})");
    games = LoadGameDefinitions("games");
    ASSERT_FALSE(games.items.empty());
    EXPECT_EQ(games.items[0]->gamePrefab.layout, "games/g4_four/template.json");
}

// The colon after "name" is missing on the third line of the text, so the error must carry ":3"
// after the path in place of a field name.
TEST(Definitions, AFileThatIsNotJsonIsReportedWithItsLine) {
    TestWorld tw;
    tw.Write("games/g1_one/game.json", "{\n  \"id\": 1,\n  \"name\" \"x\"\n}");
    auto games = LoadGameDefinitions("games");
    EXPECT_TRUE(games.items.empty());
    ASSERT_EQ(games.errors.size(), 1u);
    EXPECT_NE(games.errors[0].find("g1_one/game.json:3"), std::string::npos) << games.errors[0];
}
