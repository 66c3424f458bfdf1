/*
 * Produces repeatable random numbers. SplitMix stretches one seed into the four state words, Next
 * steps that state, and both Range overloads draw from Next, so the same seed and the same order
 * of calls replay the same values.
 */
#include "engine/core/Random.h"

namespace eng {

static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

static inline uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

void Random::Seed(uint64_t seed) {
    // SplitMix advances seed by reference, so the four words differ and even seed 0 cannot leave
    // the state all zero.
    for (auto& s : s_) s = SplitMix(seed);
}

uint64_t Random::Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits because the distance from INT_MIN to INT_MAX does not fit in an int.
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Rejection sampling keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // limit is a multiple of span, so the values kept fold evenly under the modulo.
    uint64_t v;
    do v = Next(); while (v >= limit);
    return int(int64_t(minInclusive) + int64_t(v % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    // 24 random bits over [0, 2^24] inclusive so both ends can be drawn.
    uint64_t v = Next() >> 40;  // 0 .. 2^24-1
    double u = double(v) / double((1u << 24) - 1);
    return float(minInclusive + (maxInclusive - minInclusive) * u);
}

Random& Random::Global() {
    // The fixed seed 1 gives the same sequence in each run until Seed is called.
    static Random r(1);
    return r;
}

}  // namespace eng
