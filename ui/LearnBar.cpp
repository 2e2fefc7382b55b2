/*
 * Shows how a Learn run is going and lets the user start or stop it. refresh polls the source and
 * turns its status into a text line, a progress fraction and a failed flag, storing them only when
 * something differs from what is shown. paint draws the line and the bar from those stored values,
 * so they change only through refresh. The same geometry places the children, the painted areas
 * and the clickable area, so they stay in step.
 */
#include "ui/LearnBar.h"

#include "learn/ReportText.h"
#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <cmath>
#include <utility>

namespace lirra::ui
{
namespace palette = tvn::quill::palette;
using learn::LearnStatus;

LearnBar::LearnBar (LearnSource& s)
    : source (s), intensity (s.parameters(), "intensity", "Intensity")
{
    button.onClick = [this] { buttonClicked(); };
    addAndMakeVisible (button);
    addAndMakeVisible (intensity);
    // Fills in the text and the button before the first timer tick.
    refresh();
    startTimer (timerIntervalMs);
}

LearnBar::~LearnBar()
{
    // No tick can then arrive while the members are being destroyed.
    stopTimer();
}

void LearnBar::buttonClicked()
{
    // The source's present status decides, not the button's caption, which is only as recent as
    // the last refresh.
    if (source.learnStatus() == LearnStatus::Busy)
        source.stopLearn();
    else
        source.startLearn();
    // Runs after a stop as well as after a start.
    if (onOpen != nullptr)
        onOpen();
}

juce::String LearnBar::proposalsLine (int count)
{
    return juce::String (count) + (count == 1 ? " proposal to review" : " proposals to review");
}

juce::String LearnBar::correctionsLine (int count)
{
    return juce::String (count) + (count == 1 ? " correction x intensity" : " corrections x intensity");
}

void LearnBar::refresh()
{
    const auto s = source.learnStatus();
    juce::String text;
    // Negative means no progress bar; 0 is a real value and shows an empty track.
    float fraction = -1.0f;
    bool failed = false;

    switch (s)
    {
        case LearnStatus::Busy:
        {
            const auto captured = source.capturedSeconds();
            const auto length = source.captureLength();
            // After more than a second without audio the notice replaces the counters, but the bar
            // below keeps its progress.
            if (source.secondsSinceAudio() > 1.0)
            {
                text = "Waiting for audio";
            }
            else
            {
                text << learn::fixed (captured, 1) << (length > 0.0 ? " / " + learn::rounded (length) + " s" : " s")
                     << "  voice " << learn::fixed (source.voiceSeconds(), 1) << " s";
            }
            // Without a length there is nothing to divide by, so the bar stays hidden and the text
            // shows only the seconds captured.
            if (length > 0.0)
                fraction = static_cast<float> (captured / length);
            break;
        }
        case LearnStatus::ResultReady:
        {
            const auto result = source.learnResult();
            // A missing result and one that is not ok are shown alike.
            if (result != nullptr && result->ok)
            {
                text = proposalsLine (static_cast<int> (result->proposals.size()));
            }
            else
            {
                text = "Not enough audio";
                failed = true;
            }
            break;
        }
        case LearnStatus::Applied:
            text = correctionsLine (source.appliedReport().titles.size());
            break;
        case LearnStatus::Ready:
            text = "Play the vocal, then learn";
            break;
    }

    const bool busy = s == LearnStatus::Busy;
    button.setText (busy ? "Stop" : "Learn");
    button.setLit (! busy);

    // A bar appearing or vanishing counts as a move, and so does a change above 0.002. The
    // comparison is with the last stored fraction, so small steps add up: from 0.500, 0.501 alone
    // asks for nothing, but 0.503 does.
    const bool progressMoved = (fraction < 0.0f) != (shownProgress < 0.0f) || std::abs (fraction - shownProgress) > 0.002f;
    // shownOnce forces the first pass through, even if the status happens to equal the member's
    // initial value.
    if (! shownOnce || s != shownStatus || text != shownLine || progressMoved || failed != shownFailed)
    {
        shownOnce = true;
        shownStatus = s;
        shownFailed = failed;
        shownLine = text;
        shownProgress = fraction;
        // Comes after the stores, as paint reads them.
        requestRepaint();
    }
}

void LearnBar::resized()
{
    const auto geo = geometry();
    button.setBounds (geo.button());
    intensity.setBounds (geo.intensity());
}

void LearnBar::paint (juce::Graphics& g)
{
    tvn::quill::drawPanelFrame (g, getLocalBounds().toFloat(), 1.0f);

    const auto geo = geometry();
    const auto left = juce::Justification::centredLeft;

    // A failed analysis is not lit like a result.
    g.setColour (shownStatus == LearnStatus::Ready ? palette::textDim : shownFailed ? palette::text : palette::accentLight);
    // A long word gives up its letter spacing, then half a pixel of size, before it shrinks.
    const auto word = statusWord().toUpperCase();
    auto wordFont = tvn::quill::displayFont (9.5f, tvn::quill::boldStyle, 0.14f);
    // Each round measures the current font before replacing it, so the loop stops at the first
    // that fits. The last one is not measured; drawFittedLine deals with a word still too long.
    for (const auto& [height, kerning] : { std::pair { 9.5f, 0.0f }, std::pair { tvn::quill::minimumTextHeight, 0.0f } })
    {
        if (tvn::quill::measureLine (word, wordFont) <= geo.statusArea().getWidth())
            break;
        wordFont = tvn::quill::displayFont (height, tvn::quill::boldStyle, kerning);
    }
    tvn::quill::drawFittedLine (g, word, geo.statusArea(), wordFont, left);

    g.setColour (tvn::quill::withAlphaByte (palette::textDim, 230));
    tvn::quill::drawFittedLine (g, shownLine, geo.lineArea(), tvn::quill::displayFont (9.0f, tvn::quill::plainStyle, 0.1f),
                                left);

    if (shownProgress >= 0.0f)
    {
        g.setColour (palette::track);
        // The track goes first so that the bar covers its filled part.
        g.fillRect (geo.track());
        g.setColour (palette::accentLight);
        g.fillRect (geo.progressBar (shownProgress));
    }
}

void LearnBar::mouseDown (const juce::MouseEvent& e)
{
    // onOpen may be unset, and calling an empty function would throw.
    if (geometry().openArea().contains (e.position) && onOpen != nullptr)
        onOpen();
}
} // namespace lirra::ui
