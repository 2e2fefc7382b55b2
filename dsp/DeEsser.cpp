#include "dsp/DeEsser.h"

#include "dsp/BlockOps.h"
#include "dsp/FastMath.h"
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

// One-pole coefficient for a time constant in seconds.
double onePole (double fs, double seconds) noexcept
{
    return 1.0 - std::exp (-1.0 / (fs * seconds));
}

// Clamp that maps NaN to the lower limit.
float limited (float v, float lo, float hi) noexcept
{
    return v >= lo ? std::min (v, hi) : lo;
}

float bandFrequencyFor (float hz) noexcept
{
    return hz >= DeEsser::minimumFrequency ? std::min (hz, 1.0e6f) : DeEsser::minimumFrequency;
}

void cleanPower (double& power) noexcept
{
    if (! std::isfinite (power) || power < 1e-30)
        power = 0.0;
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
    glide = static_cast<float> (1.0 - std::exp (-32.0 / (fs * 0.02)));
    glideFrom = attackMs = releaseMs = std::numeric_limits<float>::quiet_NaN(); // computed for another rate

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

void DeEsser::glideFrequency (float logTarget) noexcept
{
    // 20 ms glide in the log domain, one step per 32 samples. The same frequency and
    // target take the same step again, so an arrived frequency costs no log and exp.
    if (smoothedFreq == glideFrom && logTarget == glideTarget)
    {
        smoothedFreq = glideTo;
    }
    else
    {
        glideFrom = smoothedFreq;
        glideTarget = logTarget;
        const float logNow = std::log (smoothedFreq);
        smoothedFreq = glideTo = std::exp (logNow + (logTarget - logNow) * glide);
    }

    if (std::abs (smoothedFreq - designedFreq) > designedFreq * 0.0001f)
        designBandFilters();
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
        attack = 1.0 - std::exp (-1.0 / (std::max (0.05f, settings.dsAttack) * 0.001 * sampleRate));
        release = settings.dsRelease > 0.0f ? 1.0 - std::exp (-1.0 / (settings.dsRelease * 0.001 * sampleRate)) : 1.0;
    }
    const float offset = 22.0f - 16.0f * limited (settings.dsSens, 0.0f, 1.0f);
    const float rangeLimit = limited (settings.dsRange, 0.0f, 24.0f);
    const float mix = limited (settings.dsMix, 0.0f, 1.0f);
    const bool writesBand = bandLeft != nullptr && bandRight != nullptr;
    // The target holds for the whole call; its logarithm is taken once.
    const float logTarget = std::log (bandFrequencyFor (settings.dsFreq));

    float blockMax = 0.0f;
    // Every sample sets both; what the last one set goes to the meters.
    float level = 0.0f, threshold = 0.0f;
    StereoBiquad splitStereo (split.c);

    // In runs of up to 32 samples: the detector's filters and followers, then the
    // run's logarithms together, then the decisions, the run's gains together, and
    // the split band. Every sample takes the same steps as in one pass. While the
    // mode changes, runs are one sample long, so the filter swap lands between the
    // same two samples.
    constexpr int run = 32;
#if LIRRA_SSE2_LOOPS
    // The detector and the body filter listen to the same mono signal: they run side
    // by side in one pair of double lanes (0 detector, 1 body), their followers too.
    struct Lanes
    {
        __m128d b0, b1, b2, a1, a2;
        explicit Lanes (const BiquadCoefficients& d, const BiquadCoefficients& v) noexcept
            : b0 (_mm_set_pd (v.b0, d.b0)), b1 (_mm_set_pd (v.b1, d.b1)), b2 (_mm_set_pd (v.b2, d.b2)),
              a1 (_mm_set_pd (v.a1, d.a1)), a2 (_mm_set_pd (v.a2, d.a2))
        {
        }
    };
    const __m128d rise = _mm_set_pd (bodyRise, bandRise), fall = _mm_set_pd (bodyFall, bandFall);
    alignas (16) float pairDb[2 * run], broadbandDb[run], mono[run], zl[run], zr[run];
    alignas (16) float difference[run], bandWeight[run], bodyShare[run], fadedCut[run], gains[run];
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
            glideFrequency (logTarget);
            splitStereo = StereoBiquad (split.c);
        }

        const int count = switching ? 1 : std::min (run - (start & 31), n - start);
        float* const l = left + start;
        float* const r = right + start;

#if LIRRA_SSE2_LOOPS
        blocks::monoOf (l, r, mono, count);

        {
            const Lanes k (detector.c, body.c);
            __m128d s1 = _mm_set_pd (body.s1[0], detector.s1[0]), s2 = _mm_set_pd (body.s2[0], detector.s2[0]);
            __m128d power = _mm_set_pd (bodyPower, bandPower);
            __m128d broadband = _mm_set_sd (broadbandPower); // lane 0
            const __m128d floor = _mm_set1_pd (1e-12);
            const __m128d broadbandUp = _mm_set1_pd (broadbandRise), broadbandDown = _mm_set1_pd (broadbandFall);

            const auto listen = [&] (int i) noexcept
            {
                const __m128d m = _mm_cvtps_pd (_mm_set1_ps (mono[i]));
                const __m128d y = _mm_add_pd (_mm_mul_pd (k.b0, m), s1);
                s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (k.b1, m), _mm_mul_pd (k.a1, y)), s2);
                s2 = _mm_sub_pd (_mm_mul_pd (k.b2, m), _mm_mul_pd (k.a2, y));

                // The filters hand on floats, as one-channel filters do.
                const __m128d uv = _mm_cvtps_pd (_mm_cvtpd_ps (y));
                const __m128d squares = _mm_mul_pd (uv, uv);
                // Both directions, then the one that applies: the comparison waits beside them.
                const __m128d rising = _mm_cmpgt_pd (squares, power);
                const __m128d step = _mm_sub_pd (squares, power);
                power = _mm_or_pd (_mm_and_pd (rising, _mm_add_pd (power, _mm_mul_pd (step, rise))),
                                   _mm_andnot_pd (rising, _mm_add_pd (power, _mm_mul_pd (step, fall))));
                StereoBiquad::storePair (pairDb + 2 * i, _mm_cvtpd_ps (_mm_add_pd (power, floor)));

                broadband = blocks::followLow (broadband, _mm_mul_sd (m, m), broadbandUp, broadbandDown);
                broadbandDb[i] = _mm_cvtss_f32 (_mm_cvtsd_ss (_mm_setzero_ps(), _mm_add_sd (broadband, floor)));
            };

            // The split band does not depend on the cut, so it runs here beside the
            // detector, in the same loop: the two chains of steps work side by side.
            const StereoBiquad splitK (split.c);
            __m128d t1 = _mm_loadu_pd (split.s1), t2 = _mm_loadu_pd (split.s2);
            int i = 0;
            for (; i + 4 <= count; i += 4)
            {
                __m128 yl, yr;
                blocks::stepFour (splitK, t1, t2, _mm_loadu_ps (l + i), _mm_loadu_ps (r + i), yl, yr);
                _mm_store_ps (zl + i, yl);
                _mm_store_ps (zr + i, yr);
                listen (i);
                listen (i + 1);
                listen (i + 2);
                listen (i + 3);
            }
            for (; i < count; ++i)
            {
                zl[i] = l[i];
                zr[i] = r[i];
                blocks::stepOne (splitK, t1, t2, zl[i], zr[i]);
                listen (i);
            }
            _mm_storeu_pd (split.s1, t1);
            _mm_storeu_pd (split.s2, t2);

            detector.s1[0] = _mm_cvtsd_f64 (s1);
            detector.s2[0] = _mm_cvtsd_f64 (s2);
            body.s1[0] = _mm_cvtsd_f64 (_mm_unpackhi_pd (s1, s1));
            body.s2[0] = _mm_cvtsd_f64 (_mm_unpackhi_pd (s2, s2));
            bandPower = _mm_cvtsd_f64 (power);
            bodyPower = _mm_cvtsd_f64 (_mm_unpackhi_pd (power, power));
            broadbandPower = _mm_cvtsd_f64 (broadband);
        }

        powerToDb (pairDb, pairDb, 2 * count);
        powerToDb (broadbandDb, broadbandDb, count);

        // What does not depend on the baseline, four samples at a time: the sibilance
        // relative to the body and the two weights.
        {
            const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
            const auto unit = [&] (__m128 v) noexcept // limited (v, 0, 1)
            {
                const __m128 atLeastZero = _mm_cmpge_ps (v, zero);
                return _mm_and_ps (atLeastZero, _mm_min_ps (one, v));
            };
            int i = 0;
            for (; i + 4 <= count; i += 4)
            {
                const __m128 a = _mm_load_ps (pairDb + 2 * i), b = _mm_load_ps (pairDb + 2 * i + 4);
                const __m128 band = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
                const __m128 bodyLevel = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
                const __m128 whole = _mm_load_ps (broadbandDb + i);
                _mm_store_ps (difference + i, _mm_sub_ps (band, bodyLevel));
                _mm_store_ps (bandWeight + i, unit (_mm_div_ps (_mm_add_ps (_mm_sub_ps (band, whole), _mm_set1_ps (30.0f)),
                                                                _mm_set1_ps (12.0f))));
                const __m128 bodyWeight = unit (_mm_div_ps (_mm_sub_ps (_mm_sub_ps (whole, bodyLevel), _mm_set1_ps (3.0f)),
                                                            _mm_set1_ps (6.0f)));
                _mm_store_ps (bodyShare + i, _mm_add_ps (_mm_set1_ps (0.35f), _mm_mul_ps (_mm_set1_ps (0.65f), bodyWeight)));
            }
            for (; i < count; ++i)
            {
                const float band = pairDb[2 * i], bodyLevel = pairDb[2 * i + 1], whole = broadbandDb[i];
                difference[i] = band - bodyLevel;
                bandWeight[i] = limited ((band - whole + 30.0f) / 12.0f, 0.0f, 1.0f);
                bodyShare[i] = 0.35f + 0.65f * limited ((whole - bodyLevel - 3.0f) / 6.0f, 0.0f, 1.0f);
            }
        }

        const bool fadeSettled = modeFade.isSettled();
        float largestCut = 0.0f;
        {
            // The baseline and the reduction stay in the low lanes of registers.
            __m128d base = _mm_set_sd (baseline), cut = _mm_set_sd (reduction);
            const __m128d baseUp = _mm_set1_pd (baselineRise), baseDown = _mm_set1_pd (baselineFall);
            const __m128d cutUp = _mm_set1_pd (attack), cutDown = _mm_set1_pd (release);
            const __m128d offsetLane = _mm_set_sd (offset);

            for (int i = 0; i < count; ++i)
            {
                const float d = difference[i];

                __m128d target = _mm_setzero_pd();
                if (broadbandDb[i] > silenceDb)
                {
                    const __m128d dLane = _mm_cvtss_sd (_mm_setzero_pd(), _mm_set_ss (d));
                    if (! baselineValid)
                    {
                        base = dLane;
                        baselineValid = true;
                    }

                    base = blocks::followLow (base, dLane, baseUp, baseDown);
                    const float e = softKnee (d - _mm_cvtss_f32 (_mm_cvtsd_ss (_mm_setzero_ps(), _mm_add_sd (base, offsetLane))), knee);
                    const float wanted = std::min (strength * e * bandWeight[i] * bodyShare[i], rangeLimit);
                    target = _mm_cvtss_sd (_mm_setzero_pd(), _mm_set_ss (wanted));
                }

                cut = blocks::followLow (cut, target, cutUp, cutDown);

                // A settled fade would return its value unchanged.
                const float a = (fadeSettled ? modeFade.current : modeFade.advance())
                              * _mm_cvtss_f32 (_mm_cvtsd_ss (_mm_setzero_ps(), cut));
                fadedCut[i] = a;
                gains[i] = -a;
                largestCut = std::max (largestCut, a);
            }

            baseline = _mm_cvtsd_f64 (base);
            reduction = _mm_cvtsd_f64 (cut);
        }

        level = difference[count - 1];
        threshold = static_cast<float> (baseline + offset);

        {
            // mix * a for each sample, as the meter takes it.
            __m128 m = _mm_set1_ps (blockMax);
            int i = 0;
            for (; i + 4 <= count; i += 4)
                m = blocks::keepLarger (m, _mm_mul_ps (_mm_set1_ps (mix), _mm_load_ps (fadedCut + i)));
            blockMax = blocks::largestLane (m);
            for (; i < count; ++i)
                blockMax = std::max (blockMax, mix * fadedCut[i]);
        }

        // The gains are used only where the cut is above 0.0001 dB.
        if (largestCut > 0.0001f)
            dbToGain (gains, gains, count);

        {
            const __m128 threshold4 = _mm_set1_ps (0.0001f), one = _mm_set1_ps (1.0f), mix4 = _mm_set1_ps (mix);
            int i = 0;
            for (; i + 4 <= count; i += 4)
            {
                const __m128 cutting = _mm_cmpgt_ps (_mm_load_ps (fadedCut + i), threshold4);
                const __m128 g = _mm_or_ps (_mm_and_ps (cutting, _mm_load_ps (gains + i)), _mm_andnot_ps (cutting, one));
                const __m128 cut = _mm_mul_ps (_mm_sub_ps (one, g), mix4);
                _mm_storeu_ps (l + i, _mm_sub_ps (_mm_loadu_ps (l + i), _mm_mul_ps (_mm_load_ps (zl + i), cut)));
                _mm_storeu_ps (r + i, _mm_sub_ps (_mm_loadu_ps (r + i), _mm_mul_ps (_mm_load_ps (zr + i), cut)));
            }
            for (; i < count; ++i)
            {
                const float g = fadedCut[i] > 0.0001f ? gains[i] : 1.0f;
                const float cut = (1.0f - g) * mix;
                l[i] -= zl[i] * cut;
                r[i] -= zr[i] * cut;
            }
        }

        if (writesBand)
        {
            std::copy (zl, zl + count, bandLeft + start);
            std::copy (zr, zr + count, bandRight + start);
        }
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
                const float bandWeight = limited ((bandDb[i] - broadbandDb[i] + 30.0f) / 12.0f, 0.0f, 1.0f);
                const float bodyWeight = limited ((broadbandDb[i] - bodyDb[i] - 3.0f) / 6.0f, 0.0f, 1.0f);
                target = std::min (strength * e * bandWeight * (0.35f + 0.65f * bodyWeight), rangeLimit);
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
            splitStereo = StereoBiquad (split.c);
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
    cleanPower (bandPower);
    cleanPower (bodyPower);
    cleanPower (broadbandPower);
    if (! std::isfinite (reduction) || reduction < 1e-6)
        reduction = 0.0;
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
