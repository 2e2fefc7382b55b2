#pragma once

#include "plugin/ReferenceLoader.h"
#include "smart/CorrectionReport.h"
#include "learn/LearnStatus.h"
#include "learn/Recommendation.h"
#include "learn/ReferenceProfile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace lirra::ui
{
// What the Learn bar and panel show and drive: the status, the running capture,
// the result and its Apply, the applied correction, the length, the loudness
// target and the reference recording. Message thread.
class LearnSource
{
public:
    virtual ~LearnSource() = default;

    // The Intensity control sits on the bar.
    virtual juce::AudioProcessorValueTreeState& parameters() = 0;

    virtual learn::LearnStatus learnStatus() const = 0;
    virtual void startLearn() = 0;
    virtual void stopLearn() = 0;
    virtual void cancelLearn() = 0;

    // The capture while it runs.
    virtual double capturedSeconds() const = 0;
    virtual double captureLength() const = 0;  // 0: until stopped
    virtual double voiceSeconds() const = 0;
    virtual float captureLevelDb() const = 0;
    virtual double secondsSinceAudio() const = 0;

    // The result with its Output gain proposal priced for the present target, and the
    // analysis it was made from (the same object until Learn runs again).
    virtual std::shared_ptr<const learn::Recommendation> learnResult() const = 0;
    virtual std::shared_ptr<const learn::Recommendation> learnAnalysis() const = 0;
    // Measures again the loudness of a result whose ticks changed.
    virtual void priceLoudness (learn::Recommendation& working) const = 0;
    virtual void applyRecommendation (const learn::Recommendation& recommendation) = 0;
    virtual void discardLearnResult() = 0;

    // The correction applied, and its removal.
    virtual smart::CorrectionReport appliedReport() const = 0;
    virtual void clearSmartCorrection() = 0;

    virtual double learnSeconds() const = 0;
    virtual void setLearnSeconds (double seconds) = 0;
    virtual std::optional<double> learnLoudnessTarget() const = 0;
    virtual void setLearnLoudnessTarget (std::optional<double> lufs) = 0;

    // The reference recording, null for the built-in balance; a load runs on a
    // thread of its own and is taken when it finished.
    virtual std::shared_ptr<const learn::ReferenceProfile> learnReference() const = 0;
    virtual void clearLearnReference() = 0;
    virtual bool loadLearnReference (const juce::File& file) = 0;
    virtual bool isReferenceLoading() const = 0;
    virtual ReferenceLoader::Outcome finishReferenceLoad() = 0;
};
} // namespace lirra::ui
