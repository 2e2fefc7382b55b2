#pragma once

#include "quillkit/QuillmereTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lirra
{
class EditHistory;
}

namespace lirra::ui
{
// The header's two small buttons that undo and redo the last edit, and the keys that
// do the same: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo (Cmd on a Mac).
class EditorUndo : public juce::Component
{
public:
    explicit EditorUndo (EditHistory& history);

    // Whether the key is one of the undo or redo keys; if so, it has been acted on.
    static bool handleKey (const juce::KeyPress& key, EditHistory& history);
    bool handleKey (const juce::KeyPress& key) { return handleKey (key, edits); }

    // Enables each button while it has a step to take, its tooltip naming the step.
    void refresh();

    tvn::quill::QuillmereTextButton& undoButton() noexcept { return undo; }
    tvn::quill::QuillmereTextButton& redoButton() noexcept { return redo; }

    void resized() override;

private:
    EditHistory& edits;
    tvn::quill::QuillmereTextButton undo { "UNDO", 9.0f }, redo { "REDO", 9.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorUndo)
};
} // namespace lirra::ui
