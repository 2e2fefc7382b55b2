#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace lirra
{
// The sixty host-visible parameters, in host order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

inline constexpr int numParameters = 60;

// Identifiers in host order (the order the host indexes them).
inline constexpr std::array<const char*, numParameters> parameterIds {
    "inGain", "inPolarity", "inHpfOn", "inHpf", "monitor", "routing",
    "eqOn", "eqHpfOn", "eqHpf", "eqLowFreq", "eqLowGain",
    "b1Freq", "b1Gain", "b1Q", "b2Freq", "b2Gain", "b2Q", "b3Freq", "b3Gain", "b3Q",
    "eqHighFreq", "eqHighGain", "eqLpfOn", "eqLpf",
    "d1On", "d1Freq", "d1Q", "d1Range", "d1Sens", "d1Attack", "d1Release",
    "d2On", "d2Freq", "d2Q", "d2Range", "d2Sens", "d2Attack", "d2Release",
    "dsOn", "dsMode", "dsFreq", "dsSens", "dsRange", "dsAttack", "dsRelease", "dsMix",
    "cpOn", "cpMode", "cpThresh", "cpRatio", "cpAttack", "cpRelease", "cpKnee",
    "cpMakeup", "cpAuto", "cpScHpf", "cpMix",
    "intensity", "output", "bypass"
};

// The identifiers of each dynamic EQ band's parameters: band 1, then band 2.
struct DynamicBandIds
{
    const char* on;
    const char* freq;
    const char* q;
    const char* range;
    const char* sens;
    const char* attack;
    const char* release;
};

inline constexpr std::array<DynamicBandIds, 2> dynamicBandIds { {
    { "d1On", "d1Freq", "d1Q", "d1Range", "d1Sens", "d1Attack", "d1Release" },
    { "d2On", "d2Freq", "d2Q", "d2Range", "d2Sens", "d2Attack", "d2Release" },
} };

// Index of each parameter in `parameterIds` (and in the host's list).
namespace param
{
    enum Index : int
    {
        inGain, inPolarity, inHpfOn, inHpf, monitor, routing,
        eqOn, eqHpfOn, eqHpf, eqLowFreq, eqLowGain,
        b1Freq, b1Gain, b1Q, b2Freq, b2Gain, b2Q, b3Freq, b3Gain, b3Q,
        eqHighFreq, eqHighGain, eqLpfOn, eqLpf,
        d1On, d1Freq, d1Q, d1Range, d1Sens, d1Attack, d1Release,
        d2On, d2Freq, d2Q, d2Range, d2Sens, d2Attack, d2Release,
        dsOn, dsMode, dsFreq, dsSens, dsRange, dsAttack, dsRelease, dsMix,
        cpOn, cpMode, cpThresh, cpRatio, cpAttack, cpRelease, cpKnee,
        cpMakeup, cpAuto, cpScHpf, cpMix,
        intensity, output, bypass,
        count
    };
    static_assert (count == numParameters);
} // namespace param

// Choice lists.
const juce::StringArray& monitorChoices();
const juce::StringArray& routingChoices();
const juce::StringArray& deEsserModeChoices();
const juce::StringArray& compressorModeChoices();

// Value texts and readings of the product's own parameter styles.
namespace text
{
    juce::String frequency (float hz);
    juce::String time (float ms);
    juce::String q (float q);
    juce::String range (float db);
    juce::String ratio (float ratio);
    float frequencyReading (const juce::String& text);
    float ratioReading (const juce::String& text);
} // namespace text
} // namespace lirra
