#include "dsp/Compressor.h"

#include "dsp/BlockOps.h"
#include "dsp/FastMath.h"
#include "dsp/FilterDesign.h"
#include "dsp/StereoBiquad.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lirra
{
namespace
{
struct ModeRow
{
    double rmsMs;
    float peakWeight;
    double attackFactor;
    double releaseSpread;
};

// "Intimate", "Balanced", "Forward": only the detector and the timing differ.
constexpr ModeRow modeRows[] = {
    { 40.0, 0.10f, 1.3, 1.0 },
    { 20.0, 0.30f, 1.0, 0.6 },
    { 8.0, 0.55f, 0.8, 0.25 },
};

const ModeRow& modeRowFor (int mode) noexcept
{
    return modeRows[mode == 1 || mode == 2 ? mode : 0];
}

// One-pole coefficient for a time in ms; an instant follower when the time is not positive.
double onePoleMs (double ms, double fs) noexcept
{
    return ms > 0.0 ? 1.0 - std::exp (-1.0 / (ms * 0.001 * fs)) : 1.0;
}

double finiteOrZero (double v) noexcept
{
    return std::isfinite (v) ? v : 0.0;
}

float tinyToZero (float v) noexcept
{
    return std::isfinite (v) && v >= 1.0e-30f ? v : 0.0f;
}
} // namespace

void Compressor::prepare (double fs) noexcept
{
    sampleRate = fs;
    peakReleaseCoeff = onePoleMs (60.0, fs);
    grAverageCoeff = onePoleMs (400.0, fs);
    autoAverageCoeff = onePoleMs (3000.0, fs);
    autoMakeupCoeff = onePoleMs (500.0, fs);
    makeupCoeff = onePoleMs (20.0, fs);
    designedScHz = -1.0f; // redesign the sidechain for the new rate on the next block
    reset();
}

void Compressor::reset() noexcept
{
    sidechain.clear();
    meanSquare = 0.0f;
    peakEnvelope = 0.0f;
    gr = 0.0;
    grAverage = 0.0;
    autoAverage = 0.0;
    autoMakeup = 0.0;
    blockMaxGr = 0.0f;
    latestLevel = -120.0f;
    firstRun = true;
}

void Compressor::process (float* left, float* right, int n, MeterBlock* meters) noexcept
{
    const auto& mode = modeRowFor (settings.cpMode);
    const double fs = sampleRate;

    if (std::abs (settings.cpScHpf - designedScHz) > 0.01f)
    {
        sidechain.setCoefficients (design::highPass (fs, settings.cpScHpf, design::butterworthQ));
        designedScHz = settings.cpScHpf;
    }

    const auto msCoeff = static_cast<float> (onePoleMs (mode.rmsMs, fs));
    const double attackCoeff = onePoleMs (std::max (mode.attackFactor * settings.cpAttack, 0.05), fs);
    const float threshold = settings.cpThresh;
    const float ratio = std::max (settings.cpRatio, 1.0f);
    const float knee = std::max (settings.cpKnee, 0.0f);
    const float mix = std::clamp (settings.cpMix, 0.0f, 1.0f);
    const double manualMakeup = settings.cpMakeup;
    const bool autoOn = settings.cpAuto;
    const float u = mode.peakWeight;

    const auto peakCoeff = static_cast<float> (peakReleaseCoeff);

    if (firstRun)
    {
        smoothedMakeup = manualMakeup;
        firstRun = false;
    }

    double blockMax = 0.0;
    float level = latestLevel;

    // In runs of 32 samples: the detector, then the run's logarithms together, then
    // the gain computer, then the run's gains together, then the gain itself. Every
    // sample takes the same steps as in one pass.
    constexpr int run = 32;
    alignas (16) float power[run], peak[run], rmsDb[run], peakDb[run], gainDb[run], gain[run];

#if LIRRA_SSE2_LOOPS
    alignas (16) float squares[run], larger[run];
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 u4 = _mm_set1_ps (u), rest4 = _mm_set1_ps (1.0f - u);
    const __m128 threshold4 = _mm_set1_ps (threshold), zero = _mm_setzero_ps();
    const float slope = 1.0f / (ratio > 1.0f ? ratio : 1.0f) - 1.0f;
    const __m128 slope4 = _mm_set1_ps (slope), halfKnee = _mm_set1_ps (knee * 0.5f), twoKnee = _mm_set1_ps (2.0f * knee);
    const __m128 kneeOn = knee > 0.0f ? _mm_castsi128_ps (_mm_set1_epi32 (-1)) : zero;
    const __m128d attackUp = _mm_set1_pd (attackCoeff);

    for (int start = 0; start < n; start += run)
    {
        const int count = std::min (run, n - start);
        float* const l = left + start;
        float* const r = right + start;

        // The sidechain four samples at a time, (dL^2 + dR^2) / 2 and max (|dL|, |dR|)
        // of each, then the two followers sample by sample, in the same loop so that
        // the filter's and the followers' chains of steps run side by side.
        {
            const StereoBiquad k (sidechain.c);
            __m128d s1 = _mm_loadu_pd (sidechain.s1), s2 = _mm_loadu_pd (sidechain.s2);
            // In the low lanes of registers. Instant attack, 60 ms release towards the
            // current magnitude.
            __m128 ms = _mm_set_ss (meanSquare), envelope = _mm_set_ss (peakEnvelope);
            const __m128 msStep = _mm_set_ss (msCoeff), peakStep = _mm_set_ss (peakCoeff);
            const __m128 powerFloor = _mm_set_ss (1.0e-12f), peakFloor = _mm_set_ss (1.0e-6f);
            const auto follow = [&] (int i) noexcept
            {
                ms = _mm_add_ss (ms, _mm_mul_ss (_mm_sub_ss (_mm_load_ss (squares + i), ms), msStep));
                const __m128 p = _mm_load_ss (larger + i);
                const __m128 above = _mm_cmpgt_ss (p, envelope);
                const __m128 relaxed = _mm_add_ss (envelope, _mm_mul_ss (_mm_sub_ss (p, envelope), peakStep));
                envelope = _mm_or_ps (_mm_and_ps (above, p), _mm_andnot_ps (above, relaxed));
                _mm_store_ss (power + i, _mm_add_ss (ms, powerFloor));
                _mm_store_ss (peak + i, _mm_add_ss (envelope, peakFloor));
            };

            int i = 0;
            for (; i + 4 <= count; i += 4)
            {
                __m128 dl, dr;
                blocks::stepFour (k, s1, s2, _mm_loadu_ps (l + i), _mm_loadu_ps (r + i), dl, dr);
                _mm_store_ps (squares + i, _mm_mul_ps (_mm_add_ps (_mm_mul_ps (dl, dl), _mm_mul_ps (dr, dr)), half));
                _mm_store_ps (larger + i, _mm_max_ps (blocks::absOf (dr), blocks::absOf (dl)));
                for (int j = i; j < i + 4; ++j)
                    follow (j);
            }
            for (; i < count; ++i)
            {
                float dL = l[i], dR = r[i];
                blocks::stepOne (k, s1, s2, dL, dR);
                squares[i] = (dL * dL + dR * dR) * 0.5f;
                larger[i] = std::max (std::abs (dL), std::abs (dR));
                follow (i);
            }
            _mm_storeu_pd (sidechain.s1, s1);
            _mm_storeu_pd (sidechain.s2, s2);
            meanSquare = _mm_cvtss_f32 (ms);
            peakEnvelope = _mm_cvtss_f32 (envelope);
        }

        powerToDb (power, rmsDb, count);
        amplitudeToDb (peak, peakDb, count);

        // The detector level and the static curve four samples at a time (the curve
        // as gainChange computes it), the result into gainDb for now.
        {
            int i = 0;
            for (; i + 4 <= count; i += 4)
            {
                const __m128 detector = _mm_add_ps (_mm_mul_ps (u4, _mm_loadu_ps (peakDb + i)),
                                                    _mm_mul_ps (rest4, _mm_loadu_ps (rmsDb + i)));
                const __m128 x = _mm_sub_ps (detector, threshold4);
                const __m128 inKnee = _mm_and_ps (kneeOn, _mm_cmple_ps (blocks::absOf (x), halfKnee));
                const __m128 kx = _mm_add_ps (x, halfKnee);
                const __m128 curved = _mm_div_ps (_mm_mul_ps (_mm_mul_ps (slope4, kx), kx), twoKnee);
                const __m128 straight = _mm_and_ps (_mm_cmpgt_ps (x, zero), _mm_mul_ps (slope4, x));
                const __m128 change = _mm_or_ps (_mm_and_ps (inKnee, curved), _mm_andnot_ps (inKnee, straight));
                _mm_store_ps (gainDb + i, change);
                _mm_store_ps (peak + i, detector); // the levels, for the meter
            }
            for (; i < count; ++i)
            {
                peak[i] = u * peakDb[i] + (1.0f - u) * rmsDb[i];
                gainDb[i] = gainChange (peak[i], threshold, ratio, knee);
            }
        }
        level = peak[count - 1];

        // Sustained reduction (6 dB or more) stretches the release by the mode's spread.
        const double spread = std::clamp (grAverage / 6.0, 0.0, 1.0);
        const double releaseMs = (mode.releaseSpread * spread + 1.0) * settings.cpRelease;
        const double releaseCoeff = onePoleMs (releaseMs, fs);

        // A makeup that has stopped moving stays where it is: its step adds exactly 0.
        const auto steady = [] (double value, double target, double coefficient) noexcept
        {
            const double next = value + (target - value) * coefficient;
            return std::memcmp (&next, &value, sizeof next) == 0;
        };
        const bool manualSteady = steady (smoothedMakeup, manualMakeup, makeupCoeff);
        const bool autoSteady = ! autoOn && steady (autoMakeup, 0.0, autoMakeupCoeff);

        __m128d reduction = _mm_set_sd (gr);
        const __m128d releaseDown = _mm_set1_pd (releaseCoeff);
        for (int i = 0; i < count; ++i)
        {
            const double target = -gainDb[i];
            reduction = blocks::followLow (reduction, _mm_set_sd (target), attackUp, releaseDown);
            const double g = _mm_cvtsd_f64 (reduction);
            grAverage += (g - grAverage) * grAverageCoeff;

            if (! autoSteady)
            {
                double makeupTarget = 0.0;
                if (autoOn)
                {
                    // Pauses and noise would otherwise drag the average (and the makeup) towards 0.
                    if (rmsDb[i] > -50.0f)
                        autoAverage += (g - autoAverage) * autoAverageCoeff;
                    makeupTarget = std::min (0.8 * autoAverage, 12.0);
                }
                autoMakeup += (makeupTarget - autoMakeup) * autoMakeupCoeff;
            }
            if (! manualSteady)
                smoothedMakeup += (manualMakeup - smoothedMakeup) * makeupCoeff;
            gainDb[i] = static_cast<float> (smoothedMakeup + autoMakeup - g);
            blockMax = std::max (blockMax, g);
        }
        gr = _mm_cvtsd_f64 (reduction);

        dbToGain (gainDb, gain, count);

        // Parallel blend: makeup belongs to the wet path only.
        {
            const __m128 mix4 = _mm_set1_ps (mix);
            int i = 0;
            for (; i + 4 <= count; i += 4)
            {
                const __m128 g = _mm_load_ps (gain + i);
                const __m128 xl = _mm_loadu_ps (l + i), xr = _mm_loadu_ps (r + i);
                _mm_storeu_ps (l + i, _mm_add_ps (xl, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (g, xl), xl), mix4)));
                _mm_storeu_ps (r + i, _mm_add_ps (xr, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (g, xr), xr), mix4)));
            }
            for (; i < count; ++i)
            {
                const float g = gain[i];
                const float xL = l[i];
                const float xR = r[i];
                l[i] = xL + (g * xL - xL) * mix;
                r[i] = xR + (g * xR - xR) * mix;
            }
        }
    }
#else
    const StereoBiquad sidechainStereo (sidechain.c);
    for (int start = 0; start < n; start += run)
    {
        const int count = std::min (run, n - start);
        float* const l = left + start;
        float* const r = right + start;

        StereoBiquadRun detectorFilter (sidechainStereo, sidechain);
        float ms = meanSquare, envelope = peakEnvelope; // in registers: the arrays are floats too
        for (int i = 0; i < count; ++i)
        {
            float dL = l[i], dR = r[i];
            detectorFilter (dL, dR);

            ms += ((dL * dL + dR * dR) * 0.5f - ms) * msCoeff;

            // Instant attack, 60 ms release towards the current magnitude.
            float p = std::max (std::abs (dL), std::abs (dR));
            if (! (p > envelope))
                p = envelope + (p - envelope) * peakCoeff;
            envelope = p;

            power[i] = ms + 1.0e-12f;
            peak[i] = envelope + 1.0e-6f;
        }
        detectorFilter.store();
        meanSquare = ms;
        peakEnvelope = envelope;

        powerToDb (power, rmsDb, count);
        amplitudeToDb (peak, peakDb, count);

        // Sustained reduction (6 dB or more) stretches the release by the mode's spread.
        const double spread = std::clamp (grAverage / 6.0, 0.0, 1.0);
        const double releaseMs = (mode.releaseSpread * spread + 1.0) * settings.cpRelease;
        const double releaseCoeff = onePoleMs (releaseMs, fs);

        for (int i = 0; i < count; ++i)
        {
            level = u * peakDb[i] + (1.0f - u) * rmsDb[i];

            const double target = -gainChange (level, threshold, ratio, knee);
            gr += (target - gr) * (gr < target ? attackCoeff : releaseCoeff);
            grAverage += (gr - grAverage) * grAverageCoeff;

            double makeupTarget = 0.0;
            if (autoOn)
            {
                // Pauses and noise would otherwise drag the average (and the makeup) towards 0.
                if (rmsDb[i] > -50.0f)
                    autoAverage += (gr - autoAverage) * autoAverageCoeff;
                makeupTarget = std::min (0.8 * autoAverage, 12.0);
            }

            autoMakeup += (makeupTarget - autoMakeup) * autoMakeupCoeff;
            smoothedMakeup += (manualMakeup - smoothedMakeup) * makeupCoeff;
            gainDb[i] = static_cast<float> (smoothedMakeup + autoMakeup - gr);
            blockMax = std::max (blockMax, gr);
        }

        dbToGain (gainDb, gain, count);

        // Parallel blend: makeup belongs to the wet path only.
        for (int i = 0; i < count; ++i)
        {
            const float g = gain[i];
            const float xL = l[i];
            const float xR = r[i];
            l[i] = xL + (g * xL - xL) * mix;
            r[i] = xR + (g * xR - xR) * mix;
        }
    }

#endif

    sidechain.flush();
    meanSquare = tinyToZero (meanSquare);
    peakEnvelope = tinyToZero (peakEnvelope);
    gr = finiteOrZero (gr);
    grAverage = finiteOrZero (grAverage);
    autoAverage = finiteOrZero (autoAverage);
    autoMakeup = finiteOrZero (autoMakeup);
    smoothedMakeup = finiteOrZero (smoothedMakeup);

    // A non-finite sidechain (the engine mutes such a block) must not reach the meter.
    latestLevel = std::isfinite (level) ? level : -120.0f;
    blockMaxGr = static_cast<float> (blockMax);

    if (meters != nullptr)
    {
        MeterBlock::raise (meters->compGr, blockMaxGr);
        MeterBlock::store (meters->compLevel, latestLevel);
        MeterBlock::store (meters->compAutoMakeup, static_cast<float> (autoMakeup));
    }
}
} // namespace lirra
