/*
 * Turns clicks and key presses into undo and redo calls on the edit history it is given, and shows
 * through refresh() which of the two is possible. A click refreshes the buttons by itself, while
 * handleKey() leaves that to its caller.
 */
#include "ui/EditorUndo.h"

#include "plugin/EditHistory.h"
#include "ui/TooltipTexts.h"

namespace lirra::ui
{
EditorUndo::EditorUndo (EditHistory& history) : edits (history)
{
    undo.onClick = [this] { edits.undo(); refresh(); };
    redo.onClick = [this] { edits.redo(); refresh(); };
    addAndMakeVisible (undo);
    addAndMakeVisible (redo);
    refresh();
}

// A recognised key returns true even when there is no step to take. Ctrl+Shift+Y is not
// recognised.
bool EditorUndo::handleKey (const juce::KeyPress& key, EditHistory& history)
{
    const auto mods = key.getModifiers();
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;

    // Letters arrive upper case with Shift, and as control codes from some hosts' windows.
    const auto code = key.getKeyCode();
    const bool z = code == 'z' || code == 'Z' || code == 26;
    const bool y = code == 'y' || code == 'Y' || code == 25;
    if (z && ! mods.isShiftDown())
        history.undo();
    else if ((z && mods.isShiftDown()) || (y && ! mods.isShiftDown()))
        history.redo();
    else
        return false;
    return true;
}

void EditorUndo::refresh()
{
    const auto setUp = [] (tvn::quill::QuillmereTextButton& button, bool possible, const juce::String& key,
                           const juce::String& step)
    {
        button.setEnabled (possible);
        const auto tip = tooltipText (key) + (possible && step.isNotEmpty() ? " Next: " + step + "." : juce::String());
        // Set only when the text differs. With a step named "Reset band" the tip ends in " Next:
        // Reset band."
        if (button.getTooltip() != tip)
            button.setTooltip (tip);
    };
    setUp (undo, edits.canUndo(), "undo", edits.undoName());
    setUp (redo, edits.canRedo(), "redo", edits.redoName());
}

void EditorUndo::resized()
{
    // At a width of 101 each button gets 48 and the odd pixel widens the gap to 5.
    const auto half = (getWidth() - 4) / 2;
    undo.setBounds (0, 0, half, getHeight());
    redo.setBounds (getWidth() - half, 0, half, getHeight());
}
} // namespace lirra::ui
