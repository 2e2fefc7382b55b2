// The dynamic bands' two-band detection forms against each other, bit for bit: the
// SSE2 form, the AVX2 form given the body levels, and the AVX2 form working out the
// body reference itself, over runs of every length the section passes and through
// the first measurement, the settling and the cutting.

#include "dsp/BlockOps.h"
#include "dsp/FilterDesign.h"
#include "dsp/WideLoops.h"
#include "dsp/native/DynamicBandKernels.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace lirra;
namespace band = lirra::native::dynamicband;

constexpr double fs = 48000.0;

std::uint32_t bitsOf (float x)
{
    std::uint32_t b = 0;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

std::uint64_t bitsOf (double x)
{
    std::uint64_t b = 0;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

// Every value a run carries on, each compared by its bits.
void expectSame (const band::State& a, const band::State& b, const std::string& where)
{
    EXPECT_EQ (bitsOf (a.detector.s1[0]), bitsOf (b.detector.s1[0])) << where;
    EXPECT_EQ (bitsOf (a.detector.s2[0]), bitsOf (b.detector.s2[0])) << where;
    EXPECT_EQ (bitsOf (a.bandPower), bitsOf (b.bandPower)) << where;
    EXPECT_EQ (bitsOf (a.usualLevel), bitsOf (b.usualLevel)) << where;
    EXPECT_EQ (a.usualValid, b.usualValid) << where;
    EXPECT_EQ (a.settleLeft, b.settleLeft) << where;
    EXPECT_EQ (bitsOf (a.gr), bitsOf (b.gr)) << where;
    EXPECT_EQ (bitsOf (a.blockMaximum), bitsOf (b.blockMaximum)) << where;
}

band::State bandAt (double hz, double q, float threshold, float range)
{
    band::State s;
    s.detector.setCoefficients (design::bandPass (fs, hz, q));
    s.threshold = threshold;
    s.rangeLimit = range;
    s.attackCoefficient = 0.05f;
    s.releaseCoefficient = 0.002f;
    return s;
}

TEST (DynamicBandKernels, FormsAgreeWithAndWithoutTheBodyReference)
{
#if LIRRA_SSE2_LOOPS && LIRRA_WIDE_LOOPS
    if (! wideLoops::available())
        GTEST_SKIP() << "no AVX2 on this machine";

    // Silence (gates closed), then noise with a loud tone burst in the first band's
    // range: the first measurement, the settling and then cuts all happen.
    constexpr int total = 9000;
    std::vector<float> mono (total, 0.0f);
    const auto noise = test::whiteNoise (total, 0.3f, 7);
    const auto tone = test::sine (5000.0, fs, total, 0.6f);
    for (int i = 600; i < total; ++i)
        mono[static_cast<size_t> (i)] = noise[static_cast<size_t> (i)] + (i > 5000 && i < 7000 ? tone[static_cast<size_t> (i)] : 0.0f);

    band::Followers f;
    f.rise = 0.05f;
    f.fall = 0.004f;
    f.usual = 0.0005f;
    f.settle = 0.02f;
    f.settleSamples = 700;

    band::State withBody[2] { bandAt (5000.0, 3.0, 3.0f, 12.0f), bandAt (300.0, 2.0, 9.0f, 6.0f) };
    band::State givenAvx2[2] { withBody[0], withBody[1] };
    band::State givenSse2[2] { withBody[0], withBody[1] };
    Biquad bodyFilter;
    bodyFilter.setCoefficients (design::bandPass (fs, 800.0, 0.7));
    float bodyPower = 0.0f;
    // The body reference one sample at a time, as the section works it out without
    // the AVX2 lanes.
    Biquad plainBody = bodyFilter;
    float plainPower = 0.0f;

    int start = 0;
    for (int run = 0; start < total; ++run)
    {
        const int count = std::min (1 + run % band::maxRun, total - start);
        alignas (16) float body[band::maxRun];
        band::BodyReference reference { bodyFilter, bodyPower, body };
        band::avx2::detectBoth (withBody[0], withBody[1], mono.data() + start, nullptr, count, f, &reference);
        band::avx2::detectBoth (givenAvx2[0], givenAvx2[1], mono.data() + start, body, count, f, nullptr);
        band::sse2::detectBoth (givenSse2[0], givenSse2[1], mono.data() + start, body, count, f, nullptr);

        BiquadRun plainFilter (plainBody, 0);
        for (int i = 0; i < count; ++i)
        {
            const float e = plainFilter (mono[static_cast<size_t> (start + i)]);
            plainPower = blocks::follow (plainPower, e * e, f.rise, f.fall);
            EXPECT_EQ (bitsOf (body[i]), bitsOf (plainPower + 1e-12f)) << "body level at sample " << start + i;
        }
        plainFilter.store();
        EXPECT_EQ (bitsOf (bodyPower), bitsOf (plainPower)) << "body power after sample " << start + count;
        EXPECT_EQ (bitsOf (bodyFilter.s1[0]), bitsOf (plainBody.s1[0])) << "body filter after sample " << start + count;

        for (int k = 0; k < 2; ++k)
        {
            const std::string where = "band " + std::to_string (k) + ", run of " + std::to_string (count)
                                      + " from sample " + std::to_string (start);
            expectSame (withBody[k], givenAvx2[k], where + " (AVX2 with and without the body reference)");
            expectSame (givenAvx2[k], givenSse2[k], where + " (AVX2 and SSE2)");
        }
        if (::testing::Test::HasFailure())
            break;
        start += count;
    }

    // The case must have reached every branch: learnt, settled and cut.
    EXPECT_TRUE (withBody[0].usualValid);
    EXPECT_EQ (withBody[0].settleLeft, 0);
    EXPECT_GT (withBody[0].blockMaximum, 0.5f);
#else
    GTEST_SKIP() << "a build without the SSE2 and AVX2 forms";
#endif
}
} // namespace
