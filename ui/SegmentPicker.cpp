/*
 * Draws a row of labelled segments and turns mouse positions into segment indices. A press only
 * calls onSelect; the highlight moves when setSelectedItem is called, so the owner has to make
 * that call for a click to change the selection. Hover is handled here, from the move and exit
 * events. Painting and hit testing both take their layout from geometry(), so the segment drawn
 * under the mouse is the one reported.
 */
#include "ui/SegmentPicker.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace lirra::ui
{
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaByte;

int SegmentPicker::Geometry::segmentAt (juce::Point<float> p) const noexcept
{
    // The outer edges count as inside. The width test also keeps the division below from dividing
    // by zero.
    if (count <= 0 || width <= 0.0f || p.x < 0.0f || p.x > width || p.y < 0.0f || p.y > height)
        return -1;
    const auto index = static_cast<int> (std::floor (p.x / segmentWidth()));
    // With 3 items over a width of 300, x = 150 gives 1, while x = 300 on the right edge gives 3
    // and is brought back to 2.
    return std::clamp (index, 0, std::max (count, 1) - 1);
}

SegmentPicker::SegmentPicker (const juce::StringArray& items)
{
    // The upper-case form is what is stored, so items() returns it too.
    for (const auto& item : items)
        itemTexts.add (item.toUpperCase());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

SegmentPicker::Geometry SegmentPicker::geometry() const noexcept
{
    return { static_cast<float> (getWidth()), static_cast<float> (getHeight()), itemTexts.size() };
}

// The index is not limited to the items: one that matches no segment, such as -1, leaves none
// highlighted.
void SegmentPicker::setSelectedItem (int index)
{
    if (index == selected)
        return;
    selected = index;
    requestRepaint();
}

void SegmentPicker::setHovered (int index)
{
    // Many mouse moves stay within one segment; only crossing into another one costs a repaint.
    if (index == hovered)
        return;
    hovered = index;
    requestRepaint();
}

void SegmentPicker::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto w = geo.width, h = geo.height;
    if (w <= 0.0f || h <= 0.0f)
        return;

    // Inset by half a pixel so that the 1 pixel outline, drawn centred on this edge, stays within
    // the bounds.
    const juce::Rectangle<float> r (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    // On an opaque base, which keeps the artwork out from under the items.
    g.setColour (palette::background.overlaidWith (withAlphaByte (juce::Colours::black, 71)));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (withAlphaByte (palette::outline, 191));
    g.drawRoundedRectangle (r, 5.0f, 1.0f);

    const auto font = tvn::quill::displayFont (9.5f, tvn::quill::plainStyle, 0.14f);
    const auto sw = geo.segmentWidth();
    for (int i = 0; i < itemTexts.size(); ++i)
    {
        const auto x0 = geo.segmentX (i);
        const juce::Rectangle<float> q (x0 + 1.5f, 1.5f, sw - 3.0f, h - 3.0f);
        // Selection is tested first, so hovering over the selected segment does not change its
        // look.
        if (i == selected)
        {
            // A deep rose, dark enough for the light item on it to read at 4.5:1,
            // lit by its accent outline.
            g.setGradientFill (juce::ColourGradient (tvn::quill::darkened (palette::accentDeep, 0.9f), 0.0f, 0.0f,
                                                     tvn::quill::darkened (palette::accentDeep, 0.6f), 0.0f, h, false));
            g.fillRoundedRectangle (q, 4.0f);
            g.setColour (withAlphaByte (palette::accentLight, 140));
            g.drawRoundedRectangle (q, 4.0f, 1.0f);
        }
        else if (i == hovered)
        {
            g.setColour (withAlphaByte (palette::text, 13));
            g.fillRoundedRectangle (q, 4.0f);
        }
        g.setColour (i == selected ? palette::text : palette::textDim);
        tvn::quill::drawFittedLine (g, itemTexts[i], { x0 + 4.0f, 0.5f, sw - 8.0f, h }, font,
                                    juce::Justification::centred);
    }
}

void SegmentPicker::mouseDown (const juce::MouseEvent& e)
{
    // A click on the selected segment is reported too: the owner may re-apply it.
    const auto index = geometry().segmentAt (e.position);
    // Calling an empty std::function throws, so a picker without a listener has to be caught here.
    if (index >= 0 && onSelect != nullptr)
        onSelect (index);
}

void SegmentPicker::mouseMove (const juce::MouseEvent& e)
{
    setHovered (geometry().segmentAt (e.position));
}

void SegmentPicker::mouseExit (const juce::MouseEvent&)
{
    // No segment has the index -1, so the hover highlight goes away when the mouse leaves.
    setHovered (-1);
}
} // namespace lirra::ui
