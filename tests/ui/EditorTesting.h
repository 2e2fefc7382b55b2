#pragma once

// A real processor with a sung passage playing through processBlock and an editor
// on it, driven headless: the editor's timer steps are called once per 33 ms of
// audio, so meters, scopes and texts see what a host would show.

#include "plugin/LirraProcessor.h"
#include "support/AnalysisSignals.h"
#include "support/ScratchFolder.h"
#include "ui/LirraEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace lirra::test
{
class EditorRig
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;
    // Samples of audio per editor tick.
    static constexpr int samplesPerTick = 1584;

    // The processor's user preset library lives in a scratch folder.
    EditorRig();
    ~EditorRig();

    LirraEditor& open();
    void close();
    LirraEditor& editor() { return *window; }
    bool isOpen() const noexcept { return window != nullptr; }

    // Plays the passage (looping) for the given time, ticking the editor (when open)
    // after every 33 ms of audio.
    void play (double seconds);
    // Ticks the editor without audio.
    void tick (int times = 1);

    // A correction that moves every knob a smart tag follows, applied at full Intensity.
    void applyCorrection();

    // Sets a parameter by plain value as the host would.
    void set (const juce::String& id, float plainValue);
    float value (const juce::String& id);

    ScratchFolder library { "lirra-editor-test-" };  // the user presets; outlives the processor
    LirraProcessor processor;

private:
    std::vector<float> voice;
    size_t position = 0;
    int sinceTick = 0;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    std::unique_ptr<LirraEditor> window;
};

// The rendered editor, written to the test image folder.
void saveEditorImage (LirraEditor& editor, const juce::String& name, float scale = 1.0f);
} // namespace lirra::test
