/*
 * Places the browser's child controls and paints the background, headers, dividers and right-hand
 * pane around them. Both jobs take their rectangles from geometry(), so a painted text and the
 * control beside it follow the same layout. Painting goes from the body outwards to the headers,
 * then to the detail pane, where currentMode chooses between the shown preset's details and a
 * dialog, with the status text last. Text whose area lies outside the clip is mostly skipped,
 * since the browser is repainted often.
 */
#include "quillkit/QuillmerePresetBrowser.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"
#include "quillkit/PresetDrawing.h"

#include <algorithm>

// Where the controls go and what the browser paints around them.
namespace tvn::quill
{
using tvn::presets::PresetKind;

void QuillmerePresetBrowser::resized()
{
    const auto geo = geometry();
    searchEditor.setBounds (geo.searchField());
    // As in refreshList, the scope buttons are addressed by number, so Geometry must count them in
    // the order of the Button values.
    for (int scope = 0; scope < 4; ++scope)
        button (static_cast<Button> (scope)).setBounds (geo.scopeButton (scope));
    button (Button::close).setBounds (geo.closeButton());

    categoryListView.setBounds (geo.categoryList());
    presetListView.setBounds (geo.presetList());

    // The order of this array is the order on screen: the position in it, not the Button value, is
    // what actionButton receives.
    const Button actions[] = { Button::save, Button::saveAs, Button::rename, Button::remove, Button::importPreset,
                               Button::exportPreset };
    for (int i = 0; i < 6; ++i)
        button (actions[i]).setBounds (geo.actionButton (i));
    // The dialog's buttons and fields get their bounds along with the rest, without a look at
    // currentMode.
    button (Button::restore).setBounds (geo.restoreButton());
    button (Button::confirm).setBounds (geo.confirmButton());
    button (Button::cancel).setBounds (geo.cancelButton());

    nameEditor.setBounds (geo.nameField());
    categoryCombo.setBounds (geo.categoryBox());
    descriptionEditor.setBounds (geo.descriptionField());
}

void QuillmerePresetBrowser::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto w = static_cast<float> (getWidth());
    // The views under the browser keep repainting, and the browser over them with
    // each; only what lies in the region being painted is laid out.
    const auto clip = g.getClipBounds();

    // The body stops 3 px short of the bottom so its shadow shows below it. The shadow
    // is filled only along the bottom, where the body does not cover it, and the body's
    // flat middle as a rectangle: both are far cheaper than whole rounded fills.
    const auto body = getLocalBounds().withTrimmedBottom (3);
    {
        // The saved state ends with this block, so the narrow clip does not cut off what is
        // painted after it.
        const juce::Graphics::ScopedSaveState saved (g);
        // For a height of 300 the body ends at 297 and the clip starts at 289, which leaves an 11
        // px strip. That covers the shadow's lower corners and the 3 px by which it shows below
        // the body.
        g.reduceClipRegion (getLocalBounds().withTop (std::max (0, body.getBottom() - 8)));
        g.setColour (withAlphaFactor (juce::Colours::black, 0.5f));
        g.fillRoundedRectangle (body.toFloat().translated (0.0f, 3.0f), 6.0f);
    }
    g.setColour (withAlphaByte (palette::background, 251));
    // The 6 px taken off the top and bottom equal the corner radius, so this plain rectangle stays
    // clear of the rounded corners. Change the two together.
    const auto middle = body.reduced (0, 6);
    g.fillRect (middle);
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The fill colour is slightly translucent, so painting the middle a second time would make
        // it denser than the edges; only the top and bottom bands are left to fill.
        g.excludeClipRegion (middle);
        g.fillRoundedRectangle (body.toFloat(), 6.0f);
    }
    g.setColour (palette::outline);
    // Half a pixel inwards, the 1 px outline covers whole pixels instead of blurring across two.
    g.drawRoundedRectangle (body.toFloat().reduced (0.5f), 6.0f, 1.0f);

    g.setColour (palette::divider);
    // The width is held at 0 when the browser is narrower than its two margins, as it can be
    // before it gets its bounds.
    g.fillRect (juce::Rectangle<float> (Geometry::margin, Geometry::topRowHeight,
                                        std::max (0.0f, w - 2.0f * Geometry::margin), 1.0f));
    const auto dividerHeight = static_cast<float> (geo.listBottom() - Geometry::headerTop);
    g.fillRect (juce::Rectangle<float> (static_cast<float> (geo.presetDividerX()), Geometry::headerTop, 1.0f,
                                        dividerHeight));
    g.fillRect (juce::Rectangle<float> (static_cast<float> (geo.detailDividerX()), Geometry::headerTop, 1.0f,
                                        dividerHeight));

    const auto headerFont = displayFont (9.5f, plainStyle, 0.3f);
    g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    if (clip.intersects (geo.categoryHeader()))
        drawFittedLine (g, "CATEGORY", geo.categoryHeader().toFloat(), headerFont, juce::Justification::centredLeft);
    if (clip.intersects (geo.presetHeader()))
    {
        // The count is of the rows after filtering, not of all presets. Only 1 takes the singular,
        // so an empty list reads "0 PRESETS".
        const auto count = static_cast<int> (listed.size());
        drawFittedLine (g, juce::String (count) + (count == 1 ? " PRESET" : " PRESETS"),
                        geo.presetHeader().toFloat(), headerFont, juce::Justification::centredLeft);
    }

    // Everything painted from here on belongs to the detail pane, so a repaint of the lists alone
    // ends here. Anything added outside that pane has to go above this line.
    if (! clip.intersects (geo.detailPane()))
        return;

    if (currentMode == BrowserMode::browse)
        paintDetail (g, geo);
    else
        paintDialog (g, geo);

    // The band is asked for by mode, since the status text has a different place in a dialog than
    // while browsing.
    const auto band = geo.statusBand (currentMode == BrowserMode::browse);
    if (statusText.isNotEmpty() && clip.intersects (band))
    {
        g.setColour (statusError ? palette::accentLight : palette::textDim);
        detail::drawSqueezedText (g, statusText, band.toFloat(), displayFont (12.0f),
                                  juce::Justification::centredLeft, 3, 0.9f);
    }
}

// Paints the preset that shownEntry picks, and leaves the pane empty when there is none. The kind
// decides the heading, the text used when nothing is described, and whether an author is named.
void QuillmerePresetBrowser::paintDetail (juce::Graphics& g, const Geometry& geo)
{
    const auto* entry = shownEntry();
    if (entry == nullptr)
        return;
    const bool user = entry->kind == PresetKind::user;
    const auto& info = entry->info;

    g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    drawFittedLine (g, user ? "USER PRESET" : "FACTORY PRESET", geo.detailKind().toFloat(),
                    displayFont (9.5f, plainStyle, 0.3f), juce::Justification::centredLeft);

    g.setColour (palette::text);
    detail::drawSqueezedText (g, info.name, geo.detailName().toFloat(), displayFont (19.0f),
                              juce::Justification::centredLeft, 1, 0.75f);

    if (info.category.isNotEmpty())
    {
        g.setColour (palette::accent);
        drawFittedLine (g, info.category.toUpperCase(), geo.detailCategory().toFloat(),
                        displayFont (9.5f, plainStyle, 0.25f), juce::Justification::centredLeft);
    }

    // The wrapped text is built and laid out only when its own area is being painted.
    if (! g.getClipBounds().intersects (geo.detailText()))
        return;

    juce::AttributedString block;
    block.setWordWrap (juce::AttributedString::byWord);
    block.setJustification (juce::Justification::topLeft);
    if (info.description.isEmpty() && info.intendedUse.isEmpty())
    {
        block.append (user ? "Your preset." : "Starting point with the default settings.", displayFont (13.0f),
                      palette::textDim);
    }
    else
    {
        if (info.description.isNotEmpty())
            block.append (info.description, displayFont (13.0f), palette::textDim);
        // The line break is added only after a description. "Warm" with the use "Pads" gives
        // "Warm" and "Use: Pads" on two lines; without the description the block starts at "Use:
        // Pads".
        if (info.intendedUse.isNotEmpty())
            block.append ((info.description.isNotEmpty() ? "\nUse: " : "Use: ") + info.intendedUse,
                          displayFont (12.5f), palette::textDim);
    }
    // Can start with a line break without a check, because one of the branches above has always
    // put text into the block.
    if (user && info.author.isNotEmpty())
        block.append ("\nBy " + info.author, displayFont (12.0f), palette::textDim);

    detail::drawTextBlock (g, block, geo.detailText().toFloat());
}

void QuillmerePresetBrowser::paintDialog (juce::Graphics& g, const Geometry& geo)
{
    // The last branch takes every mode not named before it, so a new mode would get the save title
    // until it has a case of its own.
    const char* title = currentMode == BrowserMode::rename      ? "RENAME USER PRESET"
                        : currentMode == BrowserMode::remove    ? "DELETE USER PRESET"
                        : currentMode == BrowserMode::overwrite ? "OVERWRITE USER PRESET"
                                                                : "SAVE AS NEW USER PRESET";
    g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    drawFittedLine (g, title, geo.dialogTitle().toFloat(), displayFont (9.5f, plainStyle, 0.3f),
                    juce::Justification::centredLeft);

    // Only these two modes ask a question, so dialogMessage is not painted in the others.
    if ((currentMode == BrowserMode::remove || currentMode == BrowserMode::overwrite)
        && g.getClipBounds().intersects (geo.dialogText()))
    {
        juce::AttributedString question;
        question.setWordWrap (juce::AttributedString::byWord);
        question.append (dialogMessage, displayFont (14.0f), palette::text);
        detail::drawTextBlock (g, question, geo.dialogText().toFloat());
    }
}
} // namespace tvn::quill
