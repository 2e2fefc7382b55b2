/*
 * Checks the Learn bar's layout, clicks, wording, progress drawing and repaint economy. The
 * LearnUi cases run a real processor: audio is played into a capture, the test waits for the
 * engine to catch up, and the bar then reads the new state through refresh or tick. The
 * LearnBarFromItsSource cases replace that engine with a FakeLearn whose fields are written
 * directly, so exact edges such as 1.0 s against 1.01 s without audio can be hit without timing. A
 * bar shows what it last read, so a change of state has to be followed by a refresh before its
 * getters are compared.
 */
#include "support/GuiTesting.h"
#include "support/Waiting.h"
#include "ui/FakeSources.h"
#include "ui/LearnTesting.h"
#include "ui/ViewTesting.h"
#include "quillkit/Palette.h"

#include <gtest/gtest.h>

using namespace lirra::test;
using lirra::learn::LearnStatus;
using lirra::ui::LearnBar;
namespace palette = tvn::quill::palette;

namespace
{
const auto base = palette::background;

// The point is in the component's own coordinates, not its parent's: the 84 x 34 Learn button
// gives (42, 17) wherever it sits in the bar.
juce::Point<float> centreOf (const juce::Component& c)
{
    return c.getLocalBounds().toFloat().getCentre();
}
} // namespace

// The editor gives the bar 404 x 58.
TEST_F (LearnUi, BarPlacesButtonTextAndIntensityAndOpensThePanelFromItsText)
{
    LearnBar bar (sources());
    bar.setSize (404, 58);
    EXPECT_EQ (bar.learnButton().getBounds(), juce::Rectangle<int> (10, 12, 84, 34));
    EXPECT_EQ (bar.intensityBar().getBounds(), juce::Rectangle<int> (282, 14, 112, 30));
    EXPECT_EQ (bar.intensityBar().label(), "Intensity");

    int opened = 0;
    bar.onOpen = [&] { ++opened; };
    struct Case
    {
        float x, y;
        bool opens;
    };
    // The status text spans x 106 ... 268 (width - 242) and y 9 ... 49 (height - 18).
    const Case cases[] = { { 106.0f, 9.0f, true },   { 267.5f, 48.5f, true }, { 180.0f, 30.0f, true },
                           { 105.0f, 30.0f, false }, { 268.5f, 30.0f, false }, { 180.0f, 8.0f, false },
                           { 180.0f, 49.5f, false }, { 300.0f, 30.0f, false } };
    // The points straddle the edges: (106, 9) is inside while x 105 and y 8 are outside, and 267.5
    // is inside while 268.5 is not. The last point lies over the intensity bar. The events go
    // straight to the bar's mouseDown, so its own hit test decides, not the routing to child
    // components.
    for (const auto& c : cases)
    {
        // Taken anew for each point, so a row is judged by its own click and not by the running
        // total.
        const auto before = opened;
        bar.mouseDown (mouseEventAt (bar, { c.x, c.y }));
        EXPECT_EQ (opened - before, c.opens ? 1 : 0) << c.x << ", " << c.y;
    }
    EXPECT_EQ (proc().learnStatus(), LearnStatus::Ready) << "opening the panel starts nothing";
}

TEST_F (LearnUi, BarButtonLearnsWhenIdleAndStopsWhenBusyAndOpensThePanelEachTime)
{
    LearnBar bar (sources());
    bar.setSize (404, 58);
    int opened = 0;
    bar.onOpen = [&] { ++opened; };
    EXPECT_EQ (bar.learnButton().text(), "Learn");
    EXPECT_TRUE (bar.learnButton().isLit());

    audio (singing (4.0));
    // The click comes before playback, so the 4 s played further down fall inside a capture that
    // is already running.
    clickAt (bar.learnButton(), centreOf (bar.learnButton()));
    waitForCapture();
    EXPECT_EQ (opened, 1);
    // The capture starts in the engine; the bar has to read it again before its status and button
    // text are compared.
    bar.refresh();
    EXPECT_EQ (bar.status(), LearnStatus::Busy);
    EXPECT_EQ (bar.learnButton().text(), "Stop");
    EXPECT_FALSE (bar.learnButton().isLit());

    player->playFor (4.0);
    // Captured seconds are counted with a delay, so the test waits until nearly all of the 4 s
    // have arrived. Stopping sooner could leave less than the 3 s of voice that an analysis needs,
    // and the result would not be ok.
    ASSERT_TRUE (waitFor ([&] { return proc().learn().capturedSeconds() >= 3.9; }));
    clickAt (bar.learnButton(), centreOf (bar.learnButton()));
    EXPECT_EQ (opened, 2);
    ASSERT_TRUE (waitForStatus (LearnStatus::ResultReady));
    const auto result = proc().learnResult();
    ASSERT_NE (result, nullptr);
    EXPECT_TRUE (result->ok) << result->note;
    // 20 s is the length used when none is stored, so a shorter analysis shows that the second
    // click ended the capture.
    EXPECT_LT (result->measurements.analysedSeconds, 20.0) << "the capture was stopped early";
    bar.refresh();
    EXPECT_EQ (bar.learnButton().text(), "Learn");
    EXPECT_TRUE (bar.learnButton().isLit());
}

// The progress bar: `track` under the whole text width, `accentLight` over the
// captured fraction; none at all when the length is "Until stop".
TEST_F (LearnUi, BarDrawsProgressForAFixedLengthAndNoneUntilStop)
{
    // 10 s is a fixed length; 0 stands for "Until stop", where there is no total to take a
    // fraction of.
    for (const double length : { 10.0, 0.0 })
    {
        SCOPED_TRACE (length);
        // Stored before startLearn, because the capture takes its length from here.
        proc().setLearnSeconds (length);
        audio (singing (4.0));
        proc().startLearn();
        waitForCapture();
        player->playFor (3.0);
        settle();

        LearnBar bar (sources());
        bar.setSize (404, 58);
        // Read after settle and next to the bar's construction. The progress is compared to 1e-4,
        // which is 1 ms of a 10 s capture, so no audio may arrive between the bar's reading and
        // this one.
        const auto captured = proc().learn().capturedSeconds();
        ASSERT_GT (captured, 2.9);
        const auto geo = bar.geometry();
        const auto track = geo.track();
        ASSERT_EQ (track, juce::Rectangle<float> (106.0f, 46.0f, 162.0f, 2.0f));

        for (const auto scale : scales)
        {
            const auto image = renderComponent (bar, scale, base);
            const auto frame = colourAt (image, 150.0f, 52.0f, scale);  // inside the frame, below the track
            const auto y = track.getCentreY();
            if (length > 0.0)
            {
                EXPECT_NEAR (bar.progress(), captured / length, 1.0e-4);
                // With 3.0 s of 10 s captured, the end lies at 106 + 162 x 0.3 = 154.6. The
                // samples at 152.6 and 156.6 keep 2 units away from it, clear of the blended
                // pixels at the boundary.
                const auto end = track.getX() + track.getWidth() * static_cast<float> (captured / length);
                EXPECT_LE (colourDistance (colourAt (image, track.getX() + 1.0f, y, scale), palette::accentLight), 2);
                EXPECT_LE (colourDistance (colourAt (image, end - 2.0f, y, scale), palette::accentLight), 2);
                EXPECT_LE (colourDistance (colourAt (image, end + 2.0f, y, scale), palette::track), 2);
                EXPECT_LE (colourDistance (colourAt (image, track.getRight() - 1.0f, y, scale), palette::track), 2);
            }
            else
            {
                // -1 means that there is no progress to show, which is distinct from 0, a
                // fixed-length capture that has received nothing yet.
                EXPECT_EQ (bar.progress(), -1.0f);
                // Samples the whole track width in steps of 4 and expects the plain frame colour,
                // so neither the track nor a leftover of the fill may show.
                for (float x = track.getX(); x < track.getRight(); x += 4.0f)
                    ASSERT_LE (colourDistance (colourAt (image, x, y, scale), frame), 1) << x;
            }
        }
        // The next pass starts a capture on the same processor, so this one must have ended first.
        proc().cancelLearn();
        ASSERT_TRUE (waitForStatus (LearnStatus::Ready));
    }
}

TEST_F (LearnUi, BarRepaintsOnlyWhenWhatItShowsChanges)
{
    LearnBar bar (sources());
    bar.setSize (404, 58);
    // The baseline is taken after setSize, so repaints from construction and sizing do not count.
    const auto first = bar.repaintCount();
    bar.tick();
    bar.tick();
    EXPECT_EQ (bar.repaintCount(), first);

    audio (singing (4.0));
    proc().startLearn();
    waitForCapture();
    bar.tick();
    // Word, line, button text and progress change together here, yet they must cost one repaint,
    // not one for each part.
    EXPECT_EQ (bar.repaintCount(), first + 1) << "Ready to Analysing";
    bar.tick();
    EXPECT_EQ (bar.repaintCount(), first + 1);

    // One second of the default 20 s moves the progress by 0.05, well above the 0.2 % step below
    // which a move is not redrawn.
    player->playFor (1.0);
    settle();
    bar.tick();
    EXPECT_EQ (bar.repaintCount(), first + 2) << "the progress moved";
    bar.tick();
    EXPECT_EQ (bar.repaintCount(), first + 2);
}

TEST (LearnBarTexts, CountsReadInTheSingularForOne)
{
    struct Case
    {
        int count;
        const char* proposals;
        const char* corrections;
    };
    // Zero takes the plural, and 11 guards against a rule that looks at the last digit alone.
    const Case cases[] = {
        { 0, "0 proposals to review", "0 corrections x intensity" },
        { 1, "1 proposal to review", "1 correction x intensity" },
        { 2, "2 proposals to review", "2 corrections x intensity" },
        { 11, "11 proposals to review", "11 corrections x intensity" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (LearnBar::proposalsLine (c.count), juce::String (c.proposals));
        EXPECT_EQ (LearnBar::correctionsLine (c.count), juce::String (c.corrections));
    }
}

// The bar's lines from figures set directly: the edges of "waiting" (more than a
// second without audio) and of a fixed length, and the results' words.
TEST (LearnBarFromItsSource, LinesFollowTheCaptureAndTheResult)
{
    lirra::LirraProcessor processor;
    // The fake needs the processor for its parameter state. Declaration order matters: the bar is
    // destroyed first, then its source, then the processor.
    FakeLearn learn (processor.parameterState());
    LearnBar bar (learn);
    bar.setSize (404, 58);

    auto failed = std::make_shared<lirra::learn::Recommendation>();
    failed->ok = false;
    auto proposals = std::make_shared<lirra::learn::Recommendation>();
    proposals->ok = true;
    // The bar shows how many proposals there are, so two default-constructed ones are enough.
    proposals->proposals.resize (2);

    struct Case
    {
        const char* what;
        LearnStatus status;
        double length, sinceAudio;
        std::shared_ptr<const lirra::learn::Recommendation> result;
        const char* word;
        const char* line;
        float progress;
    };
    // The limit for waiting is exclusive: 1.0 s still shows the figures and 1.01 s does not.
    // Waiting replaces the line but keeps the progress at 3.0 / 10 = 0.3. A missing result and a
    // failed one read the same.
    const Case cases[] = {
        { "a fixed length", LearnStatus::Busy, 10.0, 0.5, nullptr, "Analysing", "3.0 / 10 s  voice 2.5 s", 0.3f },
        { "a second without audio", LearnStatus::Busy, 10.0, 1.0, nullptr, "Analysing", "3.0 / 10 s  voice 2.5 s", 0.3f },
        { "longer without audio", LearnStatus::Busy, 10.0, 1.01, nullptr, "Analysing", "Waiting for audio", 0.3f },
        { "until stop", LearnStatus::Busy, 0.0, 0.5, nullptr, "Analysing", "3.0 s  voice 2.5 s", -1.0f },
        { "no result", LearnStatus::ResultReady, 10.0, 0.0, nullptr, "Analysis failed", "Not enough audio", -1.0f },
        { "a failed result", LearnStatus::ResultReady, 10.0, 0.0, failed, "Analysis failed", "Not enough audio", -1.0f },
        { "two proposals", LearnStatus::ResultReady, 10.0, 0.0, proposals, "Recommendations available", "2 proposals to review", -1.0f },
    };
    for (const auto& c : cases)
    {
        // One bar serves the whole table, so each row sets all the fields it depends on and
        // nothing carries over from the row before.
        learn.status = c.status;
        learn.captured = 3.0;
        learn.voice = 2.5;
        learn.length = c.length;
        learn.sinceAudio = c.sinceAudio;
        learn.result = c.result;
        bar.refresh();
        EXPECT_EQ (bar.statusWord(), juce::String (c.word)) << c.what;
        EXPECT_EQ (bar.line(), juce::String (c.line)) << c.what;
        EXPECT_NEAR (bar.progress(), c.progress, 1.0e-6) << c.what;
    }

    // The source still holds the result with two proposals from the last row, so the 3 can come
    // only from the report's titles.
    learn.status = LearnStatus::Applied;
    learn.report.titles = { "a", "b", "c" };
    bar.refresh();
    EXPECT_EQ (bar.line(), "3 corrections x intensity");
}

// A step of the progress bar is redrawn once it moves by more than 0.2 % of the length.
TEST (LearnBarFromItsSource, RepaintsWhenTheProgressMovesVisibly)
{
    lirra::LirraProcessor processor;
    FakeLearn learn (processor.parameterState());
    // The fields are set before the bar is built because it reads its source at construction.
    // Otherwise the first refresh would also carry the change to Busy and repaint for that.
    learn.status = LearnStatus::Busy;
    learn.length = 10.0;
    learn.captured = 3.0;
    LearnBar bar (learn);
    const auto first = bar.repaintCount();

    // The line reads "3.0 / 10 s" throughout: only the bar moves.
    struct Step
    {
        double captured;
        bool repaints;
    };
    // From the 0.300 on show, 3.01 s is a move of 0.001 and is skipped; 3.03 s is 0.003 away and
    // is drawn. Repeating it changes nothing, and 2.99 s is 0.004 back, so a move in either
    // direction counts.
    for (const auto& s : { Step { 3.01, false }, Step { 3.03, true }, Step { 3.03, false }, Step { 2.99, true } })
    {
        const auto before = bar.repaintCount();
        learn.captured = s.captured;
        bar.refresh();
        EXPECT_EQ (bar.repaintCount() - before, s.repaints ? 1 : 0) << s.captured;
    }
    EXPECT_GT (bar.repaintCount(), first);
}
