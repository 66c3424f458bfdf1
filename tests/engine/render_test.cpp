/*
 * Draws a small world into an SDL surface in memory and judges image fills, inactivity, alpha and
 * text fitting by the pixels that result. The fixture holds the surface, the SDL renderer on it
 * and the engine's Renderer, with canvas and layout both 100 by 100, so one canvas unit is one
 * pixel. A test changes component fields and draws again; red above 200 means covered and below 60
 * means not covered.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "TestWorld.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Widgets.h"

using namespace eng;

namespace {
// A 100x100 offscreen target with a canvas of the same size.
struct Offscreen : TestWorld {
    // Members are built in declaration order, and each of these three needs the one before it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>(sdl);
    Offscreen() {
        world.SetCanvasSize({100, 100});
        renderer->SetLayout({100, 100}, 100, 100);
    }
    ~Offscreen() {
        // Teardown goes the other way: the Renderer was given the SDL renderer, which in turn
        // draws into the surface, so the surface goes last.
        renderer.reset();
        Fonts::CloseAll();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    Image* Square(Color c) {
        Object* o = world.CreateRoot("Sq");
        o->rect().anchorMin = {0, 0};
        o->rect().anchorMax = {1, 1};
        o->rect().sizeDelta = {0, 0};
        auto* img = o->AddComponent<Image>();
        img->color = c;
        return img;
    }
    // Red channel at a pixel (x right, y down).
    int Red(int x, int y) {
        renderer->DrawWorld(world);
        // RGBA32 keeps red in byte 0 on either byte order. Rows are stepped by pitch, a byte count
        // that may exceed 400.
        auto* px = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return px[0];
    }
};
}  // namespace

TEST(Render, HorizontalVerticalAndRadialFillsCoverOnlyTheirShare) {
    Offscreen o;
    Image* img = o.Square({1, 0, 0, 1});
    EXPECT_GT(o.Red(50, 50), 200);

    img->fillMethod = FillMethod::Horizontal;
    img->fillAmount = 0.5f;
    EXPECT_GT(o.Red(25, 50), 200);
    EXPECT_LT(o.Red(75, 50), 60);
    // Origin 1 fills from the right, so the same half amount now covers x from 50 up.
    img->fillOrigin = 1;
    EXPECT_LT(o.Red(25, 50), 60);
    EXPECT_GT(o.Red(75, 50), 200);

    img->fillMethod = FillMethod::Vertical;
    img->fillOrigin = 0;  // from the bottom: pixel rows count from the top
    EXPECT_GT(o.Red(50, 75), 200);
    EXPECT_LT(o.Red(50, 25), 60);

    img->fillMethod = FillMethod::Radial360;
    img->fillAmount = 0.25f;  // clockwise from the top: the upper right quarter
    EXPECT_GT(o.Red(80, 20), 200);
    EXPECT_LT(o.Red(20, 20), 60);
    EXPECT_LT(o.Red(20, 80), 60);
    img->fillAmount = 0;
    EXPECT_LT(o.Red(80, 20), 60);
}

TEST(Render, InactiveAndFadedObjectsAreNotDrawnAndTextLandsInsideItsRectangle) {
    Offscreen o;
    Image* img = o.Square({1, 0, 0, 1});
    img->obj().SetActive(false);
    EXPECT_LT(o.Red(50, 50), 60);
    img->obj().SetActive(true);
    img->color.a = 0;
    EXPECT_LT(o.Red(50, 50), 60);

    Object* label = o.world.CreateRoot("Label");
    // Anchors count y upwards, so 0.5 to 1 is the upper half, which is pixel rows 0 to 49.
    label->rect().anchorMin = {0, 0.5f};
    label->rect().anchorMax = {0.5f, 1};
    label->rect().sizeDelta = {0, 0};
    auto* text = label->AddComponent<Text>();
    text->text = "MMMM";
    text->fontSize = 20;
    text->color = {1, 1, 1, 1};
    o.renderer->DrawWorld(o.world);
    int inside = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            auto* px = static_cast<uint8_t*>(o.surface->pixels) + y * o.surface->pitch + x * 4;
            // The square still has alpha 0, so bright red can come only from the white text.
            if (px[0] > 128) (x < 50 && y < 50 ? inside : outside)++;
        }
    EXPECT_GT(inside, 20);  // a font was found and drew something
    EXPECT_EQ(outside, 0);  // shrunk to fit the upper left quarter
}

