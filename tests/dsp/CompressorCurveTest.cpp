/*
 * Checks the static gain curve of the compressor by calling Compressor::gainChange directly, with
 * no audio and no compressor instance. A table pins exact values, one test per row, and a fine
 * level sweep then covers what single points would miss: the shape of the knee and how it meets
 * its neighbours.
 */
#include "dsp/Compressor.h"

#include <gtest/gtest.h>

namespace lirra
{
namespace
{
struct CurveCase
{
    // All in dB except the ratio; expected is the gain change, so a reduction is negative.
    float level, threshold, ratio, knee, expected;
};

class CompressorCurve : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P (CompressorCurve, GainChangeMatchesTable)
{
    const auto c = GetParam();
    EXPECT_NEAR (Compressor::gainChange (c.level, c.threshold, c.ratio, c.knee), c.expected, 1.0e-5f)
        << "level " << c.level << " threshold " << c.threshold << " ratio " << c.ratio << " knee " << c.knee;
}

INSTANTIATE_TEST_SUITE_P (Table, CompressorCurve,
                          ::testing::Values (
                              // Ratio 1 (or below) never reduces.
                              CurveCase { 0.0f, -18.0f, 1.0f, 0.0f, 0.0f },
                              CurveCase { 0.0f, -60.0f, 1.0f, 18.0f, 0.0f },
                              CurveCase { 0.0f, -60.0f, 0.5f, 6.0f, 0.0f },
                              // Hard knee: straight line above threshold.
                              CurveCase { -6.0f, -18.0f, 4.0f, 0.0f, -9.0f },
                              CurveCase { -18.0f, -18.0f, 4.0f, 0.0f, 0.0f },
                              CurveCase { -30.0f, -18.0f, 4.0f, 0.0f, 0.0f },
                              // Soft knee 6 dB: quadratic between -21 and -15 dB.
                              CurveCase { -18.0f, -18.0f, 4.0f, 6.0f, -0.5625f },
                              CurveCase { -15.0f, -18.0f, 4.0f, 6.0f, -2.25f },
                              CurveCase { -21.0f, -18.0f, 4.0f, 6.0f, 0.0f },
                              CurveCase { -40.0f, -18.0f, 4.0f, 6.0f, 0.0f },
                              CurveCase { -6.0f, -18.0f, 4.0f, 6.0f, -9.0f },
                              // Negative knee behaves as a hard knee.
                              CurveCase { -6.0f, -18.0f, 4.0f, -3.0f, -9.0f }));

// The knee joins both straight segments without a step or a kink.
TEST (CompressorCurve, KneeIsContinuousAndMonotone)
{
    for (float knee : { 1.0f, 6.0f, 18.0f })
    {
        const float threshold = -24.0f, ratio = 3.0f;
        // Low enough that the first comparison passes.
        float previousOut = -1.0e9f;

        for (float level = -60.0f; level <= 0.0f; level += 0.01f)
        {
            const float out = level + Compressor::gainChange (level, threshold, ratio, knee);
            // Even at 3:1 each 0.01 dB step raises the output by about 0.0033 dB, so the slack
            // only absorbs rounding.
            EXPECT_GE (out, previousOut - 1.0e-4f) << "knee " << knee << " level " << level;
            previousOut = out;
        }

        const float edge = knee * 0.5f, h = 1.0e-3f;
        const auto g = [&] (float l) { return Compressor::gainChange (l, threshold, ratio, knee); };
        // For the 6 dB knee this is -2/3 * 3 = -2 dB.
        EXPECT_NEAR (g (threshold + edge), (1.0f / ratio - 1.0f) * edge, 1.0e-4f);
        // The difference straddles the edge, so a slope that jumped there would pull the result
        // away from the line's own slope.
        EXPECT_NEAR ((g (threshold + edge + h) - g (threshold + edge - h)) / (2 * h), 1.0f / ratio - 1.0f, 2.0e-2f);
        EXPECT_NEAR ((g (threshold - edge + h) - g (threshold - edge - h)) / (2 * h), 0.0f, 2.0e-2f);
    }
}
} // namespace
} // namespace lirra
