// Tooltips: one window per editor, a child of the editor drawn in the look's colours,
// and a text for every control the mouse can reach, on every panel and band.

#include "support/GuiTesting.h"
#include "ui/EditorTesting.h"
#include "ui/TooltipTexts.h"
#include "quillkit/Palette.h"

#include <gtest/gtest.h>

#include <functional>

namespace lirra::test
{
namespace
{
// Whether the mouse can click the component itself, its parents letting it through.
bool isClickable (juce::Component& c, juce::Component& top)
{
    // JUCE fills both flags by reference; only the component's own one counts here, the children's
    // flag being of interest for parents alone.
    bool self = true, children = true;
    c.getInterceptsMouseClicks (self, children);
    if (! self)
        return false;
    // The walk ends before top, so top's own flags are not looked at.
    for (auto* p = c.getParentComponent(); p != nullptr && p != &top; p = p->getParentComponent())
    {
        // A parent that refuses clicks for itself but passes them to its children does not block;
        // only one with both flags off does.
        bool pSelf = true, pChildren = true;
        p->getInterceptsMouseClicks (pSelf, pChildren);
        if (! pSelf && ! pChildren)  // a parent that lets nothing through
            return false;
    }
    return true;
}

// Spells out the path from the component up to its outermost parent for the failure message.
// Dereferencing inside typeid gives the run-time class, which helps where a control has neither
// title nor name.
juce::String describe (juce::Component& c)
{
    juce::String text;
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        text << typeid (*p).name() << " '" << p->getTitle() << p->getName() << "' < ";
    return text;
}
} // namespace

TEST (EditorTooltips, EveryControlOnEveryPanelHasATooltip)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.presets().browser().setVisible (true);  // its controls count too
    auto& tips = editor.tooltipWindow();

    int checked = 0;
    // The walk calls itself for every child, which a lambda held in auto could not do by name. It
    // never asks whether a component is visible, so controls on panels not showing are checked
    // without switching panels.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        // Returning here leaves out the whole subtree below these three, not just the component
        // itself.
        if (&c == &editor.background() || &c == &editor.header() || &c == &editor.footer())
            return;
        if (isClickable (c, editor.canvas()))
        {
            // textFor is asked in the component's own coordinates, hence the local bounds.
            const auto centre = c.getLocalBounds().toFloat().getCentre();
            EXPECT_TRUE (tips.textFor (c, centre).isNotEmpty()) << describe (c);
            ++checked;
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    for (auto* child : editor.canvas().getChildren())
        visit (*child);
    // Without a floor on the count, a walk that found no clickable component would pass.
    EXPECT_GT (checked, 90);
}

TEST (EditorTooltips, TextsNameTheControlAndFollowWhereThePointerIs)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& tips = editor.tooltipWindow();

    struct Case
    {
        juce::Component* component;
        juce::Point<float> at;
        const char* starts;
    };
    auto& chain = editor.chainStrip();
    const auto geo = chain.geometry();
    auto& knob = *editor.knobFor ("cpThresh");
    // Graph band 3 is B2; its handle is located from the current settings, so the point follows
    // the defaults.
    const auto b2 = editor.eqGraph().geometry().handlePosition (3, rig.processor.manualSnapshot().eq);
    const std::vector<Case> cases {
        { &knob, { 50.0f, 5.0f }, "Threshold:" },
        { &knob.getSlider(), { 50.0f, 40.0f }, "Threshold:" },  // the slider inside the knob
        { &editor.bypassButton(), { 10.0f, 10.0f }, "Bypass:" },
        { &editor.copyButton(), { 10.0f, 10.0f }, "A > B:" },
        { &chain, geo.slotBounds (2).getCentre(), "De-ess Module:" },
        { &chain, geo.powerDotBox (3).getCentre(), "Compress Power dot:" },
        { &editor.eqGraph(), b2, "B2 handle:" },
        { &editor.eqGraph(), { 5.0f, 5.0f }, "EQ graph:" },
        { &editor.undoButtons().undoButton(), { 5.0f, 5.0f }, "Undo:" },
        { editor.presets().bar().getChildComponent (0), { 2.0f, 10.0f }, "Previous preset" },  // its own text
        { &editor.presets().bar(), { 90.0f, 10.0f }, "Preset:" },
    };
    // Only the start of each text is compared, leaving the explanation after the name free to
    // change.
    for (const auto& c : cases)
        EXPECT_TRUE (tips.textFor (*c.component, c.at).startsWith (c.starts))
            << c.starts << " got: " << tips.textFor (*c.component, c.at);

    // The copy button's text follows the active snapshot.
    rig.processor.selectSlot (1);
    // Runs by hand what the timer would do, so the editor has seen the new slot before its text is
    // read.
    editor.tick();
    EXPECT_TRUE (tips.textFor (editor.copyButton(), {}).startsWith ("B > A:"));
}

TEST (EditorTooltips, OneWindowInTheEditorDrawnInTheLooksColours)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& tips = editor.tooltipWindow();
    EXPECT_EQ (tips.getParentComponent(), &editor);
    EXPECT_EQ (&tips.getLookAndFeel(), &editor.lookAndFeel());
    // Counts direct children only; together with the parent check above, a count of 1 means that
    // tips is that window.
    int windows = 0;
    for (auto* child : editor.getChildren())
        windows += dynamic_cast<juce::TooltipWindow*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (windows, 1);

    // Shown as the editor shows it, over the EQ graph.
    const auto text = tips.textFor (editor.eqGraph(), { 5.0f, 5.0f });
    // The tip is placed in screen coordinates, so the point in the editor is converted first.
    tips.displayTip (editor.localPointToGlobal (juce::Point<int> (300, 260)), text);
    ASSERT_TRUE (tips.isVisible());
    EXPECT_LE (tips.getWidth(), 330);
    EXPECT_GT (tips.getHeight(), 30) << "a long text wraps";
    const auto image = renderComponent (tips);
    // Samples the background 4 px in from the left edge at half height, allowing a colour distance
    // of 2.
    EXPECT_LE (colourDistance (colourAt (image, 4.0f, tips.getHeight() * 0.5f), tvn::quill::palette::panel), 2);
    savePng (renderComponent (editor), testImageFolder().getChildFile ("editor-tooltip.png"));
    tips.hideTip();
}
} // namespace lirra::test
