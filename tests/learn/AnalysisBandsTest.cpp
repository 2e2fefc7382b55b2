/*
 * Checks the arithmetic of the semitone band grid and of the level statistics built on it, with
 * inputs small enough to work out by hand. The grid starts at 40 Hz with twelve bands to the
 * octave, and -120 dB is the answer when there is nothing to average. The spectrum cases pass the
 * count of existing bands beside the data, so a shorter grid can be tried on the same values.
 */
#include "learn/SemitoneBands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirra::learn
{
TEST (SemitoneBands, BandIndexOfRoundsAndClamps)
{
    // The expected band is 12 * log2 (hz / 40), rounded and held to 0 ... 104: 41.1 Hz gives 0.47
    // and stays in band 0, 41.3 Hz gives 0.55 and moves to band 1. Zero, negative and NaN input
    // must land in band 0.
    struct Case { double hz; int band; };
    for (const auto& c : { Case { 40.0, 0 }, Case { 41.1, 0 }, Case { 41.3, 1 }, Case { 80.0, 12 },
                           Case { 1000.0, 56 }, Case { 16000.0, 104 }, Case { 20.0, 0 }, Case { 30000.0, 104 },
                           Case { 0.0, 0 }, Case { -5.0, 0 }, Case { std::nan (""), 0 } })
        EXPECT_EQ (bandIndexOf (c.hz), c.band) << c.hz;

    // Neighbours must share an edge, or a frequency could fall between two bands. The last pass
    // asks for the lower edge of band numSemitoneBands, one past the end, so the edge functions
    // must not clamp their index.
    for (int k = 0; k < numSemitoneBands; ++k)
    {
        EXPECT_EQ (bandIndexOf (bandCentreHz (k)), k);
        EXPECT_NEAR (bandUpperEdgeHz (k), bandLowerEdgeHz (k + 1), 1.0e-9 * bandCentreHz (k));
    }
    EXPECT_NEAR (bandCentreHz (104), 16255.0, 1.0);
}

TEST (SemitoneBands, EnergyMeanAndRangeLevels)
{
    EXPECT_EQ (energyMeanDb ({}), -120.0f);
    EXPECT_NEAR (energyMeanDb ({ -20.0f }), -20.0f, 1.0e-4f);
    // Power mean: -10 and -inf average to -13 dB.
    EXPECT_NEAR (energyMeanDb ({ -10.0f, -300.0f }), -13.01f, 0.01f);
    EXPECT_NEAR (energyMeanDb ({ 0.0f, 0.0f, 0.0f }), 0.0f, 1.0e-4f);

    std::vector<float> spectrum (numSemitoneBands);
    for (int k = 0; k < numSemitoneBands; ++k)
        spectrum[static_cast<size_t> (k)] = k == 56 ? -10.0f : -300.0f;
    // 500 ... 1200 Hz covers bands 44 ... 59: one band of 16 at -10 dB.
    EXPECT_NEAR (bandRangeLevel (spectrum, numSemitoneBands, 500.0, 1200.0), -10.0f - 10.0f * std::log10 (16.0f), 0.01f);
    // Bands past the existing count are left out; an empty range is silent.
    EXPECT_NEAR (bandRangeLevel (spectrum, 57, 500.0, 1200.0), -10.0f - 10.0f * std::log10 (13.0f), 0.01f);
    EXPECT_EQ (bandRangeLevel (spectrum, 40, 500.0, 1200.0), -120.0f);
    EXPECT_EQ (bandRangeLevel (spectrum, numSemitoneBands, 2000.0, 1000.0), -120.0f);
}

TEST (SemitoneBands, PercentileSelectsByRoundedIndex)
{
    // The sorted index is q held to 0 ... 1, times 9, rounded with halves going up: 0.05 gives
    // 0.45 and picks 0, while 0.5 gives 4.5 and picks 5.
    const std::vector<float> values { 5, 1, 4, 2, 3, 9, 8, 7, 6, 0 };
    struct Case { double q; float expected; };
    for (const auto& c : { Case { 0.0, 0 }, Case { 0.1, 1 }, Case { 0.5, 5 }, Case { 0.05, 0 }, Case { 0.06, 1 },
                           Case { 0.99, 9 }, Case { 1.0, 9 }, Case { -1.0, 0 }, Case { 2.0, 9 } })
        EXPECT_EQ (percentile (std::vector<float> (values), c.q), c.expected) << c.q;

    EXPECT_EQ (percentile (std::vector<float> {}, 0.5), -120.0f);
    EXPECT_EQ (percentile (std::vector<float> { 3.0f }, 0.9), 3.0f);
}
TEST (SemitoneBands, HeldBandsEndWhereTheSpectrumFallsAway)
{
    // A spectrum falling 12 dB an octave (1 dB a band), with cliffs laid into it.
    const auto falling = []
    {
        std::vector<float> s (numSemitoneBands);
        for (int k = 0; k < numSemitoneBands; ++k)
            s[static_cast<size_t> (k)] = -20.0f - static_cast<float> (k);
        return s;
    };
    // A cliff index names the last band kept on its side, so it equals the expected end of the
    // inclusive span; -1 lays no cliff there.
    struct Case { const char* what; int cliffAbove, cliffBelow, first, last; };
    for (const auto& c : { Case { "a natural slope ends nowhere", -1, -1, 0, numSemitoneBands - 1 },
                           Case { "nothing above band 80", 80, -1, 0, 80 },
                           Case { "nothing below band 20", -1, 20, 20, numSemitoneBands - 1 },
                           Case { "both", 70, 12, 12, 70 } })
    {
        SCOPED_TRACE (c.what);
        auto s = falling();
        for (int k = 0; k < numSemitoneBands; ++k)
            if ((c.cliffAbove >= 0 && k > c.cliffAbove) || (c.cliffBelow >= 0 && k < c.cliffBelow))
                s[static_cast<size_t> (k)] = -200.0f;
        const auto span = heldBands (s, numSemitoneBands);
        EXPECT_EQ (span.first, c.first);
        EXPECT_EQ (span.last, c.last);
    }

    // A fall of 25 dB is a slope, not an edge; only the existing bands count.
    auto s = falling();
    // Band 59 is at -79 dB and band 60 drops to -105 dB, and the span must still run across that
    // step.
    for (int k = 60; k < numSemitoneBands; ++k)
        s[static_cast<size_t> (k)] -= 25.0f;
    EXPECT_EQ (heldBands (s, numSemitoneBands).last, numSemitoneBands - 1);
    EXPECT_EQ (heldBands (s, 90).last, 89);
}
} // namespace lirra::learn
