#pragma once

#include "plugin/LirraProcessor.h"
#include "ui/Graphs.h"
#include "ui/ProcessorSources.h"

#include <functional>
#include <vector>

namespace lirra::test
{
// An equaliser graph that counts as showing on screen, which a graph without a
// window never does.
struct ShownEqGraph : ui::EqGraph
{
    using ui::EqGraph::EqGraph;
    bool isShownOnScreen() const override { return true; }
};

// The graph size of the editor's EQ panel.
inline constexpr int eqGraphWidth = 968;
inline constexpr int eqGraphHeight = 262;

inline float plainValue (LirraProcessor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

inline float defaultValue (LirraProcessor& processor, const char* id)
{
    auto* p = processor.parameterState().getParameter (id);
    return p->convertFrom0to1 (p->getDefaultValue());
}

// Plays a mono signal through the processor in blocks; `afterBlock` runs after
// each block with the number of samples played so far.
inline void playThrough (LirraProcessor& processor, const std::vector<float>& signal, int blockSize = 512,
                         const std::function<void (int)>& afterBlock = {})
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (size_t start = 0; start + static_cast<size_t> (blockSize) <= signal.size(); start += static_cast<size_t> (blockSize))
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, signal.data() + start, blockSize);
        processor.processBlock (buffer, midi);
        if (afterBlock)
            afterBlock (static_cast<int> (start) + blockSize);
    }
}

// A processor prepared for 48 kHz stereo in 512-sample blocks.
inline void prepare (LirraProcessor& processor, double rate = 48000.0, int blockSize = 512)
{
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}
} // namespace lirra::test
