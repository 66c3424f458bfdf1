// The software renderer's own drawing, on small pictures whose every pixel is known.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/SoftBlit.h"

using namespace eng;

namespace {

struct Canvas {
    int w, h;
    std::vector<uint32_t> px;
    Canvas(int w, int h, uint32_t fill) : w(w), h(h), px(size_t(w) * size_t(h), fill) {}
    SoftTarget target() { return {px.data(), w, w, h}; }
    uint32_t At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    PixelRect all() const { return {0, 0, w, h}; }
};

// A picture of its own pixels (ARGB, straight alpha).
struct Picture {
    SDL_Surface* surface;
    std::unique_ptr<SoftImage> image;
    Picture(int w, int h, const std::vector<uint32_t>& pixels) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, pixels.data() + size_t(y) * size_t(w),
                        size_t(w) * 4);
        image = std::make_unique<SoftImage>(surface, nullptr);
    }
    ~Picture() {
        image.reset();
        SDL_FreeSurface(surface);
    }
};

constexpr SDL_Color kWhite{255, 255, 255, 255};

// Every case on the widest vectors this processor has, and on SSE2 alone.
class SoftBlit : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { soft::UseSse2Only(GetParam()); }
    void TearDown() override { soft::UseSse2Only(false); }
};

int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

}  // namespace

TEST_P(SoftBlit, ACopyAtItsOwnSizeCopiesSolidPixelsBlendsTranslucentOnesAndLeavesClearOnes) {
    // A row of 40: clear, solid red, half-clear green, solid blue, clear; long enough for runs.
    std::vector<uint32_t> row;
    for (int x = 0; x < 40; ++x)
        row.push_back(x < 8 ? 0x00FFFFFFu : x < 20 ? 0xFFFF0000u : x < 28 ? 0x8000FF00u : x < 36 ? 0xFF0000FFu : 0x00000000u);
    Picture pic(40, 1, row);
    Canvas c(50, 3, 0xFF202020u);
    soft::Copy(c.target(), c.all(), *pic.image, {0, 0, 40, 1}, {5, 1, 40, 1}, kWhite, SDL_BLENDMODE_BLEND);
    EXPECT_EQ(c.At(6, 1), 0xFF202020u) << "clear: untouched";
    EXPECT_EQ(c.At(15, 1), 0xFFFF0000u) << "solid: copied";
    const uint32_t half = c.At(28, 1);
    EXPECT_NEAR(Channel(half, 8), (0xFF * 0x80 + 0x20 * 0x7F) / 255, 1) << "translucent: blended";
    EXPECT_NEAR(Channel(half, 16), (0x20 * 0x7F) / 255, 1);
    EXPECT_EQ(c.At(38, 1), 0xFF0000FFu);
    EXPECT_EQ(c.At(44, 1), 0xFF202020u);
    EXPECT_EQ(c.At(15, 0), 0xFF202020u) << "nothing outside the picture's row";

    // Cut by a clip: only inside it.
    Canvas cut(50, 3, 0xFF202020u);
    soft::Copy(cut.target(), {0, 0, 15, 3}, *pic.image, {0, 0, 40, 1}, {5, 1, 40, 1}, kWhite, SDL_BLENDMODE_BLEND);
    EXPECT_EQ(cut.At(14, 1), 0xFFFF0000u);
    EXPECT_EQ(cut.At(15, 1), 0xFF202020u);

    // Tinted and at half opacity: solid pixels are blended too.
    Canvas tint(50, 3, 0xFF000000u);
    soft::Copy(tint.target(), tint.all(), *pic.image, {0, 0, 40, 1}, {5, 1, 40, 1}, {255, 128, 0, 128}, SDL_BLENDMODE_BLEND);
    EXPECT_NEAR(Channel(tint.At(15, 1), 16), 128, 1);
    EXPECT_EQ(Channel(tint.At(15, 1), 0), 0);
}

TEST_P(SoftBlit, AScaledCopyTakesTheNearestTexelOfEachPixel) {
    Picture pic(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    Canvas c(6, 6, 0xFF000000u);
    soft::Copy(c.target(), c.all(), *pic.image, {0, 0, 2, 2}, {1, 1, 4, 4}, kWhite, SDL_BLENDMODE_BLEND);
    const uint32_t want[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFFFFu}};
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 5; ++x) EXPECT_EQ(c.At(x, y), want[(y - 1) / 2][(x - 1) / 2]) << x << "," << y;
    EXPECT_EQ(c.At(0, 0), 0xFF000000u);
    EXPECT_EQ(c.At(5, 5), 0xFF000000u);
}

TEST_P(SoftBlit, CoverageIsDrawnInTheCallsColour) {
    SoftImage glyph(8, 4);
    const uint8_t cover[4] = {0, 255, 128, 0};
    glyph.WriteCoverage(2, 1, 4, 1, cover, 4);
    EXPECT_EQ(glyph.coverageRow(3)[3], 0) << "rows never written read as clear";
    Canvas c(8, 4, 0xFF000000u);
    soft::Copy(c.target(), c.all(), glyph, {0, 0, 8, 4}, {0, 0, 8, 4}, {255, 200, 0, 255}, SDL_BLENDMODE_BLEND);
    EXPECT_EQ(c.At(2, 1), 0xFF000000u);
    EXPECT_EQ(c.At(3, 1), 0xFFFFC800u);
    EXPECT_NEAR(Channel(c.At(4, 1), 16), 128, 1);
    EXPECT_NEAR(Channel(c.At(4, 1), 8), 100, 1);
}

// Two triangles sharing a diagonal, at half opacity: a pixel drawn twice would show darker.
TEST_P(SoftBlit, TrianglesSharingAnEdgeDrawEachPixelOnce) {
    for (float turn : {0.f, 0.3f, 1.1f}) {
        SCOPED_TRACE(turn);
        Canvas c(40, 40, 0xFF000000u);
        const float cx = 20, cy = 20, r = 14;
        auto corner = [&](int k) {
            const float a = turn + float(k) * 1.5707963f + 0.785398f;
            return SDL_FPoint{cx + r * std::cos(a), cy + r * std::sin(a)};
        };
        std::vector<SDL_Vertex> v;
        for (int k = 0; k < 4; ++k) v.push_back({corner(k), {255, 255, 255, 128}, {0, 0}});
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        soft::Triangles(c.target(), c.all(), nullptr, v.data(), 4, idx, 6, kWhite, SDL_BLENDMODE_BLEND);
        int inside = 0, other = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint32_t p = c.At(x, y);
                if (p == 0xFF000000u) continue;
                if (std::abs(Channel(p, 16) - 128) <= 1) ++inside;
                else ++other;
            }
        EXPECT_EQ(other, 0) << "pixels drawn twice (or half drawn)";
        EXPECT_NEAR(inside, int(2 * r * r), int(4 * r)) << "the square's area";
    }
}

// A turned picture is mixed between texels, premultiplied: the clear texels round a solid one
// fade it out without darkening it.
TEST_P(SoftBlit, TurnedPicturesAreFilteredWithoutDarkFringes) {
    std::vector<uint32_t> pixels(16 * 16, 0x00000000u);  // clear and black
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) pixels[size_t(y) * 16 + size_t(x)] = 0xFFFFFFFFu;
    Picture pic(16, 16, pixels);
    Canvas c(40, 40, 0xFFFFFFFFu);  // white under white: any dark pixel is a fringe
    std::vector<SDL_Vertex> v;
    const float cx = 20, cy = 20, r = 15;
    for (int k = 0; k < 4; ++k) {
        const float a = 0.4f + float(k) * 1.5707963f + 0.785398f;
        const float u = (k == 0 || k == 3) ? 1.f : 0.f, t = (k < 2) ? 1.f : 0.f;
        v.push_back({{cx + r * std::cos(a), cy + r * std::sin(a)}, kWhite, {u, t}});
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    soft::Triangles(c.target(), c.all(), pic.image.get(), v.data(), 4, idx, 6, kWhite, SDL_BLENDMODE_BLEND);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_GE(Channel(c.At(x, y), 0), 253) << x << "," << y;
    // And over black the square shows, with soft edges: some pixels between clear and solid.
    Canvas dark(40, 40, 0xFF000000u);
    soft::Triangles(dark.target(), dark.all(), pic.image.get(), v.data(), 4, idx, 6, kWhite, SDL_BLENDMODE_BLEND);
    int solid = 0, between = 0;
    for (uint32_t p : dark.px) {
        const int g = Channel(p, 8);
        solid += g >= 250;
        between += g > 5 && g < 250;
    }
    EXPECT_GT(solid, 60);  // the inner half of a 21-pixel square, less its soft edge
    EXPECT_GT(between, 20);
}

INSTANTIATE_TEST_SUITE_P(Vectors, SoftBlit, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Sse2" : "Widest"; });
