/*
 * Joins five view interfaces in one object that holds only a reference to the processor. A view is
 * given the interface it needs, and calls through different interfaces end at the same processor,
 * so the views share its state without knowing each other.
 */
#pragma once

#include "ui/CompressorSource.h"
#include "ui/DeEsserSource.h"
#include "ui/EqSource.h"
#include "ui/LearnSource.h"
#include "ui/StatusSource.h"

namespace lirra
{
// A forward declaration is enough for the reference held below, which keeps the processor's header
// out of files that include this one.
class LirraProcessor;
}

namespace lirra::ui
{
// The views' sources over the product's processor: the editor hands one to each
// view, so a view knows only what it shows.
class ProcessorSources final : public CompressorSource,
                               public DeEsserSource,
                               public EqSource,
                               public LearnSource,
                               public StatusSource
{
public:
    // Stores the reference without calling the processor. The processor must outlive this object.
    explicit ProcessorSources (LirraProcessor& owner) noexcept : processor (owner) {}

    // One definition overrides the function of this signature in each base that declares it, so
    // those interfaces hand out the same tree.
    juce::AudioProcessorValueTreeState& parameters() override;

    // Heard is qualified because several bases have a nested type of that name, and the bare name
    // would be ambiguous.
    CompressorSource::Heard heardCompressor() const override;
    CompressorSettings manualCompressor() const override;

    DeEsserSource::Heard heardDeEsser() const override;
    double engineSampleRate() const override;

    EqSource::Heard heardEq() const override;
    EqSettings manualEq() const override;
    smart::SmartCorrection appliedCorrection() const override;
    double hostSampleRate() const override;
    SampleFifo& spectrumBefore() override;
    SampleFifo& spectrumAfter() override;
    void setSpectrumWanted (bool wanted) override;
    EditHistory& editHistory() override;

    learn::LearnStatus learnStatus() const override;
    void startLearn() override;
    void stopLearn() override;
    void cancelLearn() override;
    double capturedSeconds() const override;
    double captureLength() const override;
    double voiceSeconds() const override;
    float captureLevelDb() const override;
    double secondsSinceAudio() const override;
    std::shared_ptr<const learn::Recommendation> learnResult() const override;
    std::shared_ptr<const learn::Recommendation> learnAnalysis() const override;
    void priceLoudness (learn::Recommendation& working) const override;
    void applyRecommendation (const learn::Recommendation& recommendation) override;
    void discardLearnResult() override;
    smart::CorrectionReport appliedReport() const override;
    void clearSmartCorrection() override;
    double learnSeconds() const override;
    void setLearnSeconds (double seconds) override;
    std::optional<double> learnLoudnessTarget() const override;
    // An empty optional is passed on as it is, distinct from a target of 0.
    void setLearnLoudnessTarget (std::optional<double> lufs) override;
    std::shared_ptr<const learn::ReferenceProfile> learnReference() const override;
    void clearLearnReference() override;
    bool loadLearnReference (const juce::File& file) override;
    bool isReferenceLoading() const override;
    ReferenceLoader::Outcome finishReferenceLoad() override;

    ParameterSnapshot heardSnapshot() const override;
    StatusFacts statusFacts() const override;

private:
    // Being a reference, it can't be null or pointed at another processor later.
    LirraProcessor& processor;
};
} // namespace lirra::ui
