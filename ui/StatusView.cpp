/*
 * Shows the processing status as a framed, titled list of labels and values. The constructor
 * builds the first rows, which gives refresh something to compare with; refresh builds a new set
 * and keeps it only when it differs. paint uses the stored rows and does not ask the source, so a
 * change appears only after a refresh. The source is held by reference and has to outlive the
 * view.
 */
#include "ui/StatusView.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

namespace lirra::ui
{
namespace palette = tvn::quill::palette;

juce::Rectangle<float> StatusView::Geometry::rowBox (int i) const noexcept
{
    if (i < 0)
        return {};
    // The rows share what the title and the gap under it leave.
    auto remaining = innerHeight() - titleHeight();
    const auto gap = std::min (remaining, 8.0f);
    remaining -= gap;
    auto y = 18.0f + titleHeight() + gap;
    // Hands out the height from the top until row i is reached. For a view 150 high, 90 is left
    // after margins, title and gap: rows 0 and 1 get 36 each, row 2 gets 18 and later rows get 0.
    // Row 0 starts at y = 42.
    for (int row = 0;; ++row)
    {
        const auto h = std::min (remaining, 36.0f);
        if (row == i)
            return { 22.0f, y, innerWidth(), h };
        y += h;
        remaining -= h;
    }
}

StatusView::StatusView (StatusSource& s) : source (s)
{
    setInterceptsMouseClicks (false, false);
    shownRows = buildStatusRows (source.heardSnapshot(), source.parameters(), source.statusFacts());
}

void StatusView::refresh()
{
    auto rows = buildStatusRows (source.heardSnapshot(), source.parameters(), source.statusFacts());
    if (rows == shownRows)
        return;
    shownRows = std::move (rows);
    requestRepaint();
}

juce::String StatusView::valueOf (const juce::String& label) const
{
    // The first match wins. The label has to be given as stored, not in the upper case that paint
    // draws.
    for (const auto& row : shownRows)
        if (row.label == label)
            return row.value;
    return {};
}

void StatusView::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    tvn::quill::drawPanelFrame (g, getLocalBounds().toFloat(), 1.0f);
    tvn::quill::drawViewTitle (g, title, geo.titleBox(), juce::Justification::centredLeft, 0.7f);

    const auto labelFont = tvn::quill::displayFont (10.0f, tvn::quill::plainStyle, 0.3f);
    const auto valueFont = tvn::quill::displayFont (13.0f, tvn::quill::plainStyle, 0.02f);
    for (int i = 0; i < static_cast<int> (shownRows.size()); ++i)
    {
        // Row heights never grow further down, so once one row has no room, none after it has.
        if (geo.rowBox (i).getHeight() <= 0.0f)
            break;
        const auto& row = shownRows[static_cast<size_t> (i)];
        g.setColour (palette::divider);
        g.fillRect (geo.hairline (i));
        g.setColour (palette::textDim);
        tvn::quill::drawFittedLine (g, row.label.toUpperCase(), geo.labelBox (i), labelFont,
                                    juce::Justification::centredLeft);
        g.setColour (tvn::quill::withAlphaByte (palette::text, 230));
        tvn::quill::drawFittedLine (g, row.value, geo.valueBox (i), valueFont, juce::Justification::centredLeft);
    }
}
} // namespace lirra::ui
