// Draws every reward panel in its main states with the real renderer and checks what the player
// would see at a few telling spots. The pictures are kept under <build>/panel_shots.
#include "panel_fixture.h"

#include <SDL.h>

#include "core/GameData.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "progression/ExperienceProgress.h"
#include "progression/FragmentReward.h"
#include "progression/LuckyDraw.h"
#include "progression/SlotMachine.h"
#include "progression/UnitsReward.h"
#include "progression/UnlockGame.h"

namespace {

// One pixel's colour channels, each 0 to 255 as read from the surface; alpha is left out.
struct Rgb {
    int r, g, b;
};

// A panel world with a real picture behind it. The members are built in the order written and each
// of the first three needs the one before: the software renderer draws into the surface, and the
// engine's renderer is given the SDL one.
struct LookWorld : PanelWorld {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 600, 1140, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<eng::Renderer> renderer = std::make_unique<eng::Renderer>(sdl);
    std::filesystem::path shots = std::filesystem::path(QUORREL_BINARY_DIR) / "panel_shots";

    explicit LookWorld(eng::LocalAdService::Fill fill = eng::LocalAdService::Fill::Fill) : PanelWorld(fill) {
        renderer->SetLayout({600, 1140}, 600, 1140);
        std::filesystem::create_directories(shots);
        // The menu behind a small window: its backdrop under the shade.
        eng::Object* back = canvas->AddChild("Backdrop");
        back->rect().anchorMin = {0, 0};
        back->rect().anchorMax = {1, 1};
        back->rect().sizeDelta = {0, 0};
        back->AddComponent<eng::Image>()->picture = {"cover/background"};
        eng::Object* shade = canvas->AddChild("Shade");
        // The shade takes over the backdrop's rectangle after its anchors have been stretched from
        // corner to corner, so both cover the canvas.
        shade->rect() = back->rect();
        shade->AddComponent<eng::Image>()->picture = {"ui/shade"};
    }
    ~LookWorld() {
        // Released by hand because members are destroyed after this body has run: left alone, the
        // engine's renderer would outlive the SDL renderer it was given. The surface goes last,
        // since the SDL renderer draws into it.
        renderer.reset();
        eng::Fonts::CloseAll();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    void Shoot(const std::string& name) {
        renderer->DrawWorld(world);
        EXPECT_TRUE(renderer->SavePng((shots / (name + ".png")).string())) << name;
    }
    // The colour drawn at a canvas point (y grows upward, as in layouts).
    Rgb At(eng::Vec2 canvasPoint) {
        // Each reading draws the world afresh, so it shows the present state and not the last
        // picture taken.
        renderer->DrawWorld(world);
        eng::Vec2 px = renderer->ToPixels(canvasPoint);
        // A point off the picture reads the nearest edge pixel: x = 600 becomes 599.
        int x = std::clamp(int(px.x), 0, surface->w - 1), y = std::clamp(int(px.y), 0, surface->h - 1);
        // RGBA32 keeps red, green, blue and alpha in that byte order on any machine, four bytes a
        // pixel. Rows are stepped by pitch, which may exceed the bytes the pixels need: pixel (10,
        // 2) starts at 2 * pitch + 40.
        auto* p = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // A point inside an object, by fractions of its rectangle from its lower left corner.
    static eng::Vec2 Inside(const eng::Object* o, float fx, float fy) {
        // A rectangle starting at x = -100 and 200 wide gives x = -70 for fx = 0.15; the object's
        // transform then carries that local point to the canvas, where At expects it.
        eng::Rect r = o->LocalRect();
        return o->WorldTransform().Apply({r.x + r.w * fx, r.y + r.h * fy});
    }
    void AddGames(int total, std::vector<int> premium) {
        for (int id = 1; id <= total; ++id) {
            auto g = std::make_shared<GameData>();
            g->id = uint16_t(id);
            g->premium = std::find(premium.begin(), premium.end(), id) != premium.end();
            // Titles repeat after six games: id 7 gives (7 - 1) % 6 = 0, the first title again.
            g->title = std::vector<std::string>{"Stone Lift", "Highest Number", "Passing Fish", "Rock Paper Judge",
                                                "Food Skewer", "Spark Ladder"}[size_t(id - 1) % 6];
            g->image = {"games/icon_g" + std::to_string(id)};
            db->gameDataList.push_back(g);
        }
    }
};

// The margins are wide, so a shaded part of the picture still counts. (80, 200, 60) is green;
// (255, 220, 0) is not, as its green does not stand above its red.
bool Greenish(Rgb c) { return c.g > 150 && c.g > c.r + 40 && c.g > c.b + 20; }
bool Greyish(Rgb c) { return std::abs(c.r - c.g) < 30 && std::abs(c.g - c.b) < 40 && c.r > 100; }
bool Goldish(Rgb c) { return c.r > 200 && c.g > 140 && c.r - c.b > 60; }

}  // namespace

TEST(PanelLook, ExperienceBarShowsItsFillAndTheLevelUp) {
    LookWorld w;
    w.record().level = 4;
    w.record().exp = 4170;  // where level 4 begins
    w.record().rewardExp = 3500;
    auto* xp = w.Open<ExperienceProgress>("menu/Experience");
    xp->InitExperience();
    w.Seconds(0.25f);
    // A quarter of 3500 is less than level 4 needs (2460): no level yet, the bar about a third full.
    EXPECT_EQ(xp->expLevelText->text, "4");
    // 875 of 2460 puts the end of the fill near 0.36 of the width, so 0.15 falls well inside it
    // and 0.85 well beyond.
    eng::Object* bar = &xp->expProgressImage->obj();
    EXPECT_TRUE(Greenish(w.At(LookWorld::Inside(bar, 0.15f, 0.5f))));
    EXPECT_FALSE(Greenish(w.At(LookWorld::Inside(bar, 0.85f, 0.5f))));
    w.Shoot("experience_filling");
    while (w.Count("levelup") == 0 && xp->filling()) w.Frame();
    // The loop above also ends when the filling stops, so a level-up that does not come fails the
    // checks below instead of hanging the test.
    w.Frames(12);
    EXPECT_EQ(xp->expLevelText->text, "5");
    EXPECT_TRUE(xp->levelUpLabel->activeInHierarchy());
    w.Shoot("experience_levelup");

    // Huge figures on the panel already open: together they make 6000000000, more than 32 bits
    // hold. Here only the saving of the picture is checked.
    w.record().level = 250000;
    w.record().exp = 4000000000u;
    w.record().rewardExp = 2000000000;
    xp->InitExperience();
    w.Seconds(1.2f);
    w.Shoot("experience_huge");
}

TEST(PanelLook, LuckyDrawBeforeAndAfterAPick) {
    LookWorld w;
    w.sm->SetLoginGapBonus(1);
    auto* draw = w.Open<LuckyDraw>("menu/LuckyDraw");
    draw->InitLuckyDraw();
    // The deal is overwritten so that the pictures show the same prizes on each run. Changing
    // itemId does not redraw a chest that was already dealt, hence the new pictures below.
    draw->itemChestList[0].itemId = 1;
    draw->itemChestList[1].itemId = 0;
    draw->itemChestList[2].itemId = 5;
    for (auto& c : draw->itemChestList) c.chestImage->SetPicture(w.gm->rewardsSpriteList[size_t(c.itemId)]);
    w.Seconds(0.5f);
    w.Shoot("luckydraw_closed");
    w.Click(draw->GetSelectedBox(1)->chectObject->Find("IMG_Chest"));
    // At 1.15 s the prize has been paid and is still flying; the next 1.3 s bring up the buttons.
    w.Seconds(1.15f);
    w.Shoot("luckydraw_burst");
    w.Seconds(1.3f);
    EXPECT_TRUE(draw->watchAds->obj().activeInHierarchy());
    w.Shoot("luckydraw_opened");
    w.Click(draw->watchAds);
    w.FinishVideo();
    w.Seconds(0.6f);
    w.Shoot("luckydraw_second_pick");
}

TEST(PanelLook, FragmentAndUnitsRewards) {
    LookWorld w;
    // One amount for each fragment kind; the zeros at 1 and 4 should leave gaps in the rows shown.
    w.record().rewardFragment = std::vector<int32_t>{2, 0, 1, 1, 0, 3, 1};
    auto* frag = w.Open<FragmentReward>("menu/FragmentReward");
    frag->InitFragmentReward();
    w.Seconds(1.f);
    w.Shoot("fragments");
    frag->CloseReward();
    frag->obj().SetActive(false);

    w.record().rewardPoint = 1234;
    w.record().rewardCoins = 3;
    auto* units = w.Open<UnitsReward>("menu/UnitsReward");
    units->InitUnitsReward();
    w.Seconds(0.5f);
    w.Shoot("units_counting");
    w.Seconds(0.7f);
    w.Shoot("units");
    units->CloseReward();
    w.record().rewardPoint = 2147483647;
    w.record().rewardCoins = 99999;
    units->InitUnitsReward();
    // Six seconds outlast both the count to the largest 32-bit amount and the five-second offer,
    // so the watch button has to be gone.
    w.Seconds(6.f);
    EXPECT_FALSE(units->WatchAdsBtn->obj().activeInHierarchy());
    w.Shoot("units_huge_after_offer");
}

TEST(PanelLook, SlotMachineColoursWhatThePlayerCanAffordAndTheRevealShowsTheGame) {
    LookWorld w;
    // Four premium games at 3 coins each: 11 coins pay for one but not for the four at 12, which
    // gives one gold coin and one grey.
    w.AddGames(6, {2, 3, 5, 6});
    w.record().coins = 11;
    auto* slot = w.Open<SlotMachine>("menu/SlotMachine");
    slot->Init();
    slot->CheckEnoughCoin();
    w.Frames(1);
    EXPECT_TRUE(Goldish(w.At(slot->option1CoinImage->obj().WorldCenter())));
    EXPECT_TRUE(Greyish(w.At(slot->option2CoinImage->obj().WorldCenter())));
    w.Shoot("slot_machine");

    auto* reveal = w.Open<UnlockGame>("menu/UnlockGame");
    reveal->obj().SetActive(false);
    slot->transactionCallback = [reveal] {
        reveal->obj().SetActive(true);
        reveal->InitUnlockGame();
    };
    slot->PurchaseGames(false);
    w.Seconds(0.5f);
    w.Shoot("unlock_reveal");
    // The one game bought is already on show, so this step ends the reveal. It comes before the
    // next purchase because one made during a reveal is refused.
    reveal->DisplayUnlockGame();
    reveal->obj().SetActive(false);
    w.Seconds(1.5f);
    w.Shoot("slot_machine_after_purchase");

    w.record().coins = 100;
    slot->PurchaseGames(true);
    reveal->obj().SetActive(false);
    // Colouring the options again after the last sale must not bring a price back.
    slot->CheckEnoughCoin();
    w.Frames(1);
    EXPECT_TRUE(slot->soldOut->activeInHierarchy());
    EXPECT_FALSE(slot->option1CoinImage->obj().activeInHierarchy()) << "no price without a game to buy";
    w.Seconds(2.f);
    w.Shoot("slot_machine_sold_out");
}
