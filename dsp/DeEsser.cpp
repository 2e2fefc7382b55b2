/*
 * Cuts harsh "s" energy out of a voice by subtracting a scaled copy of one filtered band from the
 * signal. A mono mix feeds the detector; its band, body and broadband levels give a target cut in
 * dB, which is smoothed and applied equally to both channels. prepare sets the rate-dependent
 * coefficients and ends in reset, and the first process call after that designs the band filters
 * from the current settings. From one call to the next, process carries filters, followers,
 * baseline and fade in `state`, which the SSE2 and AVX2 runs work on as well. deEssResponse
 * computes the matching curve without an instance.
 */
#include "dsp/DeEsser.h"

#include "dsp/BlockOps.h"
#include "dsp/Cleaning.h"
#include "dsp/DeEsserWeights.h"
#include "dsp/FastMath.h"
#include "dsp/WideLoops.h"
#include "dsp/OnePole.h"
#include "dsp/OnePoleHighPass.h"
#include "dsp/SoftKnee.h"
#include "dsp/StereoBiquad.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace lirra
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double bodyHz = 800.0;
constexpr double bodyQ = 0.7;
constexpr double fadeMs = 5.0;

struct ModeShape
{
    float kneeDb, strength;
};

// Takes the raw mode as well as an index: values other than 0 and 2 fall to the default, in step
// with DeEsser::modeIndex.
ModeShape shapeFor (std::int32_t mode) noexcept
{
    switch (mode)
    {
        case 0: return { 8.0f, 0.35f };
        case 2: return { 4.0f, 0.85f };
        default: return { 6.0f, 0.55f };
    }
}

using deEssWeights::bandWeightOf;
using deEssWeights::bodyShareOf;
using deEssWeights::limited;
using deEssWeights::silenceDb;

// NaN fails the comparison and so becomes the minimum; the upper bound turns infinity into a
// finite number before it reaches the glide and the filter design.
float bandFrequencyFor (float hz) noexcept
{
    return hz >= DeEsser::minimumFrequency ? std::min (hz, 1.0e6f) : DeEsser::minimumFrequency;
}
} // namespace

BiquadCoefficients deEssBandFilter (std::int32_t mode, double fs, double hz) noexcept
{
    switch (DeEsser::modeIndex (mode))
    {
        case 0: return design::onePoleHighPass (fs, hz);
        case 2: return design::bandPass (fs, hz, 1.4);
        default: return design::bandPass (fs, hz, 1.0);
    }
}

double deEssResponse (double reductionDb, double hz, double fs, const DeEsserSettings& settings) noexcept
{
    const auto c = deEssBandFilter (settings.dsMode, fs, bandFrequencyFor (settings.dsFreq));
    // Evaluates the filter on the unit circle, z^-1 = e^(-j 2 pi hz / fs). With 6 dB of reduction
    // and full mix, depth is 1 - 0.501 = 0.499, so where h is 1 the result is about -6 dB, and
    // where h is 0 it is 0 dB.
    const std::complex<double> z1 = std::polar (1.0, -twoPi * hz / fs);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    const double depth = (1.0 - std::pow (10.0, -reductionDb / 20.0)) * limited (settings.dsMix, 0.0f, 1.0f);
    // The floor keeps the logarithm finite where the band is cancelled completely; it limits the
    // result to -240 dB.
    return 20.0 * std::log10 (std::max (std::abs (1.0 - depth * h), 1e-12));
}

void DeEsser::prepare (double fs) noexcept
{
    sampleRate = fs;

    state.bandRise = onePole (fs, 0.0005);
    state.bandFall = onePole (fs, 0.015);
    state.bodyRise = onePole (fs, 0.002);
    state.bodyFall = onePole (fs, 0.040);
    state.broadbandRise = onePole (fs, 0.005);
    state.broadbandFall = onePole (fs, 0.300);
    state.baselineFall = onePole (fs, 1.5);
    state.baselineRise = onePole (fs, 1.5);
    glide = static_cast<float> (onePole (fs, 0.02, 32.0));
    // NaN compares unequal to everything, so the next process call recomputes attack and release
    // at the new rate even if the settings are unchanged.
    attackMs = releaseMs = std::numeric_limits<float>::quiet_NaN(); // computed for another rate
    frequencyGlide.forget();
    runKernel = chooseRun();

    state.body.setCoefficients (design::bandPass (fs, bodyHz, bodyQ));
    state.modeFade.setLength (LinearRamp::lengthFor (fs, fadeMs));
    reset();
}

void DeEsser::reset() noexcept
{
    state.detector.clear();
    state.split.clear();
    state.body.clear();
    state.bandPower = state.bodyPower = state.broadbandPower = 0.0;
    state.reduction = 0.0;
    state.baseline = 0.0;
    state.baselineValid = false;
    state.modeFade.settle (1.0f);
    switching = false;
    // Settings and sample rate survive a reset. This flag makes the next process call take over
    // mode and frequency at once instead of fading and gliding to them.
    needsInit = true;
}

// Detector and split filter must get the same coefficients, so that what is measured is also what
// is subtracted. Reads modeInUse and smoothedFreq, so both have to be up to date before the call.
void DeEsser::designBandFilters() noexcept
{
    const auto c = deEssBandFilter (modeInUse, sampleRate, smoothedFreq);
    state.detector.setCoefficients (c);
    state.split.setCoefficients (c);
    designedFreq = smoothedFreq;
    // "Focused" lets a rising baseline catch up sooner, so a long excess is cut for less time.
    state.baselineRise = onePole (sampleRate, modeInUse == 2 ? 1.0 : 1.5);
}

void DeEsser::glideFrequency (float targetHz) noexcept
{
    // 20 ms glide in the log domain, one step per 32 samples.
    smoothedFreq = frequencyGlide.step (smoothedFreq, targetHz, glide);

    // Compares with the last designed frequency, not the previous step, so small moves add up
    // until they count. At 6500 Hz a redesign needs a drift of more than 0.65 Hz.
    if (std::abs (smoothedFreq - designedFreq) > designedFreq * 0.0001f)
        designBandFilters();
}

// The null result occurs only in builds where process uses its own scalar loop and does not call
// runKernel.
native::deesser::Run DeEsser::chooseRun() noexcept
{
#if LIRRA_WIDE_LOOPS
    if (wideLoops::inUse())
        return native::deesser::avx2::run;
#endif
#if LIRRA_SSE2_LOOPS
    return native::deesser::sse2::run;
#else
    return nullptr;
#endif
}

void DeEsser::process (float* left, float* right, int n, MeterBlock* meters,
                       float* bandLeft, float* bandRight) noexcept
{
    if (n <= 0)
        return;

    if (needsInit)
    {
        modeInUse = modeIndex (settings.dsMode);
        smoothedFreq = bandFrequencyFor (settings.dsFreq);
        designBandFilters();
        needsInit = false;
    }

    // modeInUse keeps the old mode until the cut has faded to zero. A further mode change during
    // the fade needs no handling, because the swap reads the setting afresh.
    if (modeIndex (settings.dsMode) != modeInUse && ! switching)
    {
        switching = true;
        state.modeFade.setTarget (0.0f);
    }

    const auto [knee, strength] = shapeFor (modeInUse);
    if (! (settings.dsAttack == attackMs && settings.dsRelease == releaseMs))
    {
        attackMs = settings.dsAttack;
        releaseMs = settings.dsRelease;
        // The argument order matters: std::max returns its first argument when the second is NaN,
        // so the attack is then 0.05 ms.
        state.attack = onePoleMs (std::max (0.05f, settings.dsAttack), sampleRate);
        state.release = onePoleMs (settings.dsRelease, sampleRate);
    }
    // Sensitivity sets how far above the baseline the threshold lies: 22 dB at 0, 14 dB at 0.5 and
    // 6 dB at 1.
    const float offset = 22.0f - 16.0f * limited (settings.dsSens, 0.0f, 1.0f);
    const float rangeLimit = limited (settings.dsRange, 0.0f, 24.0f);
    const float mix = limited (settings.dsMix, 0.0f, 1.0f);
    // Depends on the two band pointers alone, not on `meters`; with just one of them given,
    // nothing is written.
    const bool writesBand = bandLeft != nullptr && bandRight != nullptr;
    // The target holds for the whole call.
    const float targetHz = bandFrequencyFor (settings.dsFreq);

    float blockMax = 0.0f;
    // Every sample sets both; what the last one set goes to the meters.
    float level = 0.0f, threshold = 0.0f;
#if ! LIRRA_SSE2_LOOPS
    // Built from the split coefficients, so it has to be rebuilt after each redesign, both at the
    // glide step and at the mode swap.
    StereoBiquad splitStereo (state.split.c);
#endif

    // In runs of up to 32 samples: the detector's filters and followers, then the
    // run's logarithms together, then the decisions, the run's gains together, and
    // the split band. Every sample takes the same steps as in one pass. While the
    // mode changes, runs are one sample long, so the filter swap lands between the
    // same two samples.
    constexpr int run = 32;
#if LIRRA_SSE2_LOOPS
    const native::deesser::CallShape shape { knee, strength, offset, rangeLimit, mix };
#else
    float levels[3 * run], fadedCut[run], gains[run];
    float* const bandDb = levels;
    float* const broadbandDb = levels + run;
    float* const bodyDb = levels + 2 * run;
#endif

    for (int start = 0; start < n;)
    {
        // Positions count from the start of the call: 100 samples take glide steps at 0, 32, 64
        // and 96.
        if ((start & 31) == 0)
        {
            glideFrequency (targetHz);
#if ! LIRRA_SSE2_LOOPS
            splitStereo = StereoBiquad (state.split.c);
#endif
        }

        // Ends each run at a multiple of 32, so that no glide step is skipped. If a mode swap ends
        // its one-sample runs at start = 11, the next run takes 21 samples and lands on 32.
        const int count = switching ? 1 : std::min (run - (start & 31), n - start);
        float* const l = left + start;
        float* const r = right + start;

#if LIRRA_SSE2_LOOPS
        // Seeded with the values so far, so the peak builds up over the whole call rather than
        // over one run.
        native::deesser::CallTotals totals { blockMax, level, threshold };
        float* const bandL = writesBand ? bandLeft + start : nullptr;
        float* const bandR = writesBand ? bandRight + start : nullptr;
        runKernel (state, l, r, count, shape, totals, bandL, bandR);
        blockMax = totals.blockMax;
        level = totals.level;
        threshold = totals.threshold;
#else
        float zl[run], zr[run];
        BiquadRun bandFilter (state.detector, 0), bodyFilter (state.body, 0);
        StereoBiquadRun splitFilter (splitStereo, state.split);
        double bandP = state.bandPower, bodyP = state.bodyPower, broadbandP = state.broadbandPower;

        for (int i = 0; i < count; ++i)
        {
            // One detector signal for both channels gives them the same cut, which keeps the
            // stereo image in place.
            const float m = (l[i] + r[i]) * 0.5f;

            const double u = bandFilter (m);
            const double u2 = u * u;
            bandP += (u2 - bandP) * (u2 > bandP ? state.bandRise : state.bandFall);

            const double v = bodyFilter (m);
            const double v2 = v * v;
            bodyP += (v2 - bodyP) * (v2 > bodyP ? state.bodyRise : state.bodyFall);

            const double m2 = static_cast<double> (m) * m;
            broadbandP += (m2 - broadbandP) * (m2 > broadbandP ? state.broadbandRise : state.broadbandFall);

            // The small offset keeps the logarithm away from zero; as a power it stands for -120
            // dB. The arrays hold powers until the in-place conversion below.
            bandDb[i] = static_cast<float> (bandP + 1e-12);
            broadbandDb[i] = static_cast<float> (broadbandP + 1e-12);
            bodyDb[i] = static_cast<float> (bodyP + 1e-12);

            // The split band does not depend on the cut, so it runs here beside the detector.
            zl[i] = l[i];
            zr[i] = r[i];
            splitFilter (zl[i], zr[i]);
        }
        bandFilter.store();
        bodyFilter.store();
        splitFilter.store();
        state.bandPower = bandP;
        state.bodyPower = bodyP;
        state.broadbandPower = broadbandP;

        powerToDb (bandDb, bandDb, count);
        powerToDb (broadbandDb, broadbandDb, count);
        powerToDb (bodyDb, bodyDb, count);

        // Can be read once per run because the fade's target changes only outside this loop.
        const bool fadeSettled = state.modeFade.isSettled();
        for (int i = 0; i < count; ++i)
        {
            const float d = bandDb[i] - bodyDb[i]; // sibilance relative to the voice body

            double target = 0.0;
            if (broadbandDb[i] > silenceDb)
            {
                // The first sample above the silence level seeds the baseline, so learning starts
                // at the singer's own balance and not at 0 dB.
                if (! state.baselineValid)
                {
                    state.baseline = d;
                    state.baselineValid = true;
                }

                state.baseline += (d - state.baseline) * (d > state.baseline ? state.baselineRise : state.baselineFall);

                // How far the sibilance sits above its adaptive threshold, through a soft knee.
                const float e = softKnee (d - static_cast<float> (state.baseline + offset), knee);

                // Full strength only when the band carries a real share of the whole
                // signal and the signal is more than its body.
                target = std::min (strength * e * bandWeightOf (bandDb[i], broadbandDb[i]) * bodyShareOf (broadbandDb[i], bodyDb[i]),
                                   rangeLimit);
            }

            // In silence the target is 0, so the cut releases gradually instead of dropping. In
            // the default mode, an excess e of 6 dB with the band 24 dB below the broadband level
            // (weight 0.5) and the broadband 6 dB above the body (share 0.675) gives 0.55 * 6 *
            // 0.5 * 0.675, about 1.1 dB.
            state.reduction += (target - state.reduction) * (target > state.reduction ? state.attack : state.release);

            // A settled fade would return its value unchanged.
            const float a = (fadeSettled ? state.modeFade.current : state.modeFade.advance()) * static_cast<float> (state.reduction);
            fadedCut[i] = a;
            gains[i] = -a;
            blockMax = std::max (blockMax, mix * a);

            level = d;
            threshold = static_cast<float> (state.baseline + offset);
        }

        dbToGain (gains, gains, count);

        for (int i = 0; i < count; ++i)
        {
            // A negligible cut gets a gain of exactly 1, so `cut` is 0 and the samples pass
            // unchanged.
            const float g = fadedCut[i] > 0.0001f ? gains[i] : 1.0f;
            const float cut = (1.0f - g) * mix;

            l[i] -= zl[i] * cut;
            r[i] -= zr[i] * cut;
        }

        // zl and zr still hold the band before the cut, since only l and r were modified.
        if (writesBand)
        {
            std::copy (zl, zl + count, bandLeft + start);
            std::copy (zr, zr + count, bandRight + start);
        }

#endif

        // One-sample runs during a switch make this test follow every sample. The faded cut is 0
        // here, so exchanging the filters causes no jump in the output.
        if (switching && state.modeFade.isSettledAt (0.0f))
        {
            // Faded out: swap the filter and relearn the baseline, then fade back in.
            modeInUse = modeIndex (settings.dsMode);
            designBandFilters();
#if ! LIRRA_SSE2_LOOPS
            splitStereo = StereoBiquad (state.split.c);
#endif
            // The filter memory belongs to the old coefficients. The body filter is the same in
            // all modes and keeps its state.
            state.detector.clear();
            state.split.clear();
            state.baselineValid = false;
            switching = false;
            state.modeFade.setTarget (1.0f);
        }

        start += count;
    }

    state.detector.flush();
    state.split.flush();
    state.body.flush();
    // These limits lie far below what matters: 1e-30 vanishes beside the 1e-12 added before the
    // logarithm, and 1e-6 dB is under the 0.0001 dB at which a cut takes effect.
    state.bandPower = tinyToZero (state.bandPower, 1e-30);
    state.bodyPower = tinyToZero (state.bodyPower, 1e-30);
    state.broadbandPower = tinyToZero (state.broadbandPower, 1e-30);
    state.reduction = tinyToZero (state.reduction, 1e-6);
    // A NaN or infinite baseline would persist through its own recursion; marking it invalid has
    // the next sample above the silence level seed it again.
    if (! std::isfinite (state.baseline))
        state.baselineValid = false;

    if (meters != nullptr)
    {
        // Level and threshold are both relative to the voice body, so they compare with each other
        // but not with an absolute signal level.
        MeterBlock::raise (meters->deEssReduction, blockMax);
        MeterBlock::store (meters->deEssLevel, level);
        MeterBlock::store (meters->deEssThreshold, threshold);
    }
}
} // namespace lirra
