/*
 * Checks the integer values of the ReverseExpo easing at both ends and along a falling run.
 */
#include "uninstaller/ui/FXIntAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TEasing = FXIntAnimation::TEasing;

TEST(Easing, ReverseExpoStartsAndEndsOnTheGivenValues)
{
    for (const auto& [start, end] : {std::pair{734, 0}, std::pair{0, 500}, std::pair{10, 10}, std::pair{-20, 20}}) {
        EXPECT_EQ(FXIntAnimation::Value(TEasing::ReverseExpo, start, end, 0, 30), start);
        // Steps count from 0, so with 30 steps the last one is 29.
        EXPECT_EQ(FXIntAnimation::Value(TEasing::ReverseExpo, start, end, 29, 30), end);
    }
}

TEST(Easing, ReverseExpoFollowsItsCurveFastFirstThenSlow)
{
    const int start = 734;
    const int end = 0;
    const int steps = 30;
    int previous = start;
    for (int s = 1; s < steps; ++s) {
        const int value = FXIntAnimation::Value(TEasing::ReverseExpo, start, end, s, steps);
        // The first terms cancel to 0 here, leaving 735^(1 - s/29) - 1. At step 10 that is about
        // 74.5, well under the 183 checked below. The tolerance of 0.5 allows for rounding to a
        // whole number.
        const double expected = start + (end - start) + (std::pow(734.0 + 1.0, 1.0 - double(s) / (steps - 1)) - 1.0);
        EXPECT_NEAR(value, expected, 0.5) << s;
        EXPECT_LE(value, previous) << s;
        previous = value;
    }
    // A third of the way, most of the distance is covered.
    EXPECT_LT(FXIntAnimation::Value(TEasing::ReverseExpo, start, end, 10, steps), start / 4);
}

} // namespace
