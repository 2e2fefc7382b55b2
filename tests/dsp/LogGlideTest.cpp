#include "dsp/LogGlide.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirra
{
namespace
{
// Steps a value through `glide` towards `target` `steps` times.
float glideFor (LogGlide& glide, float value, float target, int steps, float coefficient = 0.05f)
{
    for (int i = 0; i < steps; ++i)
        value = glide.step (value, target, coefficient);
    return value;
}
} // namespace

// The de-esser's frequency and the input high-pass corner glide through it: a value
// that has settled must move again when the target moves, in either direction, and
// also when the target comes back to an earlier one.
TEST (LogGlide, ASettledValueFollowsANewTarget)
{
    struct Case { float first, second; };
    for (const auto c : { Case { 6000.0f, 8000.0f }, Case { 8000.0f, 6000.0f }, Case { 40.0f, 300.0f } })
    {
        SCOPED_TRACE (c.first);
        LogGlide glide;
        float value = glideFor (glide, c.first * 0.5f, c.first, 2000);
        ASSERT_NEAR (value, c.first, c.first * 1.0e-4f);
        EXPECT_TRUE (glide.holds (value, c.first));

        value = glideFor (glide, value, c.second, 200);
        EXPECT_NEAR (value, c.second, c.second * 1.0e-3f);
        EXPECT_FALSE (glide.holds (c.first, c.second));

        value = glideFor (glide, value, c.first, 400);
        EXPECT_NEAR (value, c.first, c.first * 1.0e-3f);
    }
}

// Each step covers the stated fraction of the remaining distance in the log domain.
TEST (LogGlide, EachStepCoversTheCoefficientsShareOfTheLogDistance)
{
    LogGlide glide;
    const float next = glide.step (1000.0f, 4000.0f, 0.25f);
    EXPECT_NEAR (std::log (next), std::log (1000.0f) + 0.25f * (std::log (4000.0f) - std::log (1000.0f)), 1.0e-5f);
    // A coefficient for another rate after forget() is taken at once.
    glide.forget();
    const float again = glide.step (1000.0f, 4000.0f, 0.5f);
    EXPECT_NEAR (again, 2000.0f, 0.05f);
}
} // namespace lirra
