#pragma once

#include "ui/CompressorSource.h"
#include "ui/LearnSource.h"
#include "ui/StatusSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace lirra::test
{
// Sources whose values a test sets directly, for states a real processor reaches
// only slowly or by chance. The parameter tree comes from a real processor.

struct FakeCompressor : ui::CompressorSource
{
    // Apart from `manual`, so a test can let the heard settings differ from the set ones.
    Heard heard;
    CompressorSettings manual;

    Heard heardCompressor() const override { return heard; }
    CompressorSettings manualCompressor() const override { return manual; }
};

struct FakeStatus : ui::StatusSource
{
    explicit FakeStatus (juce::AudioProcessorValueTreeState& parameterTree) : tree (parameterTree) {}

    ParameterSnapshot heard;
    ui::StatusFacts facts;

    ParameterSnapshot heardSnapshot() const override { return heard; }
    juce::AudioProcessorValueTreeState& parameters() override { return tree; }
    ui::StatusFacts statusFacts() const override { return facts; }

    // A reference, not a copy: the processor that owns the tree must outlive this object.
    juce::AudioProcessorValueTreeState& tree;
};

// Learn with a capture whose figures the test sets; the actions only count.
struct FakeLearn : ui::LearnSource
{
    explicit FakeLearn (juce::AudioProcessorValueTreeState& parameterTree) : tree (parameterTree) {}

    learn::LearnStatus status = learn::LearnStatus::Ready;
    // `length` answers both captureLength() and learnSeconds(), so setLearnSeconds() changes both
    // at once.
    double captured = 0.0, length = 20.0, voice = 0.0, sinceAudio = 0.0;
    float levelDb = -60.0f;
    // Null until a test sets it; learnResult() and learnAnalysis() share it.
    std::shared_ptr<const learn::Recommendation> result;
    smart::CorrectionReport report;
    int starts = 0, stops = 0;

    juce::AudioProcessorValueTreeState& parameters() override { return tree; }
    learn::LearnStatus learnStatus() const override { return status; }
    // Leaves `status` as it was, so a test that wants a running capture sets it itself.
    void startLearn() override { ++starts; }
    void stopLearn() override { ++stops; }
    void cancelLearn() override {}
    double capturedSeconds() const override { return captured; }
    double captureLength() const override { return length; }
    double voiceSeconds() const override { return voice; }
    float captureLevelDb() const override { return levelDb; }
    double secondsSinceAudio() const override { return sinceAudio; }
    std::shared_ptr<const learn::Recommendation> learnResult() const override { return result; }
    std::shared_ptr<const learn::Recommendation> learnAnalysis() const override { return result; }
    void priceLoudness (learn::Recommendation&) const override {}
    void applyRecommendation (const learn::Recommendation&) override {}
    void discardLearnResult() override {}
    smart::CorrectionReport appliedReport() const override { return report; }
    void clearSmartCorrection() override {}
    double learnSeconds() const override { return length; }
    void setLearnSeconds (double seconds) override { length = seconds; }
    std::optional<double> learnLoudnessTarget() const override { return {}; }
    // Drops the value, so learnLoudnessTarget() stays empty even after a set.
    void setLearnLoudnessTarget (std::optional<double>) override {}
    std::shared_ptr<const learn::ReferenceProfile> learnReference() const override { return {}; }
    void clearLearnReference() override {}
    // Fails for each file, and learnReference() stays null.
    bool loadLearnReference (const juce::File&) override { return false; }
    bool isReferenceLoading() const override { return false; }
    ReferenceLoader::Outcome finishReferenceLoad() override { return {}; }

    juce::AudioProcessorValueTreeState& tree;
};
} // namespace lirra::test
