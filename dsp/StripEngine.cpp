#include "dsp/StripEngine.h"

#include "dsp/BlockOps.h"
#include "dsp/OnePole.h"
#include "dsp/native/StripKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lirra
{
namespace
{
// Monitor values outside 0..2 play the output.
std::int32_t monitorSource (std::int32_t monitor) noexcept
{
    return monitor >= 0 && monitor <= 2 ? monitor : 0;
}
} // namespace

// The power is computed only when the dB value changes. The factor 0.05 is 1/20, so -6 dB gives
// 10^-0.3, about 0.501. A NaN never equals the remembered value and is computed again on each
// call.
float StripEngine::GainOfDb::of (float db) noexcept
{
    if (! (db == lastDb))
    {
        lastDb = db;
        gain = std::pow (10.0f, db * 0.05f);
    }
    return gain;
}

StripEngine::StripEngine()
{
    for (auto* buffer : { &dryL, &dryR, &inputMonitorL, &inputMonitorR, &bandL, &bandR,
                          &sectionDryL, &sectionDryR, &crossfadeL, &crossfadeR, &mono })
        buffer->assign (maxChunk, 0.0f);
    interleaved.assign (2 * maxChunk, 0.0f);

    prepare (48000.0);
}

void StripEngine::prepare (double fs)
{
    sampleRate = fs;

    for (auto* chain : { &live, &fading })
        chain->prepare (fs);

    crossfade.setLength (LinearRamp::lengthFor (fs, 20.0));
    polarityRamp.setLength (LinearRamp::lengthFor (fs, 10.0));
    inHpfRamp.setLength (LinearRamp::lengthFor (fs, 10.0));
    monitorRamp.setLength (LinearRamp::lengthFor (fs, 10.0));
    bypassRamp.setLength (LinearRamp::lengthFor (fs, 15.0));

    gainCoefficient = static_cast<float> (onePole (fs, 0.015));
    inHpfGlide = static_cast<float> (onePole (fs, 0.02, 32.0));
    cornerGlide.forget(); // the step depends on the rate
    loudnessReadings.sampleRate.store (fs);
    loudnessReadings.preparations.fetch_add (1);
    levelMatch.prepare (fs);

    reset();
}

void StripEngine::reset() noexcept
{
    live.reset();
    fading.reset();
    crossfadeActive = false;
    inHpf.clear();
    inHpfDesigned = -1.0f;
    needsInit = true;
    sectionsHaveSnapshot = false; // they take it again on the next chunk
}

// Either pointer may be null, which turns capture off. The engine goes on using both in process(),
// so they must stay valid while connected.
void StripEngine::connectCapture (SampleFifo* queue, std::atomic<bool>* capturing) noexcept
{
    captureQueue = queue;
    captureFlag = capturing;
}

// Puts each smoothed value straight on its target, so the first chunk after a reset does not glide
// in from old settings. The fading chain needs nothing here, because it is overwritten by a copy
// of the live one when a crossfade starts.
void StripEngine::initialiseFromSnapshot() noexcept
{
    const auto& s = snapshot;
    inputGain = inputGainTarget.of (s.inGain);
    outputGain = outputGainTarget.of (s.output);
    polarityRamp.settle (s.inPolarity ? -1.0f : 1.0f);
    inHpfRamp.settle (s.inHpfOn ? 1.0f : 0.0f);
    inHpfCorner = s.inHpf;
    bypassRamp.settle (s.bypass ? 1.0f : 0.0f);
    // Equal ends and a finished ramp mean that applyMonitor sees no change to fade.
    monitorFrom = monitorTo = s.monitor;
    monitorRamp.settle (1.0f);
    // Taken here so that process() does not find a routing difference and start a crossfade on the
    // first chunk.
    live.routing = s.routing;
    live.settleRamps (s);
    needsInit = false;
}

void StripEngine::updateInputHighPass (float target) noexcept
{
    // Log-domain glide towards the target corner, 20 ms time constant in steps of 32
    // samples.
    inHpfCorner = cornerGlide.step (inHpfCorner, target, inHpfGlide);

    // Redesigns only when the corner is more than 0.01 % away from the designed one, which is 0.01
    // Hz at 100 Hz. The distance is measured from the last design, not the last step, so many tiny
    // steps still add up to a redesign.
    if (std::abs (inHpfCorner - inHpfDesigned) > inHpfDesigned * 0.0001f)
    {
        inHpf.setCoefficients (design::highPass (sampleRate, inHpfCorner, design::butterworthQ));
        inHpfDesigned = inHpfCorner;
    }
}

void StripEngine::runInputStage (float* left, float* right, int n) noexcept
{
    const float gainTarget = inputGainTarget.of (snapshot.inGain);
    const float hpfTarget = std::max (snapshot.inHpf, 0.001f);
    float peakL = 0.0f, peakR = 0.0f;
    double powerSum = 0.0;

    // In runs of 32 samples, the high-pass corner moving once per run; a settled
    // ramp would return its value unchanged, so it is read instead of stepped.
    for (int start = 0; start < n;)
    {
        updateInputHighPass (hpfTarget);
        const bool polaritySettled = polarityRamp.isSettled();
        const bool hpfSettled = inHpfRamp.isSettled();
        // A gain that has stopped moving stays there: the step adds exactly 0.
        const bool gainSettled = inputGain + (gainTarget - inputGain) * gainCoefficient == inputGain;
        float* const l = left + start;
        float* const r = right + start;

#if LIRRA_SSE2_LOOPS
        // With nothing moving, the rest of the chunk is one run: the corner's next
        // steps would change nothing. Otherwise the per-sample gains and mix values
        // first, then the samples four at a time.
        const bool steadyGain = gainSettled && polaritySettled;
        const bool steady = steadyGain && hpfSettled && cornerGlide.holds (inHpfCorner, hpfTarget);
        const int count = steady ? n - start : std::min (32, n - start);

        alignas (16) float gains[32], mixes[32];
        if (! steadyGain)
        {
            for (int i = 0; i < count; ++i)
            {
                if (! gainSettled)
                    inputGain += (gainTarget - inputGain) * gainCoefficient;
                gains[i] = inputGain * (polaritySettled ? polarityRamp.current : polarityRamp.advance());
            }
        }

        const float steadyValue = inputGain * polarityRamp.current;
        if (steadyGain && hpfSettled && count >= 4)
        {
            // Nothing moving: the gain, the high-pass (when mixed in), the peaks and the
            // power sum in one loop, so that the rest works beside the filter's chain of
            // steps. The same operations in the same order as the passes below.
            native::strip::sse2::steadyInput (inHpf, l, r, count, steadyValue, inHpfRamp.current, peakL, peakR,
                                              powerSum);
            start += count;
            continue;
        }

        native::strip::sse2::applyGains (l, r, count, steadyGain ? nullptr : gains, steadyValue);

        // x += (hpf (x) - x) * h wherever h > 0; the filter sees only those samples.
        if (! hpfSettled)
        {
            for (int j = 0; j < count; ++j)
                mixes[j] = inHpfRamp.advance();
            blocks::filterStereoMixed (inHpf, l, r, count, mixes);
        }
        else if (inHpfRamp.current > 0.0f)
        {
            blocks::filterStereoMixed (inHpf, l, r, count, inHpfRamp.current);
        }

        peakL = blocks::peakOf (l, count, peakL);
        peakR = blocks::peakOf (r, count, peakR);

        native::strip::sse2::addPowers (l, r, count, powerSum);
#else
        const int count = std::min (32, n - start);
        StereoBiquadRun hpf (StereoBiquad (inHpf.c), inHpf);
        for (int i = 0; i < count; ++i)
        {
            if (! gainSettled)
                inputGain += (gainTarget - inputGain) * gainCoefficient;
            const float p = polaritySettled ? polarityRamp.current : polarityRamp.advance();
            const float h = hpfSettled ? inHpfRamp.current : inHpfRamp.advance();

            float xl = inputGain * p * l[i];
            float xr = inputGain * p * r[i];

            if (h > 0.0f)
            {
                float yl = xl, yr = xr;
                hpf (yl, yr);
                xl += (yl - xl) * h;
                xr += (yr - xr) * h;
            }

            l[i] = xl;
            r[i] = xr;
            peakL = std::max (peakL, std::abs (xl));
            peakR = std::max (peakR, std::abs (xr));
            powerSum += (static_cast<double> (xl) * xl + static_cast<double> (xr) * xr) * 0.5;
        }
        hpf.store();
#endif
        start += count;
    }

    if (inHpfRamp.isSettledAt (0.0f))
        inHpf.clear();
    inHpf.flush();

    MeterBlock::raise (meterBlock.inPeakL, peakL);
    MeterBlock::raise (meterBlock.inPeakR, peakR);
    MeterBlock::raise (meterBlock.inRms, static_cast<float> (std::sqrt (powerSum / std::max (n, 1))));
}

// Tells, before applyMonitor runs, whether it will read the given source in this chunk. With
// monitorTo at 0 and a new setting of 1 it works with from 0 and to 1, so source 1 is kept. The
// two functions have to agree, or the monitor would read a buffer that was not filled.
bool StripEngine::monitorReads (std::int32_t source) const noexcept
{
    // As applyMonitor will see it after taking this chunk's setting.
    const bool changes = snapshot.monitor != monitorTo;
    const std::int32_t to = changes ? snapshot.monitor : monitorTo;
    const std::int32_t from = changes ? monitorTo : monitorFrom;
    if (to == 0 && ! changes && monitorRamp.isSettled())
        return false;
    // The old source counts even after the fade has ended, because applyMonitor still computes
    // with it at r = 1.
    return monitorSource (from) == source || monitorSource (to) == source;
}

void StripEngine::applyMonitor (float* left, float* right, int n) noexcept
{
    // The previous choice becomes the start of a new fade from 0 to 1.
    if (snapshot.monitor != monitorTo)
    {
        monitorFrom = monitorTo;
        monitorTo = snapshot.monitor;
        monitorRamp.restart (0.0f, 1.0f);
    }

    // The processed signal is already in place, so there is nothing to copy.
    if (monitorTo == 0 && monitorRamp.isSettled())
        return;

    // S(0) the processed signal, S(1) the input monitor, S(2) the de-ess band.
    const float* const sourcesL[3] = { left, inputMonitorL.data(), bandL.data() };
    const float* const sourcesR[3] = { right, inputMonitorR.data(), bandR.data() };
    const float* const fromL = sourcesL[monitorSource (monitorFrom)];
    const float* const fromR = sourcesR[monitorSource (monitorFrom)];
    const float* const toL = sourcesL[monitorSource (monitorTo)];
    const float* const toR = sourcesR[monitorSource (monitorTo)];

    for (int i = 0; i < n; ++i)
    {
        const float r = monitorRamp.advance();
        // Source 0 is the very buffer being written, so both results are computed before either is
        // stored.
        const float l = fromL[i] + (toL[i] - fromL[i]) * r;
        const float rr = fromR[i] + (toR[i] - fromR[i]) * r;
        left[i] = l;
        right[i] = rr;
    }
}

// Clears the filters along with the samples, because a NaN in a recursive filter's state would
// feed back into each later output. Ending the crossfade leaves the live chain to go on alone.
// Gains and ramps keep their positions.
void StripEngine::muteInvalidChunk (float* left, float* right, int n) noexcept
{
    std::fill (left, left + n, 0.0f);
    std::fill (right, right + n, 0.0f);
    invalidBlocks.fetch_add (1, std::memory_order_relaxed);
    live.reset();
    fading.reset();
    crossfadeActive = false;
    inHpf.clear();
}

void StripEngine::process (float* left, float* right, int n) noexcept
{
    n = std::clamp (n, 0, maxChunk);
    if (n == 0)
        return;

    if (needsInit)
        initialiseFromSnapshot();

    const auto& s = snapshot;
    std::copy (left, left + n, dryL.data());
    std::copy (right, right + n, dryR.data());

    polarityRamp.setTarget (s.inPolarity ? -1.0f : 1.0f);
    inHpfRamp.setTarget (s.inHpfOn ? 1.0f : 0.0f);

    runInputStage (left, right, n);

    // The monitor's sources are kept only when it will play them.
    if (monitorReads (1))
    {
        std::copy (left, left + n, inputMonitorL.data());
        std::copy (right, right + n, inputMonitorR.data());
    }

    if (captureQueue != nullptr && captureFlag != nullptr && captureFlag->load (std::memory_order_acquire))
    {
        blocks::monoOf (left, right, mono.data(), n);
        captureQueue->push (mono.data(), n);
    }

    if (live.routing != s.routing)
    {
        if (! crossfadeActive)
        {
            fading = live;
            crossfade.restart (0.0f, 1.0f);
            crossfadeActive = true;
        }
        live.routing = s.routing;
    }

    // The sections keep the settings they took until the snapshot changes; a chain
    // that starts fading is a copy of the live one, settings included.
    if (! sectionsHaveSnapshot)
    {
        live.takeSettings (s);
        if (crossfadeActive)
            fading.takeSettings (s);
        sectionsHaveSnapshot = true;
    }

    const bool analyser = meterBlock.analyserEnabled.load (std::memory_order_relaxed);
    const bool band = monitorReads (2);
    ChainContext publishing { sectionDryL.data(), sectionDryR.data(), mono.data(),
                              &meterBlock, band ? bandL.data() : nullptr, band ? bandR.data() : nullptr,
                              analyser ? &preEq : nullptr, analyser ? &postEq : nullptr };

    if (crossfadeActive)
    {
        std::copy (left, left + n, crossfadeL.data());
        std::copy (right, right + n, crossfadeR.data());

        const ChainContext silent { sectionDryL.data(), sectionDryR.data(), mono.data() };
        fading.run (crossfadeL.data(), crossfadeR.data(), n, silent);
        live.run (left, right, n, publishing);

        const float* const oldL = crossfadeL.data();
        const float* const oldR = crossfadeR.data();
        for (int i = 0; i < n; ++i)
        {
            const float r = crossfade.advance();
            left[i] = oldL[i] + (left[i] - oldL[i]) * r;
            right[i] = oldR[i] + (right[i] - oldR[i]) * r;
        }

        if (crossfade.isSettledAt (1.0f))
            crossfadeActive = false;
    }
    else
    {
        live.run (left, right, n, publishing);
    }

    applyMonitor (left, right, n);

    bypassRamp.setTarget (s.bypass ? 1.0f : 0.0f);
    // Level match measures the input as it came in and the processed signal before
    // the output gain, and moves the output gain by its offset.
    const float matchDb = levelMatch.process (levelMatchOn, dryL.data(), dryR.data(), left, right, n, s.output);
    MeterBlock::store (loudnessReadings.levelMatchDb, matchDb);
    const float outputTarget = outputGainTarget.of (s.output + matchDb);
    const float* const inL = dryL.data();
    const float* const inR = dryR.data();
    float peakL = 0.0f, peakR = 0.0f;
    bool valid = true;

#if LIRRA_SSE2_LOOPS
    native::strip::sse2::mixOutput (left, right, inL, inR, interleaved.data(), n, outputGain, outputTarget,
                                    gainCoefficient, bypassRamp, peakL, peakR, valid);
#else
    for (int i = 0; i < n; ++i)
    {
        outputGain += (outputTarget - outputGain) * gainCoefficient;
        const float b = bypassRamp.advance();
        float outL, outR;
        const bool okL = native::strip::outputSample (left[i], inL[i], outputGain, b, outL);
        const bool okR = native::strip::outputSample (right[i], inR[i], outputGain, b, outR);
        if (! (okL && okR))
        {
            valid = false;
            continue;
        }

        left[i] = std::clamp (outL, -8.0f, 8.0f);
        right[i] = std::clamp (outR, -8.0f, 8.0f);
        peakL = std::max (peakL, std::abs (left[i]));
        peakR = std::max (peakR, std::abs (right[i]));
    }
#endif

    if (! valid)
    {
        muteInvalidChunk (left, right, n);
        measureOutput (left, right, n); // the silence that is heard
        return;
    }

    MeterBlock::raise (meterBlock.outPeakL, peakL);
    MeterBlock::raise (meterBlock.outPeakR, peakR);
#if LIRRA_SSE2_LOOPS
    loudnessFrames.push (interleaved.data(), 2 * n); // interleaved by the output loop
#else
    measureOutput (left, right, n);
#endif
}

void StripEngine::measureOutput (const float* left, const float* right, int n) noexcept
{
    // The meter runs on its own worker (the true peak and the gating cost more than
    // a chunk should): the frames go to it through a queue.
    float* const frames = interleaved.data();
    for (int i = 0; i < n; ++i)
    {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
    loudnessFrames.push (frames, 2 * n);
}
} // namespace lirra
