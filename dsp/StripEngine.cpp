#include "dsp/StripEngine.h"

#include "dsp/StereoBiquad.h"

#include <algorithm>
#include <cmath>

namespace lirra
{
namespace
{
float dbToGain (float db) noexcept
{
    return std::pow (10.0f, db * 0.05f);
}
} // namespace

StripEngine::StripEngine()
{
    for (auto* buffer : { &dryL, &dryR, &inputMonitorL, &inputMonitorR, &bandL, &bandR,
                          &sectionDryL, &sectionDryR, &crossfadeL, &crossfadeR, &mono })
        buffer->assign (maxChunk, 0.0f);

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

    gainCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (fs * 0.015)));
    inHpfGlide = static_cast<float> (1.0 - std::exp (-32.0 / (fs * 0.02)));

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
}

void StripEngine::connectCapture (SampleFifo* queue, std::atomic<bool>* capturing) noexcept
{
    captureQueue = queue;
    captureFlag = capturing;
}

void StripEngine::initialiseFromSnapshot() noexcept
{
    const auto& s = snapshot;
    inputGain = dbToGain (s.inGain);
    outputGain = dbToGain (s.output);
    polarityRamp.settle (s.inPolarity ? -1.0f : 1.0f);
    inHpfRamp.settle (s.inHpfOn ? 1.0f : 0.0f);
    inHpfCorner = s.inHpf;
    bypassRamp.settle (s.bypass ? 1.0f : 0.0f);
    monitorFrom = monitorTo = s.monitor;
    monitorRamp.settle (1.0f);
    live.routing = s.routing;
    live.settleRamps (s);
    needsInit = false;
}

void StripEngine::updateInputHighPass (float logTarget) noexcept
{
    // Log-domain glide towards the target corner, 20 ms time constant in steps of 32 samples.
    const float logCorner = std::log (inHpfCorner);
    inHpfCorner = std::exp (logCorner + (logTarget - logCorner) * inHpfGlide);

    if (std::abs (inHpfCorner - inHpfDesigned) > inHpfDesigned * 0.0001f)
    {
        inHpf.setCoefficients (design::highPass (sampleRate, inHpfCorner, design::butterworthQ));
        inHpfDesigned = inHpfCorner;
    }
}

void StripEngine::runInputStage (float* left, float* right, int n) noexcept
{
    const float gainTarget = dbToGain (snapshot.inGain);
    const float logHpfTarget = std::log (std::max (snapshot.inHpf, 0.001f)); // once per chunk
    float peakL = 0.0f, peakR = 0.0f;
    double powerSum = 0.0;

    // In runs of 32 samples, the high-pass corner moving once per run; a settled
    // ramp would return its value unchanged, so it is read instead of stepped.
    for (int start = 0; start < n; start += 32)
    {
        updateInputHighPass (logHpfTarget);
        const int count = std::min (32, n - start);
        const StereoBiquad coefficients (inHpf.c);
        StereoBiquadRun hpf (coefficients, inHpf);
        const bool polaritySettled = polarityRamp.isSettled();
        const bool hpfSettled = inHpfRamp.isSettled();
        // A gain at its target stays there: the step adds exactly 0.
        const bool gainSettled = inputGain == gainTarget;

        for (int i = start; i < start + count; ++i)
        {
            if (! gainSettled)
                inputGain += (gainTarget - inputGain) * gainCoefficient;
            const float p = polaritySettled ? polarityRamp.current : polarityRamp.advance();
            const float h = hpfSettled ? inHpfRamp.current : inHpfRamp.advance();

            float xl = inputGain * p * left[i];
            float xr = inputGain * p * right[i];

            if (h > 0.0f)
            {
                float yl = xl, yr = xr;
                hpf (yl, yr);
                xl += (yl - xl) * h;
                xr += (yr - xr) * h;
            }

            left[i] = xl;
            right[i] = xr;
            peakL = std::max (peakL, std::abs (xl));
            peakR = std::max (peakR, std::abs (xr));
            powerSum += (static_cast<double> (xl) * xl + static_cast<double> (xr) * xr) * 0.5;
        }

        hpf.store();
    }

    if (inHpfRamp.isSettledAt (0.0f))
        inHpf.clear();
    inHpf.flush();

    MeterBlock::raise (meterBlock.inPeakL, peakL);
    MeterBlock::raise (meterBlock.inPeakR, peakR);
    MeterBlock::raise (meterBlock.inRms, static_cast<float> (std::sqrt (powerSum / std::max (n, 1))));
}

void StripEngine::applyMonitor (float* left, float* right, int n) noexcept
{
    if (snapshot.monitor != monitorTo)
    {
        monitorFrom = monitorTo;
        monitorTo = snapshot.monitor;
        monitorRamp.restart (0.0f, 1.0f);
    }

    if (monitorTo == 0 && monitorRamp.isSettled())
        return;

    // S(0) the processed signal, S(1) the input monitor, S(2) the de-ess band.
    const auto pick = [] (std::int32_t which) noexcept { return which >= 0 && which <= 2 ? which : 0; };
    const float* const sourcesL[3] = { left, inputMonitorL.data(), bandL.data() };
    const float* const sourcesR[3] = { right, inputMonitorR.data(), bandR.data() };
    const float* const fromL = sourcesL[pick (monitorFrom)];
    const float* const fromR = sourcesR[pick (monitorFrom)];
    const float* const toL = sourcesL[pick (monitorTo)];
    const float* const toR = sourcesR[pick (monitorTo)];

    for (int i = 0; i < n; ++i)
    {
        const float r = monitorRamp.advance();
        const float l = fromL[i] + (toL[i] - fromL[i]) * r;
        const float rr = fromR[i] + (toR[i] - fromR[i]) * r;
        left[i] = l;
        right[i] = rr;
    }
}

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

    std::copy (left, left + n, inputMonitorL.data());
    std::copy (right, right + n, inputMonitorR.data());

    if (captureQueue != nullptr && captureFlag != nullptr && captureFlag->load (std::memory_order_acquire))
    {
        float* const mix = mono.data();
        for (int i = 0; i < n; ++i)
            mix[i] = (left[i] + right[i]) * 0.5f;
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

    live.takeSettings (s);
    if (crossfadeActive)
        fading.takeSettings (s);

    const bool analyser = meterBlock.analyserEnabled.load (std::memory_order_relaxed);
    ChainContext publishing { sectionDryL.data(), sectionDryR.data(), mono.data(),
                              &meterBlock, bandL.data(), bandR.data(),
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
    const float outputTarget = dbToGain (s.output);
    bool valid = true;
    float peakL = 0.0f, peakR = 0.0f;
    const float* const inL = dryL.data();
    const float* const inR = dryR.data();

    for (int i = 0; i < n; ++i)
    {
        outputGain += (outputTarget - outputGain) * gainCoefficient;
        const float b = bypassRamp.advance();
        const float yl = outputGain * left[i];
        const float yr = outputGain * right[i];
        // Fully bypassed is the exact input, not a rounded crossfade.
        const float outL = b >= 1.0f ? inL[i] : yl + (inL[i] - yl) * b;
        const float outR = b >= 1.0f ? inR[i] : yr + (inR[i] - yr) * b;

        if (! std::isfinite (outL) || ! std::isfinite (outR))
        {
            valid = false;
            continue;
        }

        left[i] = std::clamp (outL, -8.0f, 8.0f);
        right[i] = std::clamp (outR, -8.0f, 8.0f);
        peakL = std::max (peakL, std::abs (left[i]));
        peakR = std::max (peakR, std::abs (right[i]));
    }

    if (! valid)
    {
        muteInvalidChunk (left, right, n);
        return;
    }

    MeterBlock::raise (meterBlock.outPeakL, peakL);
    MeterBlock::raise (meterBlock.outPeakR, peakR);
}
} // namespace lirra
