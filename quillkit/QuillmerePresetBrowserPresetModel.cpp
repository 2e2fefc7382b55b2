/*
 * Draws the rows of the preset list and supplies the component that takes each row's mouse input.
 * The model keeps no preset data: it asks the browser for the entry of a row on every call, and an
 * entry that cannot be found gives a blank row and an empty tooltip. The list draws the row
 * itself, while the PresetRow over it only needs to know its row number.
 */
#include "quillkit/QuillmerePresetBrowserPresetModel.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"
#include "quillkit/PresetDrawing.h"
#include "quillkit/QuillmerePresetBrowserPresetRow.h"

#include <algorithm>

namespace tvn::quill
{
using tvn::presets::PresetKind;

void QuillmerePresetBrowser::PresetModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                            bool selected)
{
    const auto* entry = owner.entryAt (row);
    if (entry == nullptr)
        return;

    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    const bool current = entry->key == owner.manager.currentKey();
    const bool user = entry->kind == PresetKind::user;

    // A selected row gets the stronger tint even when it is also the current one; the weaker tint
    // marks a current preset that is not selected.
    if (selected || current)
    {
        g.setColour (withAlphaFactor (palette::accent, selected ? 0.2f : 0.1f));
        g.fillRect (0.0f, 0.0f, w, h);
    }

    const auto star = detail::starPath ({ 11.0f, h / 2.0f }, 11.0f);
    if (owner.manager.isFavourite (entry->key))
    {
        g.setColour (palette::accent);
        g.fillPath (star);
    }
    else
    {
        g.setColour (withAlphaByte (palette::muted, 140));
        g.strokePath (star, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered));
    }

    // Right to left: the USER tag in the last 40 px, then the category column.
    float right = user ? w - 40.0f : w - 6.0f;
    if (user)
    {
        g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
        drawFittedLine (g, "USER", { w - 40.0f, 0.0f, 34.0f, h }, displayFont (minimumTextHeight, plainStyle, 0.3f),
                        juce::Justification::centredRight);
    }

    // The category is shown only when the list mixes categories and has room. For a user preset at
    // a width of 400, right is 360 and the column 160, so the category runs from 200 to 354 and
    // the name gets 172 px from x = 24.
    if (owner.view.category.isEmpty() && entry->info.category.isNotEmpty() && w > 300.0f)
    {
        const auto column = std::min (w * 0.4f, 220.0f);
        g.setColour (palette::textDim);
        detail::drawSqueezedText (g, entry->info.category, { right - column, 0.0f, column - 6.0f, h },
                                  displayFont (12.0f), juce::Justification::centredRight, 1, 0.8f);
        right -= column;
    }

    // The brighter name follows the loaded preset, not the selection.
    g.setColour (current ? palette::text : palette::textDim);
    detail::drawSqueezedText (g, entry->info.name, { 24.0f, 0.0f, std::max (0.0f, right - 4.0f - 24.0f), h },
                              displayFont (14.0f), juce::Justification::centredLeft, 1, 0.85f);
}

juce::Component* QuillmerePresetBrowser::PresetModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* rowArea = dynamic_cast<PresetRow*> (existing);
    // The list hands back a component it no longer tracks, so one of another type must be deleted
    // here; on a first call it is null and the delete does nothing.
    if (rowArea == nullptr)
    {
        delete existing;
        rowArea = new PresetRow (owner);
    }
    // Set on every call, because the list reuses a component for other rows as it scrolls.
    rowArea->row = row;
    return rowArea;
}

juce::String QuillmerePresetBrowser::PresetModel::getTooltipForRow (int row)
{
    const auto* entry = owner.entryAt (row);
    return entry != nullptr ? entry->info.name : juce::String();
}
} // namespace tvn::quill
