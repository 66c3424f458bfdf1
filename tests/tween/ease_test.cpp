/*
 * Checks the easing curves as plain functions of a fraction, and the parsing of their names. Loops
 * over the integers below kEaseCount cover what holds for each curve, while a table of sample
 * points pins down the individual shapes. The loops cast an index straight to Ease, so the enum
 * values must run from 0 without gaps.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using eng::Ease;

namespace {

// One sample of a curve. In-out curves are sampled at 0.25 because at 0.5 they all give 0.5 and
// could not be told apart; InOutQuad, for example, gives 2 * 0.25^2 = 0.125.
struct Point {
    Ease ease;
    float t;
    float expected;
};

// Values of the standard curves worked out by hand from their textbook definitions
// (Back s = 1.70158, Elastic period 0.3, Bounce 7.5625 / 2.75).
const Point kPoints[] = {
    {Ease::Linear, 0.5f, 0.5f},
    {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InQuart, 0.5f, 0.0625f},     {Ease::OutQuart, 0.5f, 0.9375f},     {Ease::InOutQuart, 0.25f, 0.03125f},
    {Ease::InQuint, 0.5f, 0.03125f},    {Ease::OutQuint, 0.5f, 0.96875f},    {Ease::InOutQuint, 0.25f, 0.015625f},
    {Ease::InSine, 0.5f, 0.2928932f},   {Ease::OutSine, 0.5f, 0.7071068f},   {Ease::InOutSine, 0.25f, 0.1464466f},
    {Ease::InExpo, 0.5f, 0.03125f},     {Ease::OutExpo, 0.5f, 0.96875f},     {Ease::InOutExpo, 0.25f, 0.015625f},
    {Ease::InCirc, 0.5f, 0.1339746f},   {Ease::OutCirc, 0.5f, 0.8660254f},   {Ease::InOutCirc, 0.25f, 0.0669873f},
    {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f},   {Ease::InOutBack, 0.25f, -0.0996818f},
    {Ease::InElastic, 0.5f, -0.015625f}, {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::InOutElastic, 0.25f, 0.0119694f},
    {Ease::InBounce, 0.5f, 0.234375f},  {Ease::OutBounce, 0.5f, 0.765625f},  {Ease::InOutBounce, 0.25f, 0.1171875f},
};

}  // namespace

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (int i = 0; i < eng::kEaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(eng::EaseName(e)));
        // The comparison is exact on purpose. The bare formula 2^(10(t - 1)) for InExpo gives
        // about 0.001 at 0, so such a curve needs its ends handled separately.
        EXPECT_EQ(eng::Evaluate(e, 0.f), 0.f);
        EXPECT_EQ(eng::Evaluate(e, 1.f), 1.f);
        // Outside 0..1 the fraction is held at the ends.
        EXPECT_EQ(eng::Evaluate(e, -0.5f), 0.f);
        EXPECT_EQ(eng::Evaluate(e, 3.f), 1.f);
    }
}

TEST(Ease, CurvesMatchTheirDefinitions) {
    for (const Point& p : kPoints) {
        SCOPED_TRACE(std::string(eng::EaseName(p.ease)) + " at " + std::to_string(p.t));
        // The tolerance covers float arithmetic and the rounding of the table's decimals.
        EXPECT_NEAR(eng::Evaluate(p.ease, p.t), p.expected, 2e-5f);
    }
}

TEST(Ease, InOutCurvesPassTheMiddle) {
    for (Ease e : {Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint, Ease::InOutSine,
                   Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack, Ease::InOutElastic, Ease::InOutBounce}) {
        SCOPED_TRACE(std::string(eng::EaseName(e)));
        EXPECT_NEAR(eng::Evaluate(e, 0.5f), 0.5f, 1e-5f);
    }
}

TEST(Ease, NamesParseBackInAnyAuthoredForm) {
    for (int i = 0; i < eng::kEaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_EQ(eng::ParseEase(eng::EaseName(e)), e) << eng::EaseName(e);
    }
    // The "ease" prefix may be missing, and its first letter and that of the curve may be of
    // either case.
    EXPECT_EQ(eng::ParseEase("easeOutCubic"), Ease::OutCubic);
    EXPECT_EQ(eng::ParseEase("EaseInOutSine"), Ease::InOutSine);
    EXPECT_EQ(eng::ParseEase("outBounce"), Ease::OutBounce);
    EXPECT_EQ(eng::ParseEase("Linear"), Ease::Linear);
    EXPECT_EQ(eng::ParseEase("easeOutExpo"), Ease::OutExpo);
    EXPECT_FALSE(eng::ParseEase(""));
    // A prefix with no curve after it is not a name, and the last case shows that trailing text is
    // refused too.
    EXPECT_FALSE(eng::ParseEase("ease"));
    EXPECT_FALSE(eng::ParseEase("easeSideways"));
    EXPECT_FALSE(eng::ParseEase("easeOutCubicX"));
}
