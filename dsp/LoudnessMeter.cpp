/*
 * Cuts the incoming audio into 100 ms steps and derives the loudness readings from the mean
 * weighted power of each step. process() fills the current step across calls, so chunk sizes need
 * not match it; completeStep() stores the power in a ring of 30 steps, averages the latest 4 and
 * 30, and feeds those means to two histograms for the integrated loudness and the range. prepare()
 * sets the step length and must come before measuring at a new rate.
 */
#include "dsp/LoudnessMeter.h"

#include <algorithm>
#include <cmath>

namespace lirra
{
void LoudnessMeter::prepare (double fs) noexcept
{
    sampleRate = fs;
    stepLength = std::max (1, static_cast<int> (std::lround (fs * 0.1)));
    weighting.prepare (fs);
    reset();
}

void LoudnessMeter::reset() noexcept
{
    weighting.reset();
    for (auto& p : peaks)
        p.reset();
    blocks.clear();
    shortTerms.clear();
    stepFill = 0;
    stepSums[0] = stepSums[1] = 0.0;
    stepPowers.fill (0.0);
    stepIndex = 0;
    steps = samples = 0;
    recentPeak = 0.0f;
    values = {};
}

bool LoudnessMeter::process (const float* left, const float* right, int n) noexcept
{
    if (n <= 0)
        return false;

    recentPeak = peaks[0].process (left, n);
    if (right != nullptr)
        recentPeak = std::max (recentPeak, peaks[1].process (right, n));
    values.truePeak = std::max (values.truePeak, recentPeak);

    bool moved = false;
    for (int done = 0; done < n;)
    {
        // Stops at the step's end: with 4700 of 4800 samples filled, a chunk of 512 is split into
        // 100 and 412.
        const int count = std::min (n - done, stepLength - stepFill);
        weighting.accumulate (left + done, right != nullptr ? right + done : nullptr, count, stepSums);
        done += count;
        stepFill += count;
        if (stepFill == stepLength)
        {
            completeStep();
            moved = true;
        }
    }
    samples += n;
    values.seconds = static_cast<double> (samples) / sampleRate;
    return moved;
}

void LoudnessMeter::completeStep() noexcept
{
    stepPowers[static_cast<size_t> (stepIndex)] = (stepSums[0] + stepSums[1]) / stepLength;
    stepSums[0] = stepSums[1] = 0.0;
    stepFill = 0;
    ++steps;

    // Windows end at this step; a window reads nothing until it is full.
    double momentary = 0.0, shortTerm = 0.0;
    for (int k = 0; k < shortTermSteps; ++k)
    {
        // k counts back from the step just stored, so stepIndex may advance only after this loop.
        // Adding 30 keeps the index from going negative: slot 1 with k = 3 reads slot 28.
        const double p = stepPowers[static_cast<size_t> ((stepIndex - k + shortTermSteps) % shortTermSteps)];
        shortTerm += p;
        if (k < momentarySteps)
            momentary += p;
    }
    momentary /= momentarySteps;
    shortTerm /= shortTermSteps;
    stepIndex = (stepIndex + 1) % shortTermSteps;

    // From the fourth step on, each step adds a 400 ms block that shares 300 ms with the one
    // before.
    if (steps >= momentarySteps)
    {
        values.momentary = kweighting::loudnessOf (momentary);
        values.maxMomentary = std::max (values.maxMomentary, values.momentary);
        blocks.add (values.momentary, momentary);
        // Worked out afresh each time, because a new block moves the mean and with it the relative
        // gate.
        values.integrated = blocks.gatedLoudness (10.0);
    }
    if (steps >= shortTermSteps)
    {
        values.shortTerm = kweighting::loudnessOf (shortTerm);
        values.maxShortTerm = std::max (values.maxShortTerm, values.shortTerm);
        shortTerms.add (values.shortTerm, shortTerm);
        values.range = shortTerms.range (20.0, 10.0, 95.0);
    }
}
} // namespace lirra
