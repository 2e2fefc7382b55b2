#pragma once

#include "dsp/Biquad.h"
#include "dsp/LinearRamp.h"
#include "dsp/native/EqKernels.h"

namespace lirra
{
// The filters of one run in order, with the ramp values they are mixed in by.
struct EqFilterPass
{
    using Stage = native::eq::Stage;
    static constexpr int maxStages = native::eq::maxStages;

    void add (Biquad& f, Biquad* second = nullptr) noexcept { stages[numStages++] = { &f, second, nullptr, 1.0f, false }; }

    // Adds the filter mixed in by a ramp (advanced once per sample while it moves),
    // unless the ramp holds it out for the whole run.
    void addMixed (Biquad& f, Biquad* second, LinearRamp& ramp, float* values, int count) noexcept
    {
        if (ramp.isSettled())
        {
            if (ramp.current > 0.0f)
                stages[numStages++] = { &f, second, nullptr, ramp.current, true };
            return;
        }

        bool any = false;
        for (int i = 0; i < count; ++i)
        {
            values[i] = ramp.advance();
            any = any || values[i] > 0.0f;
        }
        if (any)
        {
            stages[numStages++] = { &f, second, values, 0.0f, true };
            perSample = true;
        }
    }

    float hpfMix[native::eq::maxMixRun], smartHpfMix[native::eq::maxMixRun], lpfMix[native::eq::maxMixRun];
    float dynamicMix[2][native::eq::maxMixRun];
    Stage stages[maxStages];
    int numStages = 0;
    bool perSample = false; // some stage has a mix value per sample
};
} // namespace lirra
