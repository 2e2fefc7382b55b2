/*
 * Learns how strong a band usually is relative to the body of the voice and turns jumps above that
 * level into a bell cut. Each sub-block needs updateCoefficients, then beginSubBlock, then
 * detection. Detection leaves its reduction in state.gr and the next coefficient update designs
 * the cut from it, so the cut follows one sub-block behind. Detection runs in the plain loops here
 * or in the kernels chosen at prepare, and finishBlock tidies the state once the samples are done.
 */
#include "dsp/DynamicBand.h"

#include "dsp/BlockOps.h"
#include "dsp/Cleaning.h"
#include "dsp/FastMath.h"
#include "dsp/OnePole.h"
#include "dsp/WideLoops.h"
#include "dsp/SoftKnee.h"

#include <algorithm>
#include <cmath>

namespace lirra
{
namespace
{
constexpr float redesignStepDb = 0.005f; // smaller moves of the cut are inaudible

using native::dynamicband::State;
using native::dynamicband::bandGatePower;
using native::dynamicband::bodyGatePower;
using native::dynamicband::kneeDb;

float followerCoefficient (double fs, float ms) noexcept
{
    return static_cast<float> (onePoleMs (ms, fs));
}
} // namespace

void DynamicBand::prepare (double fs) noexcept
{
    sampleRate = fs;
    ramp.setLength (LinearRamp::lengthFor (fs, 15.0));
    // No real time is -1 ms, so the next beginSubBlock works out both coefficients for the new
    // sample rate.
    attackMs = releaseMs = -1.0f;
    bothRun = chooseBothRun();
    bodyRun = chooseBodyRun();
    reset();
}

void DynamicBand::reset() noexcept
{
    state.detector.clear();
    cutFilter.clear();
    // The reduction is 0 after a reset and differs from -1, so the next update gets past its early
    // return and designs both filters.
    designedFreq = designedQ = designedGr = -1.0f;
    state.bandPower = 0.0f;
    state.usualValid = false;
    state.gr = 0.0f;
    state.blockMaximum = 0.0f;
}

bool DynamicBand::updateCoefficients (const DynamicBandSettings& s, float c16, bool snapAll) noexcept
{
    // Flipping the switch counts as a change even when no value moves, so the old target is kept
    // for comparison.
    const float targetBefore = ramp.target;
    ramp.setTarget (s.on ? 1.0f : 0.0f);
    if (snapAll)
        ramp.settle (ramp.target);

    const bool moved = smoother.update (s.freq, 0.0f, s.q, c16, snapAll);
    if (! moved && state.gr == designedGr)
        return snapAll || ! (ramp.target == targetBefore);

    const float freq = smoother.frequency();
    const float q = smoother.q();
    const bool retuned = freq != designedFreq || q != designedQ;

    if (retuned)
        state.detector.setCoefficients (design::bandPass (sampleRate, freq, q));

    // `!(a <= b)` so that a non-finite reduction always redesigns.
    if (retuned || ! (std::abs (state.gr - designedGr) <= redesignStepDb))
    {
        cutFilter.setCoefficients (design::bell (sampleRate, freq, q, -state.gr), -state.gr);
        designedFreq = freq;
        designedQ = q;
        // Stored only on a redesign, so slow drift adds up: from a design at 2.000 dB, 2.004 is
        // skipped and 2.006 redesigns.
        designedGr = state.gr;
    }
    return true;
}

// One band's detection over a sub-block with its running values in locals: the
// follower first, then all the logarithms of the sub-block at once, then the
// decisions. The same steps per sample as in one pass, in an order the logarithms
// can share and two bands can interleave.
struct DynamicBand::Detection
{
    // Works on copies until finish() writes them back; usualValid and settleLeft are changed in
    // the band directly.
    explicit Detection (State& b) noexcept
        : band (b), power (b.bandPower), usual (b.usualLevel), reduction (b.gr), maximum (b.blockMaximum)
    {
    }

    void follow (BiquadRun& detect, int i, float mono, float body, const DynamicFollowers& f) noexcept
    {
        const float h = detect (mono);
        const float h2 = h * h;
        power += (h2 - power) * (h2 > power ? f.rise : f.fall);
        // The floor keeps the logarithm finite in silence; body carries the same floor, so the
        // division below does not meet zero.
        bandLevel[i] = power + 1e-12f;
        rel[i] = bandLevel[i] / body;
    }

    void logarithms (int n) noexcept { powerToDb (rel, rel, n); }

    void decide (int i, float body, const DynamicFollowers& f) noexcept
    {
        float target = 0.0f;
        if (body > bodyGatePower && bandLevel[i] > bandGatePower) // above -60 dB and -75 dB
        {
            // The first sample above both gates seeds the usual level, so learning does not start
            // from a stale value.
            if (! band.usualValid)
            {
                usual = rel[i];
                band.usualValid = true;
                band.settleLeft = f.settleSamples;
            }

            // While settling, the level is learnt with its own coefficient and nothing is cut.
            // Gated samples do not use up this time.
            if (band.settleLeft > 0)
            {
                --band.settleLeft;
                usual += (rel[i] - usual) * f.settle;
            }
            else
            {
                usual += (rel[i] - usual) * f.usual;
                // With a threshold of 9 and a level 15 dB above usual, softKnee gets 6; if it
                // returns 6, the target is 4.8 dB, held to 4 by a range of 4.
                target = std::min (0.8f * softKnee (rel[i] - usual - band.threshold, kneeDb), band.rangeLimit);
            }
        }

        // Gated samples arrive with a target of 0, so the cut releases in pauses while the usual
        // level stays frozen.
        reduction = blocks::follow (reduction, target, band.attackCoefficient, band.releaseCoefficient);
        maximum = std::max (maximum, reduction);
    }

    void finish() noexcept
    {
        band.bandPower = power;
        band.usualLevel = usual;
        band.gr = reduction;
        band.blockMaximum = maximum;
    }

    State& band;
    float power, usual, reduction, maximum;
    alignas (16) float bandLevel[maxDetectBlock];
    alignas (16) float rel[maxDetectBlock];
};

void DynamicBand::detect (DynamicBand& first, DynamicBand* second, const float* mono, const float* body,
                          int n, const DynamicFollowers& f) noexcept
{
    n = std::min (n, maxDetectBlock);

    if (second == nullptr)
    {
        Detection a (first.state);
        BiquadRun filter (first.state.detector, 0);
        for (int i = 0; i < n; ++i)
            a.follow (filter, i, mono[i], body[i], f);
        filter.store();
        a.logarithms (n);
        for (int i = 0; i < n; ++i)
            a.decide (i, body[i], f);
        a.finish();
        return;
    }

    // Both bands in the same loops: their chains of dependent steps run side by side.
#if LIRRA_SSE2_LOOPS
    first.bothRun (first.state, second->state, mono, body, n, f, nullptr);
#else
    Detection a (first.state), b (second->state);
    BiquadRun filterA (first.state.detector, 0), filterB (second->state.detector, 0);
    for (int i = 0; i < n; ++i)
    {
        a.follow (filterA, i, mono[i], body[i], f);
        b.follow (filterB, i, mono[i], body[i], f);
    }
    filterA.store();
    filterB.store();
    a.logarithms (n);
    b.logarithms (n);
    for (int i = 0; i < n; ++i)
    {
        a.decide (i, body[i], f);
        b.decide (i, body[i], f);
    }
    a.finish();
    b.finish();
#endif
}

bool DynamicBand::detectWithBody (DynamicBand& first, DynamicBand& second, BodyReference& reference,
                                  const float* mono, int n, const DynamicFollowers& f) noexcept
{
    // The reference is untouched on false, so the caller must work out the body levels itself.
    if (first.bodyRun == nullptr)
        return false;
    n = std::min (n, maxDetectBlock);
    first.bodyRun (first.state, second.state, mono, nullptr, n, f, &reference);
    return true;
}

native::dynamicband::DetectBoth DynamicBand::chooseBothRun() noexcept
{
#if LIRRA_WIDE_LOOPS
    if (wideLoops::inUse())
        return native::dynamicband::avx2::detectBoth;
#endif
#if LIRRA_SSE2_LOOPS
    return native::dynamicband::sse2::detectBoth;
#else
    return nullptr;
#endif
}

native::dynamicband::DetectBoth DynamicBand::chooseBodyRun() noexcept
{
#if LIRRA_SSE2_LOOPS && LIRRA_WIDE_LOOPS
    if (wideLoops::inUse())
        return native::dynamicband::avx2::detectBoth;
#endif
    return nullptr;
}

bool DynamicBand::beginSubBlock (const DynamicBandSettings& s) noexcept
{
    // Sensitivity 0 gives a threshold of 15 dB, 0.5 gives 9 and 1 gives 3.
    state.threshold = 15.0f - 12.0f * std::clamp (s.sens, 0.0f, 1.0f);
    state.rangeLimit = std::clamp (s.range, 0.0f, 24.0f);

    if (s.attack != attackMs)
    {
        attackMs = s.attack;
        state.attackCoefficient = followerCoefficient (sampleRate, s.attack);
    }

    if (s.release != releaseMs)
    {
        releaseMs = s.release;
        state.releaseCoefficient = followerCoefficient (sampleRate, s.release);
    }

    // A band switched off stays active until its ramp reaches 0, so the cut fades out instead of
    // stopping dead.
    const bool active = s.on || ! ramp.isSettledAt (0.0f);

    // A band that is off learns afresh when it comes back.
    if (! active && (state.gr != 0.0f || state.usualValid || state.bandPower != 0.0f))
        clearDetection();

    return active;
}

void DynamicBand::clearDetection() noexcept
{
    state.gr = 0.0f;
    state.bandPower = 0.0f;
    state.usualValid = false;
    state.detector.clear();
    cutFilter.clear();
}

void DynamicBand::finishBlock() noexcept
{
    // Exact zeros matter here: isClear compares with 0, which a decaying follower may take very
    // long to reach by itself.
    state.bandPower = tinyToZero (state.bandPower, 1e-30f);
    state.gr = tinyToZero (state.gr, 1e-6f);
    // A non-finite usual level would spoil every later comparison; once invalid, it is seeded
    // again by the next sample above the gates.
    if (! std::isfinite (state.usualLevel))
        state.usualValid = false;
    state.blockMaximum = finiteOrZero (state.blockMaximum);

    state.detector.flush();
    cutFilter.flush();
}
} // namespace lirra
