#include "smart/AnalysisSignals.h"
#include "ui/LearnTesting.h"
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
    Callback pending;
    int requests = 0;
    void chooseReference (Callback callback) override
    {
        pending = std::move (callback);
        ++requests;
    }
};

void writeWav (const juce::File& target, const std::vector<float>& samples)
{
    target.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (target), learnRate, 1, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    const float* channels[] { samples.data() };
    ASSERT_TRUE (writer->writeFromFloatArrays (channels, 1, static_cast<int> (samples.size())));
}

struct LearnReferenceUi : LearnUi
{
    juce::TemporaryFile folderFile;
    juce::File folder = folderFile.getFile();
    AnsweringChooser* chooser = nullptr;
    std::unique_ptr<LearnPanel> panel;

    void SetUp() override
    {
        LearnUi::SetUp();
        ASSERT_TRUE (folder.createDirectory());
        VoicePlan plan;
        plan.seconds = 60.0;  // long enough to be seen measuring
        writeWav (folder.getChildFile ("liked.wav"), vocalPassage (plan));
        plan.seconds = 2.0;
        writeWav (folder.getChildFile ("short.wav"), vocalPassage (plan));
        writeWav (folder.getChildFile ("silent.wav"), std::vector<float> (static_cast<size_t> (learnRate * 6), 0.0f));
        folder.getChildFile ("notes.wav").replaceWithText ("not audio");

        panel = std::make_unique<LearnPanel> (proc());
        auto owned = std::make_unique<AnsweringChooser>();
        chooser = owned.get();
        panel->setReferenceChooser (std::move (owned));
        panel->setSize (968, 410);
    }
    void TearDown() override
    {
        panel.reset();
        folder.deleteRecursively();
        LearnUi::TearDown();
    }

    // Presses Load reference... and answers the dialog with a file (empty: cancelled).
    void choose (const juce::String& name)
    {
        ASSERT_TRUE (panel->loadReferenceButton().isEnabled());
        const auto before = chooser->requests;
        panel->loadReferenceButton().onClick();
        ASSERT_EQ (chooser->requests, before + 1);
        chooser->pending (name.isEmpty() ? juce::File() : folder.getChildFile (name));
    }
    // The panel's own timer takes the outcome.
    void waitForMeasurement()
    {
        ASSERT_TRUE (pumpUntil ([this] { return ! proc().isReferenceLoading() && ! panel->content().reference.text().startsWith (
                                                                                        LearnPanel::measuringReferenceText); },
                                30000))
            << "the reference was not measured in 30 s";
    }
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
    EXPECT_TRUE (proc().isReferenceLoading());
    EXPECT_EQ (line(), LearnPanel::measuringReferenceText);
    EXPECT_FALSE (panel->loadReferenceButton().isEnabled());
    EXPECT_FALSE (panel->clearReferenceButton().isEnabled());
    waitForMeasurement();
    EXPECT_EQ (line(), "Reference: liked.wav");
    ASSERT_NE (proc().learnReference(), nullptr);
    EXPECT_TRUE (panel->loadReferenceButton().isEnabled());
    EXPECT_TRUE (panel->clearReferenceButton().isEnabled());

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
        EXPECT_EQ (panel->referenceRefusal(), line().fromFirstOccurrenceOf ("\n", false, false));
        ASSERT_NE (proc().learnReference(), nullptr);
        EXPECT_EQ (proc().learnReference()->name, "liked.wav") << "the previous reference is kept";
    }

    // A cancelled dialog changes nothing.
    const auto kept = line();
    choose ("");
    EXPECT_FALSE (proc().isReferenceLoading());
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
    proc().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    LearnPanel fresh (proc());
    fresh.setSize (968, 410);
    EXPECT_EQ (fresh.content().reference.text(), "Reference: liked.wav");
}
