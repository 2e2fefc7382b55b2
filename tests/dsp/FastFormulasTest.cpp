// The faster forms of the per-sample formulas against the textbook ones: the level
// conversions value by value, and each section that uses them on sung passages
// against a build of the same section with the library's log10, exp and pow.

#include "SectionRenders.h"
#include "dsp/Compressor.h"
#include "dsp/DeEsser.h"
#include "dsp/EqSection.h"
#include "dsp/FastMath.h"
#include "support/AnalysisSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using namespace lirra;
using lirra::test::SectionRender;

// Every section render uses this rate. The 48-sample window in compare is 1 ms only at 48 kHz, so
// change the two together.
constexpr double fs = 48000.0;

// Given the ratio of two gains, this is their error in dB: a ratio of 1 gives 0, and 1.001 gives
// about 0.0087.
double dbOf (double x) { return 20.0 * std::log10 (x); }

// Values spread evenly in log over 1e-30 ... 1e30, and the powers of two and their
// neighbours, where the mantissa folding switches.
std::vector<float> sweep()
{
    std::vector<float> v;
    // Each step is a factor of about 1.0032, which gives nearly 44,000 values.
    for (double e = -30.0; e <= 30.0; e += 0.00137)
        v.push_back (static_cast<float> (std::pow (10.0, e)));
    // Stopping at 2^-120 and 2^120 keeps each value, its neighbours and its multiple below finite
    // and above the denormal range, which has a test of its own.
    for (int k = -120; k <= 120; ++k)
    {
        const float p = std::ldexp (1.0f, k);
        v.push_back (p);
        v.push_back (std::nextafter (p, 0.0f));
        // The second argument only sets the direction. It must lie above the largest p, about
        // 1.3e36, or the step would go down instead of up.
        v.push_back (std::nextafter (p, 1.0e38f));
        // Roughly the square root of 2 times p, halfway to the next power of two on a log scale.
        v.push_back (p * 1.41421356f);
    }
    return v;
}

TEST (FastLevelForms, PowerAndAmplitudeToDbAgreeWithLog10)
{
    double worstPower = 0.0, worstAmplitude = 0.0;
    for (const float x : sweep())
    {
        // The reference is worked out in double, so its own rounding hardly counts towards the
        // measured error.
        worstPower = std::max (worstPower, std::abs (powerToDb (x) - 10.0 * std::log10 (static_cast<double> (x))));
        worstAmplitude = std::max (worstAmplitude, std::abs (amplitudeToDb (x) - 20.0 * std::log10 (static_cast<double> (x))));
    }
    // Float rounding of a -600 dB value alone is 3e-5 dB.
    EXPECT_LT (worstPower, 1.0e-4);
    // The limit is twice the one for power because the same x gives twice the dB figure, and so
    // twice the rounding: 1e30 is 300 dB as a power but 600 dB as an amplitude.
    EXPECT_LT (worstAmplitude, 2.0e-4);
}

TEST (FastLevelForms, DbToGainAgreesWithPow)
{
    // Within +-120 dB, and over the whole float range, where rounding the scaled
    // exponent to a float costs up to 5e-5 dB by itself.
    for (const auto& [range, limit] : { std::pair { 120.0, 1.0e-5 }, std::pair { 740.0, 1.0e-4 } })
    {
        double worst = 0.0;
        for (double db = -range; db <= range; db += 0.0037)
        {
            const float g = dbToGain (static_cast<float> (db));
            // The exponent starts from the same float that dbToGain received. Using the double db
            // here would count the rounding of the argument as an error of the formula.
            const double exact = std::pow (10.0, static_cast<float> (db) / 20.0);
            // At +-740 dB the gain reaches 1e37 or 1e-37, close to the ends of the normal float
            // range. Beyond these bounds a ratio would measure overflow or lost denormal bits
            // rather than the formula.
            if (exact > 1.0e-37 && exact < 1.0e37)
                worst = std::max (worst, std::abs (dbOf (g / exact)));
        }
        EXPECT_LT (worst, limit) << "within +-" << range << " dB";
    }
}

TEST (FastLevelForms, ValuesOutsideTheFastRangeGoToTheLibrary)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float denormal = 1.0e-40f;

    EXPECT_TRUE (std::isnan (powerToDb (nan)));
    EXPECT_TRUE (std::isnan (powerToDb (-1.0f)));
    EXPECT_EQ (powerToDb (0.0f), -inf);
    EXPECT_EQ (powerToDb (inf), inf);
    // A power of 1e-40 is 10 * -40 = -400 dB. A denormal holds fewer significant bits, hence the
    // wider tolerance.
    EXPECT_NEAR (powerToDb (denormal), -400.0, 1.0e-3);

    EXPECT_TRUE (std::isnan (dbToGain (nan)));
    EXPECT_EQ (dbToGain (inf), inf);
    EXPECT_EQ (dbToGain (-inf), 0.0f);
    // -2400 dB is a gain of 1e-120, far below the smallest float, so the result has to vanish; the
    // tolerance still admits a tiny remainder.
    EXPECT_NEAR (dbToGain (-2400.0f), 0.0f, 1.0e-37f);
}

TEST (FastLevelForms, BlockFormsGiveTheSingleFormsResults)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Ordinary values stand next to zero, infinity, a negative and a denormal, so a block form has
    // to get each one right whatever its neighbours are.
    std::vector<float> in { 1.0e-12f, 0.5f, 0.7071f, 1.0f, 2.0f, 3.0e7f, 0.0f, inf, -1.0f, 1.0e-40f, 123.0f };
    for (const float x : sweep())
        in.push_back (x);

    std::vector<float> power (in.size()), amplitude (in.size()), gain (in.size());
    powerToDb (in.data(), power.data(), static_cast<int> (in.size()));
    amplitudeToDb (in.data(), amplitude.data(), static_cast<int> (in.size()));

    std::vector<float> dbs;
    for (double db = -200.0; db < 200.0; db += 0.77)
        dbs.push_back (static_cast<float> (db));
    dbs.insert (dbs.end(), { 124.9f, 125.0f, -125.0f, -124.9f, inf, -inf });
    std::vector<float> gains (dbs.size());
    dbToGain (dbs.data(), gains.data(), static_cast<int> (dbs.size()));

    for (size_t i = 0; i < in.size(); ++i)
    {
        const float p = powerToDb (in[i]), a = amplitudeToDb (in[i]);
        // NaN never equals itself, so a pair of NaNs, as for the input -1, is accepted explicitly.
        // Otherwise the match must be exact, with no tolerance.
        EXPECT_TRUE (power[i] == p || (std::isnan (power[i]) && std::isnan (p))) << in[i];
        EXPECT_TRUE (amplitude[i] == a || (std::isnan (amplitude[i]) && std::isnan (a))) << in[i];
    }
    for (size_t i = 0; i < dbs.size(); ++i)
        EXPECT_EQ (gains[i], dbToGain (dbs[i])) << dbs[i];
}

// Two takes of a sung passage with sibilants and a ringing resonance, one per channel.
struct Passage
{
    std::vector<float> left, right;
};

const Passage& passage()
{
    // Built on the first call and then shared, so the tests that use it all render the same input.
    static const Passage p = []
    {
        lirra::test::VoicePlan plan;
        plan.seconds = 6.0;
        plan.levelDb = -14.0f;
        plan.sibilantEvery = 1.5;
        plan.sibilantDb = -16.0f;
        plan.resonanceHz = 2800.0;
        plan.secondHalfDb = 8.0f;
        Passage out;
        out.left = lirra::test::vocalPassage (plan);
        // Only the seed changes, so the right channel follows the same plan as the left in a
        // different take.
        plan.seed = 19;
        out.right = lirra::test::vocalPassage (plan);
        return out;
    }();
    return p;
}

// The largest difference, in dB, between the two renders: of every 1 ms window's
// level where the reference is above -90 dBFS, and of every chunk's published
// reductions.
struct Difference
{
    double levelDb = 0.0, reductionDb = 0.0;
    double largestReductionDb = 0.0; // so a test can see the section was working
    bool identical = true;           // false once any sample or trace differs: the two builds really differ
};

// Lengths are taken from the exact render, so the fast one must hold at least as many samples and
// trace values.
Difference compare (const SectionRender& fast, const SectionRender& exact)
{
    Difference d;
    constexpr size_t window = 48;
    for (const auto channel : { &SectionRender::left, &SectionRender::right })
    {
        const auto& f = fast.*channel;
        const auto& e = exact.*channel;
        d.identical = d.identical && f == e;
        // A last window shorter than 48 samples is left out of the level figure, but the equality
        // check above still covers its samples.
        for (size_t start = 0; start + window <= e.size(); start += window)
        {
            double pf = 0.0, pe = 0.0;
            for (size_t i = start; i < start + window; ++i)
            {
                pf += static_cast<double> (f[i]) * f[i];
                pe += static_cast<double> (e[i]) * e[i];
            }
            // Both sums run over 48 samples, so 48 * 1e-9 is a mean square of 1e-9, or -90 dBFS.
            // The check also keeps silent windows from dividing by zero.
            if (pe > window * 1.0e-9)
                d.levelDb = std::max (d.levelDb, std::abs (10.0 * std::log10 (pf / pe)));
        }
    }

    for (const auto trace : { &SectionRender::reduction, &SectionRender::reduction2 })
    {
        d.identical = d.identical && fast.*trace == exact.*trace;
        for (size_t i = 0; i < (exact.*trace).size(); ++i)
        {
            d.reductionDb = std::max (d.reductionDb, static_cast<double> (std::abs ((fast.*trace)[i] - (exact.*trace)[i])));
            // Taken from the exact render alone, over both traces, so a large value in either one
            // is enough.
            d.largestReductionDb = std::max (d.largestReductionDb, static_cast<double> ((exact.*trace)[i]));
        }
    }
    return d;
}

TEST (FastForms, CompressorWithinAHundredthOfADbOfTheExactFormulas)
{
    for (const int mode : { 0, 1, 2 })
    {
        CompressorSettings s;
        s.cpMode = mode;
        s.cpThresh = -30.0f;
        s.cpRatio = 4.0f;
        s.cpKnee = 6.0f;
        s.cpAuto = true;
        s.cpMix = 0.9f;
        const auto& x = passage();
        // Both builds get the same settings and input, so what differs between the renders comes
        // from the formulas.
        const auto d = compare (lirra::test::renderCompressor<Compressor> (s, x.left, x.right, fs),
                                lirra::test::renderCompressorExact (s, x.left, x.right, fs));
        // Without real gain reduction the two limits below would pass while hardly testing the
        // level formulas.
        EXPECT_GT (d.largestReductionDb, 6.0) << "mode " << mode;
        EXPECT_LT (d.levelDb, 0.01) << "mode " << mode;
        EXPECT_LT (d.reductionDb, 0.01) << "mode " << mode;
        EXPECT_FALSE (d.identical) << "mode " << mode << ": the reference build runs the fast forms too";
    }
}

TEST (FastForms, DeEsserWithinAHundredthOfADbOfTheExactFormulas)
{
    for (const int mode : { 0, 1, 2 })
    {
        DeEsserSettings s;
        s.dsMode = mode;
        s.dsSens = 0.8f;
        s.dsRange = 12.0f;
        const auto& x = passage();
        const auto d = compare (lirra::test::renderDeEsser<DeEsser> (s, x.left, x.right, fs),
                                lirra::test::renderDeEsserExact (s, x.left, x.right, fs));
        EXPECT_GT (d.largestReductionDb, 3.0) << "mode " << mode;
        EXPECT_LT (d.levelDb, 0.01) << "mode " << mode;
        EXPECT_LT (d.reductionDb, 0.01) << "mode " << mode;
        EXPECT_FALSE (d.identical) << "mode " << mode << ": the reference build runs the fast forms too";
    }
}

TEST (FastForms, DynamicBandsWithinAHundredthOfADbOfTheExactFormulas)
{
    EqSettings s;
    s.eqHpfOn = true;
    s.b2Gain = 3.0f;
    s.d1On = true;
    // Tuned to the 2800 Hz resonance of the passage, so that this band has something to act on.
    s.d1Freq = 2800.0f;
    s.d1Q = 4.0f;
    s.d1Range = 9.0f;
    s.d1Sens = 1.0f;
    s.d2On = true;
    s.d2Freq = 6500.0f;
    s.d2Range = 6.0f;
    s.d2Sens = 0.9f;
    const auto& x = passage();
    const auto d = compare (lirra::test::renderEqualiser<EqSection> (s, x.left, x.right, fs),
                            lirra::test::renderEqualiserExact (s, x.left, x.right, fs));
    // The larger of the two traces decides, so this does not show that both bands were reducing.
    EXPECT_GT (d.largestReductionDb, 2.0);
    EXPECT_LT (d.levelDb, 0.01);
    EXPECT_LT (d.reductionDb, 0.01);
    EXPECT_FALSE (d.identical) << "the reference build runs the fast forms too";
}
} // namespace
