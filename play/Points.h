#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

// The end-bonus arithmetic that the mini-games share, at the widths their scores are kept in.
namespace Points {

// One point for every `msPerPoint` milliseconds left, rounded up, at most `cap`. Time below zero
// (a clock that stands a frame under 0 when the goal is reached) is no time left.
inline uint16_t ForTime(float msLeft, float msPerPoint, uint16_t cap) {
    const float points = std::ceil(std::max(0.f, msLeft) / msPerPoint);
    return uint16_t(std::min<float>(points, float(cap)));
}

// The points of one round or right answer: the whole bonus over the rounds, an integer division.
inline uint16_t PerRound(uint16_t maxBonus, uint16_t rounds) { return rounds ? uint16_t(maxBonus / rounds) : 0; }

// `perRight` for each right answer less `penalty` for each wrong one, computed in floating point
// and truncated toward zero; negative when the penalties outweigh.
inline int32_t ForAnswers(float perRight, uint32_t right, uint32_t penalty = 0, uint32_t wrong = 0) {
    return int32_t(std::trunc(perRight * float(right) - float(penalty) * float(wrong)));
}

// The same as 16-bit unsigned values: 0 when the penalties are not smaller than the gain.
inline uint16_t ForAnswersAtLeastZero(uint16_t perRight, uint32_t right, uint32_t penalty, uint32_t wrong) {
    const uint16_t gain = uint16_t(perRight * right), loss = uint16_t(penalty * wrong);
    return gain > loss ? uint16_t(gain - loss) : 0;
}

// What a run banks with an upgrade of `percent` %: the score times the percentage over 100,
// truncated. Worked in doubles, where every such product and quotient of whole numbers is exact
// (in floats, 100 at 105 % banked 104).
inline int32_t Banked(uint16_t score, float percent) {
    return int32_t(std::floor(double(score) * double(percent) / 100.0));
}

}  // namespace Points
