#pragma once

#include "learn/LearnTimeline.h"
#include "learn/Recommendation.h"
#include "learn/ReferenceProfile.h"

#include <juce_graphics/juce_graphics.h>

namespace lirra::tools
{
// Learn's report as one picture, for print: the take's long-term spectrum against
// its target (a reference's or the built-in balance), the curve Apply lays at
// 100 % with each proposal's part, and the level over time with the phrase
// levels, the proposed compressor threshold and the sibilant events.
class LearnReportPicture
{
public:
    static constexpr int width = 1200, height = 800;

    // Colours of the parts, so that a reader of the picture can find them.
    static const juce::Colour takeColour, targetColour, sumColour, partColour, levelColour, phraseColour,
        thresholdColour, sibilantColour;

    LearnReportPicture (const learn::Recommendation& recommendation, const learn::LearnTimeline& timeline,
                        const learn::ReferenceProfile* reference);

    juce::Image draw() const;

    // Where the axes put a value.
    juce::Rectangle<float> spectrumPlot() const noexcept;
    juce::Rectangle<float> curvePlot() const noexcept;
    juce::Rectangle<float> levelPlot() const noexcept;
    juce::Rectangle<float> sibilantStrip() const noexcept;
    float spectrumX (double hz) const noexcept;
    float spectrumY (double db) const noexcept;   // against 500 - 1200 Hz
    float curveX (double hz) const noexcept;
    float curveY (double db) const noexcept;
    float timeX (double seconds) const noexcept;
    float levelY (double dbfs) const noexcept;

    // The response Apply makes at 100 %: of one proposed EQ band (or -1: the high-pass).
    double partDb (int band, double hz) const;
    double sumDb (double hz) const;

private:
    void drawSpectrum (juce::Graphics&) const;
    void drawCurve (juce::Graphics&) const;
    void drawLevels (juce::Graphics&) const;

    const learn::Recommendation& recommendation;
    const learn::LearnTimeline& timeline;
    const learn::ReferenceProfile* reference;
    double seconds = 1.0;  // the time axis
};

// Writes the picture as PNG through a temporary file in the target's folder;
// a one-line reason when it could not.
juce::String writePng (const juce::Image& image, const juce::File& target);
} // namespace lirra::tools
