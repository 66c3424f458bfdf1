/*
 * Draws filled rectangles, picture copies and textured triangles straight into the pixels of a
 * 32-bit surface. Fill, Copy and Triangles cut their area to the clip and the target, then work a
 * row at a time: source pixels are read in place or gathered into a scratch row, and a row blender
 * puts them on the target. SoftImage supplies the source, either borrowed ARGB pixels with a table
 * of runs, or coverage bytes stored as they are written. SSE2 is settled at compile time; the
 * SSSE3 and AVX2 rows are picked through process-wide flags that UseSse2Only changes.
 */
#include "engine/render/SoftBlit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/DrawList.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Set for x86-64 builds with GCC or Clang, whose target attribute lets single functions use SSSE3
// or AVX2 while the rest of the file keeps the baseline. Those functions may run only after the
// processor has been asked, which is what kHasSsse3 and kHasAvx2 are for.
#define QUORREL_AVX2 1
#endif

namespace eng {

// Borrows the surface's pixels instead of copying them, so keep must own whatever memory they live
// in. The surface has to be 32-bit with alpha in the top byte, as the runs are found from that
// byte. Pitch goes from bytes to pixels: 2400 bytes become 600.
SoftImage::SoftImage(const SDL_Surface* s, std::shared_ptr<const void> keep)
    : format_(Format::Argb), width_(s->w), height_(s->h), argb_(static_cast<const uint32_t*>(s->pixels)),
      pitch_(s->pitch / 4), keep_(std::move(keep)) {
    FindRuns();
}

// Allocates nothing: rows come into being in WriteCoverage, and until then coverageRow answers
// with zeros.
SoftImage::SoftImage(int width, int height) : format_(Format::Coverage), width_(width), height_(height) {}

// Rows nobody has written yet read as clear from one shared row of zeros, so callers need not know
// how far the storage reaches. With a width of 1024 and 20,480 bytes stored, rows 0 to 19 are real
// and row 20 is the clear one. The pointer to a real row lasts only until a WriteCoverage that has
// to grow the storage.
const uint8_t* SoftImage::coverageRow(int y) const {
    static const std::vector<uint8_t> clear(4096, 0);
    const size_t stored = width_ ? coverage_.size() / size_t(width_) : 0;
    if (size_t(y) >= stored || width_ > int(clear.size())) return clear.data();
    return coverage_.data() + size_t(y) * size_t(width_);
}

// A rectangle that does not fit wholly inside the image is dropped, not cut. The bytes replace
// what was there, and srcPitch may be larger than w.
void SoftImage::WriteCoverage(int x, int y, int w, int h, const uint8_t* src, int srcPitch) {
    if (format_ != Format::Coverage || x < 0 || y < 0 || x + w > width_ || y + h > height_) return;
    // Rows are added as glyphs reach them: an atlas holding a few sizes of text stays small.
    const size_t need = size_t(y + h) * size_t(width_);
    if (coverage_.size() < need) {
        // Capacity at least doubles, so adding a few rows at a time does not move all the stored
        // rows each time: with 20,480 bytes held, a need of 25,600 reserves 40,960.
        if (coverage_.capacity() < need) coverage_.reserve(std::max(need, coverage_.capacity() * 2));
        coverage_.resize(need, 0);
    }
    for (int row = 0; row < h; ++row)
        std::memcpy(coverage_.data() + size_t(y + row) * size_t(width_) + size_t(x), src + size_t(row) * size_t(srcPitch),
                    size_t(w));
}

// The first call converts the whole picture and later calls only look up a row, so pixels changed
// after that are not picked up. The rows are packed at width_, not at pitch_, which the samplers
// rely on when they step down a row by the picture's width. Only an Argb image gets these pixels.
const uint32_t* SoftImage::premultipliedRow(int y) const {
    if (premultiplied_.empty() && format_ == Format::Argb) {
        premultiplied_.resize(size_t(width_) * size_t(height_));
        for (int row = 0; row < height_; ++row) {
            const uint32_t* src = argbRow(row);
            uint32_t* dst = premultiplied_.data() + size_t(row) * size_t(width_);
            for (int x = 0; x < width_; ++x) {
                // The weight stretches alpha 0..255 to 0..256, so that the shift by 8 leaves
                // opaque colours exactly as they were. Alpha 255 gives 256; alpha 128 gives 129,
                // and a channel of 200 becomes 200 * 129 >> 8 = 100.
                const uint32_t p = src[x], a = p >> 24, w = a + (a >> 7);
                const uint32_t rb = (((p & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
                const uint32_t g = ((((p >> 8) & 0xFFu) * w) >> 8) << 8;
                dst[x] = (p & 0xFF000000u) | rb | g;
            }
        }
    }
    return premultiplied_.data() + size_t(y) * size_t(width_);
}

// Counts what this object allocated itself, by capacity. The borrowed ARGB pixels are left out, as
// their memory belongs to whatever keep_ holds.
size_t SoftImage::bytes() const {
    return premultiplied_.capacity() * 4 + coverage_.capacity() + runs_.capacity() * sizeof(Run) + rowRuns_.capacity() * sizeof(uint32_t);
}

// Splits each row into stretches to copy, to blend or to skip, so Copy need not test every pixel.
// Take 20 clear, 2 partial, 60 solid, 2 partial, 5 clear, 3 partial and 20 clear pixels: the
// 5-pixel gap turns partial and joins its neighbours, leaving [20,22) blended, [22,82) solid and
// [82,92) blended. A fully clear row gets no runs. Run ends are stored in 16 bits, which bounds
// the width at 65,535.
void SoftImage::FindRuns() {
    // Joined into their neighbours: solid runs too short to be worth a copy of their own, and
    // clear gaps too short to be worth skipping (blending them changes nothing).
    constexpr int kShortSolid = 16, kShortGap = 8;
    // One entry more than there are rows: row y owns the runs from rowRuns_[y] up to rowRuns_[y +
    // 1], and the extra entry, filled in last, closes the final row.
    rowRuns_.assign(size_t(height_) + 1, 0);
    struct Raw {
        int x0, x1;
        int kind;  // 0 clear, 1 solid, 2 partial
    };
    std::vector<Raw> raw;
    for (int y = 0; y < height_; ++y) {
        rowRuns_[size_t(y)] = uint32_t(runs_.size());
        const uint32_t* row = argbRow(y);
        raw.clear();
        for (int x = 0; x < width_;) {
            const uint32_t a = row[x] >> 24;
            const int kind = a == 0 ? 0 : a == 255 ? 1 : 2;
            int e = x + 1;
            while (e < width_) {
                const uint32_t b = row[e] >> 24;
                if ((b == 0 ? 0 : b == 255 ? 1 : 2) != kind) break;
                ++e;
            }
            raw.push_back({x, e, kind});
            x = e;
        }
        for (size_t i = 0; i < raw.size(); ++i) {
            Raw& r = raw[i];
            // Clear margins at either end of a row stay clear however short, since skipping them
            // costs no extra run. Only a gap between two stretches can be worth absorbing.
            const bool inner = i > 0 && i + 1 < raw.size();
            if ((r.kind == 1 && r.x1 - r.x0 < kShortSolid) || (r.kind == 0 && inner && r.x1 - r.x0 < kShortGap)) r.kind = 2;
        }
        for (const Raw& r : raw) {
            if (r.kind == 0) continue;
            const bool solid = r.kind == 1;
            // The size test keeps a run from being joined to the row above: if that row's last run
            // ended at 40 and this row's first begins at 40, the ends match though the runs are
            // unrelated. Two solid stretches never touch, so only blended ones are joined.
            if (!runs_.empty() && runs_.size() > rowRuns_[size_t(y)] && runs_.back().x1 == r.x0 && !solid &&
                !runs_.back().solid) {
                runs_.back().x1 = uint16_t(r.x1);
                continue;
            }
            runs_.push_back({uint16_t(r.x0), uint16_t(r.x1), solid});
        }
    }
    rowRuns_[size_t(height_)] = uint32_t(runs_.size());
    runs_.shrink_to_fit();
}

// Gives a default-constructed target unless the surface has pixels in memory, 4 bytes each, with
// red, green and blue where the blenders expect them. The alpha mask is not looked at, so a
// surface with an unused top byte is accepted too.
SoftTarget SoftTarget::Of(SDL_Surface* s) {
    SoftTarget t;
    if (!s || !s->pixels || s->format->BytesPerPixel != 4 || s->format->Rmask != 0x00FF0000u ||
        s->format->Gmask != 0x0000FF00u || s->format->Bmask != 0x000000FFu)
        return t;
    t.pixels = static_cast<uint32_t*>(s->pixels);
    t.pitch = s->pitch / 4;
    t.width = s->w;
    t.height = s->h;
    return t;
}

namespace soft {
namespace {

// x / 255 rounded, for x up to 255 * 255 + 255.
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// The colour and alpha multiplier of a call; white and opaque multiplies nothing.
struct Mod {
    uint32_t r = 255, g = 255, b = 255, a = 255;
    bool plain() const { return r == 255 && g == 255 && b == 255 && a == 255; }
    // With the alpha multiplier at 255 a solid texel stays solid whatever the tint, so solid runs
    // can still be written without blending.
    bool colourOnly() const { return a == 255; }
};

// For straight alpha: the alpha multiplier touches alpha alone and leaves colour as it is. An
// opaque texel under a multiplier of 128 gets alpha 128 and keeps its full colour, which Over then
// weighs.
inline uint32_t Modulate(uint32_t s, const Mod& m) {
    const uint32_t a = Div255((s >> 24) * m.a);
    const uint32_t r = Div255(((s >> 16) & 0xFF) * m.r);
    const uint32_t g = Div255(((s >> 8) & 0xFF) * m.g);
    const uint32_t b = Div255((s & 0xFF) * m.b);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Straight-alpha "over": colour s·a + d·(1 − a), alpha a + d_a·(1 − a).
inline uint32_t Over(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    const uint32_t ia = 255 - a;
    const uint32_t r = Div255(((s >> 16) & 0xFF) * a + ((d >> 16) & 0xFF) * ia);
    const uint32_t g = Div255(((s >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * ia);
    const uint32_t b = Div255((s & 0xFF) * a + (d & 0xFF) * ia);
    const uint32_t da = a + Div255((d >> 24) * ia);
    return (da << 24) | (r << 16) | (g << 8) | b;
}

#if defined(__SSE2__)
// The scalar rounding in eight unsigned 16-bit lanes. It fits with little to spare: the largest
// input, 255 * 255 = 65,025, grows to 65,153 and then 65,407, still below 65,536.
inline __m128i Div255x8(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
// Four pixels of "over" in 16-bit lanes (a pixel's B, G, R, A in lanes 0..3 of each half).
inline __m128i Over8(__m128i s, __m128i d) {
    // Shuffle 0xFF repeats lane 3 of each pixel, its alpha, over all four of the pixel's lanes, so
    // every channel is multiplied by its own pixel's alpha.
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    // The alpha lane becomes 255·a + d_a·(255 − a): the source's alpha counts as opaque there.
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i s1 = _mm_or_si128(_mm_andnot_si128(_mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0), s), alphaLane);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return Div255x8(_mm_add_epi16(_mm_mullo_epi16(s1, a), _mm_mullo_epi16(d, ia)));
}
inline __m128i Over4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Over8(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = Over8(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    return _mm_packus_epi16(lo, hi);
}
// The multipliers in mod16 must lie in the order of the pixel bytes, B, G, R, A from the lowest
// lane up. The callers list them from the highest lane down, as _mm_set_epi16 takes them.
inline __m128i Modulate4(__m128i s, __m128i mod16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), mod16));
    const __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), mod16));
    return _mm_packus_epi16(lo, hi);
}
#endif

// d[i] = s[i] (modulated) over d[i].
template <bool kMod>
void BlendRow(uint32_t* d, const uint32_t* s, int n, const Mod& m) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    const __m128i mod16 = _mm_set_epi16(short(m.a), short(m.r), short(m.g), short(m.b), short(m.a), short(m.r),
                                        short(m.g), short(m.b));
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if constexpr (kMod) sv = Modulate4(sv, mod16);
        const __m128i sa = _mm_and_si128(sv, alpha);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(sa, alpha));
        // Four opaque pixels need no look at the destination and four clear ones need no write.
        // The test comes after modulation, since a multiplier below 255 turns opaque texels into
        // partial ones.
        if (opaque == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, _mm_setzero_si128())) == 0xFFFF) continue;
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Over4(sv, dv));
    }
#endif
    for (; i < n; ++i) d[i] = Over(kMod ? Modulate(s[i], m) : s[i], d[i]);
}

// d[i] = premultiplied s[i] (modulated) over d[i]: what filtered samples are blended as, so the
// clear texels around a picture's edge add no colour of their own.
void BlendRowPremultipliedSse2(uint32_t* d, const uint32_t* s, int n, const Mod& m) {
    // Colour is scaled by the alpha multiplier too, as the alpha it is premultiplied with.
    const uint32_t mr = Div255(m.r * m.a), mg = Div255(m.g * m.a), mb = Div255(m.b * m.a);
    const bool plain = m.plain();
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod16 = _mm_set_epi16(short(m.a), short(mr), short(mg), short(mb), short(m.a), short(mr), short(mg),
                                        short(mb));
    const __m128i full = _mm_set1_epi16(255);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (!plain) sv = Modulate4(sv, mod16);
        const __m128i sa = _mm_and_si128(sv, alpha);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, alpha)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) continue;
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        auto half = [&](__m128i s16, __m128i d16) {
            const __m128i ia = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF));
            return _mm_add_epi16(s16, Div255x8(_mm_mullo_epi16(d16, ia)));
        };
        const __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        uint32_t v = s[i];
        if (!plain) v = Modulate(v, Mod{mr, mg, mb, m.a});
        const uint32_t ia = 255 - (v >> 24), t = d[i];
        // The source is added unweighted, so rounding could lift a sum over 255. The clamp keeps
        // it from spilling into the next channel, as the saturating pack does in the SSE2 loop.
        const uint32_t a = std::min<uint32_t>(255, (v >> 24) + Div255((t >> 24) * ia));
        const uint32_t r = std::min<uint32_t>(255, ((v >> 16) & 0xFF) + Div255(((t >> 16) & 0xFF) * ia));
        const uint32_t g = std::min<uint32_t>(255, ((v >> 8) & 0xFF) + Div255(((t >> 8) & 0xFF) * ia));
        const uint32_t b = std::min<uint32_t>(255, (v & 0xFF) + Div255((t & 0xFF) * ia));
        d[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

// A texel premultiplied by its alpha, channels paired in 16-bit halves: (a, g) and (r, b).
inline void Premultiplied(uint32_t p, uint32_t& ag, uint32_t& rb) {
    const uint32_t a = p >> 24, w = a + (a >> 7);
    rb = (((p & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    ag = ((((p >> 8) & 0x000000FFu) * w) >> 8) | (a << 16);
}

// The picture between the four texels around a point (fx, fy out of 256), premultiplied.
inline uint32_t Bilinear(const SoftImage& img, int x0, int y0, uint32_t fx, uint32_t fy) {
    const int w = img.width(), h = img.height();
    const int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
    const uint32_t* ra = img.argbRow(std::clamp(y0, 0, h - 1));
    const uint32_t* rb = img.argbRow(std::clamp(y0 + 1, 0, h - 1));
    uint32_t ag[4], br[4];
    Premultiplied(ra[xa], ag[0], br[0]);
    Premultiplied(ra[xb], ag[1], br[1]);
    Premultiplied(rb[xa], ag[2], br[2]);
    Premultiplied(rb[xb], ag[3], br[3]);
    // The four weights always sum to 65,536. With fx = 64 and fy = 128 they are 24,576, 8,192,
    // 24,576 and 8,192, so the left column counts three times as much as the right.
    const uint32_t w00 = (256 - fx) * (256 - fy), w01 = fx * (256 - fy), w10 = (256 - fx) * fy, w11 = fx * fy;
    // Weights sum to 65536, too much for a paired channel to keep to its half: the halves are
    // summed apart.
    auto mix = [&](const uint32_t* v) {
        const uint64_t hiSum = uint64_t((v[0] >> 16) & 0xFF) * w00 + uint64_t((v[1] >> 16) & 0xFF) * w01 +
                               uint64_t((v[2] >> 16) & 0xFF) * w10 + uint64_t((v[3] >> 16) & 0xFF) * w11;
        const uint64_t loSum = uint64_t(v[0] & 0xFF) * w00 + uint64_t(v[1] & 0xFF) * w01 + uint64_t(v[2] & 0xFF) * w10 +
                               uint64_t(v[3] & 0xFF) * w11;
        return (uint32_t((hiSum + 32768) >> 16) << 16) | uint32_t((loSum + 32768) >> 16);
    };
    const uint32_t ags = mix(ag), rbs = mix(br);
    return ((ags >> 16) << 24) | ((rbs >> 16) << 16) | ((ags & 0xFF) << 8) | (rbs & 0xFF);
}

#if defined(__SSE2__)
// The same from the premultiplied pixels, when the four texels lie inside the picture: both
// pairs are read as one 64-bit word each and mixed in 16-bit lanes.
inline uint32_t BilinearInside(const uint32_t* at, size_t stride, uint32_t fx, uint32_t fy) {
    uint64_t a, b;
    std::memcpy(&a, at, 8);
    std::memcpy(&b, at + stride, 8);
    if (a == b && uint32_t(a) == uint32_t(a >> 32)) return uint32_t(a);  // four alike: clear, or flat
    const __m128i zero = _mm_setzero_si128();
    const __m128i va = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(a)), zero);
    const __m128i vb = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(b)), zero);
    const __m128i wy = _mm_set1_epi16(short(fy)), iwy = _mm_set1_epi16(short(256 - fy));
    const __m128i col = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(va, iwy), _mm_mullo_epi16(vb, wy)), 8);
    // Lanes 0–3 hold the left column, 4–7 the right.
    const __m128i right = _mm_unpackhi_epi64(col, col);
    const __m128i wx = _mm_set1_epi16(short(fx)), iwx = _mm_set1_epi16(short(256 - fx));
    const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(col, iwx), _mm_mullo_epi16(right, wx)), 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero)));
}
#endif

// A row of a turned picture: each pixel mixed from the four texels around its centre, the
// texel position stepping by (du, dv) in 16.16 fixed point.
void SampleRowPlain(const SoftImage& img, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
    const int tw = img.width(), th = img.height();
    const uint32_t* pm = img.premultipliedRow(0);
    const size_t stride = size_t(tw);
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        // The shift rounds towards minus infinity, which keeps the fraction positive left of the
        // picture too: -0.25 is -16,384, giving texel -1 and a fraction of 192 out of 256, that is
        // -1 + 0.75.
        const int tx = int(u >> 16), ty = int(v >> 16);
        const uint32_t fx = uint32_t(u >> 8) & 0xFF, fy = uint32_t(v >> 8) & 0xFF;
#if defined(__SSE2__)
        // As unsigned numbers, negative positions become huge and fail the same comparison. The
        // bound is tw - 1 because texel tx + 1 is read as well; a picture one texel wide or high
        // therefore goes through Bilinear throughout.
        if (unsigned(tx) < unsigned(tw - 1) && unsigned(ty) < unsigned(th - 1)) {
            out[i] = BilinearInside(pm + size_t(ty) * stride + size_t(tx), stride, fx, fy);
            continue;
        }
#endif
        (void)pm;
        out[i] = Bilinear(img, tx, ty, fx, fy);
    }
}

#if defined(QUORREL_AVX2)
// The same with SSSE3's byte multiply-adds: each pair of texels is mixed in one instruction,
// with weights out of 64.
__attribute__((target("ssse3"))) void SampleRowSsse3(const SoftImage& img, int64_t u, int64_t v, int64_t du,
                                                       int64_t dv, int n, uint32_t* out) {
    const int tw = img.width(), th = img.height();
    const uint32_t* pm = img.premultipliedRow(0);
    const size_t stride = size_t(tw);
    // (left b, right b, left g, right g, …) from (left b g r a, right b g r a) in 16-bit lanes.
    const __m128i pairUp = _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m128i round = _mm_set1_epi32(2048);
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        const int tx = int(u >> 16), ty = int(v >> 16);
        if (!(unsigned(tx) < unsigned(tw - 1) && unsigned(ty) < unsigned(th - 1))) {
            out[i] = Bilinear(img, tx, ty, uint32_t(u >> 8) & 0xFF, uint32_t(v >> 8) & 0xFF);
            continue;
        }
        const uint32_t* at = pm + size_t(ty) * stride + size_t(tx);
        uint64_t a, b;
        std::memcpy(&a, at, 8);
        std::memcpy(&b, at + stride, 8);
        // Four texels alike (clear, or inside a flat area of the drawing): nothing to mix.
        if (a == b && uint32_t(a) == uint32_t(a >> 32)) {
            out[i] = uint32_t(a);
            continue;
        }
        // Six bits of fraction, because the byte multiply-add takes its weights as signed bytes
        // and adds into signed 16-bit lanes: 64 fits, and 255 * 64 = 16,320 does too. The second
        // mix brings the total weight to 64 * 64 = 4096, so adding 2048 and shifting by 12 rounds,
        // and a flat 255 stays 255.
        const int fx = int((u >> 10) & 0x3F), fy = int((v >> 10) & 0x3F);
        // Top and bottom bytes side by side, times (64 − fy, fy): both columns mixed down.
        const __m128i tb = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(a)), _mm_cvtsi64_si128(int64_t(b)));
        const __m128i col = _mm_maddubs_epi16(tb, _mm_set1_epi16(short((fy << 8) | (64 - fy))));
        // Left and right side by side, times (64 − fx, fx): the pixel, out of 4096.
        const __m128i lr = _mm_shuffle_epi8(col, pairUp);
        const __m128i px = _mm_madd_epi16(lr, _mm_set1_epi32((fx << 16) | (64 - fx)));
        const __m128i bytes = _mm_srli_epi32(_mm_add_epi32(px, round), 12);
        out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(bytes, bytes), bytes)));
    }
}
// The detection is started by hand because these initialisers run during static initialisation,
// possibly before the runtime has done it. The kCpu values keep what the processor can do, while
// the kHas flags say what to use and may be switched off and on again.
const bool kCpuSsse3 = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
bool kHasSsse3 = kCpuSsse3;
const bool kCpuAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
bool kHasAvx2 = kCpuAvx2;

// Eight pixels at a time with AVX2: the texel pairs of each pixel gathered, both columns mixed
// down with byte multiply-adds, then across; the same arithmetic as the SSSE3 row, so the
// same pixels.
// Two pixels, one a lane: their texels top and bottom side by side, the weights of the pixels
// `sel` picks.
__attribute__((target("avx2"))) inline __m256i MixTwo(__m256i tb, __m256i wy, __m256i wx, __m256i sel, __m256i pairUp,
                                                        __m256i round) {
    const __m256i col = _mm256_maddubs_epi16(tb, _mm256_permutevar8x32_epi32(wy, sel));
    const __m256i px = _mm256_madd_epi16(_mm256_shuffle_epi8(col, pairUp), _mm256_permutevar8x32_epi32(wx, sel));
    return _mm256_srli_epi32(_mm256_add_epi32(px, round), 12);
}
__attribute__((target("avx2"))) inline __m128i MixFour(__m256i top, __m256i bottom, __m256i wy, __m256i wx) {
    const __m256i pairUp = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3,
                                            10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i round = _mm256_set1_epi32(2048);
    // Lanes hold pixels (0, 2) in the low halves' order and (1, 3) in the high.
    const __m256i lo = _mm256_unpacklo_epi8(top, bottom), hi = _mm256_unpackhi_epi8(top, bottom);
    const __m256i p02 = MixTwo(lo, wy, wx, _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2), pairUp, round);
    const __m256i p13 = MixTwo(hi, wy, wx, _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3), pairUp, round);
    // Packing works within each 128-bit lane, which puts the pixels back in order: the first lane
    // receives pixels 0 and 1, the second 2 and 3.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(p02, p13), _mm256_setzero_si256());
    // Pixels 0, 1 sit in the low quarter, 2, 3 in the third.
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
}

// Handles groups of eight whose texels all lie inside the picture, and leaves other groups and the
// end of the row to SampleRowSsse3. Both use the same weights and rounding, so the hand-over does
// not show in the pixels.
__attribute__((target("avx2"))) void SampleRowAvx2(const SoftImage& img, int64_t u, int64_t v, int64_t du, int64_t dv,
                                                     int n, uint32_t* out) {
    const int tw = img.width(), th = img.height();
    const uint32_t* pm = img.premultipliedRow(0);
    const auto* base = reinterpret_cast<const long long*>(pm);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i maxX = _mm256_set1_epi32(tw - 1), maxY = _mm256_set1_epi32(th - 1), none = _mm256_set1_epi32(-1);
    const __m256i stride = _mm256_set1_epi32(tw), sixtyFour = _mm256_set1_epi32(64), six = _mm256_set1_epi32(0x3F);
    int i = 0;
    // 16.16 positions fit 32-bit lanes for pictures up to 32,767 texels a side.
    const bool fits = tw < 32768 && th < 32768 && std::llabs(du) < (int64_t(1) << 27) && std::llabs(dv) < (int64_t(1) << 27);
    for (; fits && i + 8 <= n; i += 8, u += 8 * du, v += 8 * dv) {
        // 2^30 is texel 16,384 in 16.16. Once a position gets that far, the remaining pixels go to
        // the SSSE3 row, which counts in 64 bits.
        if (std::llabs(u) >= (int64_t(1) << 30) || std::llabs(v) >= (int64_t(1) << 30)) break;
        const __m256i uv = _mm256_add_epi32(_mm256_set1_epi32(int(u)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(int(du))));
        const __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(int(v)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(int(dv))));
        const __m256i tx = _mm256_srai_epi32(uv, 16), ty = _mm256_srai_epi32(vv, 16);
        const __m256i inside = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(tx, none), _mm256_cmpgt_epi32(maxX, tx)),
            _mm256_and_si256(_mm256_cmpgt_epi32(ty, none), _mm256_cmpgt_epi32(maxY, ty)));
        // One pixel outside sends all eight to the slower row, which checks each by itself. The
        // gathers below read a right and a lower neighbour, so they must not run for such a group.
        if (uint32_t(_mm256_movemask_epi8(inside)) != 0xFFFFFFFFu) {
            SampleRowSsse3(img, u, v, du, dv, 8, out + i);  // at the picture's edge
            continue;
        }
        const __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(ty, stride), tx);
        const __m256i below = _mm256_add_epi32(idx, stride);
        const __m256i fy = _mm256_and_si256(_mm256_srai_epi32(vv, 10), six), fx = _mm256_and_si256(_mm256_srai_epi32(uv, 10), six);
        // (64 − f, f) as byte pairs for the columns, as 16-bit pairs across.
        const __m256i wy16 = _mm256_or_si256(_mm256_slli_epi32(fy, 8), _mm256_sub_epi32(sixtyFour, fy));
        const __m256i wy = _mm256_or_si256(wy16, _mm256_slli_epi32(wy16, 16));
        const __m256i wx = _mm256_or_si256(_mm256_slli_epi32(fx, 16), _mm256_sub_epi32(sixtyFour, fx));
        // The index counts texels (scale 4) while each fetch takes 8 bytes, so one fetch brings a
        // texel and its right neighbour. A gather returns four such pairs, hence separate ones for
        // pixels 0 to 3 and 4 to 7.
        const __m256i t0 = _mm256_i32gather_epi64(base, _mm256_castsi256_si128(idx), 4);
        const __m256i b0 = _mm256_i32gather_epi64(base, _mm256_castsi256_si128(below), 4);
        const __m256i t1 = _mm256_i32gather_epi64(base, _mm256_extracti128_si256(idx, 1), 4);
        const __m256i b1 = _mm256_i32gather_epi64(base, _mm256_extracti128_si256(below, 1), 4);
        const __m256i wyLo = _mm256_permutevar8x32_epi32(wy, _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3));
        const __m256i wxLo = _mm256_permutevar8x32_epi32(wx, _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3));
        // MixFour looks up weights at positions 0 to 3, so those of pixels 4 to 7 are moved down
        // there.
        const __m256i wyHi = _mm256_permutevar8x32_epi32(wy, _mm256_setr_epi32(4, 5, 6, 7, 4, 5, 6, 7));
        const __m256i wxHi = _mm256_permutevar8x32_epi32(wx, _mm256_setr_epi32(4, 5, 6, 7, 4, 5, 6, 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), MixFour(t0, b0, wyLo, wxLo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), MixFour(t1, b1, wyHi, wxHi));
    }
    if (i < n) SampleRowSsse3(img, u, v, du, dv, n - i, out + i);
}
#endif

// Writes n premultiplied pixels to out by the widest method the flags allow. SampleRowPlain keeps
// 8 bits of fraction and the other two keep 6, so a pixel may differ slightly between them.
void SampleRow(const SoftImage& img, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
#if defined(QUORREL_AVX2)
    if (kHasAvx2) return SampleRowAvx2(img, u, v, du, dv, n, out);
    if (kHasSsse3) return SampleRowSsse3(img, u, v, du, dv, n, out);
#endif
    SampleRowPlain(img, u, v, du, dv, n, out);
}

inline uint8_t BilinearCoverage(const SoftImage& img, int x0, int y0, uint32_t fx, uint32_t fy) {
    const int w = img.width(), h = img.height();
    const int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
    const uint8_t* ra = img.coverageRow(std::clamp(y0, 0, h - 1));
    const uint8_t* rb = img.coverageRow(std::clamp(y0 + 1, 0, h - 1));
    // Both directions are mixed before the single rounding. The largest sum, 255 * 65,536 plus
    // 32,768, fits 32 bits and still yields 255.
    const uint32_t top = ra[xa] * (256 - fx) + ra[xb] * fx, bottom = rb[xa] * (256 - fx) + rb[xb] * fx;
    return uint8_t((top * (256 - fy) + bottom * fy + 32768) >> 16);
}

#if defined(QUORREL_AVX2)
// The same blends eight pixels at a time, on processors that have AVX2 (chosen at run time).
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i x) {
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}
__attribute__((target("avx2"))) inline __m256i Over16(__m256i s, __m256i d) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i laneA = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    const __m256i s1 = _mm256_or_si256(_mm256_andnot_si256(laneA, s), _mm256_and_si256(laneA, _mm256_set1_epi16(255)));
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(s1, a), _mm256_mullo_epi16(d, ia)));
}
// The sum may pass 255 here; the caller's saturating pack brings it back.
__attribute__((target("avx2"))) inline __m256i PremultipliedOver16(__m256i s16, __m256i d16, __m256i full) {
    const __m256i ia = _mm256_sub_epi16(full, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF));
    return _mm256_add_epi16(s16, Div255x16(_mm256_mullo_epi16(d16, ia)));
}
// Straight alpha, or premultiplied (kPremultiplied: s + d·(1 − a)).
template <bool kMod, bool kPremultiplied = false>
__attribute__((target("avx2"))) void BlendRowAvx2(uint32_t* d, const uint32_t* s, int n, const Mod& m) {
    int i = 0;
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mod16 = _mm256_set_epi16(short(m.a), short(m.r), short(m.g), short(m.b), short(m.a), short(m.r),
                                           short(m.g), short(m.b), short(m.a), short(m.r), short(m.g), short(m.b),
                                           short(m.a), short(m.r), short(m.g), short(m.b));
    for (; i + 8 <= n; i += 8) {
        __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if constexpr (kMod) {
            const __m256i lo = Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), mod16));
            const __m256i hi = Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), mod16));
            sv = _mm256_packus_epi16(lo, hi);
        }
        const __m256i sa = _mm256_and_si256(sv, alpha);
        if (uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, alpha))) == 0xFFFFFFFFu) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), sv);
            continue;
        }
        if (uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, zero))) == 0xFFFFFFFFu) continue;
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // Unpacking and packing both work within 128-bit lanes, so the pack undoes the unpack and
        // the pixels keep their order.
        const __m256i sl = _mm256_unpacklo_epi8(sv, zero), dl = _mm256_unpacklo_epi8(dv, zero);
        const __m256i sh = _mm256_unpackhi_epi8(sv, zero), dh = _mm256_unpackhi_epi8(dv, zero);
        const __m256i full = _mm256_set1_epi16(255);
        const __m256i lo = kPremultiplied ? PremultipliedOver16(sl, dl, full) : Over16(sl, dl);
        const __m256i hi = kPremultiplied ? PremultipliedOver16(sh, dh, full) : Over16(sh, dh);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    if (i >= n) return;
    if constexpr (kPremultiplied) BlendRowPremultipliedSse2(d + i, s + i, n - i, m);
    else BlendRow<kMod>(d + i, s + i, n - i, m);
}
// One colour over a row: its share of each channel is worked out once.
__attribute__((target("avx2"))) void BlendColourAvx2(uint32_t* d, int n, uint32_t colour) {
    const uint32_t a = colour >> 24, ia = 255 - a;
    const __m256i zero = _mm256_setzero_si256();
    // Products up to 65,025 look negative once cast to short, but multiplying, adding and the
    // logical shift treat the bits as unsigned. The alpha lane holds 255 * a, so that it yields a
    // plus the destination's share, as in Over.
    const __m256i srcPart = _mm256_set_epi16(
        short(255 * a), short(((colour >> 16) & 0xFF) * a), short(((colour >> 8) & 0xFF) * a), short((colour & 0xFF) * a),
        short(255 * a), short(((colour >> 16) & 0xFF) * a), short(((colour >> 8) & 0xFF) * a), short((colour & 0xFF) * a),
        short(255 * a), short(((colour >> 16) & 0xFF) * a), short(((colour >> 8) & 0xFF) * a), short((colour & 0xFF) * a),
        short(255 * a), short(((colour >> 16) & 0xFF) * a), short(((colour >> 8) & 0xFF) * a), short((colour & 0xFF) * a));
    const __m256i w = _mm256_set1_epi16(short(ia));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i lo = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), w), srcPart));
        const __m256i hi = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), w), srcPart));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) d[i] = Over(colour, d[i]);
}
// Premultiplied pixels: colour s + d·(1 − a).
__attribute__((target("avx2"))) void BlendRowPremultipliedAvx2(uint32_t* d, const uint32_t* s, int n, const Mod& m) {
    if (!m.plain()) return BlendRowPremultipliedSse2(d, s, n, m);  // tinted turned pictures are few
    BlendRowAvx2<false, true>(d, s, n, m);
}
#endif

void BlendRowPremultiplied(uint32_t* d, const uint32_t* s, int n, const Mod& m) {
#if defined(QUORREL_AVX2)
    if (kHasAvx2) return BlendRowPremultipliedAvx2(d, s, n, m);
#endif
    BlendRowPremultipliedSse2(d, s, n, m);
}

// Blends straight-alpha pixels over d, choosing between the tinted and untinted loops once per
// row. The premultiplied rows from SampleRow must go to BlendRowPremultiplied instead, or their
// colour would be weighed by alpha twice.
void BlendRowAny(uint32_t* d, const uint32_t* s, int n, const Mod& m) {
#if defined(QUORREL_AVX2)
    if (kHasAvx2) {
        if (m.plain()) BlendRowAvx2<false>(d, s, n, m);
        else BlendRowAvx2<true>(d, s, n, m);
        return;
    }
#endif
    if (m.plain()) BlendRow<false>(d, s, n, m);
    else BlendRow<true>(d, s, n, m);
}

void BlendColour(uint32_t* d, int n, uint32_t colour) {
#if defined(QUORREL_AVX2)
    if (kHasAvx2) return BlendColourAvx2(d, n, colour);
#endif
    // Without AVX2 the colour is laid out as a short row of pixels and blended in pieces: 150
    // pixels go as 64, 64 and 22.
    uint32_t row[64];
    std::fill_n(row, 64, colour);
    for (int x = 0; x < n; x += 64) BlendRow<false>(d + x, row, std::min(64, n - x), Mod{});
}

// d[i] = s[i] (modulated), replacing what was there.
void CopyRow(uint32_t* d, const uint32_t* s, int n, const Mod& m) {
    if (m.plain()) {
        std::memcpy(d, s, size_t(n) * 4);
        return;
    }
    for (int i = 0; i < n; ++i) d[i] = Modulate(s[i], m);
}

// Coverage in the call's colour: the alpha is coverage × the colour's alpha.
void CoverageRow(uint32_t* d, const uint8_t* c, int n, const Mod& m, uint32_t* scratch) {
    const uint32_t rgb = (m.r << 16) | (m.g << 8) | m.b;
    int i = 0;
    while (i < n) {
        // Glyph rows are mostly clear: skip those stretches before building pixels.
        while (i < n && c[i] == 0) ++i;
        int e = i;
        while (e < n && c[e] != 0) ++e;
        for (int k = i; k < e; ++k) scratch[k - i] = (uint32_t(c[k]) << 24) | rgb;
        if (e > i) {
            Mod alphaOnly;
            // The colour is already in the pixels, so only its alpha is left to multiply in.
            // Coverage 128 with a colour alpha of 128 blends at 64.
            alphaOnly.a = m.a;
            BlendRowAny(d + i, scratch, e - i, alphaOnly);
        }
        i = e;
    }
}

Mod ModOf(SDL_Color c) { return {c.r, c.g, c.b, c.a}; }

// Pixels whose centres lie in [a, b).
// Rounding without a call into the maths library (SSE2 has no rounding instruction).
inline int Ceil(float a) {
    const int i = int(a);
    return i + (float(i) < a);
}
inline int64_t Floor(double a) {
    const int64_t i = int64_t(a);
    return i - (double(i) > a);
}
inline int FirstPixel(float a) { return Ceil(a - 0.5f); }

}  // namespace

// Changes the choice for every later call in the process. Passing false returns to what the
// processor was found to support, not blindly to AVX2.
void UseSse2Only(bool on) {
#if defined(QUORREL_AVX2)
    kHasAvx2 = kCpuAvx2 && !on;
    kHasSsse3 = kCpuSsse3 && !on;
#else
    (void)on;
#endif
}

void Fill(const SoftTarget& t, const PixelRect& clip, const SDL_FRect& dst, SDL_Color color, SDL_BlendMode mode) {
    // The edges are rounded, not the size, so rectangles that touch still touch in pixels: x 10.4
    // with width 5.2 covers 10 to 16, and a neighbour beginning at 15.6 starts at 16.
    PixelRect r{int(std::lround(dst.x)), int(std::lround(dst.y)), int(std::lround(dst.x + dst.w)),
                int(std::lround(dst.y + dst.h))};
    r = r & clip & PixelRect{0, 0, t.width, t.height};
    if (r.empty()) return;
    const uint32_t px = (uint32_t(color.a) << 24) | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | color.b;
    // An opaque colour hides what is under it, so it is stored directly in either mode. In the
    // NONE mode the colour's alpha is stored as given.
    if (mode == SDL_BLENDMODE_NONE || color.a == 255) {
        for (int y = r.y0; y < r.y1; ++y) std::fill_n(t.pixels + size_t(y) * size_t(t.pitch) + size_t(r.x0), r.x1 - r.x0, px);
        return;
    }
    if (color.a == 0) return;
    for (int y = r.y0; y < r.y1; ++y) BlendColour(t.pixels + size_t(y) * size_t(t.pitch) + r.x0, r.x1 - r.x0, px);
}

void Copy(const SoftTarget& t, const PixelRect& clip, const SoftImage& image, const SDL_Rect& srcIn,
          const SDL_FRect& dst, SDL_Color modColor, SDL_BlendMode mode) {
    SDL_Rect src = srcIn;
    // The source cut to the image.
    {
        const int x0 = std::max(src.x, 0), y0 = std::max(src.y, 0);
        const int x1 = std::min(src.x + src.w, image.width()), y1 = std::min(src.y + src.h, image.height());
        if (x1 <= x0 || y1 <= y0) return;
        src = {x0, y0, x1 - x0, y1 - y0};
    }
    const Mod m = ModOf(modColor);
    // Fully transparent calls end here only when blending; when replacing, they still have pixels
    // to write.
    if (m.a == 0 && mode != SDL_BLENDMODE_NONE) return;
    const int dx0 = int(std::lround(dst.x)), dy0 = int(std::lround(dst.y));
    const int dw = int(std::lround(dst.x + dst.w)) - dx0, dh = int(std::lround(dst.y + dst.h)) - dy0;
    if (dw <= 0 || dh <= 0) return;
    const PixelRect area = PixelRect{dx0, dy0, dx0 + dw, dy0 + dh} & clip & PixelRect{0, 0, t.width, t.height};
    if (area.empty()) return;
    std::vector<uint32_t> scratchStore;
    // Rows up to 512 pixels use the stack, which spares small copies an allocation.
    uint32_t small[512];
    uint32_t* scratch = small;
    if (area.x1 - area.x0 > 512) {
        scratchStore.resize(size_t(area.x1 - area.x0));
        scratch = scratchStore.data();
    }
    const bool scaled = dw != src.w || dh != src.h;
    const bool blend = mode != SDL_BLENDMODE_NONE;

    if (!scaled) {
        // Adding the offset turns a target position into a source one: with src.x = 32 and dx0 =
        // 100 it is -68, so target pixel 110 reads column 42. Subtracting it from a run's ends
        // leads back to the target.
        const int offX = src.x - dx0, offY = src.y - dy0;
        for (int y = area.y0; y < area.y1; ++y) {
            uint32_t* drow = t.pixels + size_t(y) * size_t(t.pitch);
            const int sy = y + offY;
            const int sx0 = area.x0 + offX, sx1 = area.x1 + offX;
            if (image.format() == SoftImage::Format::Coverage) {
                // Coverage is blended whatever the mode, since its bytes are an opacity and hold
                // no colour to copy.
                CoverageRow(drow + area.x0, image.coverageRow(sy) + sx0, sx1 - sx0, m, scratch);
                continue;
            }
            const uint32_t* srow = image.argbRow(sy);
            if (!blend) {
                CopyRow(drow + area.x0, srow + sx0, sx1 - sx0, m);
                continue;
            }
            for (const SoftImage::Run* r = image.runsBegin(sy); r != image.runsEnd(sy); ++r) {
                // Runs span the full picture row, so each is cut to the columns wanted. The clear
                // pixels between runs are not visited at all.
                const int a = std::max<int>(r->x0, sx0), b = std::min<int>(r->x1, sx1);
                if (a >= b) continue;
                if (r->solid && m.colourOnly()) CopyRow(drow + (a - offX), srow + a, b - a, m);
                else BlendRowAny(drow + (a - offX), srow + a, b - a, m);
            }
        }
        return;
    }
    // Scaled: the nearest texel of each pixel's centre, gathered into a row, then drawn.
    const int n = area.x1 - area.x0;
    std::vector<int> columns(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Measured from the destination's own left edge, not from the clipped area, so drawing
        // only part of a picture picks the same texels as drawing it whole. Widening 4 texels to 8
        // pixels, pixel 3 has its centre at 7 half pixels and 7 * 4 / 16 gives column 1. The
        // columns are the same for every row and are worked out once.
        const int64_t px = int64_t(area.x0 + i - dx0) * 2 + 1;  // pixel centre, in half pixels
        columns[size_t(i)] = src.x + std::min(src.w - 1, int(px * src.w / (2 * int64_t(dw))));
    }
    std::vector<uint8_t> cov;
    for (int y = area.y0; y < area.y1; ++y) {
        uint32_t* drow = t.pixels + size_t(y) * size_t(t.pitch) + area.x0;
        // Rows are chosen as the columns are, in 64 bits so that the product cannot overflow.
        const int sy = src.y + std::min(src.h - 1, int((int64_t(y - dy0) * 2 + 1) * src.h / (2 * int64_t(dh))));
        if (image.format() == SoftImage::Format::Coverage) {
            const uint8_t* srow = image.coverageRow(sy);
            cov.resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) cov[size_t(i)] = srow[columns[size_t(i)]];
            CoverageRow(drow, cov.data(), n, m, scratch);
            continue;
        }
        const uint32_t* srow = image.argbRow(sy);
        for (int i = 0; i < n; ++i) scratch[i] = srow[columns[size_t(i)]];
        if (blend) BlendRowAny(drow, scratch, n, m);
        else CopyRow(drow, scratch, n, m);
    }
}

namespace {

struct Edge {
    // Endpoints ordered by y (then x): a shared edge is the same Edge in both its triangles, so
    // both find the same crossing on every row.
    float xa, ya, xb, yb, slope = 0;
    Edge(SDL_FPoint p, SDL_FPoint q) {
        if (q.y < p.y || (q.y == p.y && q.x < p.x)) std::swap(p, q);
        xa = p.x, ya = p.y, xb = q.x, yb = q.y;
        // A horizontal edge keeps slope 0 and avoids a division by zero. It is never used for a
        // crossing, as its range of rows is empty.
        if (yb > ya) slope = (xb - xa) / (yb - ya);
    }
    // Rows [ya, yb): the lower end belongs to the next edge down.
    bool Crosses(float yc) const { return yc >= ya && yc < yb; }
    float At(float yc) const { return xa + (yc - ya) * slope; }
};

// Fills one triangle row by row between the two edges that cross each row's pixel centres. row and
// cov are working memory owned by the caller, resized here and reused from triangle to triangle.
void Triangle(const SoftTarget& t, const PixelRect& clip, const SoftImage* image, const SDL_Vertex& v0,
              const SDL_Vertex& v1, const SDL_Vertex& v2, const Mod& m, bool blend, std::vector<uint32_t>& row,
              std::vector<uint8_t>& cov) {
    const SDL_FPoint p0 = v0.position, p1 = v1.position, p2 = v2.position;
    // Twice the signed area, so corners may run either way round. Written as a negated comparison,
    // the test turns away NaN coordinates along with triangles too thin to divide by.
    const double det = double(p1.x - p0.x) * double(p2.y - p0.y) - double(p2.x - p0.x) * double(p1.y - p0.y);
    if (!(std::fabs(det) > 1e-9)) return;
    const float ymin = std::min({p0.y, p1.y, p2.y}), ymax = std::max({p0.y, p1.y, p2.y});
    int y0 = std::max({FirstPixel(ymin), clip.y0, 0});
    int y1 = std::min({FirstPixel(ymax), clip.y1, t.height});
    if (y0 >= y1) return;
    const Edge edges[3] = {Edge(p0, p1), Edge(p1, p2), Edge(p2, p0)};
    // Texel coordinates as an affine function of the pixel: t(x, y) = A·x + B·y + C.
    double au = 0, bu = 0, cu = 0, av = 0, bv = 0, cv = 0;
    int tw = 1, th = 1;
    if (image) {
        tw = image->width();
        th = image->height();
        // Finds the plane through a value given at the three corners. For corners (0,0), (100,0),
        // (0,100) and a 50-texel-wide picture with u running 0, 50, 0, det is 10,000 and A = 50 *
        // 100 / 10,000 = 0.5: half a texel per pixel across and none down.
        auto solve = [&](double t0, double t1, double t2, double& A, double& B, double& C) {
            A = ((t1 - t0) * (p2.y - p0.y) - (t2 - t0) * (p1.y - p0.y)) / det;
            B = ((t2 - t0) * (p1.x - p0.x) - (t1 - t0) * (p2.x - p0.x)) / det;
            C = t0 - A * p0.x - B * p0.y;
        };
        solve(double(v0.tex_coord.x) * tw, double(v1.tex_coord.x) * tw, double(v2.tex_coord.x) * tw, au, bu, cu);
        solve(double(v0.tex_coord.y) * th, double(v1.tex_coord.y) * th, double(v2.tex_coord.y) * th, av, bv, cv);
    }
    const uint32_t colour = (m.a << 24) | (m.r << 16) | (m.g << 8) | m.b;
    for (int y = y0; y < y1; ++y) {
        const float yc = float(y) + 0.5f;
        float xs[3];
        int nx = 0;
        for (const Edge& e : edges)
            if (e.Crosses(yc)) xs[nx++] = e.At(yc);
        // As the lower end of each edge is left out, a row through a corner is not counted twice,
        // and a row inside the triangle meets exactly two edges.
        if (nx < 2) continue;
        const float xl = std::min(xs[0], xs[1]), xr = std::max(xs[0], xs[1]);
        const int x0 = std::max({FirstPixel(xl), clip.x0, 0});
        const int x1 = std::min({FirstPixel(xr), clip.x1, t.width});
        if (x0 >= x1) continue;
        const int n = x1 - x0;
        uint32_t* d = t.pixels + size_t(y) * size_t(t.pitch) + x0;
        if (!image) {
            if (blend && m.a != 255) BlendColour(d, n, colour);
            else std::fill_n(d, n, colour);
            continue;
        }
        // 16.16 fixed point along the row, from the texel centres: the four around each point
        // are mixed, so a turned picture keeps smooth edges.
        const double uc = au * (x0 + 0.5) + bu * yc + cu - 0.5, vc = av * (x0 + 0.5) + bv * yc + cv - 0.5;
        int64_t u = Floor(uc * 65536.0), v = Floor(vc * 65536.0);
        const int64_t du = int64_t(std::llround(au * 65536.0)), dv = int64_t(std::llround(av * 65536.0));
        row.resize(size_t(n));
        if (image->format() == SoftImage::Format::Coverage) {
            cov.resize(size_t(n));
            for (int i = 0; i < n; ++i, u += du, v += dv)
                cov[size_t(i)] = BilinearCoverage(*image, int(u >> 16), int(v >> 16), uint32_t(u >> 8) & 0xFF,
                                                  uint32_t(v >> 8) & 0xFF);
            // row serves as the scratch space here, which is why it is sized before the format is
            // looked at.
            CoverageRow(d, cov.data(), n, m, row.data());
            continue;
        }
        SampleRow(*image, u, v, du, dv, n, row.data());
        if (blend) {
            // SampleRow returns premultiplied pixels, so this blender is the one that fits;
            // BlendRowAny would darken soft edges.
            BlendRowPremultiplied(d, row.data(), n, m);
        } else {
            for (uint32_t& p : row) p = p | 0xFF000000u;  // replacing: no alpha to keep
            CopyRow(d, row.data(), n, m);
        }
    }
}

}  // namespace

void Triangles(const SoftTarget& t, const PixelRect& clip, const SoftImage* image, const SDL_Vertex* v, int count,
               const int* idx, int indexCount, SDL_Color modColor, SDL_BlendMode mode) {
    // Untextured triangles take the vertices' colour; textured ones the texture's modulation.
    Mod m = ModOf(modColor);
    if (count > 0) {
        // The first vertex's colour stands for the entire call, so vertices with different colours
        // need separate calls.
        const SDL_Color c = v[0].color;
        m.r = Div255(m.r * c.r), m.g = Div255(m.g * c.g), m.b = Div255(m.b * c.b), m.a = Div255(m.a * c.a);
    }
    if (m.a == 0 && mode != SDL_BLENDMODE_NONE) return;
    const bool blend = mode != SDL_BLENDMODE_NONE;
    std::vector<uint32_t> row;
    std::vector<uint8_t> cov;
    const int n = idx ? indexCount : count;
    for (int i = 0; i + 2 < n; i += 3) {
        // Without an index list the vertices are taken three by three, so 7 of them make two
        // triangles and the last is ignored. A triangle naming a vertex outside the array is
        // skipped and the rest are still drawn.
        const int a = idx ? idx[i] : i, b = idx ? idx[i + 1] : i + 1, c = idx ? idx[i + 2] : i + 2;
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        Triangle(t, clip, image, v[a], v[b], v[c], m, blend, row, cov);
    }
}

}  // namespace soft
}  // namespace eng
