#pragma once

#include "dsp/ParameterSnapshot.h"
#include "dsp/StripEngine.h"
#include "framework/ProcessorBase.h"
#include "plugin/ParameterLayout.h"
#include "smart/CorrectionHandoff.h"
#include "smart/CorrectionReport.h"
#include "smart/SmartCorrection.h"

#include <array>
#include <atomic>

namespace lirra
{
// The product's processor: parameters, engine and the per-block frame.
class LirraProcessor : public tvn::ProcessorBase
{
public:
    static constexpr int maxChunk = StripEngine::maxChunk;

    LirraProcessor();
    ~LirraProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The manual snapshot from the current parameter values (no smart correction).
    ParameterSnapshot manualSnapshot() const noexcept;

    StripEngine& engine() noexcept { return stripEngine; }
    const StripEngine& engine() const noexcept { return stripEngine; }

    // Smart correction, message thread. The single entry through which the
    // correction changes: keeps the copies, publishes it to the audio thread and
    // keeps the state tree's "SmartCorrection" child (present only when active).
    void setSmartCorrection (const SmartCorrection& correction, const CorrectionReport& report);
    void clearSmartCorrection();
    const SmartCorrection& currentCorrection() const noexcept { return messageCorrection; }
    const CorrectionReport& currentReport() const noexcept { return messageReport; }

    // The snapshot as the user hears it, from the message thread's copy; display only.
    ParameterSnapshot effectiveParamsForDisplay() const noexcept;

private:
    static BusesProperties defaultBuses();

    float value (param::Index index) const noexcept
    {
        return values[static_cast<size_t> (index)]->load (std::memory_order_relaxed);
    }
    ParameterSnapshot effectiveSnapshot() const noexcept;

    StripEngine stripEngine;
    std::array<std::atomic<float>*, numParameters> values {};

    CorrectionHandoff correctionHandoff;
    SmartCorrection workingCorrection;  // audio thread only
    SmartCorrection messageCorrection;
    CorrectionReport messageReport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LirraProcessor)
};
} // namespace lirra
