/*
 * Lets the user pick a loudness target from fixed segments or type another number, and hands an
 * accepted choice to onChoose. A click and a typed number both become an optional target, pass
 * through show() and then go to the owner, which uses show() as well to display what it stores.
 * The last target is kept in shown, and showing tells whether the controls still reflect it.
 */
#include "ui/LearnPanelTarget.h"

#include "learn/LoudnessProposal.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <cmath>
#include <iterator>

namespace lirra::ui
{
const char* const LearnPanelTarget::caption = "Loudness target, LUFS";

namespace
{
// The segment of a target: 0 for off, -1 for a number that has none.
int segmentOf (std::optional<double> target) noexcept
{
    if (! target.has_value())
        return 0;
    // Choice i sits on segment i + 1, because segment 0 is Off. The 0.005 margin absorbs rounding
    // in stored decimals.
    for (size_t i = 0; i < std::size (learn::loudnessTargetChoices); ++i)
        if (std::abs (*target - learn::loudnessTargetChoices[i]) < 0.005)
            return static_cast<int> (i) + 1;
    return -1;
}

// A plain decimal only: "-16x", "--3" or "1.2.3" are no target.
std::optional<double> targetOfText (const juce::String& text)
{
    // The shape is checked first because getDoubleValue reads a leading number and ignores the
    // rest, so "-16x" would pass as -16.
    const bool plain = text.containsOnly ("-.0123456789") && text.lastIndexOfChar ('-') <= 0
                       && text.indexOfChar ('.') == text.lastIndexOfChar ('.') && text.containsAnyOf ("0123456789");
    return plain ? learn::validLoudnessTarget (text.getDoubleValue()) : std::nullopt;
}
} // namespace

LearnPanelTarget::LearnPanelTarget()
{
    segments.onSelect = [this] (int i) { segmentChosen (i); };
    number.setJustification (juce::Justification::centred);
    number.setInputRestrictions (6, "-.0123456789");
    number.setTextToShowWhenEmpty ("other", tvn::quill::palette::textDim);
    number.setSelectAllWhenFocused (true);
    number.onReturnKey = [this] { numberEntered(); };
    number.onFocusLost = [this] { numberEntered(); };
    // Clearing showing gets past the early return in show(), so the half-typed text is replaced
    // although the target is unchanged.
    number.onEscapeKey = [this] { showing = false; show (shown); };
    addAndMakeVisible (segments);
    addAndMakeVisible (number);
    show (std::nullopt);
}

void LearnPanelTarget::show (std::optional<double> target)
{
    if (showing && target == shown)
        return;
    showing = true;
    shown = target;
    const int segment = segmentOf (target);
    segments.setSelectedItem (segment);
    // A negative segment implies a value, since no target gives 0, so the dereference holds.
    number.setText (segment < 0 ? learn::loudnessTargetText (*target) : juce::String(), false);
}

void LearnPanelTarget::segmentChosen (int index)
{
    // The upper bound is inclusive because of Off: index 2 reads choice 1.
    if (index < 0 || index > static_cast<int> (std::size (learn::loudnessTargetChoices)))
        return;
    const auto target = index == 0 ? std::optional<double>()
                                   : std::optional<double> (learn::loudnessTargetChoices[static_cast<size_t> (index - 1)]);
    // Shown before it is reported, so an owner that answers with a different target has the last
    // word.
    show (target);
    if (onChoose)
        onChoose (target);
}

void LearnPanelTarget::numberEntered()
{
    const auto text = number.getText().trim();
    const auto target = targetOfText (text);
    if (! target.has_value())
    {
        // Back to what is stored: an empty field or a number that is no target changes nothing.
        showing = false;
        show (shown);
        return;
    }
    show (target);
    if (onChoose)
        onChoose (target);
}

void LearnPanelTarget::resized()
{
    segments.setBounds (0, pickerTop, pickerWidth, getHeight() - pickerTop);
    number.setBounds (fieldX, pickerTop, std::max (getWidth() - fieldX, 0), getHeight() - pickerTop);
}

void LearnPanelTarget::paint (juce::Graphics& g)
{
    tvn::quill::drawViewTitle (g, caption, { 0.0f, 0.0f, static_cast<float> (getWidth()), static_cast<float> (captionHeight) },
                               juce::Justification::centredLeft, 0.9f);
}
} // namespace lirra::ui
