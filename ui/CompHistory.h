#pragma once

#include "ui/CompHistoryGeometry.h"
#include "ui/CompressorSource.h"
#include "ui/RepaintPacer.h"
#include "quillkit/Backdrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace lirra::ui
{
// The compressor's recent envelope: input level (faint area), output level (line)
// and gain reduction (bars from the top) over the last 150 timer ticks, with the
// threshold as heard. The editor's timer pushes the values and asks for repaints.
class CompHistory : public juce::Component
{
public:
    static constexpr int length = CompHistoryGeometry::length;

    explicit CompHistory (CompressorSource& source);

    // One tick: input and output levels in dB, gain reduction in positive dB.
    // Values that are not numbers count as silence and no reduction.
    void push (float inputDb, float outputDb, float reductionDb) noexcept;
    // After a push, while showing: asks for a repaint at the moving layers' rate,
    // or at once when the threshold line moved.
    void refresh();

    // Entry i, 0 being the oldest.
    float input (int i) const noexcept { return inputs.at (i); }
    float output (int i) const noexcept { return outputs.at (i); }
    float reduction (int i) const noexcept { return reductions.at (i); }

    CompHistoryGeometry geometry() const noexcept;

    void paint (juce::Graphics& g) override;

    // The frame, title and grid, cached under the live histories.
    const tvn::quill::Backdrop& backdrop() const noexcept { return still; }

private:
    void paintStill (juce::Graphics& g) const;
    void paintLive (tvn::quill::Backdrop::Frame& frame) const;

    // A fixed ring of values with its write position; read oldest first.
    struct Trace
    {
        explicit Trace (float initial) noexcept { values.fill (initial); }
        void push (float v) noexcept
        {
            values[static_cast<size_t> (writePosition)] = v;
            writePosition = (writePosition + 1) % length;
        }
        float at (int i) const noexcept
        {
            return values[static_cast<size_t> (((writePosition + i) % length + length) % length)];
        }

        std::array<float, length> values {};
        int writePosition = 0;
    };

    CompressorSource& source;
    Trace inputs { -60.0f }, outputs { -60.0f }, reductions { 0.0f };
    RepaintPacer pacer;
    float shownThreshold = 0.0f;
    tvn::quill::Backdrop still { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompHistory)
};
} // namespace lirra::ui
