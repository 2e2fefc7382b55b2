/*
 * Shows a short text, set through setText, centred on one line. Empty text paints nothing, so
 * clearing it blanks the tag without touching the component's visibility.
 */
#include "ui/SmartTag.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

namespace lirra::ui
{
SmartTag::SmartTag()
{
    // The second argument extends this to child components, so a child added later would not catch
    // clicks either.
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
    // A long tag gives up its letter spacing before its size.
    const auto area = getLocalBounds().toFloat();
    auto font = tvn::quill::displayFont (tvn::quill::minimumTextHeight, tvn::quill::plainStyle, 0.14f);
    if (tvn::quill::measureLine (tagText, font) > area.getWidth())
        font = tvn::quill::displayFont (tvn::quill::minimumTextHeight, tvn::quill::plainStyle, 0.0f);
    tvn::quill::drawFittedLine (g, tagText, area, font, juce::Justification::centred);
}
} // namespace lirra::ui
