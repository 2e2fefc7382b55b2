/*
 * Runs the equaliser, de-esser and compressor in place on a stereo buffer, in one of three routing
 * orders, and fades each section in or out with its own ramp. Settings and ramp targets have to be
 * taken before a run, which then walks the chosen row of the order table. A section resting at 0
 * is reset instead of processed; one in between is mixed with a copy of its input, kept in scratch
 * memory that the caller supplies.
 */
#include "dsp/ProcessingChain.h"

#include "dsp/BlockOps.h"

#include <algorithm>
#include <cmath>

namespace lirra
{
namespace
{
// The row is the routing value, read first to last. Each row names each section once; a repeated
// section would step its ramp twice per sample.
constexpr int orders[3][3] = {
    { ProcessingChain::equaliser, ProcessingChain::deEsser, ProcessingChain::compressor },
    { ProcessingChain::deEsser, ProcessingChain::equaliser, ProcessingChain::compressor },
    { ProcessingChain::equaliser, ProcessingChain::compressor, ProcessingChain::deEsser },
};

void pushMono (SampleFifo& queue, const float* left, const float* right, float* mono, int n) noexcept
{
    // The scratch buffer is overwritten on each call, so the taps before and after the equaliser
    // can share it.
    blocks::monoOf (left, right, mono, n);
    queue.push (mono, n);
}
} // namespace

void ProcessingChain::prepare (double fs) noexcept
{
    eq.prepare (fs);
    ds.prepare (fs);
    cp.prepare (fs);

    // At 48 kHz, 15 ms gives 720 samples. A step already computed keeps its size until the target
    // next changes.
    for (auto& ramp : sectionRamps)
        ramp.setLength (LinearRamp::lengthFor (fs, 15.0));
}

void ProcessingChain::reset() noexcept
{
    eq.reset();
    ds.reset();
    cp.reset();
}

void ProcessingChain::takeSettings (const ParameterSnapshot& s) noexcept
{
    eq.setSettings (s.eq);
    ds.setSettings (s.ds);
    cp.setSettings (s.cp);
    // Setting the same target again leaves the ramp alone, so this can run for every chunk.
    sectionRamps[equaliser].setTarget (s.eqOn ? 1.0f : 0.0f);
    sectionRamps[deEsser].setTarget (s.dsOn ? 1.0f : 0.0f);
    sectionRamps[compressor].setTarget (s.cpOn ? 1.0f : 0.0f);
}

void ProcessingChain::settleRamps (const ParameterSnapshot& s) noexcept
{
    sectionRamps[equaliser].settle (s.eqOn ? 1.0f : 0.0f);
    sectionRamps[deEsser].settle (s.dsOn ? 1.0f : 0.0f);
    sectionRamps[compressor].settle (s.cpOn ? 1.0f : 0.0f);
}

void ProcessingChain::run (float* left, float* right, int n, const ChainContext& context) noexcept
{
    const auto& order = orders[routing >= 0 && routing < 3 ? routing : 0];
    for (int section : order)
        runSection (section, left, right, n, context);
}

void ProcessingChain::runSection (int section, float* left, float* right, int n,
                                  const ChainContext& context) noexcept
{
    auto& ramp = sectionRamps[section];
    const bool publishing = context.meters != nullptr;
    const bool publishesBand = publishing && section == deEsser
                            && context.bandLeft != nullptr && context.bandRight != nullptr;

    // A section being switched on already has target 1 here, so it passes this test even while its
    // current value is 0.
    if (ramp.isSettledAt (0.0f))
    {
        switch (section)
        {
            case equaliser: eq.reset(); break;
            case deEsser: ds.reset(); break;
            default: cp.reset(); break;
        }

        if (publishesBand)
        {
            // The band is cleared because a monitor may still read it and would otherwise play the
            // previous chunk.
            std::fill (context.bandLeft, context.bandLeft + n, 0.0f);
            std::fill (context.bandRight, context.bandRight + n, 0.0f);
        }
        return;
    }

    // The dry input is needed only to fade the section in or out.
    const bool fading = ! ramp.isSettledAt (1.0f);
    if (fading)
    {
        std::copy (left, left + n, context.sectionDryLeft);
        std::copy (right, right + n, context.sectionDryRight);
    }

    switch (section)
    {
        case equaliser:
            if (publishing && context.preEqQueue != nullptr)
                pushMono (*context.preEqQueue, left, right, context.mono, n);
            eq.process (left, right, n, context.meters);
            break;

        case deEsser:
            ds.process (left, right, n, context.meters,
                        publishesBand ? context.bandLeft : nullptr,
                        publishesBand ? context.bandRight : nullptr);
            break;

        default:
            cp.process (left, right, n, context.meters); // publishes its input and output peaks too
            break;
    }

    if (fading)
    {
        for (int i = 0; i < n; ++i)
        {
            const float r = ramp.advance();
            const float dryL = context.sectionDryLeft[i];
            const float dryR = context.sectionDryRight[i];
            // With dry 0.2, processed 0.6 and r 0.25 this gives 0.3.
            left[i] = dryL + (left[i] - dryL) * r;
            right[i] = dryR + (right[i] - dryR) * r;

            if (publishesBand)
            {
                // The published band follows the same fade as the section itself.
                context.bandLeft[i] *= r;
                context.bandRight[i] *= r;
            }
        }
    }

    if (section == equaliser && publishing && context.postEqQueue != nullptr)
        pushMono (*context.postEqQueue, left, right, context.mono, n);
}
} // namespace lirra
