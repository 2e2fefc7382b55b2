#pragma once

#include "dsp/MeterBlock.h"
#include "dsp/ParameterSnapshot.h"
#include "dsp/SampleFifo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

// A driver that plays a host's part for the whole engine: snapshots and block sizes
// chosen per call, and everything the engine hands out recorded (samples, every
// meter, the analyser and capture queues, the muted-block count). A template, so
// the same driver runs the product's engine and the plain-loop build of it.
namespace lirra::test
{
struct EngineScenario
{
    double sampleRate = 48000.0;
    std::vector<float> left, right;
    std::function<ParameterSnapshot (int call)> snapshot;
    std::function<int (int call)> blockSize;
    bool analyser = true;
};

// Everything as bit patterns; every NaN alike, since which operand's NaN an
// operation hands on is the compiler's choice.
using EngineRender = std::vector<std::uint32_t>;

namespace detail
{
inline void record (EngineRender& out, float v)
{
    if (std::isnan (v))
        v = std::numeric_limits<float>::quiet_NaN();
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    out.push_back (bits);
}
} // namespace detail

template <class Engine>
EngineRender renderEngine (const EngineScenario& scenario)
{
    Engine engine;
    engine.prepare (scenario.sampleRate);
    engine.meters().analyserEnabled.store (scenario.analyser);
    SampleFifo capture (1 << 16);
    std::atomic<bool> capturing { true };
    engine.connectCapture (&capture, &capturing);

    auto left = scenario.left, right = scenario.right;
    EngineRender out;
    std::vector<float> queued (1 << 16);
    const auto drain = [&] (SampleFifo& queue)
    {
        const int n = queue.pop (queued.data(), static_cast<int> (queued.size()));
        for (int i = 0; i < n; ++i)
            detail::record (out, queued[static_cast<size_t> (i)]);
    };

    const int total = static_cast<int> (left.size());
    for (int start = 0, call = 0; start < total; ++call)
    {
        const int n = std::min (scenario.blockSize (call), total - start);
        engine.setSnapshot (scenario.snapshot (call));
        engine.process (left.data() + start, right.data() + start, n);
        start += n;

        auto& m = engine.meters();
        for (auto* field : { &m.inPeakL, &m.inPeakR, &m.inRms, &m.outPeakL, &m.outPeakR, &m.dynGr1, &m.dynGr2,
                             &m.deEssReduction, &m.compGr, &m.compInPeak, &m.compOutPeak })
            detail::record (out, MeterBlock::take (*field));
        for (auto* field : { &m.deEssLevel, &m.deEssThreshold, &m.compLevel, &m.compAutoMakeup })
            detail::record (out, field->load());
        drain (engine.preEqQueue());
        drain (engine.postEqQueue());
        drain (capture);
    }

    for (size_t i = 0; i < left.size(); ++i)
    {
        detail::record (out, left[i]);
        detail::record (out, right[i]);
    }
    detail::record (out, static_cast<float> (engine.invalidBlockCount()));
    return out;
}

// The engine built with the plain per-sample loops (PlainLoops*.cpp).
EngineRender renderPlainEngine (const EngineScenario& scenario);
} // namespace lirra::test
