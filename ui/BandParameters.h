#pragma once

#include <array>

namespace lirra::ui
{
// The parameters behind one handle of the equaliser graph; null where the band
// has none. Bands 7 and 8 (the dynamic bands) carry a range, a cut in positive dB,
// in place of a gain.
struct BandParameters
{
    const char* label;
    const char* frequency;
    const char* gain;
    const char* q;
    const char* onSwitch;
};

inline constexpr int numGraphBands = 9;

inline constexpr std::array<BandParameters, numGraphBands> bandParameters { {
    { "HP", "eqHpf", nullptr, nullptr, "eqHpfOn" },
    { "LOW", "eqLowFreq", "eqLowGain", nullptr, nullptr },
    { "B1", "b1Freq", "b1Gain", "b1Q", nullptr },
    { "B2", "b2Freq", "b2Gain", "b2Q", nullptr },
    { "B3", "b3Freq", "b3Gain", "b3Q", nullptr },
    { "HIGH", "eqHighFreq", "eqHighGain", nullptr, nullptr },
    { "LP", "eqLpf", nullptr, nullptr, "eqLpfOn" },
    { "D1", "d1Freq", "d1Range", "d1Q", "d1On" },
    { "D2", "d2Freq", "d2Range", "d2Q", "d2On" },
} };

// Whether the band's gain parameter is a dynamic band's range.
constexpr bool isDynamicBand (int band) noexcept { return band == 7 || band == 8; }
} // namespace lirra::ui
