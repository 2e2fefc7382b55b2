#include "dsp/DeEsser.h"

#include "dsp/BlockOps.h"
#include "dsp/Cleaning.h"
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
constexpr float silenceDb = -55.0f; // below this broadband level nothing is cut or learnt

struct ModeShape
{
    float kneeDb, strength;
};

ModeShape shapeFor (std::int32_t mode) noexcept
{
    switch (mode)
    {
        case 0: return { 8.0f, 0.35f };
        case 2: return { 4.0f, 0.85f };
        default: return { 6.0f, 0.55f };
    }
}

// Clamp that maps NaN to the lower limit.
float limited (float v, float lo, float hi) noexcept
{
    return v >= lo ? std::min (v, hi) : lo;
}

// How much of the cut a sample earns, from its levels in dB: the split band against
// the broadband level (none at 30 dB below it, all at 18 dB below), times a share
// for the broadband against the body (0.35 up to 1 from 3 to 9 dB above it).
constexpr float bandWeightOffsetDb = 30.0f, bandWeightSpanDb = 12.0f;
constexpr float bodyWeightOffsetDb = 3.0f, bodyWeightSpanDb = 6.0f;
constexpr float bodyShareFloor = 0.35f, bodyShareRise = 0.65f;

float bandWeightOf (float band, float whole) noexcept
{
    return limited ((band - whole + bandWeightOffsetDb) / bandWeightSpanDb, 0.0f, 1.0f);
}

float bodyShareOf (float whole, float body) noexcept
{
    return bodyShareFloor + bodyShareRise * limited ((whole - body - bodyWeightOffsetDb) / bodyWeightSpanDb, 0.0f, 1.0f);
}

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
    const std::complex<double> z1 = std::polar (1.0, -twoPi * hz / fs);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    const double depth = (1.0 - std::pow (10.0, -reductionDb / 20.0)) * limited (settings.dsMix, 0.0f, 1.0f);
    return 20.0 * std::log10 (std::max (std::abs (1.0 - depth * h), 1e-12));
}

void DeEsser::prepare (double fs) noexcept
{
    sampleRate = fs;

    bandRise = onePole (fs, 0.0005);
    bandFall = onePole (fs, 0.015);
    bodyRise = onePole (fs, 0.002);
    bodyFall = onePole (fs, 0.040);
    broadbandRise = onePole (fs, 0.005);
    broadbandFall = onePole (fs, 0.300);
    baselineFall = onePole (fs, 1.5);
    baselineRise = onePole (fs, 1.5);
    glide = static_cast<float> (onePole (fs, 0.02, 32.0));
    attackMs = releaseMs = std::numeric_limits<float>::quiet_NaN(); // computed for another rate
    frequencyGlide.forget();

    body.setCoefficients (design::bandPass (fs, bodyHz, bodyQ));
    modeFade.setLength (LinearRamp::lengthFor (fs, fadeMs));
    reset();
}

void DeEsser::reset() noexcept
{
    detector.clear();
    split.clear();
    body.clear();
    bandPower = bodyPower = broadbandPower = 0.0;
    reduction = 0.0;
    baseline = 0.0;
    baselineValid = false;
    modeFade.settle (1.0f);
    switching = false;
    needsInit = true;
}

void DeEsser::designBandFilters() noexcept
{
    const auto c = deEssBandFilter (modeInUse, sampleRate, smoothedFreq);
    detector.setCoefficients (c);
    split.setCoefficients (c);
    designedFreq = smoothedFreq;
    // "Focused" lets a rising baseline catch up sooner, so a long excess is cut for less time.
    baselineRise = onePole (sampleRate, modeInUse == 2 ? 1.0 : 1.5);
}

void DeEsser::glideFrequency (float targetHz) noexcept
{
    // 20 ms glide in the log domain, one step per 32 samples.
    smoothedFreq = frequencyGlide.step (smoothedFreq, targetHz, glide);

    if (std::abs (smoothedFreq - designedFreq) > designedFreq * 0.0001f)
        designBandFilters();
}

#if LIRRA_SSE2_LOOPS
 #define LIRRA_RUN_NAME runNarrow
 #define LIRRA_RUN_WIDE 0
 #include "dsp/DeEsserRun.h"
 #undef LIRRA_RUN_NAME
 #undef LIRRA_RUN_WIDE

 #if LIRRA_WIDE_LOOPS
LIRRA_WIDE_BEGIN
  #define LIRRA_RUN_NAME runWide
  #define LIRRA_RUN_WIDE 1
  #include "dsp/DeEsserRun.h"
  #undef LIRRA_RUN_NAME
  #undef LIRRA_RUN_WIDE
LIRRA_WIDE_END
 #endif
#endif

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

    if (modeIndex (settings.dsMode) != modeInUse && ! switching)
    {
        switching = true;
        modeFade.setTarget (0.0f);
    }

    const auto [knee, strength] = shapeFor (modeInUse);
    if (! (settings.dsAttack == attackMs && settings.dsRelease == releaseMs))
    {
        attackMs = settings.dsAttack;
        releaseMs = settings.dsRelease;
        attack = onePoleMs (std::max (0.05f, settings.dsAttack), sampleRate);
        release = onePoleMs (settings.dsRelease, sampleRate);
    }
    const float offset = 22.0f - 16.0f * limited (settings.dsSens, 0.0f, 1.0f);
    const float rangeLimit = limited (settings.dsRange, 0.0f, 24.0f);
    const float mix = limited (settings.dsMix, 0.0f, 1.0f);
    const bool writesBand = bandLeft != nullptr && bandRight != nullptr;
    // The target holds for the whole call.
    const float targetHz = bandFrequencyFor (settings.dsFreq);

    float blockMax = 0.0f;
    // Every sample sets both; what the last one set goes to the meters.
    float level = 0.0f, threshold = 0.0f;
#if ! LIRRA_SSE2_LOOPS
    StereoBiquad splitStereo (split.c);
#endif

    // In runs of up to 32 samples: the detector's filters and followers, then the
    // run's logarithms together, then the decisions, the run's gains together, and
    // the split band. Every sample takes the same steps as in one pass. While the
    // mode changes, runs are one sample long, so the filter swap lands between the
    // same two samples.
    constexpr int run = 32;
#if LIRRA_SSE2_LOOPS
    const CallShape shape { knee, strength, offset, rangeLimit, mix };
 #if LIRRA_WIDE_LOOPS
    const bool wide = wideLoops::inUse();
 #endif
#else
    float levels[3 * run], fadedCut[run], gains[run];
    float* const bandDb = levels;
    float* const broadbandDb = levels + run;
    float* const bodyDb = levels + 2 * run;
#endif

    for (int start = 0; start < n;)
    {
        if ((start & 31) == 0)
        {
            glideFrequency (targetHz);
#if ! LIRRA_SSE2_LOOPS
            splitStereo = StereoBiquad (split.c);
#endif
        }

        const int count = switching ? 1 : std::min (run - (start & 31), n - start);
        float* const l = left + start;
        float* const r = right + start;

#if LIRRA_SSE2_LOOPS
        CallTotals totals { blockMax, level, threshold };
        float* const bandL = writesBand ? bandLeft + start : nullptr;
        float* const bandR = writesBand ? bandRight + start : nullptr;
 #if LIRRA_WIDE_LOOPS
        if (wide)
            runWide (l, r, count, shape, totals, bandL, bandR);
        else
 #endif
            runNarrow (l, r, count, shape, totals, bandL, bandR);
        blockMax = totals.blockMax;
        level = totals.level;
        threshold = totals.threshold;
#else
        float zl[run], zr[run];
        BiquadRun bandFilter (detector, 0), bodyFilter (body, 0);
        StereoBiquadRun splitFilter (splitStereo, split);
        double bandP = bandPower, bodyP = bodyPower, broadbandP = broadbandPower;

        for (int i = 0; i < count; ++i)
        {
            const float m = (l[i] + r[i]) * 0.5f;

            const double u = bandFilter (m);
            const double u2 = u * u;
            bandP += (u2 - bandP) * (u2 > bandP ? bandRise : bandFall);

            const double v = bodyFilter (m);
            const double v2 = v * v;
            bodyP += (v2 - bodyP) * (v2 > bodyP ? bodyRise : bodyFall);

            const double m2 = static_cast<double> (m) * m;
            broadbandP += (m2 - broadbandP) * (m2 > broadbandP ? broadbandRise : broadbandFall);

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
        bandPower = bandP;
        bodyPower = bodyP;
        broadbandPower = broadbandP;

        powerToDb (bandDb, bandDb, count);
        powerToDb (broadbandDb, broadbandDb, count);
        powerToDb (bodyDb, bodyDb, count);

        const bool fadeSettled = modeFade.isSettled();
        for (int i = 0; i < count; ++i)
        {
            const float d = bandDb[i] - bodyDb[i]; // sibilance relative to the voice body

            double target = 0.0;
            if (broadbandDb[i] > silenceDb)
            {
                if (! baselineValid)
                {
                    baseline = d;
                    baselineValid = true;
                }

                baseline += (d - baseline) * (d > baseline ? baselineRise : baselineFall);

                // How far the sibilance sits above its adaptive threshold, through a soft knee.
                const float e = softKnee (d - static_cast<float> (baseline + offset), knee);

                // Full strength only when the band carries a real share of the whole
                // signal and the signal is more than its body.
                target = std::min (strength * e * bandWeightOf (bandDb[i], broadbandDb[i]) * bodyShareOf (broadbandDb[i], bodyDb[i]),
                                   rangeLimit);
            }

            reduction += (target - reduction) * (target > reduction ? attack : release);

            // A settled fade would return its value unchanged.
            const float a = (fadeSettled ? modeFade.current : modeFade.advance()) * static_cast<float> (reduction);
            fadedCut[i] = a;
            gains[i] = -a;
            blockMax = std::max (blockMax, mix * a);

            level = d;
            threshold = static_cast<float> (baseline + offset);
        }

        dbToGain (gains, gains, count);

        for (int i = 0; i < count; ++i)
        {
            const float g = fadedCut[i] > 0.0001f ? gains[i] : 1.0f;
            const float cut = (1.0f - g) * mix;

            l[i] -= zl[i] * cut;
            r[i] -= zr[i] * cut;
        }

        if (writesBand)
        {
            std::copy (zl, zl + count, bandLeft + start);
            std::copy (zr, zr + count, bandRight + start);
        }

#endif

        if (switching && modeFade.isSettledAt (0.0f))
        {
            // Faded out: swap the filter and relearn the baseline, then fade back in.
            modeInUse = modeIndex (settings.dsMode);
            designBandFilters();
#if ! LIRRA_SSE2_LOOPS
            splitStereo = StereoBiquad (split.c);
#endif
            detector.clear();
            split.clear();
            baselineValid = false;
            switching = false;
            modeFade.setTarget (1.0f);
        }

        start += count;
    }

    detector.flush();
    split.flush();
    body.flush();
    bandPower = tinyToZero (bandPower, 1e-30);
    bodyPower = tinyToZero (bodyPower, 1e-30);
    broadbandPower = tinyToZero (broadbandPower, 1e-30);
    reduction = tinyToZero (reduction, 1e-6);
    if (! std::isfinite (baseline))
        baselineValid = false;

    if (meters != nullptr)
    {
        MeterBlock::raise (meters->deEssReduction, blockMax);
        MeterBlock::store (meters->deEssLevel, level);
        MeterBlock::store (meters->deEssThreshold, threshold);
    }
}
} // namespace lirra
