/*
 * Takes stereo chunks in place and subtracts part of a filtered band from each channel, by an
 * amount worked out from the mean of the two. Three power followers supply levels in dB; the
 * band-to-body difference is compared with its own slow baseline, and the excess becomes a target
 * cut that attack and release smooth. Filter, follower, baseline and cut state carries over
 * between calls, so chunks must arrive in signal order, and a fresh signal needs a new object.
 */
#pragma once

#include "dsp/Biquad.h"
#include "dsp/DeEsser.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The de-esser's detector and split band written out plainly, sample by sample and in
// double precision, for settings that do not change (no mode switch, no glide). The
// section's faster, batched code must agree with it; a changed constant does not.
namespace lirra::test
{
class DeEsserModel
{
public:
    DeEsserModel (double sampleRate, const DeEsserSettings& settings)
        : fs (sampleRate), s (settings)
    {
        const auto band = deEssBandFilter (s.dsMode, fs, std::max (s.dsFreq, 100.0f));
        detector.setCoefficients (band);
        split.setCoefficients (band);
        body.setCoefficients (design::bandPass (fs, 800.0, 0.7));

        const int mode = DeEsser::modeIndex (s.dsMode);
        knee = mode == 0 ? 8.0 : mode == 2 ? 4.0 : 6.0;
        strength = mode == 0 ? 0.35 : mode == 2 ? 0.85 : 0.55;
        baselineRise = coefficient (mode == 2 ? 1.0 : 1.5);
        baselineFall = coefficient (1.5);
        attack = coefficient (std::max (s.dsAttack, 0.05f) * 0.001);
        // A release of zero or less lets the cut drop to its target within one sample.
        release = s.dsRelease > 0.0f ? coefficient (s.dsRelease * 0.001) : 1.0;
        // The offset runs from 22 dB down to 6 dB, always more than half the widest knee (4 dB),
        // so a difference resting on its baseline gives no cut.
        offset = 22.0 - 16.0 * std::clamp (s.dsSens, 0.0f, 1.0f);
        rangeLimit = std::clamp (s.dsRange, 0.0f, 24.0f);
        mix = std::clamp (s.dsMix, 0.0f, 1.0f);
    }

    // One chunk in place; returns its reduction meter (the block maximum of mix × cut).
    float process (float* left, float* right, int n)
    {
        double blockMax = 0.0;
        for (int i = 0; i < n; ++i)
        {
            // Channels in exact antiphase cancel here and so ask for no cut.
            const float m = (left[i] + right[i]) * 0.5f;
            follow (bandPower, square (detector.process (0, m)), coefficient (0.0005), coefficient (0.015));
            follow (bodyPower, square (body.process (0, m)), coefficient (0.002), coefficient (0.040));
            follow (broadbandPower, square (m), coefficient (0.005), coefficient (0.300));

            const double S = db (bandPower), B = db (broadbandPower), V = db (bodyPower);
            const double d = S - V;

            double target = 0.0;
            // Below the gate the target stays 0, so an existing cut releases while the baseline
            // holds its value.
            if (B > -55.0)
            {
                if (! baselineValid)
                {
                    baseline = d;
                    baselineValid = true;
                }
                baseline += (d - baseline) * (d > baseline ? baselineRise : baselineFall);

                double e = d - (baseline + offset);
                // The quadratic joins both straight parts without a step: with a knee of 6, an
                // excess of -3 gives 0, 0 gives 0.75 and 3 gives 3.
                if (e <= -knee / 2.0)
                    e = 0.0;
                else if (e < knee / 2.0)
                    e = (e + knee / 2.0) * (e + knee / 2.0) / (2.0 * knee);

                // Rises from 0 to 1 as the band goes from 30 to 18 dB below the broadband level.
                const double bandWeight = std::clamp ((S - B + 30.0) / 12.0, 0.0, 1.0);
                const double bodyWeight = std::clamp ((B - V - 3.0) / 6.0, 0.0, 1.0);
                target = std::min (strength * e * bandWeight * (0.35 + 0.65 * bodyWeight), rangeLimit);
            }

            reduction += (target - reduction) * (target > reduction ? attack : release);
            const double g = reduction > 0.0001 ? std::pow (10.0, -reduction / 20.0) : 1.0;

            // Both channels are filtered even when nothing is cut, so the filter state is current
            // once a cut begins.
            const float zl = split.process (0, left[i]);
            const float zr = split.process (1, right[i]);
            left[i] = static_cast<float> (left[i] - zl * (1.0 - g) * mix);
            right[i] = static_cast<float> (right[i] - zr * (1.0 - g) * mix);
            blockMax = std::max (blockMax, mix * reduction);
        }

        detector.flush();
        split.flush();
        body.flush();
        for (auto* power : { &bandPower, &bodyPower, &broadbandPower })
            if (*power < 1e-30)
                *power = 0.0;
        if (reduction < 1e-6)
            reduction = 0.0;
        return static_cast<float> (blockMax);
    }

private:
    // Share of the remaining distance covered per sample: 1 ms at 48 kHz gives about 0.0206.
    double coefficient (double seconds) const { return 1.0 - std::exp (-1.0 / (fs * seconds)); }
    static double square (double x) { return x * x; }
    // The added floor keeps silence finite, at -120 dB.
    static double db (double power) { return 10.0 * std::log10 (power + 1e-12); }
    static void follow (double& power, double x2, double rise, double fall)
    {
        power += (x2 - power) * (x2 > power ? rise : fall);
    }

    double fs;
    DeEsserSettings s;
    Biquad detector, split, body;
    double knee = 6.0, strength = 0.55, baselineRise = 0.0, baselineFall = 0.0;
    double attack = 0.0, release = 0.0, offset = 0.0, rangeLimit = 0.0, mix = 1.0;
    double bandPower = 0.0, bodyPower = 0.0, broadbandPower = 0.0;
    double baseline = 0.0, reduction = 0.0;
    bool baselineValid = false;
};
} // namespace lirra::test
