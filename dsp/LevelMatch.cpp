#include "dsp/LevelMatch.h"
#include "dsp/OnePole.h"

#include <algorithm>
#include <cmath>

namespace lirra
{
void LevelMatch::prepare (double fs) noexcept
{
    sampleRate = fs;
    glideLength = 0; // computed for another rate
    stepLength = std::max (1, static_cast<int> (std::lround (fs * 0.1)));
    inWeighting.prepare (fs);
    procWeighting.prepare (fs);
    reset();
    offset = target = 0.0f;
}

void LevelMatch::reset() noexcept
{
    inWeighting.reset();
    procWeighting.reset();
    inPowers.fill (0.0);
    procPowers.fill (0.0);
    inSums[0] = inSums[1] = procSums[0] = procSums[1] = 0.0;
    stepFill = stepIndex = steps = 0;
}

float LevelMatch::process (bool on, const float* inL, const float* inR, const float* procL, const float* procR,
                           int n, float outputDb) noexcept
{
    if (on && ! wasOn)
        reset(); // a fresh measurement each time it is switched on
    wasOn = on;

    if (on)
    {
        for (int done = 0; done < n;)
        {
            const int count = std::min (n - done, stepLength - stepFill);
            inWeighting.accumulate (inL + done, inR + done, count, inSums);
            procWeighting.accumulate (procL + done, procR + done, count, procSums);
            done += count;
            stepFill += count;
            // Invalid audio (which the strip mutes) must not stay in the filters.
            if (! std::isfinite (inSums[0] + inSums[1] + procSums[0] + procSums[1]))
            {
                reset();
                break;
            }
            if (stepFill == stepLength)
                completeStep (outputDb);
        }
    }
    else
    {
        target = 0.0f;
    }

    // A one-pole glide of the offset in dB; the output gain's own smoothing takes
    // the per-chunk steps out.
    // The coefficient depends only on the chunk's length: computed when it changes.
    if (n != glideLength)
    {
        glideLength = n;
        glideCoefficient = static_cast<float> (onePole (sampleRate, smoothingSeconds, static_cast<double> (n)));
    }
    offset += (target - offset) * glideCoefficient;
    if (std::abs (target - offset) < 1e-4f)
        offset = target;
    return offset;
}

void LevelMatch::completeStep (float outputDb) noexcept
{
    inPowers[static_cast<size_t> (stepIndex)] = (inSums[0] + inSums[1]) / stepLength;
    procPowers[static_cast<size_t> (stepIndex)] = (procSums[0] + procSums[1]) / stepLength;
    inSums[0] = inSums[1] = procSums[0] = procSums[1] = 0.0;
    stepFill = 0;
    stepIndex = (stepIndex + 1) % windowSteps;
    steps = std::min (steps + 1, windowSteps);
    if (steps < leastSteps)
        return;

    // The windows hold the last `steps` steps (up to 3 s); the ratio of the two
    // means is the loudness difference.
    double in = 0.0, processed = 0.0;
    for (int k = 0; k < windowSteps; ++k)
    {
        in += inPowers[static_cast<size_t> (k)];
        processed += procPowers[static_cast<size_t> (k)];
    }
    const double inLufs = kweighting::loudnessOf (in / steps);
    const double processedLufs = kweighting::loudnessOf (processed / steps);

    // Through pauses and silence the offset holds.
    if (inLufs < -60.0 || processedLufs < -70.0)
        return;

    // The whole matching gain is held to +-12 dB; the offset replaces the output gain.
    const double matching = std::clamp (inLufs - processedLufs, -static_cast<double> (limitDb), static_cast<double> (limitDb));
    target = static_cast<float> (matching - static_cast<double> (outputDb));
}
} // namespace lirra
