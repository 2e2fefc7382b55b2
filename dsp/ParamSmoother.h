#pragma once

#include <cmath>

namespace lirra
{
// Glides one filter's settings towards their targets: frequency and Q on a
// logarithmic path, gain in dB. One step per coefficient update; with the step
// coefficient 1 - exp(-16 / (fs * 0.02)) applied every 16 samples the glide has a
// time constant of 20 ms.
struct ParamSmoother
{
    float logFreq = 6.9077553f; // ln 1000
    float gain = 0.0f;
    float logQ = 0.0f;
    bool snapPending = true;

    // Also maps NaN to the floor, so a bad target cannot poison the glide.
    static float logOf (float value) noexcept { return std::log (value > 0.001f ? value : 0.001f); }

    // The logarithms and exponentials are remembered for the last value asked, so a
    // settled or steadily targeted filter costs no transcendental per update.
    float frequency() noexcept { return expOf (logFreq, freqMemo); }
    float q() noexcept { return expOf (logQ, qMemo); }

    // Moves one step towards (hz, gainDb, q). Returns true when the filter must be
    // redesigned. `snapAll` is the section-wide snap flag.
    bool update (float hz, float gainDb, float q, float coefficient, bool snapAll) noexcept
    {
        const float tf = logOf (hz, targetFreqMemo);
        const float tq = logOf (q, targetQMemo);
        const float tg = std::isfinite (gainDb) ? gainDb : 0.0f;

        if (snapPending || snapAll)
        {
            logFreq = tf;
            gain = tg;
            logQ = tq;
            snapPending = false;
            return true;
        }

        if (logFreq == tf && gain == tg && logQ == tq)
            return false;

        logFreq = approach (logFreq, tf, coefficient, 0.00001f);
        gain = approach (gain, tg, coefficient, 0.0001f);
        logQ = approach (logQ, tq, coefficient, 0.00001f);
        return true;
    }

    // Sets the glide's position directly (a smart band changing type).
    void place (float hz, float q) noexcept
    {
        logFreq = logOf (hz, targetFreqMemo);
        logQ = logOf (q, targetQMemo);
    }

private:
    struct Memo
    {
        float in = 0.0f, out = 0.0f; // out = f (in) once valid
        bool valid = false;
    };

    static float logOf (float value, Memo& memo) noexcept
    {
        if (! (memo.valid && value == memo.in))
            memo = { value, logOf (value), true };
        return memo.out;
    }

    static float expOf (float value, Memo& memo) noexcept
    {
        if (! (memo.valid && value == memo.in))
            memo = { value, std::exp (value), true };
        return memo.out;
    }

    Memo targetFreqMemo, targetQMemo, freqMemo, qMemo;

    static float approach (float value, float target, float coefficient, float snapBelow) noexcept
    {
        // A step too small to change a float would leave the value short of its
        // target for ever (and the filter redesigning every update): arrive instead.
        const float moved = value + (target - value) * coefficient;
        return (moved == value || std::abs (target - moved) < snapBelow) ? target : moved;
    }
};
} // namespace lirra
