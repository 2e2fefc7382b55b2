/*
 * Places a small text box beside a point on its parent and paints it there. A control looks the
 * box up through its ancestors, then hands showAt a text and a point in its own coordinates. The
 * text is kept as a member, since painting happens later than the call that set it.
 */
#include "quillkit/DragReadout.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <cmath>

namespace tvn::quill
{
namespace
{
juce::Font readoutFont()
{
    return displayFont (12.0f, plainStyle, 0.06f);
}
} // namespace

DragReadout::DragReadout()
{
    // The box lies above the controls and may cover one, so clicks on it and its children pass
    // through to what is below.
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

DragReadout* DragReadout::find (juce::Component& from)
{
    // Only direct children of each ancestor are examined, and the component's own children are
    // not.
    for (auto* parent = from.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        for (auto* child : parent->getChildren())
            if (auto* readout = dynamic_cast<DragReadout*> (child))
                return readout;
    return nullptr;
}

void DragReadout::showAt (const juce::String& newText, juce::Component& from, juce::Point<float> position)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    const auto p = parent->getLocalPoint (&from, position);
    const auto w = static_cast<int> (std::ceil (measureLine (newText, readoutFont()))) + 16;
    const auto h = 20;
    // Up and to the right of the pointer, out from under the hand; mirrored near the edges.
    auto x = juce::roundToInt (p.x) + 14;
    auto y = juce::roundToInt (p.y) - h - 10;
    // In a parent 200 wide, a pointer at x 180 and a box 50 wide give 194 + 50 > 200, so the box
    // flips left to 116.
    if (x + w > parent->getWidth())
        x = juce::roundToInt (p.x) - 14 - w;
    if (y < 0)
        y = juce::roundToInt (p.y) + 18;
    // Catches what mirroring cannot solve, such as a parent too narrow for the box on either side
    // of the pointer.
    setBounds (juce::Rectangle<int> (x, y, w, h).constrainedWithin (parent->getLocalBounds()));
    if (newText != shownText)
    {
        shownText = newText;
        repaint();
    }
    if (! isVisible())
    {
        setVisible (true);
        // False raises the box without taking the keyboard focus.
        toFront (false);
    }
}

void DragReadout::hideReadout()
{
    setVisible (false);
}

void DragReadout::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (withAlphaByte (palette::panel, 240));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (withAlphaByte (palette::accent, 200));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
    g.setColour (palette::text);
    drawFittedLine (g, shownText, r.reduced (8.0f, 0.0f), readoutFont(), juce::Justification::centred);
}
} // namespace tvn::quill
