#include "dsp/StripEngine.h"

#include "dsp/BlockOps.h"
#include "dsp/OnePole.h"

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

void StripEngine::connectCapture (SampleFifo* queue, std::atomic<bool>* capturing) noexcept
{
    captureQueue = queue;
    captureFlag = capturing;
}

void StripEngine::initialiseFromSnapshot() noexcept
{
    const auto& s = snapshot;
    inputGain = inputGainTarget.of (s.inGain);
    outputGain = outputGainTarget.of (s.output);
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

void StripEngine::updateInputHighPass (float target) noexcept
{
    // Log-domain glide towards the target corner, 20 ms time constant in steps of 32
    // samples.
    inHpfCorner = cornerGlide.step (inHpfCorner, target, inHpfGlide);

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
            const bool filtering = inHpfRamp.current > 0.0f;
            const StereoBiquad k (inHpf.c);
            __m128d s1 = _mm_loadu_pd (inHpf.s1), s2 = _mm_loadu_pd (inHpf.s2);
            const __m128 g = _mm_set1_ps (steadyValue), h = _mm_set1_ps (inHpfRamp.current);
            __m128 mL = _mm_set1_ps (peakL), mR = _mm_set1_ps (peakR);
            int i = 0;
            for (; i + 4 <= count; i += 4)
            {
                __m128 xl = _mm_mul_ps (g, _mm_loadu_ps (l + i)), xr = _mm_mul_ps (g, _mm_loadu_ps (r + i));
                if (filtering)
                {
                    __m128 yl, yr;
                    blocks::stepFour (k, s1, s2, xl, xr, yl, yr);
                    xl = _mm_add_ps (xl, _mm_mul_ps (_mm_sub_ps (yl, xl), h));
                    xr = _mm_add_ps (xr, _mm_mul_ps (_mm_sub_ps (yr, xr), h));
                }
                _mm_storeu_ps (l + i, xl);
                _mm_storeu_ps (r + i, xr);
                mL = blocks::keepLarger (mL, blocks::absOf (xl));
                mR = blocks::keepLarger (mR, blocks::absOf (xr));

                const __m128d l01 = _mm_cvtps_pd (xl), r01 = _mm_cvtps_pd (xr);
                const __m128d l23 = _mm_cvtps_pd (_mm_movehl_ps (xl, xl)), r23 = _mm_cvtps_pd (_mm_movehl_ps (xr, xr));
                const __m128d p01 = _mm_mul_pd (_mm_add_pd (_mm_mul_pd (l01, l01), _mm_mul_pd (r01, r01)), _mm_set1_pd (0.5));
                const __m128d p23 = _mm_mul_pd (_mm_add_pd (_mm_mul_pd (l23, l23), _mm_mul_pd (r23, r23)), _mm_set1_pd (0.5));
                powerSum += _mm_cvtsd_f64 (p01);
                powerSum += _mm_cvtsd_f64 (_mm_unpackhi_pd (p01, p01));
                powerSum += _mm_cvtsd_f64 (p23);
                powerSum += _mm_cvtsd_f64 (_mm_unpackhi_pd (p23, p23));
            }
            peakL = blocks::largestLane (mL);
            peakR = blocks::largestLane (mR);
            for (; i < count; ++i)
            {
                float xl = steadyValue * l[i], xr = steadyValue * r[i];
                if (filtering)
                {
                    float yl = xl, yr = xr;
                    blocks::stepOne (k, s1, s2, yl, yr);
                    xl += (yl - xl) * inHpfRamp.current;
                    xr += (yr - xr) * inHpfRamp.current;
                }
                l[i] = xl;
                r[i] = xr;
                peakL = std::max (peakL, std::abs (xl));
                peakR = std::max (peakR, std::abs (xr));
                powerSum += (static_cast<double> (xl) * xl + static_cast<double> (xr) * xr) * 0.5;
            }
            _mm_storeu_pd (inHpf.s1, s1);
            _mm_storeu_pd (inHpf.s2, s2);
            start += count;
            continue;
        }

        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const __m128 g = steadyGain ? _mm_set1_ps (steadyValue) : _mm_load_ps (gains + i);
            _mm_storeu_ps (l + i, _mm_mul_ps (g, _mm_loadu_ps (l + i)));
            _mm_storeu_ps (r + i, _mm_mul_ps (g, _mm_loadu_ps (r + i)));
        }
        for (; i < count; ++i)
        {
            const float g = steadyGain ? steadyValue : gains[i];
            l[i] = g * l[i];
            r[i] = g * r[i];
        }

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

        // The power sum in the order of the samples, the squares two at a time.
        for (i = 0; i + 2 <= count; i += 2)
        {
            const __m128d dl = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (l + i))));
            const __m128d dr = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (r + i))));
            const __m128d p = _mm_mul_pd (_mm_add_pd (_mm_mul_pd (dl, dl), _mm_mul_pd (dr, dr)), _mm_set1_pd (0.5));
            powerSum += _mm_cvtsd_f64 (p);
            powerSum += _mm_cvtsd_f64 (_mm_unpackhi_pd (p, p));
        }
        for (; i < count; ++i)
            powerSum += (static_cast<double> (l[i]) * l[i] + static_cast<double> (r[i]) * r[i]) * 0.5;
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

bool StripEngine::monitorReads (std::int32_t source) const noexcept
{
    // As applyMonitor will see it after taking this chunk's setting.
    const bool changes = snapshot.monitor != monitorTo;
    const std::int32_t to = changes ? snapshot.monitor : monitorTo;
    const std::int32_t from = changes ? monitorTo : monitorFrom;
    if (to == 0 && ! changes && monitorRamp.isSettled())
        return false;
    return monitorSource (from) == source || monitorSource (to) == source;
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
    const float* const sourcesL[3] = { left, inputMonitorL.data(), bandL.data() };
    const float* const sourcesR[3] = { right, inputMonitorR.data(), bandR.data() };
    const float* const fromL = sourcesL[monitorSource (monitorFrom)];
    const float* const fromR = sourcesR[monitorSource (monitorFrom)];
    const float* const toL = sourcesL[monitorSource (monitorTo)];
    const float* const toR = sourcesR[monitorSource (monitorTo)];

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

    // out = y + (dry - y) * b with y = gain * x; fully bypassed is the exact input,
    // not a rounded crossfade. A sample is valid when both sides are finite.
    const auto outputSample = [] (float x, float dry, float gain, float b, float& out) noexcept
    {
        const float y = gain * x;
        out = b >= 1.0f ? dry : y + (dry - y) * b;
        return std::isfinite (out);
    };

#if LIRRA_SSE2_LOOPS
    // In runs: the gain and bypass values first (constant once they stop moving),
    // then the samples four at a time. An invalid chunk is muted as a whole below,
    // so its samples and peaks may be computed like the others.
    constexpr int run = 64;
    alignas (16) float gains[run], bypasses[run];
    const __m128 limit = _mm_set1_ps (8.0f), negativeLimit = _mm_set1_ps (-8.0f);
    const __m128 infinity = _mm_set1_ps (std::numeric_limits<float>::infinity());
    __m128 finite = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    __m128 mL = _mm_setzero_ps(), mR = _mm_setzero_ps();
    // The loudness meter's interleaved frames are written in the same loop.
    float* const frames = interleaved.data();

    for (int start = 0; start < n; start += run)
    {
        const int count = std::min (run, n - start);
        // The smoothing step adds exactly 0 once the gain stops moving.
        const bool steadyGain = outputGain + (outputTarget - outputGain) * gainCoefficient == outputGain;
        const bool steadyBypass = bypassRamp.isSettled();
        if (! steadyGain)
            for (int i = 0; i < count; ++i)
                gains[i] = outputGain += (outputTarget - outputGain) * gainCoefficient;
        if (! steadyBypass)
            for (int i = 0; i < count; ++i)
                bypasses[i] = bypassRamp.advance();

        float* const l = left + start;
        float* const r = right + start;
        const float* const dl = inL + start;
        const float* const dr = inR + start;
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const __m128 g = steadyGain ? _mm_set1_ps (outputGain) : _mm_load_ps (gains + i);
            const __m128 b = steadyBypass ? _mm_set1_ps (bypassRamp.current) : _mm_load_ps (bypasses + i);
            const __m128 bypassed = _mm_cmpge_ps (b, _mm_set1_ps (1.0f));

            const auto side = [&] (float* x, const float* dry, __m128& peak) noexcept
            {
                const __m128 d = _mm_loadu_ps (dry);
                const __m128 y = _mm_mul_ps (g, _mm_loadu_ps (x));
                const __m128 mixed = _mm_add_ps (y, _mm_mul_ps (_mm_sub_ps (d, y), b));
                const __m128 out = _mm_or_ps (_mm_and_ps (bypassed, d), _mm_andnot_ps (bypassed, mixed));
                finite = _mm_and_ps (finite, _mm_cmplt_ps (blocks::absOf (out), infinity));
                const __m128 clamped = _mm_max_ps (_mm_min_ps (out, limit), negativeLimit);
                _mm_storeu_ps (x, clamped);
                peak = blocks::keepLarger (peak, blocks::absOf (clamped));
                return clamped;
            };
            const __m128 outL = side (l + i, dl + i, mL);
            const __m128 outR = side (r + i, dr + i, mR);
            _mm_storeu_ps (frames + 2 * (start + i), _mm_unpacklo_ps (outL, outR));
            _mm_storeu_ps (frames + 2 * (start + i) + 4, _mm_unpackhi_ps (outL, outR));
        }
        for (; i < count; ++i)
        {
            const float g = steadyGain ? outputGain : gains[i];
            const float b = steadyBypass ? bypassRamp.current : bypasses[i];
            float outL, outR;
            const bool okL = outputSample (l[i], dl[i], g, b, outL);
            const bool okR = outputSample (r[i], dr[i], g, b, outR);
            valid = valid && okL && okR;
            l[i] = std::clamp (outL, -8.0f, 8.0f);
            r[i] = std::clamp (outR, -8.0f, 8.0f);
            peakL = std::max (peakL, std::abs (l[i]));
            peakR = std::max (peakR, std::abs (r[i]));
            frames[2 * (start + i)] = l[i];
            frames[2 * (start + i) + 1] = r[i];
        }
    }

    valid = valid && _mm_movemask_ps (finite) == 0xf;
    peakL = std::max (peakL, blocks::largestLane (mL));
    peakR = std::max (peakR, blocks::largestLane (mR));
#else
    for (int i = 0; i < n; ++i)
    {
        outputGain += (outputTarget - outputGain) * gainCoefficient;
        const float b = bypassRamp.advance();
        float outL, outR;
        const bool okL = outputSample (left[i], inL[i], outputGain, b, outL);
        const bool okR = outputSample (right[i], inR[i], outputGain, b, outR);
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
