#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>

namespace lirra
{
// The user's undo and redo history, message thread only, never saved with the state.
//
// A parameter step is recorded from the change gestures the editor, presets, snapshots
// and Apply already send: the value when a parameter's gesture begins and the value
// when it ends. Gestures that overlap (an EQ handle dragged in frequency and gain, the
// band switched on as it is grabbed) form one step. A compound step (ScopedStep) takes
// every gesture inside it into one step, with the settings outside the parameters (the
// preset record, the A/B snapshots, the smart correction) as they were before and after.
// Undo and redo set the parameters back in change gestures, so the host records them
// too. Gestures on other threads (a host choosing a program on its own thread) and
// value changes without a gesture (host automation) are not recorded.
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    // The settings that are not parameters, as a tree, and putting such a tree back.
    struct Settings
    {
        std::function<juce::ValueTree()> capture;
        std::function<void (const juce::ValueTree&)> restore;
    };

    EditHistory (juce::AudioProcessor& processor, Settings settings);
    ~EditHistory() override;

    // Both do nothing (and return false) while a gesture is open: a drag is not
    // taken back under the pointer.
    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    juce::String undoName() const;
    juce::String redoName() const;
    int undoCount() const;

    bool isGestureOpen() const noexcept { return ! openGestures.empty(); }

    // Forgets every step; from any thread (a host restores a state on its own thread),
    // taking effect on the message thread's next use.
    void forget() noexcept { stale = true; }

    // Everything between construction and destruction is one step with the given name.
    // Nested steps join the outer one; away from the message thread it does nothing.
    class ScopedStep
    {
    public:
        ScopedStep (EditHistory& history, const juce::String& name);
        ~ScopedStep();

    private:
        EditHistory& owner;
        bool entered = false, outermost = false;
        juce::ValueTree before;

        JUCE_DECLARE_NON_COPYABLE (ScopedStep)
    };

private:
    class ParameterStep;
    class SettingsStep;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool starting) override;

    bool recording() const;
    void dropIfStale();

    juce::AudioProcessor& processor;
    Settings settings;
    juce::UndoManager manager;
    juce::Array<juce::AudioProcessorParameter*> parameters;

    // Open gestures: parameter index to the normalised value when it began, and depth.
    struct Open
    {
        float start = 0.0f;
        int depth = 0;
    };
    std::map<int, Open> openGestures;
    int compoundDepth = 0;
    bool replaying = false;
    std::atomic<bool> stale { false };

    JUCE_DECLARE_NON_COPYABLE (EditHistory)
};
} // namespace lirra
