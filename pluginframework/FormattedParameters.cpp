/*
 * Builds float parameters that carry their own display text and text reading. The percent and
 * decibels factories pair a text function with genericReading and hand both to withText, which
 * wraps them as JUCE attributes. No function here keeps state between calls.
 */
#include "pluginframework/FormattedParameters.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tvn::params::formatted
{
juce::AudioParameterFloatAttributes withText (ValueToText toText, TextToValue fromText)
{
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction ([toText] (float value, int) { return toText (value); })
        .withValueFromStringFunction ([fromText] (const juce::String& text) { return fromText (text); });
}

std::unique_ptr<juce::AudioParameterFloat> percent (const char* id, const juce::String& name,
                                                    float end, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                        juce::NormalisableRange<float> (0.0f, end, 0.1f),
                                                        defaultValue,
                                                        withText (percentText, genericReading));
}

std::unique_ptr<juce::AudioParameterFloat> decibels (const char* id, const juce::String& name,
                                                     float start, float end, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                        juce::NormalisableRange<float> (start, end, 0.1f),
                                                        defaultValue,
                                                        withText (decibelText, genericReading));
}

juce::String fixed (float x, int decimals)
{
    // The largest float has 39 digits before the point, so this holds any finite value with up to
    // 22 decimals.
    char text[64];
    std::snprintf (text, sizeof (text), "%.*f", decimals, static_cast<double> (x));
    return text;
}

juce::String decibelText (float x)
{
    // Without this, -0.04 would show as "-0.0 dB" and 0.04 as "+0.0 dB".
    if (std::abs (x) < 0.05f)
        return "0.0 dB";

    return (x > 0.0f ? "+" : "") + fixed (x, 1) + " dB";
}

juce::String percentText (float x)
{
    // The parameter steps by 0.1 but the text shows whole percent, so 49.6 shows as "50 %", which
    // reads back as 50.
    return juce::String (juce::roundToInt (x)) + " %";
}

float genericReading (const juce::String& text)
{
    // "-12.0 dB" leaves "-12.0", while "3 of 10" leaves "310".
    const auto kept = text.retainCharacters ("+-.0123456789").toStdString();
    if (kept.empty())
        return 0.0f;

    char* end = nullptr;
    const float value = std::strtof (kept.c_str(), &end);
    // A remainder such as "+-" gives no number, and too many digits overflow to infinity; both
    // read as 0.
    if (end == kept.c_str() || ! std::isfinite (value))
        return 0.0f;

    return value;
}

float skewForCentre (float start, float end, float centre)
{
    // Solves proportion ^ skew = 0.5. For 0 to 100 with centre 25, the proportion is 0.25 and the
    // skew 0.5. The centre must lie strictly between start and end.
    return std::log (0.5f) / std::log ((centre - start) / (end - start));
}
} // namespace tvn::params::formatted
