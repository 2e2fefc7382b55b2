#pragma once

#include "dsp/ParameterSnapshot.h"

namespace lirra::ui
{
// What the de-esser's band view shows of it, read when it paints.
class DeEsserSource
{
public:
    // The settings as the user hears them (the smart layer laid on at its intensity).
    struct Heard
    {
        DeEsserSettings ds;
        bool dsOn = true;
    };

    virtual ~DeEsserSource() = default;

    virtual Heard heardDeEsser() const = 0;
    // The rate the engine runs at, 0 before it was prepared.
    virtual double engineSampleRate() const = 0;
};
} // namespace lirra::ui
