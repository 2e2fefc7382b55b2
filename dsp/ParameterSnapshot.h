#pragma once

#include "dsp/SmartBand.h"

#include <array>
#include <cstdint>

namespace lirra
{
inline constexpr int maxSmartBands = 4;

// The smart high-pass glides up from here (intensity 0) and is off at or below it.
inline constexpr float smartHpfFloorHz = 20.0f;

// Equaliser settings, copied by the equaliser section as a whole. Includes the
// smart fields, which only the smart-correction merge fills.
struct EqSettings
{
    bool eqHpfOn = false;
    float eqHpf = 80.0f;
    float eqLowFreq = 150.0f;
    float eqLowGain = 0.0f;
    float b1Freq = 250.0f;
    float b2Freq = 1500.0f;
    float b3Freq = 4000.0f;
    float b1Gain = 0.0f;
    float b2Gain = 0.0f;
    float b3Gain = 0.0f;
    float b1Q = 1.0f;
    float b2Q = 1.0f;
    float b3Q = 1.0f;
    float eqHighFreq = 10000.0f;
    float eqHighGain = 0.0f;
    bool eqLpfOn = false;
    float eqLpf = 16000.0f;
    float smartHpfHz = 0.0f; // 0 = no smart high-pass
    std::int32_t smartBandCount = 0;
    std::array<SmartBand, maxSmartBands> smartBands {};
    bool d1On = false;
    float d1Freq = 1000.0f;
    float d1Q = 3.0f;
    float d1Range = 4.0f;
    float d1Sens = 0.5f;
    float d1Attack = 5.0f;
    float d1Release = 120.0f;
    bool d2On = false;
    float d2Freq = 1000.0f;
    float d2Q = 3.0f;
    float d2Range = 4.0f;
    float d2Sens = 0.5f;
    float d2Attack = 5.0f;
    float d2Release = 120.0f;
};

struct DeEsserSettings
{
    std::int32_t dsMode = 1;
    float dsFreq = 6500.0f;
    float dsSens = 0.5f;
    float dsRange = 6.0f;
    float dsAttack = 1.0f;
    float dsRelease = 80.0f;
    float dsMix = 1.0f;
};

struct CompressorSettings
{
    std::int32_t cpMode = 0;
    float cpThresh = -18.0f;
    float cpRatio = 2.0f;
    float cpAttack = 12.0f;
    float cpRelease = 150.0f;
    float cpKnee = 6.0f;
    float cpMakeup = 0.0f;
    bool cpAuto = false;
    float cpScHpf = 80.0f;
    float cpMix = 1.0f;
};

// Every processing value of one host block. Percentages are fractions, switches
// bools, choices 0..2. The default holds the parameter defaults and no smart
// correction.
struct ParameterSnapshot
{
    float inGain = 0.0f;
    bool inPolarity = false;
    bool inHpfOn = false;
    float inHpf = 80.0f;
    std::int32_t routing = 0;
    std::int32_t monitor = 0;
    bool eqOn = true;
    bool dsOn = true;
    bool cpOn = true;
    EqSettings eq;
    DeEsserSettings ds;
    CompressorSettings cp;
    float output = 0.0f;
    bool bypass = false;
};
} // namespace lirra
