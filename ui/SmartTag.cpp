/*
 * Shows a short text centred in its bounds and repaints when that text changes; an empty text
 * draws nothing, so a tag can be hidden by clearing it.
 */
#include "ui/SmartTag.h"

#include "widgets/DisplayFont.h"
#include "widgets/Drawing.h"
#include "widgets/Palette.h"

namespace lirra::ui
{
SmartTag::SmartTag()
{
    // The second false extends this to child components.
    setInterceptsMouseClicks (false, false);
}

void SmartTag::setText (const juce::String& newText)
{
    if (newText == tagText)
        return;
    tagText = newText;
    requestRepaint();
}

void SmartTag::paint (juce::Graphics& g)
{
    if (tagText.isEmpty() || getWidth() <= 0 || getHeight() <= 0)
        return;
    g.setColour (tvn::quill::withAlphaByte (tvn::quill::palette::accentLight, 230));
    tvn::quill::drawFittedLine (g, tagText, getLocalBounds().toFloat(),
                                tvn::quill::displayFont (8.5f, tvn::quill::plainStyle, 0.14f),
                                juce::Justification::centred);
}
} // namespace lirra::ui
