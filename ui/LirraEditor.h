#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace lirra
{
class LirraProcessor;

// The plug-in window: a fixed 1024 x 600 canvas.
class LirraEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int canvasWidth = 1024;
    static constexpr int canvasHeight = 600;

    explicit LirraEditor (LirraProcessor& processor);
    ~LirraEditor() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LirraEditor)
};
} // namespace lirra
