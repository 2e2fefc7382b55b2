/*
 * Shows a choice parameter as a row of segments and lets a press change it. A press does not set
 * the selection itself: it goes to the parameter through the attachment, whose callback stores the
 * index and repaints, so clicks, host automation and undo all arrive by one path. Hover is
 * separate view state that never touches the parameter. Painting and hit-testing both divide the
 * width evenly by segmentCount, so the segment drawn under the mouse is the one a press selects.
 */
#include "quillkit/QuillmereModeSelector.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace tvn::quill
{
QuillmereModeSelector::QuillmereModeSelector (juce::AudioProcessorValueTreeState& parameters,
                                              const juce::String& parameterId)
    : parameter (parameters.getParameter (parameterId))
{
    // The editor builds selectors only for its own choice parameters.
    jassert (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr);
    if (parameter == nullptr)
        return;

    // A parameter of another kind leaves the names empty; segmentCount still gives 1, so the
    // divisions by it hold.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        for (const auto& name : choice->choices)
            choices.add (name.toUpperCase());
    setTitle (parameter->getName (32));

    // The callback delivers the plain value, here the choice index, not the normalised 0 to 1 one.
    attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [this] (float value) { valueChanged (value); }, parameters.undoManager);
    // Without this, selectedIndex would stay at 0 until the parameter next changed.
    attachment->sendInitialUpdate();
}

QuillmereModeSelector::~QuillmereModeSelector()
{
    // The callback captures this, so it is disconnected before any member is destroyed.
    attachment.reset();
}

void QuillmereModeSelector::valueChanged (float plainValue)
{
    // Rounded rather than cut off, so an index that arrives as 1.9999 still selects segment 2.
    selectedIndex = juce::roundToInt (plainValue);
    repaint();
}

void QuillmereModeSelector::setFontHeight (float newHeight)
{
    if (newHeight == fontHeight)
        return;
    fontHeight = newHeight;
    repaint();
}

juce::Rectangle<float> QuillmereModeSelector::segmentBounds (int index) const
{
    const auto w = static_cast<float> (getWidth());
    const auto n = static_cast<float> (segmentCount());
    const auto x0 = static_cast<float> (index) * w / n;
    const auto x1 = static_cast<float> (index + 1) * w / n;
    return { x0, 0.0f, x1 - x0, static_cast<float> (getHeight()) };
}

int QuillmereModeSelector::segmentAt (float x) const
{
    const auto w = static_cast<float> (getWidth());
    if (w <= 0.0f || x < 0.0f || x >= w)
        return -1;
    // With w = 300 and three segments, x = 150 gives floor (1.5) = 1. The min covers an x just
    // short of the right edge, where float rounding could lift the result to the segment count.
    return std::min (segmentCount() - 1, static_cast<int> (std::floor (x * static_cast<float> (segmentCount()) / w)));
}

void QuillmereModeSelector::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto n = segmentCount();
    const auto sw = w / static_cast<float> (n);
    const auto hh = std::max (0.0f, h - 1.0f);
    // The corner radius follows the height up to a cap: h = 21 gives 0.3 * 20 = 6, and taller rows
    // stop at 7.
    const auto c = std::min (0.3f * hh, 7.0f);

    const juce::Rectangle<float> frame (0.5f, 0.5f, std::max (0.0f, w - 1.0f), hh);
    // On an opaque base, which keeps the artwork out from under the names.
    g.setColour (palette::background.overlaidWith (withAlphaByte (juce::Colours::black, 71)));
    g.fillRoundedRectangle (frame, c);
    g.setColour (withAlphaByte (palette::outline, 191));
    g.drawRoundedRectangle (frame, c, 1.0f);

    // Long names give up their letter spacing before their size (fitted again only
    // when the room or the height changes).
    const auto room = std::max (0.0f, sw - 8.0f);
    // The room is clamped to 0 or more, so the initial -1 can't match and the first paint fits the
    // font.
    if (room != fittedRoom || fontHeight != fittedHeight)
    {
        fittedRoom = room;
        fittedHeight = fontHeight;
        // Up to three names start at a spacing of 0.24 and fall back to 0.1, then 0; four or more
        // start at 0.1. The min keeps a retry from widening the spacing, and the loop does not
        // measure again after the last step.
        fittedFont = displayFont (fontHeight, plainStyle, choices.size() < 4 ? 0.24f : 0.1f);
        for (const float kerning : { 0.1f, 0.0f })
        {
            if (std::all_of (choices.begin(), choices.end(),
                             [&] (const juce::String& choice) { return measureLine (choice, fittedFont) <= room; }))
                break;
            fittedFont = displayFont (fontHeight, plainStyle, std::min (kerning, fittedFont.getExtraKerningFactor()));
        }
    }
    const auto& font = fittedFont;
    const bool enabled = isEnabled();
    for (int i = 0; i < n; ++i)
    {
        const auto x0 = static_cast<float> (i) * sw;
        const juce::Rectangle<float> q (x0 + 1.5f, 1.5f, std::max (0.0f, sw - 3.0f), std::max (0.0f, h - 3.0f));
        const bool selected = i == selectedIndex;
        if (selected)
        {
            // The halo reaches 2 px beyond the segment and goes down first, so the body covers its
            // middle.
            g.setColour (withAlphaByte (palette::accent, 41));
            g.fillRoundedRectangle (q.expanded (2.0f), c + 1.0f);
            // A deep rose, dark enough for the light name on it to read at 4.5:1.
            g.setGradientFill (juce::ColourGradient (darkened (palette::accentDeep, 0.9f), 0.0f, 1.5f,
                                                     darkened (palette::accentDeep, 0.6f), 0.0f, h - 1.5f, false));
            g.fillRoundedRectangle (q, std::max (0.0f, c - 1.0f));
            g.setColour (withAlphaByte (palette::accentLight, 140));
            g.drawRoundedRectangle (q, std::max (0.0f, c - 1.0f), 1.0f);
        }
        else if (i == hoveredIndex)
        {
            g.setColour (withAlphaByte (palette::text, 10));
            g.fillRoundedRectangle (q, std::max (0.0f, c - 1.0f));
        }

        g.setColour (selected ? palette::text : withAlphaByte (palette::textDim, enabled ? 255 : 128));
        drawFittedLine (g, choices[i], { x0 + 4.0f, 0.5f, std::max (0.0f, sw - 8.0f), h }, font,
                        juce::Justification::centred);
    }
}

void QuillmereModeSelector::mouseDown (const juce::MouseEvent& e)
{
    // segmentAt looks only at x, so y is tested here as well. A press on the selected segment is
    // dropped, which spares the host a gesture that changes nothing.
    const auto i = segmentAt (e.position.x);
    if (i < 0 || i == selectedIndex || attachment == nullptr || e.position.y < 0.0f
        || e.position.y >= static_cast<float> (getHeight()))
        return;
    attachment->setValueAsCompleteGesture (static_cast<float> (i));
}

void QuillmereModeSelector::mouseMove (const juce::MouseEvent& e)
{
    // Moves within one segment cause no repaint.
    const auto i = segmentAt (e.position.x);
    if (i == hoveredIndex)
        return;
    hoveredIndex = i;
    repaint();
}

void QuillmereModeSelector::mouseExit (const juce::MouseEvent&)
{
    hoveredIndex = -1;
    repaint();
}
} // namespace tvn::quill
