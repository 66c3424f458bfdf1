/*
 * Tests the session manager, its back key chain and the singleton base in small worlds that are
 * stepped by hand. A key press takes effect in three steps: it is queued, BeginFrame takes it in,
 * and Step lets the components see it. The singletons are reached through static instance
 * pointers, and the last tests load scenes around them to see that the first object stays in
 * charge with its state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "core/DontDestroy.h"
#include "core/GameDatabase.h"
#include "core/GameManager.h"
#include "core/UpgradeDatabase.h"
#include "engine/input/Input.h"
#include "engine/scene/Registry.h"
#include "tests/engine/TestWorld.h"

namespace {

// A manager of the tests' own, to see the singleton base by itself.
class TestKeeper : public Framework::Singleton<TestKeeper> {
public:
    // Counts only the Awake that won the instance; a second copy returns before it gets here.
    int awakes = 0;
    void Awake() override {
        // False means another object already holds the instance. Awake must then leave at once,
        // before it changes anything.
        if (!AwakeSingleton()) return;
        ++awakes;
    }
};
// Registers the class under its name, so that the scene JSON below can create it with "type":
// "TestKeeper".
QUORREL_COMPONENT(TestKeeper);

// Presses and releases over two frames. Without the release the key would still count as held, and
// the next call would not be a new press.
void PressBack(TestWorld& tw) {
    eng::Input::QueueKey(eng::Key::Escape, true);
    eng::Input::BeginFrame();
    tw.world.Step(1.f / 60.f);
    eng::Input::QueueKey(eng::Key::Escape, false);
    eng::Input::BeginFrame();
    tw.world.Step(1.f / 60.f);
}

// Fills in only the id and the reward table, which is all the bonus lookup is tested with.
std::shared_ptr<UpgradeData> Upgrade(std::string id, std::vector<float> reward) {
    auto u = std::make_shared<UpgradeData>();
    u->upgradeId = std::move(id);
    u->reward = std::move(reward);
    return u;
}

}  // namespace

// Values are cut towards zero and not rounded: 999999 gives "999K", and -1500 gives "-1K" where
// rounding down would give "-2K". INT_MIN is included because its positive counterpart does not
// fit in an int.
TEST(ChangeValueFormat, AbbreviatesToThousandsMillionsAndBillions) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "0"},         {999, "999"},         {1000, "1K"},         {1234, "1K"},
        {123456, "123K"}, {999999, "999K"},     {1000000, "1M"},      {1234567, "1M"},
        {123456789, "123M"}, {999999999, "999M"},
        // Ten digits read as billions: as plain digits they were too wide for every pill.
        {1000000000, "1B"}, {INT_MAX, "2B"},
        // Negatives keep their sign and their size: counting the sign as a digit made -150 "0K".
        {-150, "-150"},   {-99, "-99"},         {-1500, "-1K"},       {-99999, "-99K"},       {-999999, "-999K"},
        {-9999999, "-9M"}, {-99999999, "-99M"}, {INT_MIN, "-2B"},
    };
    for (auto& [value, text] : cases) EXPECT_EQ(GameManager::ChangeValueFormat(value), text) << value;
}

// Levels count from 1 and table entries from 0, so level 2 of "U4" reads entry 1, which is 2.5.
// Level 3 would need an entry that is not there and gives 0.
TEST(GameManager, UpgradeBonusIsTheEntryOfTheLevelAndZeroBeyondTheTableOrWithoutDefinition) {
    TestWorld tw;
    eng::Object* o = tw.world.CreateRoot("GameManager");
    o->SetActive(false);  // the tables below are the whole database: nothing loads
    auto* gm = o->AddComponent<GameManager>();
    EXPECT_EQ(gm->GetUpgradeBonus("U1", 1), 0.f);  // no upgrade database linked

    auto* db = o->AddComponent<UpgradeDatabase>();
    db->upgradeDataList = {Upgrade("U4", {0.f, 2.5f}), Upgrade("U1", {100, 105, 110}), Upgrade("U1", {1, 2, 3})};
    gm->upgradeDatabase = db;
    EXPECT_EQ(gm->GetUpgradeBonus("U4", 1), 0.f);
    EXPECT_EQ(gm->GetUpgradeBonus("U4", 2), 2.5f);
    EXPECT_EQ(gm->GetUpgradeBonus("U4", 3), 0.f);  // the table has 2 entries
    EXPECT_EQ(gm->GetUpgradeBonus("U1", 3), 110.f);  // the first definition of an id wins
    EXPECT_EQ(gm->GetUpgradeBonus("U9", 1), 0.f);
}

TEST(GameManager, ShuffleDrawsEveryOrderAlikeAndLeavesShortListsAlone) {
    std::vector<int> none;
    GameManager::Shuffle(none);
    EXPECT_TRUE(none.empty());
    std::vector<std::string> one{"only"};
    GameManager::Shuffle(one);
    EXPECT_EQ(one, std::vector<std::string>{"only"});

    // A wrong draw range (say [0, n) at every step) shows up as a lopsided count of the orders.
    eng::Random::Global().Seed(7);
    // Counts how often each order of three items comes up. The fixed seed above keeps the counts
    // the same from run to run.
    std::map<std::vector<int>, int> seen;
    const int rounds = 60000;
    for (int i = 0; i < rounds; ++i) {
        std::vector<int> v{0, 1, 2};
        GameManager::Shuffle(v);
        ++seen[v];
    }
    EXPECT_EQ(seen.size(), 6u);
    // Each order should come up about 10000 times, give or take 1000. Drawing from the whole list
    // at every step would give the orders 4 or 5 chances in 27, about 8889 or 11111 times, and
    // both lie outside that margin.
    for (auto& [order, count] : seen) EXPECT_NEAR(count, rounds / 6, rounds / 60) << order[0] << order[1] << order[2];

    std::vector<int> big(50);
    for (int i = 0; i < 50; ++i) big[size_t(i)] = i;
    auto copy = big;
    GameManager::Shuffle(big);
    EXPECT_NE(big, copy);
    // Sorting brings back the starting list only if the shuffle neither lost nor doubled an entry.
    std::sort(big.begin(), big.end());
    EXPECT_EQ(big, copy);
}

// Handlers run in the order they were added, and one of them may take itself out while the chain
// is running.
TEST(GameManager, BackKeyRunsEveryHandlerFirstAddedFirstAndNothingWhenTheChainIsEmpty) {
    TestWorld tw;
    auto* gm = tw.world.CreateRoot("GameManager")->AddComponent<GameManager>();
    tw.Frames(1);
    PressBack(tw);  // an empty chain: nothing to run, nothing breaks

    std::vector<std::string> ran;
    int windowA = 0, windowB = 0;
    gm->callback.Add(&windowA, [&] { ran.push_back("a"); });
    gm->callback.Add(&windowB, [&] {
        ran.push_back("b");
        gm->callback.Remove(&windowB);  // a window closing itself from the back key
    });
    PressBack(tw);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(gm->callback.size(), 1u);
    PressBack(tw);
    // The list was not cleared in between, so the second press added just one "a"; the handler of
    // windowB is gone.
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "a"}));

    // Holding the key down runs the chain once, not every frame.
    ran.clear();
    eng::Input::QueueKey(eng::Key::Escape, true);
    for (int i = 0; i < 3; ++i) {
        eng::Input::BeginFrame();
        tw.world.Step(1.f / 60.f);
    }
    // The input state is not part of this world, so the key is released here to keep it from
    // staying down for the next test.
    eng::Input::QueueKey(eng::Key::Escape, false);
    eng::Input::BeginFrame();
    EXPECT_EQ(ran, std::vector<std::string>{"a"});
}

// The addresses of local variables serve as keys, and one key may hold several handlers. Remove
// takes only the newest, so of 1, 2, 3 the third goes and "12" is left to run.
TEST(GameManager, CallbackChainRemovesTheLastHandlerAddedUnderAKey) {
    CallbackChain chain;
    std::string ran;
    int owner = 0, other = 0;
    chain.Add(&owner, [&] { ran += "1"; });
    chain.Add(&other, [&] { ran += "2"; });
    chain.Add(&owner, [&] { ran += "3"; });
    chain.Remove(&owner);
    chain.Remove(&ran);  // never added: nothing happens
    chain.Invoke();
    EXPECT_EQ(ran, "12");
    // The first handler under this key is still in the chain.
    EXPECT_TRUE(chain.Contains(&owner));
    chain.Clear();
    EXPECT_TRUE(chain.empty());
}

// No frame is stepped between GoToGame and the checks, so the chain must be empty and the scene
// loaded by the time the call returns.
TEST(GameManager, GoToGameEmptiesTheChainAndLoadsThePlayScene) {
    TestWorld tw;
    tw.Write("layouts/scenes/Game 2.json", R"({"roots": [{"name": "Play"}]})");
    auto* gm = tw.world.CreateRoot("GameManager")->AddComponent<GameManager>();
    int key = 0;
    gm->callback.Add(&key, [] {});
    gm->selectGame = 12;
    gm->GoToGame();
    EXPECT_TRUE(gm->callback.empty());
    EXPECT_EQ(tw.world.sceneName(), "Game 2");
    EXPECT_TRUE(tw.world.sceneErrors().empty());
    EXPECT_NE(tw.world.Find("Play"), nullptr);
    // The session object survived the load with its state.
    EXPECT_EQ(GameManager::instance, gm);
    EXPECT_EQ(gm->selectGame, 12);
}

TEST(Singleton, InstanceIsMadeOnANewObjectNamedAfterTheClassAndSurvivesSceneLoads) {
    TestWorld tw;
    tw.Write("layouts/scenes/Empty.json", R"({"roots": []})");
    // The plain pointer only looks, while Instance() creates the object when there is none. The
    // test needs to start without one.
    ASSERT_EQ(TestKeeper::instance, nullptr);
    TestKeeper* k = TestKeeper::Instance();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->obj().name(), "~TestKeeper");
    EXPECT_EQ(k->awakes, 1);
    EXPECT_EQ(TestKeeper::Instance(), k);
    tw.world.LoadScene("Empty");
    EXPECT_EQ(TestKeeper::instance, k);
    EXPECT_NE(tw.world.Find("~TestKeeper"), nullptr);

    // The pointer is cleared at once, but the object itself is looked for only after a frame has
    // passed.
    TestKeeper::Destroy();
    EXPECT_EQ(TestKeeper::instance, nullptr);
    tw.Frames(1);
    EXPECT_EQ(tw.world.Find("~TestKeeper"), nullptr);
}

// Loads the same scene twice. The objects of the first load must stay with their state, and the
// copies from the second must go without having loaded or counted anything.
TEST(Singleton, ASecondCopyFromASceneLoadDestroysItselfAndNothingElseOnItStarts) {
    TestWorld tw;
    tw.Write("games/g1_one/game.json", R"({"id": 1, "premium": false, "name": "One", "image": "games/icon_g1",
        "title": "One", "button": 1, "time": 30, "bgmId": 101,
        "guide": [], "goals": [], "fragment": [3], "unReq": 1})");
    tw.Write("layouts/scenes/Menu.json", R"({"roots": [
        {"name": "GameManager", "components": [{"type": "GameManager", "gameDatabase": "."}, {"type": "GameDatabase"},
                                               {"type": "DontDestroy"}]},
        {"name": "Keeper", "components": [{"type": "TestKeeper"}]}]})");
    tw.world.LoadScene("Menu");
    GameManager* first = GameManager::instance;
    ASSERT_NE(first, nullptr);
    TestKeeper* keeper = TestKeeper::instance;
    EXPECT_EQ(first->obj().name(), "~GameManager");
    ASSERT_EQ(first->gameDatabase->gameDataList.size(), 1u);
    // Marks the first manager with values that are checked again after the second load.
    first->selectGame = 9;
    first->gameMode = GameManager::GameMode::Tower;

    tw.world.LoadScene("Menu");
    // The copies are switched off at once (their catalogue never loads) and gone after the frame.
    GameDatabase* copyDb = nullptr;
    // The survivor was renamed to "~GameManager" on its first Awake, so a root still called
    // "GameManager" can only be the new copy.
    for (auto& r : tw.world.roots())
        if (r->name() == "GameManager") copyDb = r->GetComponent<GameDatabase>();
    ASSERT_NE(copyDb, nullptr);
    EXPECT_TRUE(copyDb->gameDataList.empty());
    tw.Frames(1);

    EXPECT_EQ(GameManager::instance, first);
    EXPECT_EQ(TestKeeper::instance, keeper);
    EXPECT_EQ(keeper->awakes, 1);
    EXPECT_EQ(first->obj().name(), "~GameManager");
    EXPECT_EQ(first->selectGame, 9);
    EXPECT_EQ(first->gameMode, GameManager::GameMode::Tower);
    EXPECT_EQ(first->gameDatabase->gameDataList.size(), 1u);
    std::vector<std::string> names;
    for (auto& r : tw.world.roots()) names.push_back(r->name());
    std::sort(names.begin(), names.end());
    // A singleton that comes from a scene keeps its object's name behind the "~", hence "~Keeper";
    // the class name is used only when Instance() makes the object. The names are sorted because
    // the order of the roots is not under test.
    EXPECT_EQ(names, (std::vector<std::string>{"~GameManager", "~Keeper"}));
    EXPECT_EQ(DontDestroy::instance, first->obj().GetComponent<DontDestroy>());
}
