/*
 * Compresses a stereo buffer in place. A filtered copy of the signal drives a mix of mean-square
 * and peak detection, the level in dB goes through the gain computer into a smoothed reduction,
 * and makeup minus that reduction becomes the gain applied to the unfiltered samples. The filter,
 * detector and smoothing states carry over from block to block, so prepare must come before
 * process to set the rate and its coefficients, and reset starts a new stream. Depending on the
 * build, process hands the samples to a vector kernel or runs the plain loop written here.
 */
#include "dsp/Compressor.h"

#include "dsp/BlockOps.h"
#include "dsp/Cleaning.h"
#include "dsp/FastMath.h"
#include "dsp/WideLoops.h"
#include "dsp/FilterDesign.h"
#include "dsp/OnePole.h"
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
    // Share of the peak level in the detected level, in dB; the mean-square level gets the rest.
    float peakWeight;
    double attackFactor;
    // Extra release at full sustained reduction, as a fraction of the set release: 1.0 doubles it,
    // 0.25 adds a quarter.
    double releaseSpread;
};

// "Intimate", "Balanced", "Forward": only the detector and the timing differ.
constexpr ModeRow modeRows[] = {
    { 40.0, 0.10f, 1.3, 1.0 },
    { 20.0, 0.30f, 1.0, 0.6 },
    { 8.0, 0.55f, 0.8, 0.25 },
};

// Any mode other than 1 or 2, negative values included, falls back to row 0, so the index stays
// inside the table.
const ModeRow& modeRowFor (int mode) noexcept
{
    return modeRows[mode == 1 || mode == 2 ? mode : 0];
}

} // namespace

double Compressor::onePoleFor (TimeCoefficient& memo, double ms) noexcept
{
    return memo.at (ms, state.sampleRate);
}

void Compressor::prepare (double fs) noexcept
{
    state.sampleRate = fs;
    runKernel = chooseRun();
    rmsTime = attackTime = state.releaseTime = {}; // computed for another rate
    peakReleaseCoeff = onePoleMs (60.0, fs);
    state.grAverageCoeff = onePoleMs (400.0, fs);
    state.autoAverageCoeff = onePoleMs (3000.0, fs);
    state.autoMakeupCoeff = onePoleMs (500.0, fs);
    state.makeupCoeff = onePoleMs (20.0, fs);
    designedScHz = -1.0f; // redesign the sidechain for the new rate on the next block
    reset();
}

// smoothedMakeup is not cleared here: firstRun makes the next process call set it straight to the
// manual makeup.
void Compressor::reset() noexcept
{
    state.sidechain.clear();
    state.meanSquare = 0.0f;
    state.peakEnvelope = 0.0f;
    state.gr = 0.0;
    state.grAverage = 0.0;
    state.autoAverage = 0.0;
    state.autoMakeup = 0.0;
    blockMaxGr = 0.0f;
    latestLevel = -120.0f;
    firstRun = true;
}

// The widest kernel comes first, after a runtime check. The null result belongs to builds where
// process compiles its plain loop and does not call runKernel.
native::compressor::Run Compressor::chooseRun() noexcept
{
#if LIRRA_WIDE_LOOPS
    if (wideLoops::inUse())
        return native::compressor::avx2::run;
#endif
#if LIRRA_SSE2_LOOPS
    return native::compressor::sse2::run;
#else
    return nullptr;
#endif
}

void Compressor::process (float* left, float* right, int n, MeterBlock* meters) noexcept
{
    const auto& mode = modeRowFor (settings.cpMode);
    const double fs = state.sampleRate;

    // Changes of up to 0.01 Hz keep the present design. A redesign replaces the coefficients only,
    // so the filter's state runs on; the -1 set by prepare forces one.
    if (std::abs (settings.cpScHpf - designedScHz) > 0.01f)
    {
        state.sidechain.setCoefficients (design::highPass (fs, settings.cpScHpf, design::butterworthQ));
        designedScHz = settings.cpScHpf;
    }

    const auto msCoeff = static_cast<float> (onePoleFor (rmsTime, mode.rmsMs));
    // The attack is held to at least 0.05 ms: a setting of 0.02 ms in mode 0 gives 0.026 ms and is
    // raised.
    const double attackCoeff = onePoleFor (attackTime, std::max (mode.attackFactor * settings.cpAttack, 0.05));
    const float threshold = settings.cpThresh;
    const float ratio = std::max (settings.cpRatio, 1.0f);
    const float knee = std::max (settings.cpKnee, 0.0f);
    const float mix = std::clamp (settings.cpMix, 0.0f, 1.0f);
    const double manualMakeup = settings.cpMakeup;
    const bool autoOn = settings.cpAuto;
    const float u = mode.peakWeight;

    const auto peakCoeff = static_cast<float> (peakReleaseCoeff);

    // The first block starts at the set makeup instead of gliding to it over the 20 ms smoothing.
    if (firstRun)
    {
        state.smoothedMakeup = manualMakeup;
        firstRun = false;
    }

    double blockMax = 0.0;
    // Starts from the last level, so an empty block leaves the metered level as it was.
    float level = latestLevel;

    // In runs of 32 samples: the detector, then the run's logarithms together, then
    // the gain computer, then the run's gains together, then the gain itself. Every
    // sample takes the same steps as in one pass.
#if LIRRA_SSE2_LOOPS
    const native::compressor::CallShape shape { msCoeff, attackCoeff, threshold, ratio, knee, mix, manualMakeup, autoOn,
                                                u, peakCoeff, mode.releaseSpread, settings.cpRelease };
    native::compressor::CallTotals totals { blockMax, level };
    runKernel (state, left, right, n, shape, totals);
    blockMax = totals.blockMax;
    level = totals.level;
    const float inPeak = totals.inPeak, outPeak = totals.outPeak;
#else
    // Measured before the loop, which overwrites the input in place.
    const float inPeak = blocks::peakOf (right, n, blocks::peakOf (left, n, 0.0f));
    constexpr int run = 32;
    float power[run], peak[run], rmsDb[run], peakDb[run], gainDb[run], gain[run];
    const StereoBiquad sidechainStereo (state.sidechain.c);
    for (int start = 0; start < n; start += run)
    {
        const int count = std::min (run, n - start);
        float* const l = left + start;
        float* const r = right + start;

        StereoBiquadRun detectorFilter (sidechainStereo, state.sidechain);
        float ms = state.meanSquare, envelope = state.peakEnvelope; // in registers: the arrays are floats too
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

            // The small offsets keep the logarithms finite in silence; both put the floor at -120
            // dB, the value reset gives latestLevel.
            power[i] = ms + 1.0e-12f;
            peak[i] = envelope + 1.0e-6f;
        }
        detectorFilter.store();
        state.meanSquare = ms;
        state.peakEnvelope = envelope;

        powerToDb (power, rmsDb, count);
        amplitudeToDb (peak, peakDb, count);

        // Sustained reduction (6 dB or more) stretches the release by the mode's spread.
        const double spread = std::clamp (state.grAverage / 6.0, 0.0, 1.0);
        // With an average reduction of 3 dB the spread is 0.5, so in mode 0 a 100 ms release
        // becomes 150 ms. The average is read once per run, so the release coefficient is constant
        // within it.
        const double releaseMs = (mode.releaseSpread * spread + 1.0) * settings.cpRelease;
        const double releaseCoeff = onePoleMs (releaseMs, fs);

        for (int i = 0; i < count; ++i)
        {
            level = u * peakDb[i] + (1.0f - u) * rmsDb[i];

            const double target = -gainChange (level, threshold, ratio, knee);
            // Reduction is held as positive dB, so a rising value takes the attack and a falling
            // one the release.
            state.gr += (target - state.gr) * (state.gr < target ? attackCoeff : releaseCoeff);
            state.grAverage += (state.gr - state.grAverage) * state.grAverageCoeff;

            double makeupTarget = 0.0;
            if (autoOn)
            {
                // Pauses and noise would otherwise drag the average (and the makeup) towards 0.
                if (rmsDb[i] > -50.0f)
                    state.autoAverage += (state.gr - state.autoAverage) * state.autoAverageCoeff;
                // Gives back 80 % of the average reduction, up to 12 dB, which is reached at an
                // average of 15 dB. With auto off the target is 0, so the makeup glides out while
                // autoAverage keeps its value.
                makeupTarget = std::min (0.8 * state.autoAverage, 12.0);
            }

            state.autoMakeup += (makeupTarget - state.autoMakeup) * state.autoMakeupCoeff;
            state.smoothedMakeup += (manualMakeup - state.smoothedMakeup) * state.makeupCoeff;
            gainDb[i] = static_cast<float> (state.smoothedMakeup + state.autoMakeup - state.gr);
            blockMax = std::max (blockMax, state.gr);
        }

        dbToGain (gainDb, gain, count);

        // Parallel blend: makeup belongs to the wet path only.
        for (int i = 0; i < count; ++i)
        {
            const float g = gain[i];
            const float xL = l[i];
            const float xR = r[i];
            // At mix 0.5 and gain 0.5 the output is 0.75 of the input; at mix 0 the sample is
            // unchanged.
            l[i] = xL + (g * xL - xL) * mix;
            r[i] = xR + (g * xR - xR) * mix;
        }
    }

#endif

#if ! LIRRA_SSE2_LOOPS
    const float outPeak = blocks::peakOf (right, n, blocks::peakOf (left, n, 0.0f));
#endif

    // These states feed back into themselves, so a NaN or infinity left in one would spoil every
    // later block.
    state.sidechain.flush();
    state.meanSquare = tinyToZero (state.meanSquare, 1.0e-30f);
    state.peakEnvelope = tinyToZero (state.peakEnvelope, 1.0e-30f);
    state.gr = finiteOrZero (state.gr);
    state.grAverage = finiteOrZero (state.grAverage);
    state.autoAverage = finiteOrZero (state.autoAverage);
    state.autoMakeup = finiteOrZero (state.autoMakeup);
    state.smoothedMakeup = finiteOrZero (state.smoothedMakeup);

    // A non-finite sidechain (the engine mutes such a block) must not reach the meter.
    latestLevel = std::isfinite (level) ? level : -120.0f;
    blockMaxGr = static_cast<float> (blockMax);

    if (meters != nullptr)
    {
        MeterBlock::raise (meters->compInPeak, inPeak);
        MeterBlock::raise (meters->compOutPeak, outPeak);
        MeterBlock::raise (meters->compGr, blockMaxGr);
        MeterBlock::store (meters->compLevel, latestLevel);
        MeterBlock::store (meters->compAutoMakeup, static_cast<float> (state.autoMakeup));
    }
}
} // namespace lirra
