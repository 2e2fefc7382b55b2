#pragma once

// The steps both compressor run forms take alike, in SSE2: the detector and the
// gain smoothing. Included by each form's file, so that each inlines them; internal
// linkage, built for the instruction set of the run that calls them.
#include "dsp/native/CompressorKernels.h"

#include "dsp/BlockOps.h"
#include "dsp/StereoBiquad.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if LIRRA_SSE2_LOOPS
namespace lirra::native::compressor
{
namespace
{
// The sidechain filter and the two followers over a chunk. Their running values are
// the run's own locals, held here by reference as a lambda would hold them, so that
// they stay in registers: the mean square and the peak envelope side by side in the
// two low lanes of one. Writes each sample's power and peak (with their floors) at
// its index, and keeps the input's largest |x|.
struct Detector
{
    const float* const left;
    const float* const right;
    float* const power;
    float* const peak;

    const StereoBiquad& k;
    __m128d& s1;
    __m128d& s2;
    __m128& followers;
    const __m128& steps;   // (mean-square coefficient, peak release coefficient, 0, 0)
    const __m128& floors;  // (1e-12, 1e-6, 0, 0)
    const __m128& peakLane; // all ones in lane 1
    const __m128& half;
    __m128& inPeak;      // four lanes at a time
    float& inPeakTail;   // of the samples taken one by one

    // in: (square, larger magnitude) of sample i in the low lanes. The mean square
    // steps towards the square; the envelope has an instant attack and a 60 ms
    // release towards the magnitude.
    void follow (int i, __m128 in) noexcept
    {
        const __m128 above = _mm_and_ps (_mm_cmpgt_ps (in, followers), peakLane);
        const __m128 relaxed = _mm_add_ps (followers, _mm_mul_ps (_mm_sub_ps (in, followers), steps));
        followers = _mm_or_ps (_mm_and_ps (above, in), _mm_andnot_ps (above, relaxed));
        const __m128 out = _mm_add_ps (followers, floors);
        _mm_store_ss (power + i, out);
        _mm_store_ss (peak + i, _mm_shuffle_ps (out, out, 1));
    }

    // The sidechain four samples at a time, (dL^2 + dR^2) / 2 and max (|dL|, |dR|) of
    // each, then the two followers sample by sample; fewer than four one by one.
    void detect (int i, int count) noexcept
    {
        if (count == 4)
        {
            const __m128 xl = _mm_loadu_ps (left + i), xr = _mm_loadu_ps (right + i);
            inPeak = blocks::keepLarger (blocks::keepLarger (inPeak, blocks::absOf (xl)), blocks::absOf (xr));
            __m128 dl, dr;
            blocks::stepFour (k, s1, s2, xl, xr, dl, dr);
            const __m128 squares = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (dl, dl), _mm_mul_ps (dr, dr)), half);
            const __m128 larger = _mm_max_ps (blocks::absOf (dr), blocks::absOf (dl));
            const __m128 low = _mm_unpacklo_ps (squares, larger), high = _mm_unpackhi_ps (squares, larger);
            follow (i, low);
            follow (i + 1, _mm_movehl_ps (low, low));
            follow (i + 2, high);
            follow (i + 3, _mm_movehl_ps (high, high));
            return;
        }
        for (int j = 0; j < count; ++j)
        {
            float dL = left[i + j], dR = right[i + j];
            inPeakTail = std::max (std::max (inPeakTail, std::abs (dL)), std::abs (dR));
            blocks::stepOne (k, s1, s2, dL, dR);
            follow (i + j, _mm_setr_ps ((dL * dL + dR * dR) * 0.5f, std::max (std::abs (dL), std::abs (dR)), 0.0f, 0.0f));
        }
    }

    void detectRun (int start, int count) noexcept
    {
        for (int i = 0; i < count; i += 4)
            detect (start + i, std::min (4, count - i));
    }
};

// The gain smoothing of the run at `start` (gainDb holds its static curve, and
// takes the gains in dB in its place), beside the detector of the next run, four
// samples of each: the two depend on each other only through the samples, and
// their chains of steps run side by side.
inline void smoothRun (State& state, const CallShape& shape, double manualMakeup, bool autoOn, __m128d attackUp,
                       Detector& detector, float* gainDb, const float* rmsDb, int start, int count, int next,
                       int nextCount, double& blockMax) noexcept
{

    // Sustained reduction (6 dB or more) stretches the release by the mode's spread.
    const double spread = std::clamp (state.grAverage / 6.0, 0.0, 1.0);
    const double releaseMs = (shape.releaseSpread * spread + 1.0) * shape.releaseMs;
    const double releaseCoeff = state.releaseTime.at (releaseMs, state.sampleRate);

    // A makeup that has stopped moving stays where it is: its step adds exactly 0.
    const auto steady = [] (double value, double target, double coefficient) noexcept
    {
        const double stepped = value + (target - value) * coefficient;
        return std::memcmp (&stepped, &value, sizeof stepped) == 0;
    };
    const bool manualSteady = steady (state.smoothedMakeup, manualMakeup, state.makeupCoeff);
    const bool autoSteady = ! autoOn && steady (state.autoMakeup, 0.0, state.autoMakeupCoeff);

    // The running values in locals for the loop, so that they stay in registers.
    __m128d reduction = _mm_set_sd (state.gr);
    double average = state.grAverage, autoLevel = state.autoAverage, autoGain = state.autoMakeup;
    double manualGain = state.smoothedMakeup;
    double largest = blockMax;
    const double averageStep = state.grAverageCoeff, autoLevelStep = state.autoAverageCoeff;
    const double autoGainStep = state.autoMakeupCoeff, manualStep = state.makeupCoeff;
    const __m128d releaseDown = _mm_set1_pd (releaseCoeff);
    const auto smooth = [&] (int i) noexcept
    {
        const double target = -gainDb[i];
        reduction = blocks::followLow (reduction, _mm_set_sd (target), attackUp, releaseDown);
        const double g = _mm_cvtsd_f64 (reduction);
        average += (g - average) * averageStep;

        if (! autoSteady)
        {
            double makeupTarget = 0.0;
            if (autoOn)
            {
                // Pauses and noise would otherwise drag the average (and the makeup) towards 0.
                if (rmsDb[i] > -50.0f)
                    autoLevel += (g - autoLevel) * autoLevelStep;
                makeupTarget = std::min (0.8 * autoLevel, 12.0);
            }
            autoGain += (makeupTarget - autoGain) * autoGainStep;
        }
        if (! manualSteady)
            manualGain += (manualMakeup - manualGain) * manualStep;
        gainDb[i] = static_cast<float> (manualGain + autoGain - g);
        largest = std::max (largest, g);
    };

    for (int i = 0; i < std::max (count, nextCount); i += 4)
    {
        if (i < nextCount)
            detector.detect (next + i, std::min (4, nextCount - i));
        for (int j = i; j < std::min (i + 4, count); ++j)
            smooth (start + j);
    }
    state.gr = _mm_cvtsd_f64 (reduction);
    state.grAverage = average;
    state.autoAverage = autoLevel;
    state.autoMakeup = autoGain;
    state.smoothedMakeup = manualGain;
    blockMax = largest;
}
} // namespace
} // namespace lirra::native::compressor
#endif
