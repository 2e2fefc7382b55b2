/*
 * Shows the manager's current preset and steps through the presets that the shared filter lets
 * through. refresh reads the manager and the filter into the shown strings, and painting and
 * hit-testing work from those strings, not from the manager. The timer, a step and a cleared
 * filter all end in refresh, which repaints only on a difference. The filter is held by reference,
 * so clearing it here changes it for its other users too.
 */
#include "quillkit/QuillmerePresetBar.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"
#include "quillkit/PresetDrawing.h"

namespace tvn::quill
{
using tvn::presets::PresetKind;
using tvn::presets::PresetManager;
using tvn::presets::PresetResult;
using tvn::presets::ResultCode;

QuillmerePresetBar::QuillmerePresetBar (PresetManager& presetManager, PresetFilter& presetFilter)
    : manager (presetManager), view (presetFilter)
{
    setTitle ("Presets");
    previous.setTooltip ("Previous preset");
    previous.setTitle ("Previous preset");
    next.setTooltip ("Next preset");
    next.setTitle ("Next preset");
    previous.onClick = [this] { step (-1); };
    next.onClick = [this] { step (+1); };
    addAndMakeVisible (previous);
    addAndMakeVisible (next);

    // Filled in before the first tick, so the bar never paints without a title.
    refresh();
    startTimer (100);
}

QuillmerePresetBar::~QuillmerePresetBar()
{
    stopTimer();
}

void QuillmerePresetBar::refresh()
{
    const auto current = manager.current();
    // An empty key means that no preset is loaded; the bar then reads Custom, and the modified
    // flag is ignored.
    const bool hasPreset = current.key.isNotEmpty();
    const bool modified = hasPreset && manager.isModified();

    const auto name = hasPreset ? current.name : juce::String ("Custom");
    juce::String tagText;
    if (modified)
        tagText = "MODIFIED";
    else if (! hasPreset)
        tagText = "CUSTOM";
    else if (current.kind == PresetKind::user)
        tagText = "USER";
    else if (current.factoryIndex > 0 && current.factoryIndex < manager.factoryCount())
        tagText = manager.factoryPresets()[static_cast<size_t> (current.factoryIndex)].category.toUpperCase();

    // The tag above goes by precedence: modified hides the kind. The factory preset at index 0
    // gets no tag, as only an index above 0 looks up a category.
    const auto titleText = modified ? name + " *" : name;
    const auto filter = filterText (view);
    // The modified flag is compared along with the title because an unmodified preset named "A *"
    // and a modified one named "A" give the same title.
    if (titleText == shownTitle && tagText == shownTag && modified == shownModified && filter == shownFilter)
        return;

    shownFilter = filter;
    shownName = name;
    shownTitle = titleText;
    shownTag = tagText;
    shownModified = modified;
    requestRepaint();
}

PresetResult QuillmerePresetBar::step (int direction)
{
    // Zero counts as forward.
    const int delta = direction < 0 ? -1 : 1;

    // These are indices into manager.entries(), not entries. If the filter lets nothing through,
    // the arrows walk the whole library instead of going dead.
    auto list = manager.filteredIndices (view.search, view.category, view.scope);
    if (list.empty())
        list = manager.filteredIndices ({}, {}, PresetManager::Scope::all);

    PresetResult result;
    if (list.empty())
    {
        result = PresetResult::failure (ResultCode::notFound, "No presets to step through.");
    }
    else
    {
        const auto& entries = manager.entries();
        const auto currentKey = manager.currentKey();
        const int count = static_cast<int> (list.size());

        // Stays -1 when the current preset is not in the list, for instance because the filter
        // hides it.
        int position = -1;
        for (int i = count; --i >= 0;)
            if (entries[static_cast<size_t> (list[static_cast<size_t> (i)])].key == currentKey)
            {
                position = i;
                break;
            }

        // Adding count before the second modulo keeps a step back from the start positive: with
        // five presets, position 0 and delta -1 give (5 - 1) % 5 = 4. From outside the list, next
        // begins at the first preset and previous at the last.
        const int target = position >= 0 ? (count + (position + delta) % count) % count
                                         : (delta > 0 ? 0 : count - 1);
        // A copy: loading may rescan the list the entry lives in.
        const auto targetKey = entries[static_cast<size_t> (list[static_cast<size_t> (target)])].key;
        result = manager.loadPreset (targetKey);
    }

    // Sent for success and failure alike; the outcome itself is in the returned result.
    if (onStatus != nullptr)
        onStatus (result.message);
    // Shows the new preset at once instead of at the next tick.
    refresh();
    return result;
}

juce::String QuillmerePresetBar::filterText (const PresetFilter& v)
{
    // A search for " rap " in category Vocal with user scope becomes "FILTER: RAP, VOCAL, USER". A
    // search of spaces alone adds nothing, and with no parts the result is empty, which callers
    // take as no filter.
    juce::StringArray parts;
    if (v.search.trim().isNotEmpty())
        parts.add (v.search.trim());
    if (v.category.isNotEmpty())
        parts.add (v.category);
    if (v.scope == PresetManager::Scope::factory)
        parts.add ("factory");
    else if (v.scope == PresetManager::Scope::user)
        parts.add ("user");
    else if (v.scope == PresetManager::Scope::favourites)
        parts.add ("favourites");
    return parts.isEmpty() ? juce::String() : ("Filter: " + parts.joinIntoString (", ")).toUpperCase();
}

juce::Rectangle<float> QuillmerePresetBar::filterArea() const
{
    // Measured with the same font that paint uses for the tag; if the two differed, the filter
    // text could run into it. At width 200 the tag row is 156 wide, so a tag measuring 40 leaves
    // 108.
    const auto geo = geometry();
    if (shownFilter.isEmpty() || ! geo.showsTag())
        return {};
    // Left of the tag, with a gap.
    const auto tagWidth = shownTag.isEmpty() ? 0.0f : measureLine (shownTag, displayFont (9.5f, plainStyle, 0.3f)) + 8.0f;
    const auto row = geo.tagArea();
    return row.withWidth (std::max (0.0f, row.getWidth() - tagWidth));
}

void QuillmerePresetBar::clearFilter()
{
    // shownFilter can be up to one timer interval behind the filter, so both are checked before
    // deciding that there is nothing to clear.
    if (shownFilter.isEmpty() && filterText (view).isEmpty())
        return;
    view = PresetFilter {};
    if (onStatus != nullptr)
        onStatus ("Filter cleared: the arrows step through every preset.");
    refresh();
}

void QuillmerePresetBar::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto area = geo.nameArea();
    if (area.isEmpty())
        return;

    const auto frame = area.reduced (0.5f);
    g.setColour (withAlphaByte (palette::panel, 235));
    g.fillRoundedRectangle (frame, 4.0f);
    g.setColour (hovered ? withAlphaByte (palette::accent, 204) : palette::outline);
    g.drawRoundedRectangle (frame, 4.0f, 1.0f);

    const auto font = displayFont (14.0f);
    auto titleBox = geo.titleArea();
    // Room for the star is taken off before the name is squeezed, so a long name can't push the
    // star into the chevron.
    const auto starWidth = shownModified ? measureLine ("*", font) + 2.0f : 0.0f;
    g.setColour (palette::text);
    const auto drawn = detail::drawSqueezedText (g, shownName, titleBox.withTrimmedRight (starWidth), font,
                                                 juce::Justification::centredLeft, 1, 0.85f);
    if (shownModified)
    {
        g.setColour (palette::accent);
        g.setFont (font);
        // Placed from the right end and baseline that the name was really drawn with, since
        // squeezing may have changed both.
        g.drawSingleLineText ("*", juce::roundToInt (drawn.right + 1.0f), juce::roundToInt (drawn.baseline));
    }

    g.setColour (palette::textDim);
    detail::drawChevron (g, geo.chevronCentre(), detail::ChevronDirection::down);

    if (const auto box = filterArea(); ! box.isEmpty())
    {
        // The text, then a cross that clears the filter; a text too long for the
        // room keeps the word and the cross.
        const auto filterFont = displayFont (minimumTextHeight, plainStyle, 0.2f);
        // The 12 px kept back hold the cross: its centre sits 7 px after the text and its arms
        // reach 2.5 px further, so it ends at 9.5.
        const auto room = std::max (0.0f, box.getWidth() - 12.0f);
        const auto text = measureLine (shownFilter, filterFont) <= room ? shownFilter : juce::String ("FILTER");
        g.setColour (palette::accentLight);
        drawFittedLine (g, text, box.withWidth (room), filterFont, juce::Justification::centredLeft);
        const auto cx = box.getX() + std::min (room, measureLine (text, filterFont)) + 7.0f, cy = box.getCentreY();
        g.drawLine (cx - 2.5f, cy - 2.5f, cx + 2.5f, cy + 2.5f, 1.2f);
        g.drawLine (cx - 2.5f, cy + 2.5f, cx + 2.5f, cy - 2.5f, 1.2f);
    }

    if (geo.showsTag() && shownTag.isNotEmpty())
    {
        g.setColour (shownModified ? palette::accent : withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
        drawFittedLine (g, shownTag, geo.tagArea(), displayFont (9.5f, plainStyle, 0.3f),
                        juce::Justification::centredRight);
    }
}

// The step buttons have no text of their own. Their chevrons are drawn after the children, as
// anything from paint would lie beneath the buttons.
void QuillmerePresetBar::paintOverChildren (juce::Graphics& g)
{
    const auto geo = geometry();
    g.setColour (palette::textDim);
    detail::drawChevron (g, geo.previousButton().getCentre(), detail::ChevronDirection::left);
    detail::drawChevron (g, geo.nextButton().getCentre(), detail::ChevronDirection::right);
}

void QuillmerePresetBar::resized()
{
    const auto geo = geometry();
    previous.setBounds (geo.previousButton().toNearestInt());
    next.setBounds (geo.nextButton().toNearestInt());
}

void QuillmerePresetBar::mouseMove (const juce::MouseEvent& e)
{
    setHovered (geometry().nameArea().contains (e.position));
}

void QuillmerePresetBar::mouseExit (const juce::MouseEvent&)
{
    setHovered (false);
}

void QuillmerePresetBar::mouseUp (const juce::MouseEvent& e)
{
    // Both press and release must fall in the same area, so a drag that merely ends here does
    // nothing. The name row ends at y = 26 at the latest, where the tag row begins, so the two
    // areas can't overlap.
    const auto area = geometry().nameArea();
    if (area.contains (e.position) && area.contains (e.mouseDownPosition) && onOpen != nullptr)
        onOpen();
    else if (const auto filter = filterArea(); filter.contains (e.position) && filter.contains (e.mouseDownPosition))
        clearFilter();
}

void QuillmerePresetBar::setHovered (bool shouldBeHovered)
{
    // Mouse moves come in a stream; only a real change sets the cursor and repaints.
    if (shouldBeHovered == hovered)
        return;
    hovered = shouldBeHovered;
    setMouseCursor (hovered ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    requestRepaint();
}

void QuillmerePresetBar::requestRepaint()
{
    // Counts requests, not paints: the framework may merge several into one.
    ++repaints;
    repaint();
}
} // namespace tvn::quill
