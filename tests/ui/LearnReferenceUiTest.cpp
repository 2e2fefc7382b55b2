/*
 * Drives a LearnPanel through loading, refusing, clearing and restoring a reference recording, and
 * checks its text, buttons and drawn picture. The fixture writes test recordings into a temporary
 * folder and gives the panel a chooser that keeps the callback instead of opening a dialog. A test
 * then presses the button, answers the callback through choose(), and runs the message loop in
 * waitForMeasurement() until processor and panel have both moved on. The panel reads from the
 * fixture's processor, so it has to be destroyed before that processor is. The spectrum view is
 * also tested without the fixture, by looking for coloured pixels at positions its own axes give.
 */
#include "support/AnalysisSignals.h"
#include "learn/BalanceRanges.h"
#include "learn/ReportText.h"
#include "learn/SemitoneBands.h"
#include "support/GuiTesting.h"
#include "ui/LearnSpectrumView.h"
#include "ui/LearnTesting.h"
#include "ui/RenderChecks.h"
#include "quillkit/Palette.h"
#include "ui/ReferenceFileChooser.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace lirra::test;
using lirra::ui::LearnPanel;

namespace
{
// Holds the panel's request until the test answers it.
struct AnsweringChooser : lirra::ui::ReferenceFileChooser
{
    // Stays set after it has been called, so a press that never reached the chooser would leave
    // the previous request's callback here.
    Callback pending;
    // Lets choose() prove that its press made a new request before it calls pending.
    int requests = 0;
    void chooseReference (Callback callback) override
    {
        pending = std::move (callback);
        ++requests;
    }
};

// Writes the samples as a mono 24-bit WAV at learnRate. A failed ASSERT returns from this helper
// alone: the test is marked as failed, but SetUp() carries on with the next file.
void writeWav (const juce::File& target, const std::vector<float>& samples)
{
    // A FileOutputStream opens an existing file at its end, so old content would otherwise stay in
    // front of the new header.
    target.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream and completes the header when it is destroyed, so the file
    // is ready to be read once this function has returned.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (target), learnRate, 1, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    const float* channels[] { samples.data() };
    ASSERT_TRUE (writer->writeFromFloatArrays (channels, 1, static_cast<int> (samples.size())));
}

// Adds a folder of recordings and a panel to LearnUi, which supplies the processor. SetUp() and
// TearDown() mirror each other: the base is set up first and torn down last.
struct LearnReferenceUi : LearnUi
{
    // Used for its unique path, at which SetUp() creates a directory. It must be declared before
    // folder, which is initialised from it.
    juce::TemporaryFile folderFile;
    juce::File folder = folderFile.getFile();
    // Not owned: the panel receives the object in SetUp(), so this pointer must not be used once
    // the panel has been reset.
    AnsweringChooser* chooser = nullptr;
    std::unique_ptr<LearnPanel> panel;

    void SetUp() override
    {
        LearnUi::SetUp();
        ASSERT_TRUE (folder.createDirectory());
        VoicePlan plan;
        plan.seconds = 60.0;  // long enough to be seen measuring
        writeWav (folder.getChildFile ("liked.wav"), vocalPassage (plan));
        // Below the 3 s of vocal signal that the refusal message asks for.
        plan.seconds = 2.0;
        writeWav (folder.getChildFile ("short.wav"), vocalPassage (plan));
        // Six seconds is well over the 3 s minimum, so the refusal has to come from the silence
        // and not from the length.
        writeWav (folder.getChildFile ("silent.wav"), std::vector<float> (static_cast<size_t> (learnRate * 6), 0.0f));
        // Plain text under a .wav name, so the extension alone cannot tell that it is no
        // recording.
        folder.getChildFile ("notes.wav").replaceWithText ("not audio");

        panel = std::make_unique<LearnPanel> (sources());
        auto owned = std::make_unique<AnsweringChooser>();
        chooser = owned.get();
        panel->setReferenceChooser (std::move (owned));
        panel->setSize (968, 410);
    }
    void TearDown() override
    {
        // The panel goes before LearnUi::TearDown() destroys the processor it follows.
        panel.reset();
        folder.deleteRecursively();
        LearnUi::TearDown();
    }

    // Presses Load reference... and answers the dialog with a file (empty: cancelled).
    void choose (const juce::String& name)
    {
        // Calling onClick directly would work on a disabled button too, so the enabled state a
        // real click depends on is checked here.
        ASSERT_TRUE (panel->loadReferenceButton().isEnabled());
        const auto before = chooser->requests;
        panel->loadReferenceButton().onClick();
        ASSERT_EQ (chooser->requests, before + 1);
        chooser->pending (name.isEmpty() ? juce::File() : folder.getChildFile (name));
    }
    // The panel's own timer takes the outcome.
    void waitForMeasurement()
    {
        // Both conditions are needed: the processor can be done while the panel still shows the
        // measuring text, which changes when its timer next runs. pumpUntil runs the message loop,
        // without which that timer would not fire.
        ASSERT_TRUE (pumpUntil ([this] { return ! proc().isReferenceLoading() && ! panel->content().reference.text().startsWith (
                                                                                        LearnPanel::measuringReferenceText); },
                                30000))
            << "the reference was not measured in 30 s";
    }
    // One line normally; after a refusal a second follows, as in "Reference: liked.wav\nNot
    // loaded: ...".
    juce::String line() const { return panel->content().reference.text(); }
};
} // namespace

// Load reference...: measuring shows and disables both buttons; the name follows;
// each refused file shows its message under the reference that stays; Clear and a
// cancelled dialog.
TEST_F (LearnReferenceUi, LoadRefuseAndClearTheReference)
{
    EXPECT_EQ (line(), "Reference: built-in balance");
    EXPECT_FALSE (panel->clearReferenceButton().isEnabled()) << "nothing to clear";

    choose ("liked.wav");
    // The message loop has not run since the press, so the text and the disabled buttons must come
    // from answering the callback itself, not from a later timer tick.
    EXPECT_TRUE (proc().isReferenceLoading());
    EXPECT_EQ (line(), LearnPanel::measuringReferenceText);
    EXPECT_FALSE (panel->loadReferenceButton().isEnabled());
    EXPECT_FALSE (panel->clearReferenceButton().isEnabled());
    waitForMeasurement();
    EXPECT_EQ (line(), "Reference: liked.wav");
    ASSERT_NE (proc().learnReference(), nullptr);
    EXPECT_TRUE (panel->loadReferenceButton().isEnabled());
    EXPECT_TRUE (panel->clearReferenceButton().isEnabled());

    // The messages are fragments matched with contains(): the one for short.wav starts after the
    // number of seconds detected. The loop relies on liked.wav being loaded already and surviving
    // each refusal.
    const struct { const char* name; const char* message; } refused[] = {
        { "notes.wav", "\"notes.wav\" is not a WAV, AIFF or FLAC recording." },
        { "short.wav", "s of vocal signal was detected; at least 3 s are needed." },
        { "silent.wav", "Only digital silence was received." },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        choose (c.name);
        waitForMeasurement();
        EXPECT_TRUE (line().startsWith ("Reference: liked.wav\n")) << line();
        EXPECT_TRUE (line().fromFirstOccurrenceOf ("\n", false, false).contains (c.message)) << line();
        // referenceRefusal() holds the bare message; the panel adds the "Not loaded: " in front.
        EXPECT_EQ ("Not loaded: " + panel->referenceRefusal(), line().fromFirstOccurrenceOf ("\n", false, false));
        // The message fits its place at its size, clear of the buttons under it.
        const auto& shown = panel->content().reference;
        // Equal heights mean the text was not scaled down to fit, even with the refusal added
        // below the name.
        EXPECT_EQ (shown.fittedFontHeight(), shown.fontHeight()) << "shrunk";
        EXPECT_LE (shown.area().getY() + shown.textHeight(), (float) panel->loadReferenceButton().getY());
        ASSERT_NE (proc().learnReference(), nullptr);
        EXPECT_EQ (proc().learnReference()->name, "liked.wav") << "the previous reference is kept";
    }

    ASSERT_TRUE (testImageFolder().createDirectory());
    // Taken after the loop, so the image shows the refusal of silent.wav, the last in the table.
    EXPECT_TRUE (savePng (renderComponent (*panel, 2.0f, tvn::quill::palette::background),
                          testImageFolder().getChildFile ("learn-reference-refused@2x.png")));

    // A cancelled dialog changes nothing.
    const auto kept = line();
    choose ("");
    EXPECT_FALSE (proc().isReferenceLoading());
    // Forces an update, so that a change which would show up only at the panel's next refresh is
    // caught as well.
    panel->refresh();
    EXPECT_EQ (line(), kept);

    panel->clearReferenceButton().onClick();
    EXPECT_EQ (proc().learnReference(), nullptr);
    EXPECT_EQ (line(), "Reference: built-in balance") << "Clear forgets the refusal too";
    EXPECT_FALSE (panel->clearReferenceButton().isEnabled());
}

// A reference restored with the session shows at once in a new panel.
TEST_F (LearnReferenceUi, ARestoredReferenceIsShownByName)
{
    choose ("liked.wav");
    waitForMeasurement();
    juce::MemoryBlock state;
    proc().getStateInformation (state);
    panel.reset();  // it follows the processor about to go
    restart();
    // The state goes in before the panel is built and no message loop runs afterwards, so the name
    // must be there without waiting for a timer tick.
    proc().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // A local, so it is destroyed at the end of the test body, before TearDown() removes the
    // processor.
    LearnPanel fresh (sources());
    fresh.setSize (968, 410);
    EXPECT_EQ (fresh.content().reference.text(), "Reference: liked.wav");
}

namespace
{
// Paints the view at its own size with no scaling, so a point from xOf() and yOf() is also the
// pixel to look at. The panel colour is filled in first as the background.
juce::Image render (lirra::ui::LearnSpectrumView& view)
{
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (tvn::quill::palette::panel);
    view.paintEntireComponent (g, false);
    return image;
}
} // namespace

// The picture: the take's spectrum against its 500-1200 Hz and the target's ranges
// as bars, the built-in balance's or a reference's (with its own spectrum; a range
// it does not hold has no bar), each where the axes put it.
TEST (LearnSpectrumView, PartsAreDrawnWhereTheAxesPutThem)
{
    using lirra::ui::LearnSpectrumView;
    const auto& ranges = lirra::learn::balanceRanges();

    // The take +8 dB above its 500-1200 Hz everywhere else: clear of every bar.
    std::vector<float> take (lirra::learn::numSemitoneBands, -12.0f);
    // With the middle at -20 dB as the zero line, the other bands land at -12 - (-20) = +8 dB and
    // the middle itself at 0 dB.
    for (int b = 0; b < lirra::learn::numSemitoneBands; ++b)
    {
        const auto hz = lirra::learn::bandCentreHz (b);
        if (hz >= 450.0 && hz <= 1300.0)  // every band the 500-1200 Hz level takes
            take[(size_t) b] = -20.0f;
    }

    auto profile = std::make_shared<lirra::learn::ReferenceProfile>();
    profile->name = "liked.wav";
    // The sixth range is marked as not held, so its -25 dB must not appear as a bar.
    profile->rangeDb = { -20.0f, -8.0f, -2.0f, -5.0f, -15.0f, -25.0f };
    profile->rangeHeld = { true, true, true, true, true, false };
    // A flat -35 dB lies well below the lowest bar drawn, at -20 dB, so target colour found there
    // belongs to the spectrum and not to a bar.
    profile->spectrumDb.assign (lirra::learn::numSemitoneBands, -35.0f);

    const struct { const char* name; std::shared_ptr<const lirra::learn::ReferenceProfile> reference; } cases[] = {
        { "built-in balance", nullptr },
        { "reference", profile },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LearnSpectrumView view;
        view.setSize (330, 190);
        view.show (take, c.reference);
        EXPECT_NEAR (view.takeOffsetDb(), -20.0f, 0.01f);
        const auto image = render (view);
        const auto at = [&view] (double hz, double db) { return juce::Point<float> (view.xOf (hz), view.yOf (db)); };

        // These four frequencies lie outside the 450-1300 Hz that was set to -20 dB, so the take
        // should be at +8 dB there.
        for (double hz : { 60.0, 300.0, 3000.0, 12000.0 })
            EXPECT_TRUE (inkNear (image, at (hz, 8.0), LearnSpectrumView::takeColour, 1.5f, 12)) << "take at " << hz;
        EXPECT_TRUE (inkNear (image, at (800.0, 0.0), LearnSpectrumView::takeColour, 1.5f, 12)) << "take at its middle";
        // A take placed 8 dB too high would put its middle here.
        EXPECT_FALSE (inkNear (image, at (800.0, 8.0), LearnSpectrumView::takeColour, 1.5f, 12)) << "take offset wrongly";

        for (size_t i = 0; i < ranges.size(); ++i)
        {
            // The geometric mean is the middle of a range in octaves: 500 to 1200 Hz would be
            // looked at near 775 Hz.
            const auto hz = std::sqrt (ranges[i].loHz * ranges[i].hiHz);
            const double level = c.reference != nullptr ? c.reference->rangeDb[i] : ranges[i].referenceDb;
            const bool drawn = c.reference == nullptr || c.reference->rangeHeld[i];
            // Compared with drawn rather than just expected true, so a bar for a range the
            // reference does not hold fails the test too.
            EXPECT_EQ (inkNear (image, at (hz, level), LearnSpectrumView::targetColour, 1.0f, 12), drawn) << "bar at " << hz;
        }
        EXPECT_EQ (inkNear (image, at (700.0, -35.0), LearnSpectrumView::targetColour, 1.5f, 12), c.reference != nullptr)
            << "the reference's own spectrum";
    }
}

// With a result on screen the switch shows the picture in the summary's place,
// drawn from the result's spectrum against the reference it was learned against;
// without that reference there is nothing to draw against and no switch.
TEST_F (LearnReferenceUi, TheSwitchShowsTheResultAsAPicture)
{
    // The order matters: the built-in case runs while no reference has been loaded, and the second
    // case loads one on the same processor.
    const struct { const char* name; const char* reference; } cases[] = {
        { "built-in balance", "" },
        { "reference", "liked.wav" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (juce::String (c.reference).isNotEmpty())
        {
            choose (c.reference);
            waitForMeasurement();
        }
        analyse (5.0);
        // analyse() returns once the processor is no longer busy, but the panel still has to
        // notice that, so the message loop is run here. A timeout is caught by the ASSERT on the
        // next line.
        pumpUntil ([this] { return panel->view() == LearnPanel::View::Proposals; }, 10000);
        ASSERT_EQ (panel->view(), LearnPanel::View::Proposals);
        const auto result = proc().learnResult();
        ASSERT_EQ (result->referenceName, c.reference);

        ASSERT_TRUE (panel->resultSwitch().isVisible());
        EXPECT_FALSE (panel->showsPicture());
        EXPECT_FALSE (panel->spectrumView().isVisible());
        const auto summary = lirra::learn::summaryText (*result);
        EXPECT_EQ (panel->content().paragraphs.front().text(), summary);

        // Index 1 selects the picture and 0 the summary; the handler is called directly, as a
        // click would.
        panel->resultSwitch().onSelect (1);
        EXPECT_TRUE (panel->showsPicture());
        EXPECT_TRUE (panel->spectrumView().isVisible());
        EXPECT_EQ (panel->spectrumView().getBounds(), panel->geometry().picture());
        EXPECT_EQ (panel->spectrumView().take(), result->measurements.spectrumDb);
        if (juce::String (c.reference).isEmpty())
            EXPECT_EQ (panel->spectrumView().reference(), nullptr);
        else
        {
            ASSERT_NE (panel->spectrumView().reference(), nullptr);
            EXPECT_EQ (panel->spectrumView().reference()->name, c.reference);
        }
        // Looks through the whole list, so a summary that had merely moved further down would fail
        // too.
        for (const auto& p : panel->content().paragraphs)
            EXPECT_NE (p.text(), summary) << "the picture takes the summary's place";

        panel->resultSwitch().onSelect (0);
        EXPECT_FALSE (panel->showsPicture());
        EXPECT_FALSE (panel->spectrumView().isVisible());
        EXPECT_EQ (panel->content().paragraphs.front().text(), summary);

        if (juce::String (c.reference).isNotEmpty())
        {
            // The reference gone, the picture has nothing to be drawn against.
            panel->resultSwitch().onSelect (1);
            // Removed while the picture is showing, so the panel has to return to the summary by
            // itself, without the switch being pressed.
            proc().setLearnReference (nullptr);
            panel->refresh();
            EXPECT_FALSE (panel->resultSwitch().isVisible());
            EXPECT_FALSE (panel->spectrumView().isVisible());
            EXPECT_EQ (panel->content().paragraphs.front().text(), summary);
        }
        // Drops the result and puts the switch back to the summary, so the next case starts
        // without this one's result and can expect showsPicture() to be false.
        proc().discardLearnResult();
        panel->resultSwitch().onSelect (0);
        panel->refresh();
    }
}
