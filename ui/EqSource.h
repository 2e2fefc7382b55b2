#pragma once

#include "dsp/ParameterSnapshot.h"
#include "dsp/SampleFifo.h"
#include "plugin/EditHistory.h"
#include "learn/Recommendation.h"
#include "smart/SmartCorrection.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace lirra::ui
{
// What the equaliser graph shows and changes: the parameters its handles drag,
// the curves' settings, the correction and the recommendation it draws, and the
// engine's two analysis taps.
class EqSource
{
public:
    // The settings as the user hears them (the smart layer laid on at its intensity).
    struct Heard
    {
        EqSettings eq;
        bool eqOn = true;
    };

    virtual ~EqSource() = default;

    virtual juce::AudioProcessorValueTreeState& parameters() = 0;
    virtual Heard heardEq() const = 0;
    // The settings as the knobs set them, where the handles sit.
    virtual EqSettings manualEq() const = 0;
    virtual smart::SmartCorrection appliedCorrection() const = 0;
    // The Learn result, null while there is none; the same object while it stands.
    virtual std::shared_ptr<const learn::Recommendation> learnResult() const = 0;
    // The host's rate, 0 while it is not known.
    virtual double hostSampleRate() const = 0;

    // The spectra before and after the equaliser, and whether the engine feeds them.
    virtual SampleFifo& spectrumBefore() = 0;
    virtual SampleFifo& spectrumAfter() = 0;
    virtual void setSpectrumWanted (bool wanted) = 0;

    // A band reset is one step of the undo history.
    virtual EditHistory& editHistory() = 0;
};
} // namespace lirra::ui
