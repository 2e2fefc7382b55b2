#include "dsp/DynamicBand.h"

#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace lirra
{
namespace
{
constexpr float redesignStepDb = 0.005f; // smaller moves of the cut are inaudible

float followerCoefficient (double fs, float ms) noexcept
{
    return ms > 0.0f ? static_cast<float> (1.0 - std::exp (-1.0 / (static_cast<double> (ms) * 0.001 * fs))) : 1.0f;
}
} // namespace

void DynamicBand::prepare (double fs) noexcept
{
    sampleRate = fs;
    ramp.setLength (LinearRamp::lengthFor (fs, 15.0));
    attackMs = releaseMs = -1.0f;
    reset();
}

void DynamicBand::reset() noexcept
{
    detector.clear();
    cutFilter.clear();
    designedFreq = designedQ = designedGr = -1.0f;
    bandPower = 0.0f;
    usualValid = false;
    gr = 0.0f;
    blockMaximum = 0.0f;
}

void DynamicBand::updateCoefficients (const DynamicBandSettings& s, float c16, bool snapAll) noexcept
{
    ramp.setTarget (s.on ? 1.0f : 0.0f);
    if (snapAll)
        ramp.settle (ramp.target);

    const bool moved = smoother.update (s.freq, 0.0f, s.q, c16, snapAll);
    if (! moved && gr == designedGr)
        return;

    const float freq = smoother.frequency();
    const float q = smoother.q();
    const bool retuned = freq != designedFreq || q != designedQ;

    if (retuned)
        detector.setCoefficients (design::bandPass (sampleRate, freq, q));

    // `!(a <= b)` so that a non-finite reduction always redesigns.
    if (retuned || ! (std::abs (gr - designedGr) <= redesignStepDb))
    {
        cutFilter.setCoefficients (design::bell (sampleRate, freq, q, -gr), -gr);
        designedFreq = freq;
        designedQ = q;
        designedGr = gr;
    }
}

void DynamicBand::detect (const float* mono, const float* body, int n, const DynamicFollowers& f) noexcept
{
    // The follower first, then all the logarithms of the sub-block at once, then the
    // decisions: the same steps per sample as in one pass, in an order the logarithms
    // can share.
    float band[maxDetectBlock], rel[maxDetectBlock];
    n = std::min (n, maxDetectBlock);
    BiquadRun detect (detector, 0);
    float power = bandPower; // in a register: the arrays below are floats too
    for (int i = 0; i < n; ++i)
    {
        const float h = detect (mono[i]);
        const float h2 = h * h;
        power += (h2 - power) * (h2 > power ? f.rise : f.fall);
        band[i] = power + 1e-12f;
        rel[i] = band[i] / body[i];
    }
    detect.store();
    bandPower = power;

    powerToDb (rel, rel, n);

    float usual = usualLevel, reduction = gr, maximum = blockMaximum;
    for (int i = 0; i < n; ++i)
    {
        float target = 0.0f;
        if (body[i] > bodyGatePower && band[i] > bandGatePower) // above -60 dB and -75 dB
        {
            if (! usualValid)
            {
                usual = rel[i];
                usualValid = true;
                settleLeft = f.settleSamples;
            }

            if (settleLeft > 0)
            {
                --settleLeft;
                usual += (rel[i] - usual) * f.settle;
            }
            else
            {
                usual += (rel[i] - usual) * f.usual;
                target = std::min (0.8f * softKnee (rel[i] - usual - threshold), rangeLimit);
            }
        }

        reduction += (target - reduction) * (target > reduction ? attackCoefficient : releaseCoefficient);
        maximum = std::max (maximum, reduction);
    }
    usualLevel = usual;
    gr = reduction;
    blockMaximum = maximum;
}

bool DynamicBand::beginSubBlock (const DynamicBandSettings& s) noexcept
{
    threshold = 15.0f - 12.0f * std::clamp (s.sens, 0.0f, 1.0f);
    rangeLimit = std::clamp (s.range, 0.0f, 24.0f);

    if (s.attack != attackMs)
    {
        attackMs = s.attack;
        attackCoefficient = followerCoefficient (sampleRate, s.attack);
    }

    if (s.release != releaseMs)
    {
        releaseMs = s.release;
        releaseCoefficient = followerCoefficient (sampleRate, s.release);
    }

    const bool active = s.on || ! ramp.isSettledAt (0.0f);

    // A band that is off learns afresh when it comes back.
    if (! active && (gr != 0.0f || usualValid || bandPower != 0.0f))
        clearDetection();

    return active;
}

void DynamicBand::clearDetection() noexcept
{
    gr = 0.0f;
    bandPower = 0.0f;
    usualValid = false;
    detector.clear();
    cutFilter.clear();
}

void DynamicBand::finishBlock() noexcept
{
    if (! std::isfinite (bandPower) || bandPower < 1e-30f)
        bandPower = 0.0f;
    if (! std::isfinite (gr) || gr < 1e-6f)
        gr = 0.0f;
    if (! std::isfinite (usualLevel))
        usualValid = false;
    if (! std::isfinite (blockMaximum))
        blockMaximum = 0.0f;

    detector.flush();
    cutFilter.flush();
}
} // namespace lirra
