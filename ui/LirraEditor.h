#pragma once

#include "ui/ActionButton.h"
#include "ui/ChainStrip.h"
#include "ui/CompCurve.h"
#include "ui/CompHistory.h"
#include "ui/DeEssBandView.h"
#include "ui/DeEssScope.h"
#include "ui/EditorTooltips.h"
#include "ui/EditorUndo.h"
#include "ui/EqGraph.h"
#include "ui/InputScope.h"
#include "ui/LearnBar.h"
#include "ui/LearnPanel.h"
#include "ui/LevelMeter.h"
#include "ui/LoudnessView.h"
#include "ui/ProcessorSources.h"
#include "ui/ReductionMeter.h"
#include "ui/SegmentPicker.h"
#include "ui/SmartTag.h"
#include "ui/StatusView.h"
#include "quillkit/QuillmereBypassButton.h"
#include "quillkit/DragReadout.h"
#include "quillkit/QuillmereCaption.h"
#include "quillkit/QuillmereEditor.h"
#include "quillkit/QuillmereModeSelector.h"
#include "quillkit/QuillmerePresetUi.h"
#include "quillkit/QuillmereRotaryKnob.h"
#include "quillkit/QuillmereToggleButton.h"

#include <array>
#include <memory>
#include <vector>

namespace lirra
{
class LirraProcessor;
struct MeterBlock;

// The plug-in window: a 1024 x 600 canvas, scaled as a whole by the host's display
// scale and by the size the user gives the window (75 % to 200 %). A header row of
// global controls, the chain strip and Learn bar, and one content area that shows
// one of six panels (Input, EQ, De-ess, Compress, Output, Learn); the EQ panel
// shows one of nine bands. A 33 ms timer moves what the engine publishes into the
// views and rebuilds the texts that describe what runs now.
class LirraEditor : public tvn::quill::QuillmereEditor, private juce::Timer
{
public:
    static constexpr int canvasWidth = 1024;
    static constexpr int canvasHeight = 600;
    static constexpr int timerMs = 33;
    static constexpr int panelCount = 6;
    static constexpr int bandCount = 9;
    static constexpr float minimumWindowScale = 0.75f;
    static constexpr float maximumWindowScale = 2.0f;

    // View state kept in the processor's state tree (not parameters, not in presets),
    // read when an editor opens.
    static constexpr const char* panelProperty = "uiPanel";
    static constexpr const char* bandProperty = "uiBand";
    static constexpr const char* scaleProperty = "uiScale";  // window size / 1024 x 600

    using StatusView = ui::StatusView;

    explicit LirraEditor (LirraProcessor& processor);
    ~LirraEditor() override;

    // Shows one panel (clamped to 0..5), its chain slot highlighted, and stores it.
    void showPanel (int index);
    // Selects one EQ band (clamped to 0..8), shown while the EQ panel is, and stores it.
    void showBand (int index);
    // The panel a chain slot opens under the current "routing".
    int panelForSlot (int slot) const;

    int selectedPanel() const noexcept { return panel; }
    int selectedBand() const noexcept { return band; }

    // One step of the 33 ms timer: the steps below, in their order.
    void tick();
    using juce::Timer::getTimerInterval;
    using juce::Timer::isTimerRunning;

    // Rebuilds the five smart tags from the manual and the effective records.
    void refreshSmartTags();

    // The input peak caption for the larger displayed input level.
    static juce::String peakCaptionText (float peakDb);
    // The band caption's description of an EQ band (0..8).
    static juce::String bandDescription (int band);

    // The controls a panel shows, and those of an EQ band.
    const std::vector<juce::Component*>& panelControls (int index) const;
    const std::vector<juce::Component*>& bandControls (int index) const;

    tvn::quill::QuillmerePresetUi& presets() noexcept { return presetUi; }
    ui::SegmentPicker& abPicker() noexcept { return snapshotPicker; }
    ui::ActionButton& copyButton() noexcept { return copySnapshot; }
    tvn::quill::QuillmereBypassButton& bypassButton() noexcept { return bypass; }
    ui::ActionButton& levelMatchButton() noexcept { return levelMatchSwitch; }
    ui::ChainStrip& chainStrip() noexcept { return chain; }
    ui::LearnBar& learnBar() noexcept { return learnBarView; }
    ui::InputScope& inputScope() noexcept { return inputScopeView; }
    ui::LevelMeter& inputMeter() noexcept { return inputLevels; }
    tvn::quill::QuillmereCaption& peakCaption() noexcept { return peakText; }
    ui::EqGraph& eqGraph() noexcept { return eqGraphView; }
    ui::SegmentPicker& bandPicker() noexcept { return bandSelector; }
    tvn::quill::QuillmereCaption& bandCaption() noexcept { return bandText; }
    tvn::quill::QuillmereToggleButton& dynamicToggle (int dynamicBand) noexcept { return dynamicBand == 0 ? d1Toggle : d2Toggle; }
    tvn::quill::QuillmereRotaryKnob& dynamicKnob (int dynamicBand, int i) noexcept;
    ui::SmartTag& dynamicTag (int dynamicBand) noexcept { return dynamicBand == 0 ? d1Tag : d2Tag; }
    ui::DeEssScope& deEssScope() noexcept { return deEssScopeView; }
    ui::DeEssBandView& deEssBandView() noexcept { return deEssBand; }
    ui::ReductionMeter& deEssMeter() noexcept { return deEssReduction; }
    ui::SmartTag& deEssTag() noexcept { return deEssSmartTag; }
    ui::CompCurve& compCurve() noexcept { return compCurveView; }
    ui::CompHistory& compHistory() noexcept { return compHistoryView; }
    ui::ReductionMeter& compMeter() noexcept { return compReduction; }
    ui::SmartTag& thresholdTag() noexcept { return thresholdSmartTag; }
    ui::SmartTag& ratioTag() noexcept { return ratioSmartTag; }
    tvn::quill::QuillmereCaption& autoMakeupCaption() noexcept { return autoMakeupText; }
    // The present reductions, in dB, over the two reduction meters.
    tvn::quill::QuillmereCaption& deEssReductionValue() noexcept { return deEssGrValue; }
    tvn::quill::QuillmereCaption& compReductionValue() noexcept { return compGrValue; }
    // The reduction caption's text: one decimal and " dB".
    static juce::String reductionText (float reductionDb);
    ui::LevelMeter& outputMeter() noexcept { return outputLevels; }
    StatusView& statusView() noexcept { return *status; }
    ui::LoudnessView& loudnessView() noexcept { return loudness; }
    ui::LearnPanel& learnPanel() noexcept { return learnPanelView; }
    ui::EditorUndo& undoButtons() noexcept { return undoView; }
    ui::EditorTooltips& tooltipWindow() noexcept { return tooltips; }
    tvn::quill::DragReadout& dragReadout() noexcept { return dragReadoutView; }

    // Every knob of every panel, and the knob of one parameter (null when none).
    std::vector<tvn::quill::QuillmereRotaryKnob*> allKnobs();
    tvn::quill::QuillmereRotaryKnob* knobFor (const juce::String& parameterId);

    // Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y reach the editor from any control that does not use them.
    bool keyPressed (const juce::KeyPress& key) override;

    // Whether a view of the canvas is visible there, with every parent up to the
    // editor; the timer repaints only such views.
    bool isShownInEditor (const juce::Component& view) const;

private:
    void layoutContent() override;
    void userScaleChanged (float newScale) override;
    void timerCallback() override { tick(); }

    void wireCallbacks();
    void addChildren();
    void collectPanelsAndBands();
    void toggleSlot (int slot);
    void storeViewProperty (const char* name, const juce::var& value);
    void refreshChain();

    // The steps of tick, named for what they feed; the later ones read what the
    // earlier ones have shown.
    void feedInputViews (MeterBlock& meters);
    void feedOutputMeter (MeterBlock& meters);
    void feedLoudness();
    void feedEqGraph (MeterBlock& meters);
    void feedDeEssViews (MeterBlock& meters);
    void feedCompressorViews (MeterBlock& meters);
    void refreshCaptions (MeterBlock& meters);
    void refreshSnapshotControls();
    void followLearnStatus();
    void refreshRunningTexts();

    using Knob = tvn::quill::QuillmereRotaryKnob;
    using Toggle = tvn::quill::QuillmereToggleButton;
    using Caption = tvn::quill::QuillmereCaption;
    using Selector = tvn::quill::QuillmereModeSelector;

    LirraProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    // What the views read of the processor; before them, as they keep it.
    ui::ProcessorSources sources { processor };

    tvn::quill::QuillmerePresetUi presetUi;
    ui::SegmentPicker snapshotPicker { { "A", "B" } };
    ui::ActionButton copySnapshot { "A > B" };
    tvn::quill::QuillmereBypassButton bypass { parameters, "bypass", "Bypass" };
    ui::ActionButton levelMatchSwitch { "Match" };
    ui::ChainStrip chain;
    ui::LearnBar learnBarView { sources };
    ui::EditorUndo undoView;

    // Input panel.
    ui::InputScope inputScopeView;
    ui::LevelMeter inputLevels;
    Knob inputKnob { parameters, "inGain", "Input" };
    Knob inputHpfKnob { parameters, "inHpf", "High-Pass" };
    Toggle inputHpfToggle { parameters, "inHpfOn", "High-Pass" };
    Toggle polarityToggle { parameters, "inPolarity", "Polarity" };
    Caption monitorCaption { "MONITOR", 9.0f, 0.3f };
    Caption routingCaption { "MODULE ORDER", 9.0f, 0.3f };
    Caption peakText { {}, 10.0f, 0.2f };
    Selector monitorSelector { parameters, "monitor" };
    Selector routingSelector { parameters, "routing" };

    // EQ panel.
    ui::EqGraph eqGraphView { sources };
    ui::SegmentPicker bandSelector { { "HP", "Low", "B1", "B2", "B3", "High", "LP", "Dyn 1", "Dyn 2" } };
    Toggle eqHpfToggle { parameters, "eqHpfOn", "On" };
    Toggle eqLpfToggle { parameters, "eqLpfOn", "On" };
    Toggle d1Toggle { parameters, "d1On", "On" };
    Toggle d2Toggle { parameters, "d2On", "On" };
    std::array<Knob, 15> eqKnobs { {
        { parameters, "eqHpf", "Freq" },
        { parameters, "eqLowFreq", "Freq" }, { parameters, "eqLowGain", "Gain" },
        { parameters, "b1Freq", "Freq" }, { parameters, "b1Gain", "Gain" }, { parameters, "b1Q", "Q" },
        { parameters, "b2Freq", "Freq" }, { parameters, "b2Gain", "Gain" }, { parameters, "b2Q", "Q" },
        { parameters, "b3Freq", "Freq" }, { parameters, "b3Gain", "Gain" }, { parameters, "b3Q", "Q" },
        { parameters, "eqHighFreq", "Freq" }, { parameters, "eqHighGain", "Gain" },
        { parameters, "eqLpf", "Freq" },
    } };
    std::array<Knob, 6> d1Knobs { {
        { parameters, "d1Freq", "Freq" }, { parameters, "d1Q", "Q" }, { parameters, "d1Range", "Range" },
        { parameters, "d1Sens", "Sensitivity" }, { parameters, "d1Attack", "Attack" }, { parameters, "d1Release", "Release" },
    } };
    std::array<Knob, 6> d2Knobs { {
        { parameters, "d2Freq", "Freq" }, { parameters, "d2Q", "Q" }, { parameters, "d2Range", "Range" },
        { parameters, "d2Sens", "Sensitivity" }, { parameters, "d2Attack", "Attack" }, { parameters, "d2Release", "Release" },
    } };
    ui::SmartTag d1Tag, d2Tag;
    Caption bandText { {}, 9.0f, 0.2f };

    // De-ess panel.
    Selector deEssModeSelector { parameters, "dsMode" };
    ui::DeEssScope deEssScopeView;
    ui::DeEssBandView deEssBand { sources };
    ui::ReductionMeter deEssReduction { 12.0f };
    Caption deEssGrCaption { "GR", 9.0f, 0.2f };
    Caption deEssGrValue { "0.0 dB", 9.0f, 0.02f };
    std::array<Knob, 6> deEssKnobs { {
        { parameters, "dsFreq", "Frequency" }, { parameters, "dsSens", "Sensitivity" },
        { parameters, "dsRange", "Reduction" }, { parameters, "dsAttack", "Attack" },
        { parameters, "dsRelease", "Release" }, { parameters, "dsMix", "Mix" },
    } };
    ui::SmartTag deEssSmartTag;

    // Compress panel.
    Selector compModeSelector { parameters, "cpMode" };
    Toggle autoMakeupToggle { parameters, "cpAuto", "Auto Makeup" };
    ui::CompCurve compCurveView { sources };
    ui::CompHistory compHistoryView { sources };
    ui::ReductionMeter compReduction { 12.0f };
    Caption compGrCaption { "GR", 9.0f, 0.2f };
    Caption compGrValue { "0.0 dB", 9.0f, 0.02f };
    std::array<Knob, 8> compKnobs { {
        { parameters, "cpThresh", "Threshold" }, { parameters, "cpRatio", "Ratio" },
        { parameters, "cpKnee", "Knee" }, { parameters, "cpAttack", "Attack" },
        { parameters, "cpRelease", "Release" }, { parameters, "cpScHpf", "SC High-Pass" },
        { parameters, "cpMakeup", "Makeup" }, { parameters, "cpMix", "Mix" },
    } };
    ui::SmartTag thresholdSmartTag, ratioSmartTag;
    Caption autoMakeupText { {}, 9.0f, 0.2f };

    // Output panel.
    ui::LevelMeter outputLevels;
    Knob outputKnob { parameters, "output", "Output" };
    Knob intensityKnob { parameters, "intensity", "Intensity" };
    ui::LoudnessView loudness;
    std::unique_ptr<StatusView> status;  // made after the Learn panel

    // Learn panel.
    ui::LearnPanel learnPanelView { sources };

    // Last: they go first, before the controls they serve.
    tvn::quill::DragReadout dragReadoutView;
    ui::EditorTooltips tooltips { *this };

    int panel = 1;
    int band = 2;
    int lastLearnStatus = 0;
    bool compressorMeasured = false;  // the compressor has seen audio: its level block holds a level

    std::array<std::vector<juce::Component*>, panelCount> panels;
    std::array<std::vector<juce::Component*>, bandCount> bands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LirraEditor)
};
} // namespace lirra
