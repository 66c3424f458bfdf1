#pragma once
#include <cstdint>

namespace eng {

// The one random source of the game (xoshiro256**). Integer draws include the lower bound and
// exclude the upper; real draws include both bounds.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t Next();
    int Range(int minInclusive, int maxExclusive);      // returns min when max <= min
    float Range(float minInclusive, float maxInclusive);
    float Value() { return Range(0.f, 1.f); }

    // The process-wide source that game code draws from.
    static Random& Global();
private:
    uint64_t s_[4];
};

}  // namespace eng
