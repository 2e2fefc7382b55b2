#pragma once

#include "dsp/ParameterSnapshot.h"
#include "dsp/StripEngine.h"
#include "pluginframework/ProcessorBase.h"
#include "plugin/AbSnapshots.h"
#include "plugin/LoudnessWorker.h"
#include "plugin/EditHistory.h"
#include "plugin/HostProgramReport.h"
#include "plugin/ParameterLayout.h"
#include "plugin/ReferenceLoader.h"
#include "smart/CorrectionHandoff.h"
#include "smart/CorrectionReport.h"
#include "learn/LearnEngine.h"
#include "learn/LearnStatus.h"
#include "learn/LoudnessProposal.h"
#include "smart/SmartCorrection.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

namespace lirra
{
// The product's processor: parameters, engine and the per-block frame.
class LirraProcessor : public tvn::ProcessorBase,
                       public juce::VST3ClientExtensions
{
public:
    static constexpr int maxChunk = StripEngine::maxChunk;

    LirraProcessor();
    ~LirraProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    void reset() override;
    // The product's editor when the program registered one (setEditorFactory), else
    // the framework's generic editor: the processor knows nothing of its views.
    juce::AudioProcessorEditor* createEditor() override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The manual snapshot from the current parameter values (no smart correction).
    ParameterSnapshot manualSnapshot() const noexcept;

    // What builds the editor for createEditor. The plug-in formats and the programs that
    // open the editor through the processor link a file that registers it at load time.
    using EditorFactory = juce::AudioProcessorEditor* (*) (LirraProcessor&);
    static void setEditorFactory (EditorFactory factory) noexcept;

    StripEngine& engine() noexcept { return stripEngine; }
    const StripEngine& engine() const noexcept { return stripEngine; }

    // Smart correction, message thread. The single entry through which the
    // correction changes: keeps the copies, publishes it to the audio thread and
    // keeps the state tree's "SmartCorrection" child (present only when active).
    void setSmartCorrection (const smart::SmartCorrection& correction, const smart::CorrectionReport& report);
    void clearSmartCorrection();
    const smart::SmartCorrection& currentCorrection() const noexcept { return messageCorrection; }
    const smart::CorrectionReport& currentReport() const noexcept { return messageReport; }

    // Copies taken under the state lock, for the editor and the preset extras: a host
    // may restore the state, and with it the correction, on a thread of its own.
    smart::SmartCorrection correctionCopy() const;
    smart::CorrectionReport reportCopy() const;

    // The snapshot as the user hears it, from the message thread's copy; display only.
    ParameterSnapshot effectiveParamsForDisplay() const noexcept;

    // A/B snapshots, message thread: slot 0 = A, 1 = B.
    int activeSlot() const { return abSnapshots.activeSlot(); }
    void selectSlot (int index)
    {
        const EditHistory::ScopedStep step (history, "Select snapshot");
        abSnapshots.selectSlot (index);
    }
    void copyToOtherSlot()
    {
        const EditHistory::ScopedStep step (history, activeSlot() == 1 ? "Copy B > A" : "Copy A > B");
        abSnapshots.copyToOtherSlot();
    }
    juce::ValueTree makeSnapshot() const { return abSnapshots.makeSnapshot(); }
    void storeSnapshot (int slot, const juce::ValueTree& snapshot) { abSnapshots.storeSnapshot (slot, snapshot); }
    void applySnapshot (const juce::ValueTree& snapshot) { abSnapshots.applySnapshot (snapshot); }
    juce::ValueTree storedSnapshot (int slot) const { return abSnapshots.storedSnapshot (slot); }

    // Sets one parameter by plain value in one change gesture (see lirra::setParameterPlain);
    // an unknown identifier does nothing.
    bool setParameterPlain (const juce::String& parameterId, float plainValue)
    {
        auto* p = parameters.getParameter (parameterId);
        return p != nullptr && lirra::setParameterPlain (*p, plainValue);
    }

    // Level match for comparisons (the editor's switch beside A/B and Bypass): the
    // output follows the input's short-term loudness. Not a parameter and not kept
    // in the state, presets or snapshots: a listening aid that starts off with every
    // instance, so no render, automation or stored session delivers it by mistake.
    void setLevelMatch (bool on) noexcept { levelMatch.store (on, std::memory_order_relaxed); }
    bool isLevelMatchOn() const noexcept { return levelMatch.load (std::memory_order_relaxed); }

    // The true-peak ceiling the Output panel marks, dBTP. Message thread; kept only
    // while the instance lives, so every editor of it shows the same.
    float truePeakCeilingDb() const noexcept { return ceilingDb; }
    void setTruePeakCeilingDb (float db) noexcept { ceilingDb = db; }

    // Learn, message thread. The chosen length lives in the state tree as
    // "learnSeconds" (10, 20, 30 or 0 for until stop; absent: 20).
    double learnSeconds() const;
    void setLearnSeconds (double seconds);
    // The capture remembers the de-esser's knobs, so that Learn can propose relaxing it,
    // and all the knobs, so that it can measure the loudness after Apply.
    void startLearn();
    void stopLearn() { learnEngine.requestStop(); }
    void cancelLearn() { learnEngine.requestCancel(); }
    // The loudness Learn proposes an Output gain for, LUFS, or none (off). Lives in the
    // state tree as "learnLoudness" (absent: off) like the Learn length: not a
    // parameter, not in presets or snapshots, not an undo step.
    std::optional<double> learnLoudnessTarget() const;
    void setLearnLoudnessTarget (std::optional<double> lufs);

    learn::LearnStatus learnStatus() const;
    // The engine's result with the Output gain proposal for the present loudness
    // target and true-peak ceiling; the same object while neither changes.
    std::shared_ptr<const learn::Recommendation> learnResult() const;
    // A copy of a result whose ticks changed: its loudness measured again for the
    // proposals now included, and its Output gain proposal priced for the present
    // target. Message thread; renders the kept capture (about 30 ms for 20 s).
    void priceLoudness (learn::Recommendation& working) const;
    void discardLearnResult() { learnEngine.discardResult(); }
    learn::LearnEngine& learn() noexcept { return learnEngine; }

    // The reference recording Learn measures against; null for the built-in
    // balance. Message thread. Kept in the state tree as "ReferenceProfile", so a
    // reopened session learns against it without the file; never in presets, A/B
    // snapshots or undo steps.
    void setLearnReference (std::shared_ptr<const learn::ReferenceProfile> profile);
    std::shared_ptr<const learn::ReferenceProfile> learnReference() const { return learnEngine.reference(); }
    // Load reference...: the file is measured on the loader's thread; poll
    // `isReferenceLoading` for the busy state, then `finishReferenceLoad` (message
    // thread), which installs a measured profile, or leaves the reference there was
    // when the outcome carries the analysis message instead.
    bool loadLearnReference (const juce::File& file) { return referenceLoader.load (file); }
    bool isReferenceLoading() const noexcept { return referenceLoader.busy(); }
    ReferenceLoader::Outcome finishReferenceLoad();
    const learn::LearnEngine& learn() const noexcept { return learnEngine; }

    // A VST3 host hands over its component handler: programs the plug-in loads itself
    // are reported through it.
    void setIComponentHandler (Steinberg::FUnknown* handler) override { hostProgram.setComponentHandler (handler); }
    const HostProgramReport& hostProgramReport() const noexcept { return hostProgram; }

    // Undo and redo of the user's edits, message thread; not part of the state.
    EditHistory& editHistory() noexcept { return history; }

    // The state tree without the parameters and the editor's view properties: the
    // preset record, the A/B snapshots and the smart correction. Putting one back
    // re-installs its correction and rebuilds the preset record from it.
    juce::ValueTree captureSettings() const;
    void restoreSettings (const juce::ValueTree& settings);

private:
    static BusesProperties defaultBuses();

    float value (param::Index index) const noexcept
    {
        return values[static_cast<size_t> (index)]->load (std::memory_order_relaxed);
    }
    ParameterSnapshot effectiveSnapshot() const noexcept;
    learn::DeEsserKnobs deEsserKnobs() const noexcept;
    learn::LoudnessGoal loudnessGoal() const;

    // Sets the engine's snapshot for this host block: built again only when a
    // parameter's value or the correction changed, as it is a pure function of them.
    void updateEngineSnapshot (bool correctionChanged) noexcept;

    StripEngine stripEngine;
    std::array<std::atomic<float>*, numParameters> values {};
    // The values the engine's snapshot was last built from (audio thread only).
    std::array<float, numParameters> snapshotValues {};
    bool snapshotValid = false;

    // learnResult's copy of the engine's result with the loudness proposal, and what it was built from.
    struct LoudnessResult
    {
        std::shared_ptr<const learn::Recommendation> base, withProposal;
        std::optional<double> target;
        float ceiling = 0.0f;
    };
    mutable std::mutex loudnessResultLock;
    mutable LoudnessResult loudnessResult;

    std::atomic<bool> levelMatch { false };
    float ceilingDb = -1.0f;

    smart::CorrectionHandoff correctionHandoff;
    smart::SmartCorrection workingCorrection;  // audio thread only
    smart::SmartCorrection messageCorrection;
    smart::CorrectionReport messageReport;

    AbSnapshots abSnapshots { *this };

    HostProgramReport hostProgram;
    // Hears the processor's own program changes (a program the host chose is not
    // announced) and reports them to a VST3 host.
    struct ProgramAnnouncer : juce::AudioProcessorListener
    {
        explicit ProgramAnnouncer (LirraProcessor& p) : owner (p) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
        LirraProcessor& owner;
    } programAnnouncer { *this };
    // An undo that changes the program tells the host once every step of it has run, so
    // the host does not take the step's parameter changes for edits of the new program.
    struct ProgramChangeLater : juce::AsyncUpdater
    {
        explicit ProgramChangeLater (LirraProcessor& p) : owner (p) {}
        void handleAsyncUpdate() override
        {
            owner.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
        }
        LirraProcessor& owner;
    } programChangeLater { *this };

    EditHistory history { *this, { [this] { return captureSettings(); },
                                   [this] (const juce::ValueTree& settings) { restoreSettings (settings); } } };

    // Declared last: destroyed first, after the destructor has stopped the capture.
    learn::LearnEngine learnEngine;
    ReferenceLoader referenceLoader;
    LoudnessWorker loudnessWorker { stripEngine.loudnessQueue(), stripEngine.loudness() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LirraProcessor)
};
} // namespace lirra
