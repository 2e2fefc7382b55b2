#pragma once

#include "quillkit/QuillmereLookAndFeel.h"

namespace tvn::quill
{
// The look of single-line text fields (preset name, search): a darker well whose
// outline lights up in the accent while the field has the keyboard focus. It keeps
// the rest of the maker's look (colours, caret, the field's popup menu), so a field
// given this look matches the window around it.
struct FieldLook : public QuillmereLookAndFeel
{
    FieldLook() = default;

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    JUCE_DECLARE_NON_COPYABLE (FieldLook)
};
} // namespace tvn::quill
