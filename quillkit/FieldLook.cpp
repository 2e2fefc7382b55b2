/*
 * Overrides two text editor paint hooks with a flat fill and a one-pixel border.
 */
#include "quillkit/FieldLook.h"

#include "quillkit/Palette.h"

namespace tvn::quill
{
void FieldLook::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor&)
{
    g.fillAll (darkened (palette::background, 0.8333333f));
}

void FieldLook::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child of the editor.
    g.setColour (editor.hasKeyboardFocus (true) ? palette::accent : palette::outline);
    g.drawRect (0, 0, width, height, 1);
}
} // namespace tvn::quill
