/*
 * Answers the views' questions and passes on their commands by forwarding each call to the
 * processor, its engine or its learn object. Nothing is cached here, so a view gets the
 * processor's answer at the time of the call. The heard calls read the effective parameters and
 * the manual calls the manual snapshot; the two must not be swapped, or a view would show one as
 * the other.
 */
#include "ui/ProcessorSources.h"

#include "plugin/ApplyRecommendation.h"
#include "plugin/LirraProcessor.h"

namespace lirra::ui
{
juce::AudioProcessorValueTreeState& ProcessorSources::parameters() { return processor.parameterState(); }

CompressorSource::Heard ProcessorSources::heardCompressor() const
{
    // One snapshot supplies both the settings and the on state, so the pair belongs together; two
    // separate calls could straddle a change.
    const auto effective = processor.effectiveParamsForDisplay();
    return { effective.cp, effective.cpOn };
}

CompressorSettings ProcessorSources::manualCompressor() const { return processor.manualSnapshot().cp; }

DeEsserSource::Heard ProcessorSources::heardDeEsser() const
{
    const auto effective = processor.effectiveParamsForDisplay();
    return { effective.ds, effective.dsOn };
}

// Asks the engine, whereas hostSampleRate() asks the processor itself.
double ProcessorSources::engineSampleRate() const { return processor.engine().getSampleRate(); }

EqSource::Heard ProcessorSources::heardEq() const
{
    const auto effective = processor.effectiveParamsForDisplay();
    return { effective.eq, effective.eqOn };
}

EqSettings ProcessorSources::manualEq() const { return processor.manualSnapshot().eq; }
smart::SmartCorrection ProcessorSources::appliedCorrection() const { return processor.correctionCopy(); }
double ProcessorSources::hostSampleRate() const { return processor.getSampleRate(); }
// Both spectrum calls return references to the engine's own queues, not copies, so whatever a view
// does to a queue it does to the engine's.
SampleFifo& ProcessorSources::spectrumBefore() { return processor.engine().preEqQueue(); }
SampleFifo& ProcessorSources::spectrumAfter() { return processor.engine().postEqQueue(); }
// The old value that exchange returns is dropped; asking twice for the same state leaves the flag
// as it was.
void ProcessorSources::setSpectrumWanted (bool wanted) { processor.engine().meters().analyserEnabled.exchange (wanted); }
EditHistory& ProcessorSources::editHistory() { return processor.editHistory(); }

learn::LearnStatus ProcessorSources::learnStatus() const { return processor.learnStatus(); }
void ProcessorSources::startLearn() { processor.startLearn(); }
void ProcessorSources::stopLearn() { processor.stopLearn(); }
void ProcessorSources::cancelLearn() { processor.cancelLearn(); }
// The capture figures come from the learn object, while the start, stop and cancel commands go
// through the processor.
double ProcessorSources::capturedSeconds() const { return processor.learn().capturedSeconds(); }
double ProcessorSources::captureLength() const { return processor.learn().learnSeconds(); }
double ProcessorSources::voiceSeconds() const { return processor.learn().voiceSeconds(); }
float ProcessorSources::captureLevelDb() const { return processor.learn().levelDb(); }
double ProcessorSources::secondsSinceAudio() const { return processor.learn().secondsSinceAudio(); }
std::shared_ptr<const learn::Recommendation> ProcessorSources::learnResult() const { return processor.learnResult(); }
// Reads the learn object's result, a different place from the processor's own result that
// learnResult() returns.
std::shared_ptr<const learn::Recommendation> ProcessorSources::learnAnalysis() const { return processor.learn().takeResult(); }
// The recommendation is passed by non-const reference, so the processor works on the caller's
// object; pass a copy if the original must stay as it is.
void ProcessorSources::priceLoudness (learn::Recommendation& working) const { processor.priceLoudness (working); }
void ProcessorSources::applyRecommendation (const learn::Recommendation& recommendation)
{
    // The namespace is needed: inside this class the plain name finds this one-argument member and
    // hides the free function.
    lirra::applyRecommendation (processor, recommendation);
}
void ProcessorSources::discardLearnResult() { processor.discardLearnResult(); }
smart::CorrectionReport ProcessorSources::appliedReport() const { return processor.reportCopy(); }
void ProcessorSources::clearSmartCorrection() { processor.clearSmartCorrection(); }
double ProcessorSources::learnSeconds() const { return processor.learnSeconds(); }
void ProcessorSources::setLearnSeconds (double seconds) { processor.setLearnSeconds (seconds); }
std::optional<double> ProcessorSources::learnLoudnessTarget() const { return processor.learnLoudnessTarget(); }
void ProcessorSources::setLearnLoudnessTarget (std::optional<double> lufs) { processor.setLearnLoudnessTarget (lufs); }
std::shared_ptr<const learn::ReferenceProfile> ProcessorSources::learnReference() const { return processor.learnReference(); }
// Clearing is setting a null reference.
void ProcessorSources::clearLearnReference() { processor.setLearnReference (nullptr); }
bool ProcessorSources::loadLearnReference (const juce::File& file) { return processor.loadLearnReference (file); }
bool ProcessorSources::isReferenceLoading() const { return processor.isReferenceLoading(); }
ReferenceLoader::Outcome ProcessorSources::finishReferenceLoad() { return processor.finishReferenceLoad(); }

ParameterSnapshot ProcessorSources::heardSnapshot() const { return processor.effectiveParamsForDisplay(); }

StatusFacts ProcessorSources::statusFacts() const
{
    StatusFacts facts;
    facts.correctionApplied = processor.correctionCopy().active;
    // Counts the report's titles whatever the active flag says: three titles give 3 even when no
    // correction is active.
    facts.correctionCount = processor.reportCopy().titles.size();
    facts.invalidBlocks = processor.engine().invalidBlockCount();
    return facts;
}
} // namespace lirra::ui
