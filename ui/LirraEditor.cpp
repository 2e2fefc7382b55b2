/*
 * Builds the editor window, switches its panels and equaliser bands, and on each tick carries
 * figures from the processor's meters into the views. The constructor connects the callbacks,
 * fills the lists of controls per panel and per band, adds those controls to the canvas, and then
 * restores scale, band and panel from the stored state. showPanel() and showBand() derive
 * visibility from the lists and write the selection back under the processor's state lock. tick()
 * feeds the meters first, because captions, tags and the chain strip read what the meters display
 * and not the raw figures.
 */
#include "ui/LirraEditor.h"

#include "plugin/LirraProcessor.h"
#include "ui/ChainSlotRules.h"
#include "ui/EditorLayout.h"
#include "ui/PanelForSlot.h"
#include "ui/ParameterReads.h"
#include "ui/PlotScale.h"
#include "ui/SmartTagText.h"
#include "quillkit/ParameterValue.h"

#include <algorithm>
#include <cmath>

namespace lirra
{
namespace
{
// A stored view property as a number: absent, empty, or not a number gives the
// fallback (a state read from XML holds every property as text).
double storedNumber (const juce::var& value, double fallback)
{
    double number = fallback;
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        number = static_cast<double> (value);
    else if (value.isString())
    {
        const auto text = value.toString().trim();
        // getDoubleValue gives 0 for a word, which would pass for a stored 0, so text with other
        // characters keeps the fallback.
        if (text.isNotEmpty() && text.containsOnly ("0123456789+-.eE"))
            number = text.getDoubleValue();
    }
    // A stored double may be infinite or NaN, and neither can be limited and rounded to an index.
    return std::isfinite (number) ? number : fallback;
}

int storedIndex (const juce::var& value, int fallback, int last)
{
    // Limited while still a double, then rounded, so a huge stored number does not reach the
    // integer conversion. With a last index of 8, a stored 12 gives 8 and -3 gives 0.
    return juce::roundToInt (juce::jlimit (0.0, static_cast<double> (last), storedNumber (value, fallback)));
}

// dB of a published linear level: -60 for silence, never below.
float levelDb (float linear) noexcept
{
    return ui::LevelMeter::levelDb (linear);
}

float take (std::atomic<float>& field) noexcept { return MeterBlock::take (field); }
// Leaves the value in place. Relaxed order promises nothing between fields, so two figures read in
// one tick may belong to different moments.
float read (const std::atomic<float>& field) noexcept { return field.load (std::memory_order_relaxed); }

// Indexed by chain slot. The three middle entries are null because the module in those slots
// depends on the routing; toggleSlot() works out their switch.
const char* const slotSwitches[] = { "inHpfOn", nullptr, nullptr, nullptr, "bypass" };
} // namespace

// Keeps references into the processor, so the processor must outlive the editor. The preset
// manager is dereferenced here and must already exist.
LirraEditor::LirraEditor (LirraProcessor& owner)
    : tvn::quill::QuillmereEditor (owner, "Lirra", "Intelligent Vocal Dynamics & Tone", "1.0.0"),
      processor (owner),
      parameters (owner.parameterState()),
      presetUi (*owner.presetManager()),
      undoView (owner.editHistory())
{
    // Clicks on controls that take no focus leave it here, so the undo keys arrive.
    setWantsKeyboardFocus (true);
    header().setDividers ({ 804.0f, 938.0f });
    header().setTitleWidth (552.0f);
    // Created before collectPanelsAndBands(), which stores its raw pointer; later, a null would be
    // listed in the output panel.
    status = std::make_unique<StatusView> (sources);
    // Set while onCeilingChanged is still unconnected, so showing the stored ceiling cannot write
    // it back to the processor.
    loudness.setCeilingDb (processor.truePeakCeilingDb());
    levelMatchSwitch.setLit (processor.isLevelMatchOn());

    wireCallbacks();
    for (auto* selector : { &monitorSelector, &routingSelector, &deEssModeSelector, &compModeSelector })
        selector->setFontHeight (10.0f);
    outputLevels.setReadoutShown (true);
    // Must come before addChildren(), which walks these lists, and before the first layout, which
    // reads the selected band's list.
    collectPanelsAndBands();
    addChildren();

    // The canvas at its design size (runs the layout), then the size the user gave
    // the window last time.
    setCanvasSize (canvasWidth, canvasHeight);
    setUserScaleRange (minimumWindowScale, maximumWindowScale);
    // A host may save or restore the state on another thread: read under its lock.
    juce::var storedScale, storedBand, storedPanel;
    {
        // All three are copied before anything is applied, because showPanel() and showBand()
        // write the panel and band properties themselves.
        const juce::ScopedLock lock (processor.stateLock());
        const auto& state = parameters.state;
        storedScale = state.getProperty (scaleProperty);
        storedBand = state.getProperty (bandProperty);
        storedPanel = state.getProperty (panelProperty);
    }
    // The wide 0 to 100 limit just keeps the cast to float harmless; the range the window may
    // really take was set two steps earlier.
    setUserScale (static_cast<float> (juce::jlimit (0.0, 100.0, storedNumber (storedScale, 1.0))));

    // Assigned before showPanel(), which passes band on to showBand() and so displays and stores
    // whatever it holds.
    band = storedIndex (storedBand, 2, bandCount - 1);  // B1
    showPanel (storedIndex (storedPanel, ui::eqPanel, panelCount - 1));

    // Noted now so that a result already waiting when the window opens does not count as new and
    // replace the restored panel.
    lastLearnStatus = static_cast<int> (processor.learnStatus());
    refreshChain();
    tooltips.addControlsOf (*this);
    // On the window, above the canvas: a dragged control finds it through its parents.
    addChildComponent (dragReadoutView);
    startTimer (timerMs);
}

LirraEditor::~LirraEditor()
{
    // Stopped first, so no tick can run while the views it feeds are being destroyed.
    stopTimer();
}

// Each callback captures this and belongs to a member, so none outlives the editor. Most pass the
// action to the processor or to showPanel() and showBand(); the snapshot controls catch up on the
// next tick.
void LirraEditor::wireCallbacks()
{
    snapshotPicker.onSelect = [this] (int index) { processor.selectSlot (index); };
    copySnapshot.onClick = [this] { processor.copyToOtherSlot(); };
    chain.onSelect = [this] (int slot) { showPanel (panelForSlot (slot)); };
    chain.onToggle = [this] (int slot) { toggleSlot (slot); };
    learnBarView.onOpen = [this] { showPanel (ui::learnPanel); };
    eqGraphView.onBandSelected = [this] (int index) { showBand (index); };
    bandSelector.onSelect = [this] (int index) { showBand (index); };
    levelMatchSwitch.onClick = [this]
    {
        processor.setLevelMatch (! processor.isLevelMatchOn());
        // Lit from what the processor reports after the change, not from the value asked for.
        levelMatchSwitch.setLit (processor.isLevelMatchOn());
    };
    // Raises a request flag and clears nothing here; the figures shown still come from
    // feedLoudness().
    loudness.onReset = [this] { processor.engine().loudness().resetRequested = true; };
    loudness.onCeilingChanged = [this] (float db) { processor.setTruePeakCeilingDb (db); };
}

// The lists hold plain pointers to controls the editor owns. Their order matters twice: later
// entries are added in front of earlier ones, and layoutContent() hands out knob places in list
// order.
void LirraEditor::collectPanelsAndBands()
{
    panels[ui::inputPanel] = { &inputScopeView, &inputLevels, &inputKnob, &inputHpfKnob, &inputHpfToggle,
                               &polarityToggle, &monitorCaption, &routingCaption, &peakText, &monitorSelector,
                               &routingSelector };
    // The controls of the single bands are left out: showPanel() shows a whole list at once, which
    // would lay all bands over each other. showBand() handles them.
    panels[ui::eqPanel] = { &eqGraphView, &bandSelector, &bandText };

    auto& deEss = panels[ui::deEssPanel];
    deEss = { &deEssModeSelector, &deEssScopeView, &deEssBand, &deEssGrCaption, &deEssReduction };
    for (auto& knob : deEssKnobs)
        deEss.push_back (&knob);
    deEss.insert (deEss.end(), { &deEssSmartTag, &deEssGrValue });

    auto& compress = panels[ui::compressPanel];
    compress = { &compModeSelector, &autoMakeupToggle, &compCurveView, &compHistoryView, &compGrCaption, &compReduction };
    for (auto& knob : compKnobs)
        compress.push_back (&knob);
    compress.insert (compress.end(), { &thresholdSmartTag, &ratioSmartTag, &autoMakeupText, &compGrValue });

    panels[ui::outputPanel] = { &outputLevels, &outputKnob, &intensityKnob, status.get(), &loudness };
    panels[ui::learnPanel] = { &learnPanelView };

    // The equaliser knobs lie in one array in band order: 0 for the high-pass, 1 and 2 for the low
    // shelf, 3 to 11 for the bells, 12 and 13 for the high shelf, 14 for the low-pass.
    bands[0] = { &eqHpfToggle, &eqKnobs[0] };
    bands[1] = { &eqKnobs[1], &eqKnobs[2] };
    // Three knobs per bell, with the bells starting at band 2: bell 1 with k 2 puts knob 3 + 3 + 2
    // = 8 into band 3.
    for (int bell = 0; bell < 3; ++bell)
        for (int k = 0; k < 3; ++k)
            bands[static_cast<size_t> (2 + bell)].push_back (&eqKnobs[static_cast<size_t> (3 + 3 * bell + k)]);
    bands[5] = { &eqKnobs[12], &eqKnobs[13] };
    bands[6] = { &eqLpfToggle, &eqKnobs[14] };
    bands[7] = { &d1Toggle };
    bands[8] = { &d2Toggle };
    // One index serves both arrays, so they must have the same length and order.
    for (size_t k = 0; k < d1Knobs.size(); ++k)
    {
        bands[7].push_back (&d1Knobs[k]);
        bands[8].push_back (&d2Knobs[k]);
    }
    bands[7].push_back (&d1Tag);
    bands[8].push_back (&d2Tag);
}

void LirraEditor::addChildren()
{
    auto& content = canvas();
    for (auto* control : std::initializer_list<juce::Component*> { &snapshotPicker, &copySnapshot, &bypass, &chain, &learnBarView, &levelMatchSwitch, &undoView })
        content.addAndMakeVisible (control);
    // Added hidden, unlike the controls above; showPanel() and showBand() decide what appears.
    for (const auto& controls : panels)
        for (auto* control : controls)
            content.addChildComponent (control);
    for (const auto& controls : bands)
        for (auto* control : controls)
            content.addChildComponent (control);
    // Last, so the browser lies above everything when it opens.
    presetUi.addTo (content);
}

const std::vector<juce::Component*>& LirraEditor::panelControls (int index) const
{
    // An index out of range gives the nearest panel's list instead of reading past the array.
    return panels[static_cast<size_t> (std::clamp (index, 0, panelCount - 1))];
}

const std::vector<juce::Component*>& LirraEditor::bandControls (int index) const
{
    return bands[static_cast<size_t> (std::clamp (index, 0, bandCount - 1))];
}

std::vector<tvn::quill::QuillmereRotaryKnob*> LirraEditor::allKnobs()
{
    std::vector<Knob*> all { &inputKnob, &inputHpfKnob, &outputKnob, &intensityKnob };
    for (auto& k : eqKnobs) all.push_back (&k);
    for (auto& k : d1Knobs) all.push_back (&k);
    for (auto& k : d2Knobs) all.push_back (&k);
    for (auto& k : deEssKnobs) all.push_back (&k);
    for (auto& k : compKnobs) all.push_back (&k);
    return all;
}

// Finds the knob by a linear search over its attached parameter. The result is null when no knob
// carries the ID, and knobs without a parameter are passed over.
tvn::quill::QuillmereRotaryKnob* LirraEditor::knobFor (const juce::String& parameterId)
{
    for (auto* knob : allKnobs())
        if (auto* p = knob->getParameter(); p != nullptr && p->getParameterID() == parameterId)
            return knob;
    return nullptr;
}

tvn::quill::QuillmereRotaryKnob& LirraEditor::dynamicKnob (int dynamicBand, int i) noexcept
{
    // Any value other than 0 means the second dynamic band. The knob index is held to 0 to 5, so
    // both arrays need at least six knobs.
    auto& knobs = dynamicBand == 0 ? d1Knobs : d2Knobs;
    return knobs[static_cast<size_t> (std::clamp (i, 0, 5))];
}

// Runs from the first setCanvasSize() and again from showBand(). It needs status to exist and the
// band lists to be filled.
void LirraEditor::layoutContent()
{
    namespace L = ui::layout;

    presetUi.bar().setBounds (L::presetBar);
    presetUi.browser().setBounds (L::presetBrowser);
    snapshotPicker.setBounds (L::abPicker);
    copySnapshot.setBounds (L::copyButton);
    bypass.setBounds (L::bypass);
    levelMatchSwitch.setBounds (L::levelMatch);
    chain.setBounds (L::chainStrip);
    learnBarView.setBounds (L::learnBar);
    undoView.setBounds (L::undoButtons);

    inputScopeView.setBounds (L::inputScope);
    inputLevels.setBounds (L::inputMeter);
    inputKnob.setBounds (L::inputKnob);
    inputHpfKnob.setBounds (L::inputHpfKnob);
    polarityToggle.setBounds (L::polarityToggle);
    inputHpfToggle.setBounds (L::inputHpfToggle);
    monitorCaption.setBounds (L::monitorCaption);
    monitorSelector.setBounds (L::monitorSelector);
    routingCaption.setBounds (L::routingCaption);
    routingSelector.setBounds (L::routingSelector);
    peakText.setBounds (L::peakCaption);

    eqGraphView.setBounds (L::eqGraph);
    bandSelector.setBounds (L::bandPicker);
    bandText.setBounds (L::bandCaption);
    // Only the selected band's controls move; the others keep their last bounds.
    int knobIndex = 0;
    // The type decides the place: a toggle goes to the one toggle position, knobs take places 0,
    // 1, 2 and so on as they come, and the tags match neither cast and are placed below.
    for (auto* control : bands[static_cast<size_t> (band)])
    {
        if (dynamic_cast<Toggle*> (control) != nullptr)
            control->setBounds (L::bandToggle);
        else if (dynamic_cast<Knob*> (control) != nullptr)
            control->setBounds (L::bandKnob (knobIndex++));
    }
    // Under the Range knob (the third) of a dynamic band.
    d1Tag.setBounds (L::dynamicTag (L::bandKnob (2)));
    d2Tag.setBounds (L::dynamicTag (L::bandKnob (2)));

    deEssModeSelector.setBounds (L::deEssModeSelector);
    deEssScopeView.setBounds (L::deEssScope);
    deEssBand.setBounds (L::deEssBandView);
    deEssGrCaption.setBounds (L::deEssGrCaption);
    deEssGrValue.setBounds (L::deEssGrValue);
    deEssReduction.setBounds (L::deEssMeter);
    for (size_t i = 0; i < deEssKnobs.size(); ++i)
        deEssKnobs[i].setBounds (L::deEssKnob (static_cast<int> (i)));
    // Derived from the knob's bounds, so it has to follow the loop that sets them; the
    // compressor's two tags depend on their loop in the same way.
    deEssSmartTag.setBounds (L::deEssTag (deEssKnobs[2].getBounds()));

    compModeSelector.setBounds (L::compModeSelector);
    autoMakeupToggle.setBounds (L::autoMakeupToggle);
    compCurveView.setBounds (L::compCurve);
    compHistoryView.setBounds (L::compHistory);
    compGrCaption.setBounds (L::compGrCaption);
    compGrValue.setBounds (L::compGrValue);
    compReduction.setBounds (L::compMeter);
    for (size_t i = 0; i < compKnobs.size(); ++i)
        compKnobs[i].setBounds (L::compKnob (static_cast<int> (i)));
    thresholdSmartTag.setBounds (L::compTag (compKnobs[0].getBounds()));
    ratioSmartTag.setBounds (L::compTag (compKnobs[1].getBounds()));
    autoMakeupText.setBounds (L::autoMakeupCaption);

    outputLevels.setBounds (L::outputMeter);
    outputKnob.setBounds (L::outputKnob);
    intensityKnob.setBounds (L::intensityKnob);
    status->setBounds (L::statusView);
    loudness.setBounds (L::loudnessView);

    learnPanelView.setBounds (L::learnPanel);
}

int LirraEditor::panelForSlot (int slot) const
{
    // The routing is read on each call, so the same middle slot can open another panel after a
    // routing change. A negative reading counts as routing 0.
    return ui::panelForSlot (slot, std::max (0, juce::roundToInt (ui::parameterValue (parameters, "routing"))));
}

void LirraEditor::showPanel (int index)
{
    // Set before showBand() below, which tests panel to decide whether band controls may appear at
    // all.
    panel = std::clamp (index, 0, panelCount - 1);
    for (int p = 0; p < panelCount; ++p)
        for (auto* control : panels[static_cast<size_t> (p)])
            control->setVisible (p == panel);

    showBand (band);

    // Stays -1 when no slot opens this panel; when several do, the last one wins.
    int highlighted = -1;
    for (int slot = 0; slot < ui::ChainStrip::slotCount; ++slot)
        if (panelForSlot (slot) == panel)
            highlighted = slot;
    chain.setHighlightedSlot (highlighted);

    storeViewProperty (panelProperty, panel);
}

void LirraEditor::showBand (int index)
{
    band = std::clamp (index, 0, bandCount - 1);
    // Walks the bands that are not selected too, so leaving the equaliser panel hides the previous
    // band's controls.
    for (int b = 0; b < bandCount; ++b)
        for (auto* control : bands[static_cast<size_t> (b)])
            control->setVisible (panel == ui::eqPanel && b == band);

    bandSelector.setSelectedItem (band);
    eqGraphView.setHighlightedBand (band);
    bandText.setText (bandDescription (band).toUpperCase());
    storeViewProperty (bandProperty, band);
    // The band's controls are positioned only while selected, so a newly chosen band needs a
    // layout before its bounds are right.
    layoutContent();
}

juce::String LirraEditor::bandDescription (int index)
{
    static const char* const descriptions[bandCount] = {
        "24 dB/oct high-pass", "Low shelf", "Bell 1", "Bell 2", "Bell 3", "High shelf", "12 dB/oct low-pass",
        "Dynamic band: cuts only when this band jumps above its usual level",
        "Dynamic band: cuts only when this band jumps above its usual level",
    };
    return descriptions[std::clamp (index, 0, bandCount - 1)];
}

void LirraEditor::toggleSlot (int slot)
{
    const char* id = nullptr;
    // The outer slots have a fixed switch. A middle slot goes by the panel it opens, so with the
    // de-esser there the ID is "dsOn". A slot outside 0 to 4 leaves the ID null and changes
    // nothing.
    if (slot == 0 || slot == 4)
        id = slotSwitches[slot];
    else if (slot > 0 && slot < 4)
    {
        const auto module = panelForSlot (slot);
        id = module == ui::eqPanel ? "eqOn" : module == ui::deEssPanel ? "dsOn" : "cpOn";
    }
    if (id == nullptr)
        return;
    tvn::quill::setParameterValue (parameters, id, ui::parameterIsOn (parameters, id) ? 0.0f : 1.0f);
}

void LirraEditor::storeViewProperty (const char* name, const juce::var& value)
{
    // Held across both the comparison and the write, so the state cannot be exchanged between them
    // by a thread that takes the same lock. The null undo manager below keeps panel, band and
    // scale changes out of the undo history.
    const juce::ScopedLock lock (processor.stateLock());
    auto& state = parameters.state;
    const juce::Identifier id (name);
    // Only a real change is stored (a restored state holds the same number as text).
    if (! state.hasProperty (id) || state.getProperty (id) != value)
        state.setProperty (id, value, nullptr);
}

void LirraEditor::userScaleChanged (float newScale)
{
    storeViewProperty (scaleProperty, static_cast<double> (newScale));
}

bool LirraEditor::isShownInEditor (const juce::Component& view) const
{
    // Climbs from the view to the editor and fails at the first hidden parent. It ends at the
    // editor, so it does not ask whether the window itself is on screen; a view outside this
    // editor gives false.
    for (auto* c = &view; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;
        if (c == this)
            return true;
    }
    return false;
}

juce::String LirraEditor::peakCaptionText (float peakDb)
{
    // What would read "-59.9" or lower is the floor of the meter: no level.
    const auto number = ! std::isfinite (peakDb) || ui::displayableOneDecimal (peakDb) <= -59.9f ? juce::String ("-INF")
                                                                                                : ui::oneDecimalText (peakDb);
    return "INPUT PEAK " + number + " DBFS";
}

juce::String LirraEditor::reductionText (float reductionDb)
{
    // Reductions are positive dB. A negative or non-finite figure reads as 0.0 dB.
    return ui::oneDecimalText (std::isfinite (reductionDb) ? std::max (0.0f, reductionDb) : 0.0f) + " dB";
}

// The order is part of the result: the captions and the chain strip use the values the meters have
// just reached, and followLearnStatus() may change the panel that refreshChain() then passes to
// the strip.
void LirraEditor::tick()
{
    auto& meters = processor.engine().meters();
    feedInputViews (meters);
    feedOutputMeter (meters);
    feedLoudness();
    feedEqGraph (meters);
    feedDeEssViews (meters);
    feedCompressorViews (meters);
    refreshCaptions (meters);
    refreshSnapshotControls();
    followLearnStatus();
    refreshRunningTexts();
}

void LirraEditor::feedInputViews (MeterBlock& meters)
{
    // Taken once into locals, because the bars and the scope's history need the same figures.
    const auto inL = take (meters.inPeakL), inR = take (meters.inPeakR), inRms = take (meters.inRms);
    inputLevels.setLevel (0, inL);
    inputLevels.setLevel (1, inR);
    // The histories grow on every tick, even with the panel hidden, so the trace has no gap when
    // it is shown again. Only the refresh depends on visibility.
    inputScopeView.peakHistory().push (levelDb (std::max (inL, inR)));
    inputScopeView.rmsHistory().push (levelDb (inRms));
    if (isShownInEditor (inputScopeView))
        inputScopeView.refresh();
}

void LirraEditor::feedOutputMeter (MeterBlock& meters)
{
    // Fed whichever panel is open, because refreshChain() reads this meter for the strip and its
    // fall is counted in calls.
    outputLevels.setLevel (0, take (meters.outPeakL));
    outputLevels.setLevel (1, take (meters.outPeakR));
}

// The output loudness, and the level match's state (the processor may be driven by
// another editor or a test).
void LirraEditor::feedLoudness()
{
    auto& r = processor.engine().loudness();
    ui::LoudnessView::Figures f;
    f.momentary = read (r.momentary);
    f.shortTerm = read (r.shortTerm);
    f.integrated = read (r.integrated);
    f.range = read (r.range);
    // Silence, and NaN with it, gives minus infinity here instead of the meters' -60 floor. A
    // linear 1.0 gives 0 dB and 0.5 about -6.02 dB.
    const auto decibels = [] (float linear) { return linear > 0.0f ? 20.0f * std::log10 (linear) : -HUGE_VALF; };
    f.truePeakDb = decibels (read (r.truePeak));
    // The recent peak is taken on each tick, while the overall true peak is merely read and stays
    // with the engine.
    f.recentTruePeakDb = decibels (take (r.recentTruePeak));
    loudness.update (f, isShownInEditor (loudness));
    levelMatchSwitch.setLit (processor.isLevelMatchOn());
}

// The dynamic bands' cuts, held on the graph.
void LirraEditor::feedEqGraph (MeterBlock& meters)
{
    const auto dyn1 = take (meters.dynGr1), dyn2 = take (meters.dynGr2);
    eqGraphView.holdDynamicActivity (dyn1, dyn2);
}

// The reduction is taken, the detector's level and threshold read.
void LirraEditor::feedDeEssViews (MeterBlock& meters)
{
    const auto deEss = take (meters.deEssReduction);
    deEssScopeView.reductionHistory().push (deEss);
    deEssScopeView.levelHistory().push (std::clamp (read (meters.deEssLevel), -60.0f, 30.0f));
    deEssScopeView.thresholdHistory().push (std::clamp (read (meters.deEssThreshold), -60.0f, 30.0f));
    if (isShownInEditor (deEssScopeView))
        deEssScopeView.refresh();
    deEssReduction.setReduction (deEss);
    // Measured against the value last handed over, so a slow drift still gets through once it adds
    // up: after 2.00, 2.04 is held back and 2.06 is passed on.
    if (std::abs (deEssReduction.displayedReduction() - deEssBand.liveReduction()) > 0.05f)
        deEssBand.setLiveReduction (deEssReduction.displayedReduction());
}

void LirraEditor::feedCompressorViews (MeterBlock& meters)
{
    const auto compGr = take (meters.compGr);
    const auto compIn = take (meters.compInPeak), compOut = take (meters.compOutPeak);
    compHistoryView.push (levelDb (compIn), levelDb (compOut), compGr);
    if (isShownInEditor (compHistoryView))
        compHistoryView.refresh();
    compReduction.setReduction (compGr);
    // The level block starts at 0, which is no level: the live dot waits for audio.
    compressorMeasured = compressorMeasured || compIn > 0.0f;
    // The flag latches, so after the first audio a later silence shows the measured level and does
    // not fall back to -120.
    compCurveView.setLiveInputLevel (compressorMeasured ? read (meters.compLevel) : -120.0f);
    if (isShownInEditor (compCurveView))
        compCurveView.refresh();
}

// The input peak, the two reductions and the automatic makeup, from what the
// steps before have shown.
void LirraEditor::refreshCaptions (MeterBlock& meters)
{
    peakText.setText (peakCaptionText (inputLevels.largestHeldPeak()));
    deEssGrValue.setText (reductionText (deEssReduction.displayedReduction()));
    compGrValue.setText (reductionText (compReduction.displayedReduction()));
    // With automatic makeup off the text is empty, so the caption disappears without a change to
    // its visibility.
    autoMakeupText.setText (ui::parameterIsOn (parameters, "cpAuto")
                                ? "AUTO +" + ui::oneDecimalText (read (meters.compAutoMakeup)) + " DB"
                                : juce::String());
}

void LirraEditor::refreshSnapshotControls()
{
    // Polled, so a slot change made outside this editor shows up too. Slot 1 is B, and the button
    // names the direction from the active slot to the other.
    const auto active = processor.activeSlot();
    snapshotPicker.setSelectedItem (active);
    copySnapshot.setText (active == 1 ? "B > A" : "A > B");
}

// New proposals bring their panel to the front, once.
void LirraEditor::followLearnStatus()
{
    const auto learnStatus = static_cast<int> (processor.learnStatus());
    // Acts on the change alone, so a user who leaves the panel while a result waits is not pulled
    // back. Storing every status lets the next result count as new.
    if (learnStatus != lastLearnStatus)
    {
        if (learnStatus == static_cast<int> (learn::LearnStatus::ResultReady))
            showPanel (ui::learnPanel);
        lastLearnStatus = learnStatus;
    }
}

// The texts of what runs now.
void LirraEditor::refreshRunningTexts()
{
    status->refresh();
    refreshSmartTags();
    refreshChain();
    undoView.refresh();
}

bool LirraEditor::keyPressed (const juce::KeyPress& key)
{
    if (undoView.handleKey (key))
    {
        // Refreshed at once, so the buttons do not wait for the next tick. Keys the undo view does
        // not handle go to the base editor.
        undoView.refresh();
        return true;
    }
    return tvn::quill::QuillmereEditor::keyPressed (key);
}

void LirraEditor::refreshSmartTags()
{
    // The tags compare what the user set with what runs. The fixed knob indices below, 2 for the
    // ranges and 0 and 1 for threshold and ratio, match the knobs that layoutContent() hangs the
    // tags on, so reordering an array means changing both.
    const auto manual = processor.manualSnapshot();
    const auto effective = processor.effectiveParamsForDisplay();
    d1Tag.setText (ui::smartTagText (manual.eq.d1Range, effective.eq.d1Range));
    d2Tag.setText (ui::smartTagText (manual.eq.d2Range, effective.eq.d2Range));
    deEssSmartTag.setText (ui::smartTagText (manual.ds.dsRange, effective.ds.dsRange));
    thresholdSmartTag.setText (ui::smartTagText (manual.cp.cpThresh, effective.cp.cpThresh));
    ratioSmartTag.setText (ui::smartRatioTagText (manual.cp.cpRatio, effective.cp.cpRatio));

    // The knobs the smart layer moves show what runs beside what they are set to.
    d1Knobs[2].setRunningValue (effective.eq.d1Range);
    d2Knobs[2].setRunningValue (effective.eq.d2Range);
    deEssKnobs[2].setRunningValue (effective.ds.dsRange);
    compKnobs[0].setRunningValue (effective.cp.cpThresh);
    compKnobs[1].setRunningValue (effective.cp.cpRatio);
}

void LirraEditor::refreshChain()
{
    // Uses the meters' displayed values and takes nothing from the meter block, so it can also run
    // outside a tick, as it does in the constructor.
    ui::ChainMeterReadings readings;
    readings.inputLevelDb = inputLevels.largestDisplayedLevel();
    readings.outputLevelDb = outputLevels.largestDisplayedLevel();
    readings.deEssReductionDb = deEssReduction.displayedReduction();
    readings.compReductionDb = compReduction.displayedReduction();
    ui::refreshChainStrip (chain, processor.effectiveParamsForDisplay(), parameters, readings, panel);
}
} // namespace lirra
