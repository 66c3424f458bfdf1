// The menu's small parts in a world of their own: the browser filter, the figures it shows, the
// flying reward pictures, the decorations and the tile grid.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "engine/ui/Widgets.h"
#include "menu/GameButton.h"
#include "presentation/MenuAnimation.h"
#include "menu/MenuManager.h"
#include "menu/Rotation.h"
#include "menu/TileGrid.h"
#include "menu/UV.h"
#include "tests/engine/TestWorld.h"

namespace {

// Builds the state of the nine filter chips from the indices that are on. Chips 0 to 2 stand for
// one to three buttons and chips 3 to 8 for trophies 0 to 5, so On({1, 8}) means two buttons and
// gold.
std::vector<bool> On(std::initializer_list<int> indices) {
    std::vector<bool> on(9, false);
    for (int i : indices) on[size_t(i)] = true;
    return on;
}

// A row with no chip on lets everything through; otherwise one matching chip in the row is enough,
// and a tile must pass both rows. With {1, 8} on, a two-button game with trophy 4 passes the first
// row and fails the second, so it is hidden.
TEST(MenuFilter, RowsCombineAsAnyOfAndTheTwoRowsAsBothOf) {
    struct Case {
        std::vector<bool> on;
        int buttons, trophies;
        bool shown;
    } cases[] = {
        {On({}), 2, 0, true},          // nothing on: every tile
        {On({}), 3, 5, true},
        {On({1, 8}), 2, 5, true},      // two buttons and gold
        {On({1, 8}), 2, 4, false},
        {On({1, 8}), 3, 5, false},
        {On({0, 2}), 1, 3, true},      // one or three buttons, any trophy
        {On({0, 2}), 3, 0, true},
        {On({0, 2}), 2, 0, false},
        {On({3}), 1, 0, true},         // no trophy yet
        {On({3}), 1, 1, false},
        {On({4, 6}), 2, 3, true},      // copper or bronze
        {On({4, 6}), 2, 2, false},
    };
    // All cases share one check, so the message names the buttons and trophy of the one that
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(GameButton::Passes(c.buttons, c.trophies, c.on), c.shown)
            << c.buttons << " buttons, trophy " << c.trophies;
}

TEST(MenuFigures, CompletionCountsAndPageLevels) {
    // Each game counts for five steps, so the whole is 27 * 5 = 135, and 7 / 135 gives 5.19%. Two
    // decimals are kept at most and closing zeros are dropped, as in 0% and 10%.
    EXPECT_EQ(MenuManager::CompletionText(7, 27), "5.19%");
    EXPECT_EQ(MenuManager::CompletionText(3, 27), "2.22%");
    EXPECT_EQ(MenuManager::CompletionText(0, 27), "0%");
    EXPECT_EQ(MenuManager::CompletionText(135, 27), "100%");
    EXPECT_EQ(MenuManager::CompletionText(1, 2), "10%");
    EXPECT_EQ(MenuManager::CompletionText(5, 0), "0%");  // an empty catalogue divides by nothing

    EXPECT_EQ(MenuManager::FormatCount(0), "0");
    EXPECT_EQ(MenuManager::FormatCount(999), "999");
    EXPECT_EQ(MenuManager::FormatCount(1234), "1K");
    // Figures are cut, not rounded: 999999 stays 999K and does not become 1000K or 1M.
    EXPECT_EQ(MenuManager::FormatCount(999999), "999K");
    EXPECT_EQ(MenuManager::FormatCount(12345678), "12M");
    EXPECT_EQ(MenuManager::FormatCount(2147483647), "2B");   // past what the counters' int holds
    EXPECT_EQ(MenuManager::FormatCount(4294967295u), "4B");

    // The level at which each page button opens, by button index. They rise with the index, and
    // the last button waits for level 20.
    const uint32_t levels[] = {1, 4, 8, 12, 20};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(MenuManager::PageButtonLevel(i), levels[i]);
}

// A menu layer with the template picture, and the animation component on a root of its own.
struct AnimationWorld : TestWorld {
    eng::Object* layer = nullptr;
    eng::Image* item = nullptr;
    MenuAnimation* anim = nullptr;
    AnimationWorld() {
        eng::Object* canvas = world.CreateRoot("Canvas");
        // Canvas and layer are both stretched over their whole parent, with anchors from 0 to 1
        // and no extra size.
        canvas->rect().anchorMin = {0, 0};
        canvas->rect().anchorMax = {1, 1};
        canvas->rect().sizeDelta = {0, 0};
        layer = canvas->AddChild("RewardLayer");
        layer->rect().anchorMin = {0, 0};
        layer->rect().anchorMax = {1, 1};
        layer->rect().sizeDelta = {0, 0};
        eng::Object* templ = layer->AddChild("Item");
        item = templ->AddComponent<eng::Image>();
        // The template is hidden, so each copy made from it has to be switched on. The burst test
        // checks that with activeSelf.
        templ->SetActive(false);
        eng::Object* root = world.CreateRoot("MenuAnimation");
        anim = new MenuAnimation();
        // The layer and the template are set before the component joins its root, so they are in
        // place from its first callback on.
        anim->pageAnimation = layer;
        anim->item = item;
        // The root takes ownership here, and anim stays a plain pointer that is valid as long as
        // the component lives.
        root->AddComponent(std::unique_ptr<eng::Component>(anim));
    }
    // Collects the reward pictures now in the layer. The template is left out by its name, and
    // objects already marked as destroyed are skipped, since they can still be among the children.
    std::vector<eng::Object*> Copies() const {
        std::vector<eng::Object*> out;
        for (auto& c : layer->children())
            if (c->name() == "Flying" && !c->destroyed()) out.push_back(c.get());
        return out;
    }
    // Turns seconds into frames at 60 a second, rounded to the nearest: 0.67 s is 40 frames.
    void Seconds(float s) { Frames(int(std::lround(s * 60))); }
};

float Distance(eng::Vec2 a, eng::Vec2 b) { return (a - b).Length(); }

// Follows one burst along its timeline, with each wait adding to the ones before: sprung out by
// 0.45 s, still resting at 1.05 s, at the target by 1.72 s and gone by 1.82 s.
TEST(MenuAnimationBurst, SpringsOutRestsFliesInAndIsGone) {
    AnimationWorld w;
    // The resting points are random. A fixed seed makes them the same on every run, so the check
    // that two of them differ cannot fail by chance.
    eng::Random::Global().Seed(11);
    const eng::Vec2 source{200, 500}, target{520, 1080};
    w.anim->RewardsGetBurst(3, eng::Picture{"rewards/reward_1"}, source, target);
    auto copies = w.Copies();
    ASSERT_EQ(copies.size(), 3u);
    for (auto* c : copies) {
        EXPECT_LT(Distance(MenuAnimation::WorldPosition(c), source), 0.01f);
        EXPECT_EQ(c->GetComponent<eng::Image>()->picture.name, "rewards/reward_1");
        EXPECT_TRUE(c->activeSelf());
    }
    EXPECT_EQ(w.item->obj().rect().sizeDelta, (eng::Vec2{60, 60}));

    w.Seconds(0.45f);
    std::vector<eng::Vec2> rest;
    for (auto* c : copies) {
        eng::Vec2 p = MenuAnimation::WorldPosition(c);
        // The scatter is limited on each axis by itself, so the points fill a square reaching 120
        // to each side of the source, not a circle. The extra 0.01 allows for float error.
        EXPECT_LE(std::fabs(p.x - source.x), 120.01f);
        EXPECT_LE(std::fabs(p.y - source.y), 120.01f);
        rest.push_back(p);
    }
    EXPECT_NE(rest[0], rest[1]);  // each springs to a point of its own
    w.Seconds(0.6f);              // 1.05 s: still resting
    for (size_t i = 0; i < copies.size(); ++i) EXPECT_LT(Distance(MenuAnimation::WorldPosition(copies[i]), rest[i]), 0.01f);
    w.Seconds(0.67f);             // 1.72 s: at the counter
    for (auto* c : copies) EXPECT_LT(Distance(MenuAnimation::WorldPosition(c), target), 0.5f);
    // A picture that has arrived still counts as flying until it is removed.
    EXPECT_EQ(w.anim->flying(), 3);
    w.Seconds(0.1f);              // 1.82 s: gone
    // The list is gathered afresh because the pointers kept in copies may no longer be valid once
    // the pictures are removed.
    EXPECT_TRUE(w.Copies().empty());
    EXPECT_EQ(w.anim->flying(), 0);
}

TEST(MenuAnimationBurst, NothingForNoCountAndBurstsRunApart) {
    AnimationWorld w;
    w.anim->RewardsGetBurst(0, eng::Picture{"rewards/reward_2"}, {100, 100}, {500, 1000});
    EXPECT_TRUE(w.Copies().empty());
    EXPECT_EQ(w.item->picture.name, "rewards/reward_2");  // the template takes the picture anyway
    // A negative count is treated like zero and makes no copies.
    w.anim->RewardsGetBurst(-4, eng::Picture{"rewards/reward_3"}, {100, 100}, {500, 1000});
    EXPECT_TRUE(w.Copies().empty());

    w.anim->RewardsGetBurst(2, eng::Picture{"rewards/reward_0"}, {100, 100}, {500, 1000});
    w.Seconds(0.2f);
    w.anim->RewardsGetBurst(3, eng::Picture{"rewards/reward_1"}, {300, 300}, {40, 1000});
    // The second burst starts 0.2 s into the first and adds its three pictures to the two in
    // flight. It neither cancels nor replaces them.
    EXPECT_EQ(w.Copies().size(), 5u);
    // The second burst is 1.65 s old at this point, just short of its arrival.
    w.Seconds(1.65f);  // 1.85 s after the first: only the second burst is left, still flying
    auto left = w.Copies();
    ASSERT_EQ(left.size(), 3u);
    for (auto* c : left) EXPECT_EQ(c->GetComponent<eng::Image>()->picture.name, "rewards/reward_1");
    w.Seconds(0.2f);
    EXPECT_TRUE(w.Copies().empty());
}

TEST(MenuAnimationBurst, FragmentFliesStraightToItsTarget) {
    AnimationWorld w;
    w.anim->FragmentConsume(eng::Picture{"rewards/reward_5"}, {60, 200}, {300, 700});
    auto copies = w.Copies();
    ASSERT_EQ(copies.size(), 1u);
    // Unlike a burst, a fragment neither springs out nor rests: it arrives in about half a second
    // and is removed right after.
    w.Seconds(0.52f);
    EXPECT_LT(Distance(MenuAnimation::WorldPosition(copies[0]), {300, 700}), 0.5f);
    w.Seconds(0.05f);
    EXPECT_TRUE(w.Copies().empty());
}

TEST(MenuAnimationBurst, ACopyInALaterSceneHandsItsLayerToTheInstance) {
    AnimationWorld w;
    // A frame has to pass so that the first component is registered as the instance before the
    // copy appears.
    w.Frames(1);
    ASSERT_EQ(MenuAnimation::instance, w.anim);
    // A menu scene loaded again brings a copy with a layer of its own.
    eng::Object* canvas2 = w.world.CreateRoot("Canvas2");
    eng::Object* layer2 = canvas2->AddChild("RewardLayer");
    eng::Object* templ2 = layer2->AddChild("Item");
    auto* item2 = templ2->AddComponent<eng::Image>();
    templ2->SetActive(false);
    auto* copy = new MenuAnimation();
    copy->pageAnimation = layer2;
    copy->item = item2;
    w.world.CreateRoot("MenuAnimation")->AddComponent(std::unique_ptr<eng::Component>(copy));
    // The copy must not take over as the instance, even though it is the newer of the two.
    EXPECT_EQ(MenuAnimation::instance, w.anim);

    // A holder of the copy reaches the instance, which plays in the newest layer.
    copy->RewardsGetBurst(2, eng::Picture{"rewards/reward_4"}, {10, 10}, {50, 50});
    int inNew = 0;
    // The comparison adds 1 for a flying picture and 0 for the template.
    for (auto& c : layer2->children()) inNew += c->name() == "Flying";
    EXPECT_EQ(inNew, 2);
    // Copies() looks in the old layer only, so an empty result means that nothing was played
    // there.
    EXPECT_TRUE(w.Copies().empty());
    // Asked for its count, the copy answers with that of the instance, so both give the same
    // number.
    EXPECT_EQ(copy->flying(), 2);
    EXPECT_EQ(w.anim->flying(), 2);
}

TEST(MenuDecorations, RotationFollowsTimeNotFramesAndUVScrollsKeepingItsSize) {
    TestWorld w;
    eng::Object* o = w.world.CreateRoot("Spinner");
    o->AddComponent<Rotation>()->speed = 90;
    w.Frames(60);
    EXPECT_NEAR(o->rect().localRotation, 90.f, 0.01f);
    // Half as many frames, each twice as long, make up another second and so another 90 degrees. A
    // fixed turn per frame would have stopped at 135.
    for (int i = 0; i < 30; ++i) w.world.Step(1.0f / 30.0f);
    EXPECT_NEAR(o->rect().localRotation, 180.f, 0.01f);

    TestWorld w2;
    eng::Object* band = w2.world.CreateRoot("Band");
    auto* raw = band->AddComponent<eng::RawImage>();
    raw->uvRect = {0, 0, 0.5f, 0.25f};
    band->AddComponent<UV>()->speed = {0.1f, 0};
    w2.Frames(600);  // 10 s
    // Ten seconds at 0.1 a second bring the offset to about 1, a whole turn of the picture. Adding
    // a half and taking the floor gives the nearest whole number.
    EXPECT_NEAR(raw->uvRect.x, std::floor(raw->uvRect.x + 0.5f), 0.02f);
    EXPECT_NEAR(raw->uvRect.x, float(eng::Time::time()) * 0.1f, 1e-4f);
    // The offset is not wrapped back to 0 at 1. The check for a whole number above would accept 0
    // as well, so this one is needed.
    EXPECT_GE(raw->uvRect.x, 0.99f);
    EXPECT_EQ(raw->uvRect.w, 0.5f);
    EXPECT_EQ(raw->uvRect.h, 0.25f);
    w2.world.Quit();
    // Quitting puts the scroll offset back to 0 and leaves the size of the rectangle as it was
    // set.
    EXPECT_EQ(raw->uvRect.x, 0.f);
    EXPECT_EQ(raw->uvRect.w, 0.5f);
}

TEST(MenuLayout, GridSkipsHiddenTilesAndFitsItsRows) {
    TestWorld w;
    eng::Object* grid = w.world.CreateRoot("Grid");
    // A width of 560 holds four columns of 140, whose centres lie at -210, -70, 70 and 210. Rows
    // are 100 high, with centres at -50, -150 and so on.
    grid->rect().sizeDelta = {560, 0};
    auto* layout = grid->AddComponent<TileGrid>();
    layout->fitHeight = true;
    std::vector<eng::Object*> tiles;
    for (int i = 0; i < 9; ++i) tiles.push_back(grid->AddChild("T" + std::to_string(i)));
    tiles[1]->SetActive(false);
    layout->Arrange();
    EXPECT_EQ(grid->rect().sizeDelta.y, 200.f);  // 8 shown: two rows
    EXPECT_EQ(tiles[0]->rect().anchoredPosition, (eng::Vec2{-210, -50}));
    EXPECT_EQ(tiles[2]->rect().anchoredPosition, (eng::Vec2{-70, -50}));   // takes the hidden one's place
    // With tile 1 hidden this is the fifth one shown, so it opens the second row.
    EXPECT_EQ(tiles[5]->rect().anchoredPosition, (eng::Vec2{-210, -150}));
    tiles[1]->SetActive(true);
    layout->Arrange();
    // Nine shown tiles need a third row. The test calls Arrange again after the change before it
    // reads the new height.
    EXPECT_EQ(grid->rect().sizeDelta.y, 300.f);
}

}  // namespace
