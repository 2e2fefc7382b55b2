/*
 * Finds the tooltip text for the component under the mouse, from a table keyed by component
 * address. addControlsOf() fills it in two passes: a walk over the canvas keys widgets by
 * parameter, button text or title, then explicit entries name the views and replace what the walk
 * stored for the same component. On hover, getTipFor() hands the mouse position to textFor(),
 * which climbs the parents until one supplies a text.
 */
#include "ui/EditorTooltips.h"

#include "ui/BandParameters.h"
#include "ui/LirraEditor.h"
#include "ui/TooltipTexts.h"

namespace lirra::ui
{
namespace
{
juce::RangedAudioParameter* boundParameter (juce::Component& c)
{
    if (auto* knob = dynamic_cast<tvn::quill::QuillmereRotaryKnob*> (&c))
        return knob->getParameter();
    if (auto* toggle = dynamic_cast<tvn::quill::QuillmereToggleButton*> (&c))
        return toggle->getParameter();
    if (auto* selector = dynamic_cast<tvn::quill::QuillmereModeSelector*> (&c))
        return selector->getParameter();
    return nullptr;
}

// Indexed by the chain strip's slot number, so the order must follow the strip's slots and there
// must be at least ChainStrip::slotCount names.
const char* const chainNames[] = { "Input", "EQ", "De-ess", "Compress", "Output" };
} // namespace

EditorTooltips::EditorTooltips (juce::Component& editor) : juce::TooltipWindow (&editor, delayMs)
{
}

void EditorTooltips::add (juce::Component& control, const juce::String& key)
{
    // The text is looked up when the tip shows, not here. A second add() for the same control
    // replaces the first.
    texts[&control] = [key] (juce::Point<float>) { return tooltipText (key); };
}

void EditorTooltips::add (juce::Component& control, TextAt text)
{
    texts[&control] = std::move (text);
}

void EditorTooltips::addControlsOf (LirraEditor& editor)
{
    // The parameter-bound widgets and the action buttons, wherever they are.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        // The parameter test comes first, so a toggle bound to a parameter is keyed by its ID,
        // while an unbound one falls through to the later tests. Button texts are read when the
        // tip shows, so a relabelled button looks up its new key.
        if (auto* p = boundParameter (c))
            add (c, p->getParameterID());
        else if (auto* button = dynamic_cast<ActionButton*> (&c))
            add (c, [button] (juce::Point<float>) { return tooltipText ("button:" + button->text()); });
        else if (auto* textButton = dynamic_cast<tvn::quill::QuillmereTextButton*> (&c))
            add (c, [textButton] (juce::Point<float>) { return tooltipText ("button:" + textButton->getText()); });
        else if (c.getTitle().isNotEmpty() && tooltipText ("title:" + c.getTitle()).isNotEmpty())
            add (c, "title:" + c.getTitle());
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (editor.canvas());

    add (editor.presets().bar(), "presetBar");
    add (editor.presets().browser(), "presetBrowser");
    // The container needs an entry of its own because the gap between its two buttons belongs to
    // neither.
    add (editor.undoButtons(), "undo");
    add (editor.abPicker(), "abPicker");
    add (editor.undoButtons().undoButton(), "undo");
    add (editor.undoButtons().redoButton(), "redo");
    add (editor.learnBar(), "learnBar");
    add (editor.learnPanel(), "learnPanel");
    add (editor.learnPanel().lengthPicker(), "learnLength");
    add (editor.learnPanel().resultSwitch(), "learnResultView");
    add (editor.bandPicker(), "bandPicker");
    add (editor.inputScope(), "inputScope");
    add (editor.inputMeter(), "inputMeter");
    add (editor.deEssScope(), "deEssScope");
    add (editor.deEssBandView(), "deEssBand");
    add (editor.deEssMeter(), "deEssMeter");
    add (editor.compCurve(), "compCurve");
    add (editor.compHistory(), "compHistory");
    add (editor.compMeter(), "compMeter");
    add (editor.outputMeter(), "outputMeter");
    add (editor.statusView(), "statusView");
    add (editor.loudnessView(), "loudnessView");
    add (editor.loudnessView().ceilingButton(), "loudnessCeiling");

    auto& chain = editor.chainStrip();
    add (chain, [&chain] (juce::Point<float> p)
    {
        const auto geo = chain.geometry();
        // A point outside the slots gets the general text. The upper bound also keeps the index
        // inside chainNames; slot 1 puts "EQ " before the text.
        const int slot = geo.slotAt (p);
        if (slot < 0 || slot >= ChainStrip::slotCount)
            return tooltipText ("chainSlot");
        const juce::String name = chainNames[slot];
        return geo.powerDotBox (slot).contains (p) ? name + " " + tooltipText ("chainPower")
                                                   : name + " " + tooltipText ("chainSlot");
    });

    auto& graph = editor.eqGraph();
    add (graph, [&graph] (juce::Point<float> p)
    {
        const int band = graph.bandAt (p);
        if (band < 0)
            return tooltipText ("eqGraph");
        return juce::String (bandParameters[static_cast<size_t> (band)].label) + " handle: " + tooltipText ("eqHandle");
    });
}

juce::String EditorTooltips::textFor (juce::Component& component, juce::Point<float> localPosition) const
{
    // The nearest component wins, and at one level its own tooltip beats the table. An empty own
    // tooltip lets the search go on, while a table entry ends it even if its text is empty.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
            if (auto own = client->getTooltip(); own.isNotEmpty())
                return own;
        // Entries expect a point in their own component's coordinates, so a hit on a parent
        // converts the point first.
        if (const auto found = texts.find (c); found != texts.end())
            return found->second (c == &component ? localPosition : c->getLocalPoint (&component, localPosition));
    }
    return {};
}

juce::String EditorTooltips::getTipFor (juce::Component& component)
{
    // A component behind a modal one gives no tip either.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || component.isCurrentlyBlockedByAnotherModalComponent())
        return {};
    return textFor (component, component.getMouseXYRelative().toFloat());
}
} // namespace lirra::ui
