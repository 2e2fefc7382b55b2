/*
 * Turns the state of a LearnSource into a page of text, list items and buttons. Timer ticks,
 * button clicks and list clicks lead to refresh, which pulls status and result, picks a view,
 * places the children and then builds a Content that is painted only from its stored copy. The
 * user's ticks live in a private copy of the result, replaced only when the source hands out a
 * different result object. Within refresh the order matters: the view decides the layout, and the
 * layout decides whether the picture can replace the summary text.
 */
#include "ui/LearnPanel.h"

#include "learn/ReportText.h"
#include "ui/LearnBar.h"
#include "ui/SystemReferenceFileChooser.h"
#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

namespace lirra::ui
{
using learn::LearnStatus;

// Ends in a colon because the length picker stands under it in the Ready view. The text box starts
// at y 42 and the picker at y 208, so a longer text has about 166 pixels before it meets the
// picker.
const char* const LearnPanel::readyText =
    "LIRRA listens to a representative passage of the vocal and proposes conservative EQ, de-essing and "
    "compression from what it measures. Nothing changes during the analysis, and nothing is applied until you "
    "choose APPLY.\n\nStart playback in the DAW, press LEARN, and let a typical section play. Choose how long to "
    "listen:";

const char* const LearnPanel::measuresText =
    "Level, peaks, crest factor and the spread of phrase levels (400 ms windows). The pitch range. The noise floor "
    "in the pauses. The long-term spectrum of the voice against a broad reference balance of close-miked vocals. "
    "Narrow peaks that stay at one frequency whatever the pitch, always (a fixed resonance) or only in some passages "
    "(one that rings now and then). Sibilant events: unvoiced, noise-like bursts with most of their energy above "
    "4 kHz, which bright sung vowels are not.\n\nWhat it proposes is deliberately small: EQ cuts of at most 3 dB and "
    "boosts of at most 1.5 dB, a high-pass only when there is rumble, de-essing only when sibilants were found, about "
    "1.5-4 dB of compression on louder phrases. Each proposal shows the measurement behind it. They are estimates "
    "from signal statistics, not a diagnosis; tick or untick them with ADJUST, and INTENSITY scales whatever you "
    "apply.";

const char* const LearnPanel::waitingText =
    "Waiting for audio. Start playback in the DAW; the analysis counts only audio that arrives.";

const char* const LearnPanel::listeningText =
    "Listening. The sound is not changed while LIRRA analyses. Press STOP to finish early (at least 3 s of voice "
    "are needed).";

// Appended straight to the result's note, so it brings its own blank line.
const char* const LearnPanel::failedSuffix = "\n\nPlay a longer or louder vocal passage and learn again.";

const char* const LearnPanel::intensityText =
    "INTENSITY scales every correction; at 0 % you hear your manual settings only. Knobs stay manual: the smart part "
    "is shown under them.";

const char* const LearnPanel::builtInReferenceName = "built-in balance";
const char* const LearnPanel::measuringReferenceText = "Measuring reference...";

// Stacks the boxes without gaps and returns none for a count of zero or less, which also keeps the
// division below valid.
std::vector<juce::Rectangle<float>> LearnPanel::Geometry::itemBoxes (int count) const
{
    std::vector<juce::Rectangle<float>> list;
    if (count <= 0)
        return list;
    // The room ends 8 above the button row and never goes negative, so a very low panel gives
    // boxes of zero height. At height 420 the row is at 372 and the room is 372 - 8 - 40 = 324:
    // six items get the full 54 each, eight get 40.5.
    const auto room = std::max (static_cast<float> (bottomRowY()) - 8.0f - itemsTop, 0.0f);
    const auto h = std::min (itemHeight, room / static_cast<float> (count));
    list.reserve (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
        list.emplace_back (rightX, itemsTop + static_cast<float> (i) * h, rightWidth(), h);
    return list;
}

// Maps any stored number to the nearest of the fixed choices, with the limits halfway between
// them: 14 shows as 10 s, 15 as 20 s, 25 as 30 s.
int LearnPanel::pickerIndexFor (double seconds) noexcept
{
    // Written as a negated comparison so that NaN, like zero and negative values, lands on "Until
    // stop".
    if (! (seconds > 0.0))
        return 3;
    if (seconds < 15.0)
        return 0;
    if (seconds < 25.0)
        return 1;
    return 2;
}

LearnPanel::LearnPanel (LearnSource& s) : source (s)
{
    apply.setLit (true);
    learn.setLit (true);

    picker.onSelect = [this] (int i) { lengthChosen (i); };
    textOrPicture.onSelect = [this] (int i) { resultShownAs (i); };
    // The spectrum lets clicks through to the panel beneath it.
    spectrum.setInterceptsMouseClicks (false, false);
    target.onChoose = [this] (std::optional<double> lufs)
    {
        source.setLearnLoudnessTarget (lufs);
        refresh();
    };
    learn.onClick = [this] { source.startLearn(); };
    stop.onClick = [this] { source.stopLearn(); };
    cancel.onClick = [this] { source.cancelLearn(); };
    apply.onClick = [this] { applyClicked(); };
    adjust.onClick = [this] { adjustClicked(); };
    discard.onClick = [this] { discardClicked(); };
    remove.onClick = [this] { removeClicked(); };
    loadReference.onClick = [this] { loadReferenceClicked(); };
    clearReference.onClick = [this] { clearReferenceClicked(); };

    // Added hidden; placeChildren, reached through the refresh below, decides which of them the
    // current view shows.
    for (auto* c : std::initializer_list<juce::Component*> { &picker, &target, &learn, &stop, &cancel, &apply, &adjust, &discard,
                                                             &remove, &loadReference, &clearReference, &textOrPicture, &spectrum })
        addChildComponent (c);

    // Fills the page before the first timer tick, so the panel has content from the start.
    refresh();
    startTimer (timerIntervalMs);
}

LearnPanel::~LearnPanel()
{
    // No tick may reach refresh once the members it uses are being destroyed.
    stopTimer();
}

void LearnPanel::lengthChosen (int index)
{
    if (index < 0 || index >= static_cast<int> (std::size (lengthChoices)))
        return;
    // "Until stop" is stored as 0, which pickerIndexFor maps back to the same segment.
    source.setLearnSeconds (lengthChoices[index]);
    // Recorded here so that the next refresh finds the picker already in step with the stored
    // length.
    shownPickerIndex = index;
    picker.setSelectedItem (index);
    requestRepaint();
}

void LearnPanel::resultShownAs (int index)
{
    // The choice is kept even while no picture can be shown; placeChildren and buildContent
    // combine it with pictureAvailable.
    pictureMode = index == 1;
    textOrPicture.setSelectedItem (index);
    refresh();
}

// Hands over the working copy with its current ticks, not the source's own result.
void LearnPanel::applyClicked()
{
    if (working != nullptr)
        source.applyRecommendation (*working);
    adjustMode = false;
    refresh();
}

void LearnPanel::adjustClicked()
{
    adjustMode = ! adjustMode;
    refresh();
}

void LearnPanel::discardClicked()
{
    source.discardLearnResult();
    adjustMode = false;
    refresh();
}

void LearnPanel::removeClicked()
{
    source.clearSmartCorrection();
    refresh();
}

void LearnPanel::setReferenceChooser (std::unique_ptr<ReferenceFileChooser> chooser)
{
    referenceChooser = std::move (chooser);
}

void LearnPanel::loadReferenceClicked()
{
    // Created on first use and kept, unless setReferenceChooser has supplied another one before.
    if (referenceChooser == nullptr)
        referenceChooser = std::make_unique<SystemReferenceFileChooser>();
    // The chooser belongs to the panel and closes unanswered with it.
    referenceChooser->chooseReference ([this] (const juce::File& file)
                                       {
                                           // An empty file means that nothing was chosen. In that
                                           // case, or when loading does not begin, an earlier
                                           // refusal stays on show.
                                           if (file == juce::File() || ! source.loadLearnReference (file))
                                               return;
                                           refusal.clear();
                                           refresh();
                                       });
}

void LearnPanel::clearReferenceClicked()
{
    source.clearLearnReference();
    refusal.clear();
    refresh();
}

// Takes a finished measurement: the new reference is installed by the
// processor; a refusal keeps the old one and is shown under its name.
void LearnPanel::followReferenceLoad()
{
    // Kept as a member because the button states and the reference line read it later in the same
    // refresh.
    referenceLoading = source.isReferenceLoading();
    if (referenceLoading)
        return;
    const auto outcome = source.finishReferenceLoad();
    // Without a finished outcome the last refusal stays. A finished one either clears it, when
    // there is a profile, or replaces it with the message.
    if (outcome.ready)
        refusal = outcome.profile != nullptr ? juce::String() : outcome.message;
}

// Runs on each tick and after most clicks, so it must be cheap and harmless to repeat: with an
// unchanged source it keeps the ticks and requests no repaint.
void LearnPanel::refresh()
{
    followReferenceLoad();

    const auto s = source.learnStatus();
    const auto result = source.learnResult();
    shownStatus = s;

    // Compares object identity, not contents. Holding the shared pointer keeps the old object
    // alive, so a new result cannot turn up at the same address and be missed.
    if (result != resultKey)
    {
        // A new target prices the same analysis again: what was ticked stays ticked.
        const auto analysis = source.learnAnalysis();
        auto next = result != nullptr ? std::make_unique<learn::Recommendation> (*result) : nullptr;
        // Ticks carry over only when both results come from the same analysis object; a null
        // analysis never counts as the same.
        if (next != nullptr && working != nullptr && analysis != nullptr && analysis == analysisKey)
        {
            bool leftOut = false;
            for (auto& p : next->proposals)
            {
                // Matched by kind and index rather than by list position, since the new list may
                // differ in length or order. A proposal without a match keeps the tick it came
                // with.
                const auto same = std::find_if (working->proposals.begin(), working->proposals.end(),
                                                [&p] (const learn::Proposal& q) { return q.kind == p.kind && q.index == p.index; });
                if (same != working->proposals.end())
                    p.included = same->included;
                // An unticked output gain does not count as left out, in line with mouseDown,
                // which does not price again when that tick changes.
                leftOut = leftOut || (! p.included && p.kind != learn::ProposalKind::OutputGain);
            }
            // The new result was measured with every proposal.
            if (leftOut)
                source.priceLoudness (*next);
        }
        else
        {
            // Another analysis, or none, starts afresh: its own ticks and no Adjust mode.
            adjustMode = false;
        }
        resultKey = result;
        analysisKey = analysis;
        // Destroys the previous copy, so a pointer obtained earlier from workingCopy() is no
        // longer valid.
        working = std::move (next);
    }

    // Proposals is chosen only with a non-null working copy. Both are changed only in this method,
    // and placeChildren and buildContent rely on that when they dereference it unchecked.
    switch (s)
    {
        case LearnStatus::Busy:        shownView = View::Busy; break;
        case LearnStatus::ResultReady: shownView = working != nullptr && working->ok ? View::Proposals : View::Failed; break;
        case LearnStatus::Applied:     shownView = View::Applied; break;
        case LearnStatus::Ready:       shownView = View::Ready; break;
    }
    if (shownView != View::Proposals)
        adjustMode = false;

    // Follows a length changed outside the panel. The index starts at -1, so the first refresh
    // always sets the picker.
    if (const auto index = pickerIndexFor (source.learnSeconds()); index != shownPickerIndex)
    {
        shownPickerIndex = index;
        picker.setSelectedItem (index);
    }

    target.show (source.learnLoudnessTarget());
    // Must come before buildContent, which reads the pictureAvailable flag set here.
    placeChildren();

    // Built in full each time and compared with what is shown; only a difference leads to a
    // repaint.
    auto next = buildContent();
    if (next != shown)
    {
        // A paragraph that did not change keeps its layout.
        for (size_t i = 0; i < next.paragraphs.size() && i < shown.paragraphs.size(); ++i)
            if (next.paragraphs[i] == shown.paragraphs[i])
                next.paragraphs[i] = shown.paragraphs[i];
        shown = std::move (next);
        requestRepaint();
    }
}

// Sets visibility, position and enabled state from shownView. Called by refresh and by resized, so
// it must work from the stored state alone, whatever the view was before.
void LearnPanel::placeChildren()
{
    const auto geo = geometry();
    const auto v = shownView;
    const bool proposals = v == View::Proposals;
    const bool again = v == View::Failed || v == View::Applied;

    picker.setVisible (v == View::Ready || again);
    picker.setBounds (v == View::Ready ? geo.pickerAbove() : geo.pickerBelow());

    target.setVisible (v == View::Ready || proposals);
    target.setBounds (v == View::Ready ? geo.targetAbove() : geo.targetBelow());

    learn.setVisible (v == View::Ready || again);
    learn.setText (again ? "Learn again" : "Learn");
    learn.setBounds (geo.learnButton());

    stop.setVisible (v == View::Busy);
    stop.setBounds (geo.stopButton());
    cancel.setVisible (v == View::Busy);
    cancel.setBounds (geo.cancelButton());

    // Apply needs at least one ticked proposal; with all of them left out it stays visible but
    // disabled.
    bool anyIncluded = false;
    if (working != nullptr)
        for (const auto& p : working->proposals)
            anyIncluded = anyIncluded || p.included;
    apply.setVisible (proposals);
    apply.setEnabled (proposals && anyIncluded);
    apply.setBounds (geo.resultButton (0));

    adjust.setVisible (proposals);
    adjust.setText (adjustMode ? "Done" : "Adjust");
    adjust.setBounds (geo.resultButton (1));

    discard.setVisible (proposals || v == View::Failed);
    discard.setBounds (geo.resultButton (2));

    remove.setVisible (v == View::Applied);
    remove.setBounds (geo.removeButton());

    // The picture needs the reference the result was learned against: the
    // built-in balance, or the processor's reference while it is still that one.
    pictureAvailable = false;
    if (proposals)
    {
        auto reference = source.learnReference();
        // A reference with another name is dropped. For a result learned with "A" while "B" is now
        // loaded there is no picture; for one with an empty name the picture is shown with a null
        // reference, the built-in case.
        if (reference != nullptr && reference->name != working->referenceName)
            reference = nullptr;
        pictureAvailable = working->referenceName.isEmpty() || reference != nullptr;
        if (pictureAvailable)
            spectrum.show (working->measurements.spectrumDb, std::move (reference));
    }
    textOrPicture.setVisible (pictureAvailable);
    textOrPicture.setBounds (geo.resultSwitch());
    spectrum.setVisible (pictureAvailable && pictureMode);
    spectrum.setBounds (geo.picture());

    // The same condition as the one for the reference line in buildContent; the two must change
    // together, or buttons and line part.
    const bool referenceShown = v == View::Ready || v == View::Failed;
    loadReference.setVisible (referenceShown);
    loadReference.setEnabled (! referenceLoading);
    loadReference.setBounds (geo.loadReferenceButton());
    clearReference.setVisible (referenceShown);
    clearReference.setEnabled (! referenceLoading && source.learnReference() != nullptr);
    clearReference.setBounds (geo.clearReferenceButton());

    // Stays zero in views without a list, which empties the boxes and leaves nothing to draw or
    // click.
    int count = 0;
    if (proposals)
        count = static_cast<int> (working->proposals.size());
    else if (v == View::Applied)
        count = source.appliedReport().titles.size();
    boxes = geo.itemBoxes (count);
}

// Reads the source and the stored state but changes neither, so both refresh and resized can call
// it.
LearnPanel::Content LearnPanel::buildContent() const
{
    const auto geo = geometry();
    Content c;
    // A failed analysis still has the status ResultReady, so its heading takes the bar's word for
    // failure instead of the status text.
    c.heading = juce::String ("Learn  /  ")
                + (shownView == View::Failed ? juce::String (LearnBar::failedWord) : learn::learnStatusText (shownStatus));

    switch (shownView)
    {
        case View::Ready:
            c.paragraphs.emplace_back (readyText, geo.left (0.0f, 190.0f), 12.0f, 0.85f);
            c.rightHeading = "What LEARN measures";
            c.paragraphs.emplace_back (measuresText, geo.right (330.0f), 12.0f, 0.75f);
            break;

        case View::Busy:
        {
            const auto length = source.captureLength();
            c.figure << learn::fixed (source.capturedSeconds(), 1);
            // Without a positive length there is no total to show, and the figure gives the
            // captured seconds alone.
            if (length > 0.0)
                c.figure << " / " << learn::rounded (length);
            c.figure << " s";
            c.figureLine << "Voice detected " << learn::fixed (source.voiceSeconds(), 1) << " s  /  level "
                         << learn::fixed (source.captureLevelDb(), 1) << " dBFS";
            // More than a second without audio switches to the waiting text; it switches back once
            // audio arrives again.
            c.paragraphs.emplace_back (source.secondsSinceAudio() > 1.0 ? waitingText : listeningText, geo.busyText(), 12.0f,
                                       0.85f);
            break;
        }

        case View::Proposals:
            // The spectrum takes the summary's rectangle, so only one of them is present. The flag
            // is part of the comparison in refresh.
            c.picture = pictureMode && pictureAvailable;
            if (! c.picture)
                c.paragraphs.emplace_back (learn::summaryText (*working), geo.summary(), 11.5f, 0.8f);
            if (working->note.isNotEmpty())
                c.paragraphs.emplace_back (working->note, geo.left (Geometry::lowerBlockOffset, 60.0f), 11.5f, 0.9f);
            c.rightHeading = adjustMode ? "Adjust  /  click a proposal to include or leave it out"
                                        : "Proposals (measured, conservative)";
            // Items keep the order of the working proposals, which lets mouseDown use a box's
            // index as a proposal's index.
            for (const auto& p : working->proposals)
                c.items.push_back ({ p.title, p.detail, p.reason, p.included });
            c.checkBoxes = adjustMode;
            break;

        case View::Failed:
            // The working copy may be null here, unlike in the Proposals view.
            c.paragraphs.emplace_back ((working != nullptr ? working->note : juce::String ("No result.")) + failedSuffix,
                                       geo.left (0.0f, 160.0f), 12.0f, 0.85f);
            break;

        case View::Applied:
        {
            const auto report = source.appliedReport();
            c.paragraphs.emplace_back (report.summary, geo.left (0.0f, 220.0f), 11.5f, 0.8f);
            c.paragraphs.emplace_back (intensityText, geo.left (Geometry::lowerBlockOffset, 60.0f), 11.0f, 0.65f);
            c.rightHeading = "Applied corrections";
            // Titles, details and reasons are read by the same index. Applied items are marked
            // included, and the check boxes stay off.
            for (int i = 0; i < report.titles.size(); ++i)
                c.items.push_back ({ report.titles[i], report.details[i], report.reasons[i], true });
            break;
        }
    }
    if (shownView == View::Ready || shownView == View::Failed)
    {
        juce::String line;
        // While a measurement runs, its text replaces both the name and any refusal.
        if (referenceLoading)
            line = measuringReferenceText;
        else
        {
            const auto profile = source.learnReference();
            line << "Reference: " << (profile != nullptr ? profile->name : juce::String (builtInReferenceName));
            if (refusal.isNotEmpty())
                line << "\nNot loaded: " << refusal;
        }
        c.reference = Paragraph (line, geo.referenceLine(), 10.0f, 0.85f);
    }
    return c;
}

void LearnPanel::resized()
{
    // Same order as in refresh: the boxes and pictureAvailable first, then the content that
    // depends on them.
    placeChildren();
    // The text boxes follow the size too.
    shown = buildContent();
}

// Draws from the stored content and boxes without asking the source, so a repaint between ticks
// shows one consistent state.
void LearnPanel::paint (juce::Graphics& g)
{
    tvn::quill::drawPanelFrame (g, getLocalBounds().toFloat(), 1.0f);

    const auto geo = geometry();
    const auto left = juce::Justification::centredLeft;

    tvn::quill::drawViewTitle (g, shown.heading, geo.heading(), left, 1.0f);
    if (shown.rightHeading.isNotEmpty())
        tvn::quill::drawViewTitle (g, shown.rightHeading, geo.rightHeading(), left, 1.0f);

    if (shown.figure.isNotEmpty())
    {
        g.setColour (tvn::quill::palette::text);
        tvn::quill::drawFittedLine (g, shown.figure, geo.figure(),
                                    tvn::quill::displayFont (34.0f, tvn::quill::plainStyle, 0.05f), left);
        tvn::quill::drawViewTitle (g, shown.figureLine, geo.figureLine(), left, 0.9f);
    }

    for (const auto& p : shown.paragraphs)
        p.draw (g);
    if (shown.reference.text().isNotEmpty())
        shown.reference.draw (g);

    // Items and boxes are built in separate steps, so the loop is bounded by both sizes.
    for (size_t i = 0; i < shown.items.size() && i < boxes.size(); ++i)
        shown.items[i].paint (g, boxes[i], shown.checkBoxes);
}

void LearnPanel::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on the list count only in Adjust mode.
    if (! adjustMode || working == nullptr)
        return;
    for (size_t i = 0; i < boxes.size() && i < working->proposals.size(); ++i)
        if (boxes[i].contains (e.position))
        {
            // Changes the private copy only; the source sees the ticks when the copy is passed to
            // priceLoudness or applyRecommendation.
            auto& included = working->proposals[i].included;
            included = ! included;
            // The loudness after the proposals depends on which are included.
            if (working->proposals[i].kind != learn::ProposalKind::OutputGain && working->loudnessMeasured
                && source.learnLoudnessTarget().has_value())
                source.priceLoudness (*working);
            refresh();  // the changed tick repaints
            return;
        }
}
} // namespace lirra::ui
