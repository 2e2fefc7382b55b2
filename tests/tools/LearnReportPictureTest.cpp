/*
 * Draws the learning report from a made-up result with known numbers and checks that its parts
 * land where the axes say they should. The scene supplies measurements, timeline and reference;
 * the picture's own axis functions turn a frequency, time or level into a pixel position, and the
 * colour there is compared with the one expected. Some points must lack a colour, so a picture
 * flooded with one colour would fail too.
 */
#include "learn/SemitoneBands.h"
#include "tools/LearnReportPicture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirra::test
{
namespace
{
// A pixel within a pixel of the point close to the colour: lines are antialiased.
bool colourNear (const juce::Image& image, float x, float y, juce::Colour wanted)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const auto c = image.getPixelAt (juce::roundToInt (x) + dx, juce::roundToInt (y) + dy);
            // Sums the differences of the three channels, so the limit is shared: 20, 20 and 19
            // make 59 and match, three times 20 does not.
            const int d = std::abs (c.getRed() - wanted.getRed()) + std::abs (c.getGreen() - wanted.getGreen())
                        + std::abs (c.getBlue() - wanted.getBlue());
            if (d < 60)
                return true;
        }
    return false;
}

struct Scene
{
    learn::Recommendation recommendation;
    learn::LearnTimeline timeline;
    learn::ReferenceProfile reference;

    Scene()
    {
        auto& m = recommendation.measurements;
        m.ok = true;
        m.sampleRate = 48000.0;
        // A flat take 10 dB above its 500 - 1200 Hz from 2 kHz up; the reference 20 dB below.
        for (int b = 0; b < learn::numSemitoneBands; ++b)
        {
            // Puts the step above the 500-1200 Hz mids. The take's mids lie at -30 dB and its top
            // at -20 dB, so a curve drawn relative to the mids shows 0 and +10 dB.
            const bool top = learn::bandCentreHz (b) > 2000.0;
            m.spectrumDb.push_back (top ? -20.0f : -30.0f);
            reference.spectrumDb.push_back (top ? -20.0f : 0.0f);
        }
        m.l10Db = -30.0f;
        m.l50Db = -26.0f;
        m.l90Db = -22.0f;
        recommendation.ok = true;
        recommendation.cpThresh = -12.0f;
        recommendation.eqBands.push_back ({ 0, 1000.0f, 6.0f, 1.0f });
        recommendation.proposals.push_back ({ learn::ProposalKind::EqBand, 0, true, "Presence bell +6.0 dB", "", "" });

        reference.name = "liked.wav";
        for (size_t i = 0; i < reference.rangeDb.size(); ++i)
        {
            reference.rangeDb[i] = -40.0f;
            reference.rangeHeld[i] = true;
        }

        // Ten seconds at -50 dBFS with one sibilant at 2.0 - 2.5 s.
        timeline.hopSeconds = 0.02;
        // 500 levels of 0.02 s each make the ten seconds.
        timeline.levelsDb.assign (500, -50.0f);
        // Counted in hops: a start of 100 x 0.02 = 2.0 s and a length of 25 x 0.02 = 0.5 s.
        timeline.sibilants.push_back ({ 100, 25 });
    }
};
} // namespace

TEST (LearnReportPicture, EachPartIsDrawnWhereItsAxesPutIt)
{
    const Scene scene;
    const tools::LearnReportPicture picture (scene.recommendation, scene.timeline, &scene.reference);
    const auto image = picture.draw();
    ASSERT_EQ (image.getWidth(), tools::LearnReportPicture::width);
    ASSERT_EQ (image.getHeight(), tools::LearnReportPicture::height);

    using P = tools::LearnReportPicture;
    // The take and reference colours are looked up at the same place, which would expose swapped
    // curves. The level checks sit near 7 s, well clear of the sibilant. The bell's peak is
    // located through sumDb itself, so that point proves the drawing; the value of 6 dB is checked
    // separately at the end.
    const struct { const char* what; float x, y; juce::Colour colour; bool drawn; } points[] = {
        { "take at 4 kHz, 10 dB above its mids", picture.spectrumX (learn::bandCentreHz (learn::bandIndexOf (4000.0))),
          picture.spectrumY (10.0), P::takeColour, true },
        { "take at 300 Hz, on its mids", picture.spectrumX (learn::bandCentreHz (learn::bandIndexOf (300.0))),
          picture.spectrumY (0.0), P::takeColour, true },
        { "reference at 4 kHz, 20 dB below", picture.spectrumX (learn::bandCentreHz (learn::bandIndexOf (4000.0))),
          picture.spectrumY (-20.0), P::targetColour, true },
        { "no take where the reference is", picture.spectrumX (learn::bandCentreHz (learn::bandIndexOf (4000.0))),
          picture.spectrumY (-20.0), P::takeColour, false },
        { "the sum of the curve at the bell's peak", picture.curveX (1000.0), picture.curveY (picture.sumDb (1000.0)),
          P::sumColour, true },
        { "the sum flat far from the bell", picture.curveX (100.0), picture.curveY (0.0), P::sumColour, true },
        { "nothing at +6 dB far from the bell", picture.curveX (100.0), picture.curveY (6.0), P::sumColour, false },
        { "the threshold", picture.timeX (7.0), picture.levelY (-12.0), P::thresholdColour, true },
        { "the level", picture.timeX (7.0), picture.levelY (-50.0), P::levelColour, true },
        { "the L90 phrase level", picture.timeX (7.2), picture.levelY (-22.0), P::phraseColour, true },
        { "the sibilant at 2.25 s", picture.timeX (2.25), picture.sibilantStrip().getCentreY(), P::sibilantColour, true },
        { "no sibilant at 6 s", picture.timeX (6.0), picture.sibilantStrip().getCentreY(), P::sibilantColour, false },
    };
    for (const auto& p : points)
        EXPECT_EQ (colourNear (image, p.x, p.y, p.colour), p.drawn) << p.what << " at " << p.x << ", " << p.y;

    // The sum is what the band lays: +6 dB at its centre.
    EXPECT_NEAR (picture.sumDb (1000.0), 6.0, 0.05);
}
} // namespace lirra::test
