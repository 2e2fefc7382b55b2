/*
 * Builds the processor's parameters and the texts their values are shown and typed as. Small
 * factories each fix one style of parameter; the float ones made here go through makeFloat, which
 * joins a range with a text writer and a text reader. createParameterLayout calls them group by
 * group and adds the results to one layout, so the order of its calls is the parameter order and
 * has to follow parameterIds and param::Index in the header. The choice lists supply the entries
 * of the choice parameters, whose values are positions in those lists.
 */
#include "plugin/ParameterLayout.h"

#include "pluginframework/FormattedParameters.h"

#include <cmath>

namespace lirra
{
namespace fmt = tvn::params::formatted;

const juce::StringArray& monitorChoices()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // A choice parameter's value is an index into its list: moving an entry changes what an index
    // already stored means.
    static const juce::StringArray list { "Output", "Input", "De-ess Band" };
    return list;
}

const juce::StringArray& routingChoices()
{
    static const juce::StringArray list { "EQ > De-ess > Comp", "De-ess > EQ > Comp", "EQ > Comp > De-ess" };
    return list;
}

const juce::StringArray& deEsserModeChoices()
{
    static const juce::StringArray list { "Soft", "Natural", "Focused" };
    return list;
}

const juce::StringArray& compressorModeChoices()
{
    static const juce::StringArray list { "Intimate", "Balanced", "Forward" };
    return list;
}

namespace text
{
// Four steps of precision: 80 gives "80 Hz", 1500 gives "1.50 kHz", and from 10000 up one decimal
// is enough, so 12000 gives "12.0 kHz". frequencyReading has to understand each of these forms.
juce::String frequency (float hz)
{
    if (hz >= 1000.0f)
        return fmt::fixed (hz / 1000.0f, hz < 10000.0f ? 2 : 1) + " kHz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}

// Decimals shrink as the value grows: 0.5 gives "0.50 ms", 5 gives "5.0 ms" and 120 gives "120
// ms". The unit never changes, even at 1000 ms, so the generic reading needs no scaling.
juce::String time (float ms)
{
    if (ms < 1.0f)
        return fmt::fixed (ms, 2) + " ms";
    if (ms < 10.0f)
        return fmt::fixed (ms, 1) + " ms";
    return juce::String (juce::roundToInt (ms)) + " ms";
}

juce::String q (float q)
{
    return "Q " + fmt::fixed (q, q < 10.0f ? 2 : 1);
}

juce::String range (float db)
{
    return fmt::fixed (db, 1) + " dB";
}

// Below 10 one decimal is kept, so 4 gives "4.0:1"; 10, the top of the Ratio parameter, gives
// "10:1".
juce::String ratio (float ratio)
{
    if (ratio < 10.0f)
        return fmt::fixed (ratio, 1) + ":1";

    // Shortest plain form: whole numbers without decimals.
    if (ratio == std::floor (ratio))
        return juce::String (static_cast<long long> (ratio)) + ":1";
    return juce::String (ratio) + ":1";
}

float frequencyReading (const juce::String& text)
{
    // A k anywhere in the text, in either case, means thousands: "2.5 kHz" is read as 2.5 and
    // becomes 2500, while "80 Hz" stays 80.
    const float value = fmt::genericReading (text);
    return text.containsAnyOf ("kK") ? value * 1000.0f : value;
}

float ratioReading (const juce::String& text)
{
    // "4.0:1" must read as 4, so the ":1" suffix is dropped before the generic reading.
    return fmt::genericReading (text.upToFirstOccurrenceOf (":", false, false));
}
} // namespace text

namespace
{
using FloatParam = std::unique_ptr<juce::AudioParameterFloat>;

// The centre value sets the skew, JUCE's exponent for bending the control's travel. A bell's 20 to
// 20000 Hz range names 1000 as its centre, where an unskewed range would have 10010 in the middle.
// The centre must lie strictly between start and end.
juce::NormalisableRange<float> skewedRange (float start, float end, float interval, float centre)
{
    return { start, end, interval, fmt::skewForCentre (start, end, centre) };
}

// The writer and the reader have to agree, because text shown to the user can be typed back in.
// The generic reading is the default; kHz values and ratios pass their own. The id is copied into
// the ParameterID, so its pointer only has to last for the call.
FloatParam makeFloat (const char* id, const juce::String& name, juce::NormalisableRange<float> range,
                      float defaultValue, fmt::ValueToText toText,
                      fmt::TextToValue fromText = fmt::genericReading)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                        fmt::withText (std::move (toText), std::move (fromText)));
}

FloatParam freq (const char* id, const juce::String& name, float start, float end, float centre, float defaultValue)
{
    return makeFloat (id, name, skewedRange (start, end, 0.01f, centre), defaultValue,
                      text::frequency, text::frequencyReading);
}

FloatParam ms (const char* id, const juce::String& name, float start, float end, float centre, float defaultValue)
{
    return makeFloat (id, name, skewedRange (start, end, 0.01f, centre), defaultValue, text::time);
}

FloatParam q (const char* id, const juce::String& name, float start, float end, float centre, float defaultValue)
{
    return makeFloat (id, name, skewedRange (start, end, 0.001f, centre), defaultValue, text::q);
}

FloatParam range (const char* id, const juce::String& name, float defaultValue)
{
    // No skew here: the steps of 0.1 dB are spread evenly over 0 to 12 dB.
    return makeFloat (id, name, { 0.0f, 12.0f, 0.1f }, defaultValue, text::range);
}

FloatParam ratio()
{
    return makeFloat ("cpRatio", "Ratio", skewedRange (1.0f, 10.0f, 0.01f, 3.0f), 2.0f,
                      text::ratio, text::ratioReading);
}

std::unique_ptr<juce::AudioParameterBool> toggle (const char* id, const juce::String& name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue);
}

std::unique_ptr<juce::AudioParameterChoice> choice (const char* id, const juce::String& name,
                                                    const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex);
}

// Adds one band's seven parameters in the order of the DynamicBandIds fields, which is also their
// order in parameterIds. The band number only goes into the displayed name; the identifiers come
// from the table, so the two must be passed as a matching pair.
void addDynamicBand (juce::AudioProcessorValueTreeState::ParameterLayout& layout, int band,
                     const DynamicBandIds& ids, float defaultFreq)
{
    const juce::String prefix = "Dyn " + juce::String (band) + " ";

    layout.add (toggle (ids.on, prefix + "On", false),
                freq (ids.freq, prefix + "Freq", 150.0f, 12000.0f, 1500.0f, defaultFreq),
                q (ids.q, prefix + "Q", 0.5f, 12.0f, 2.5f, 3.0f),
                range (ids.range, prefix + "Range", 4.0f),
                fmt::percent (ids.sens, prefix + "Sensitivity", 100.0f, 50.0f),
                ms (ids.attack, prefix + "Attack", 0.5f, 50.0f, 8.0f, 5.0f),
                ms (ids.release, prefix + "Release", 10.0f, 500.0f, 100.0f, 120.0f));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    // The header's static_assert compares the enum with numParameters but does not look at this
    // function. A parameter added, removed or moved here needs the same change in parameterIds and
    // param::Index, or indices will point at the wrong parameter.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (fmt::decibels ("inGain", "Input Gain", -24.0f, 24.0f, 0.0f),
                toggle ("inPolarity", "Polarity Invert", false),
                toggle ("inHpfOn", "Input HPF On", false),
                freq ("inHpf", "Input HPF", 20.0f, 200.0f, 70.0f, 80.0f),
                choice ("monitor", "Monitor", monitorChoices(), 0),
                choice ("routing", "Routing", routingChoices(), 0));

    layout.add (toggle ("eqOn", "EQ On", true),
                toggle ("eqHpfOn", "EQ HPF On", false),
                freq ("eqHpf", "EQ HPF", 20.0f, 400.0f, 90.0f, 80.0f),
                freq ("eqLowFreq", "Low Shelf Freq", 30.0f, 600.0f, 150.0f, 150.0f),
                fmt::decibels ("eqLowGain", "Low Shelf Gain", -12.0f, 12.0f, 0.0f));

    // Starting frequencies of bells 1 to 3. The loop counts from 1 because the number is part of
    // the identifier, hence the bell - 1 when indexing.
    const float bellDefaults[] = { 250.0f, 1500.0f, 4000.0f };
    for (int bell = 1; bell <= 3; ++bell)
    {
        const juce::String n (bell);
        const juce::String id = "b" + n;
        // For bell 2 this adds b2Freq, b2Gain and b2Q. The joined strings are temporaries that
        // live until the whole add statement ends, so the raw pointers taken from them are valid
        // while the parameters are built.
        layout.add (freq ((id + "Freq").toRawUTF8(), "Bell " + n + " Freq", 20.0f, 20000.0f, 1000.0f,
                          bellDefaults[bell - 1]),
                    fmt::decibels ((id + "Gain").toRawUTF8(), "Bell " + n + " Gain", -12.0f, 12.0f, 0.0f),
                    q ((id + "Q").toRawUTF8(), "Bell " + n + " Q", 0.3f, 12.0f, 1.5f, 1.0f));
    }

    layout.add (freq ("eqHighFreq", "High Shelf Freq", 1500.0f, 18000.0f, 6000.0f, 10000.0f),
                fmt::decibels ("eqHighGain", "High Shelf Gain", -12.0f, 12.0f, 0.0f),
                toggle ("eqLpfOn", "EQ LPF On", false),
                freq ("eqLpf", "EQ LPF", 2000.0f, 20000.0f, 8000.0f, 16000.0f));

    // Array entry 0 goes with band 1 and entry 1 with band 2.
    addDynamicBand (layout, 1, dynamicBandIds[0], 450.0f);
    addDynamicBand (layout, 2, dynamicBandIds[1], 2800.0f);

    layout.add (toggle ("dsOn", "De-ess On", true),
                choice ("dsMode", "De-ess Mode", deEsserModeChoices(), 1),
                freq ("dsFreq", "De-ess Freq", 2000.0f, 12000.0f, 5500.0f, 6500.0f),
                fmt::percent ("dsSens", "De-ess Sensitivity", 100.0f, 50.0f),
                range ("dsRange", "De-ess Range", 6.0f),
                ms ("dsAttack", "De-ess Attack", 0.1f, 20.0f, 2.0f, 1.0f),
                ms ("dsRelease", "De-ess Release", 10.0f, 300.0f, 80.0f, 80.0f),
                fmt::percent ("dsMix", "De-ess Mix", 100.0f, 100.0f));

    // Knee is a width in dB, so it borrows the text style of the range parameters: 6 is shown as
    // "6.0 dB".
    layout.add (toggle ("cpOn", "Comp On", true),
                choice ("cpMode", "Comp Mode", compressorModeChoices(), 0),
                fmt::decibels ("cpThresh", "Threshold", -60.0f, 0.0f, -18.0f),
                ratio(),
                ms ("cpAttack", "Comp Attack", 0.1f, 100.0f, 10.0f, 12.0f),
                ms ("cpRelease", "Comp Release", 10.0f, 1000.0f, 150.0f, 150.0f),
                makeFloat ("cpKnee", "Knee", { 0.0f, 18.0f, 0.1f }, 6.0f, text::range),
                fmt::decibels ("cpMakeup", "Makeup", -12.0f, 18.0f, 0.0f),
                toggle ("cpAuto", "Auto Makeup", false),
                freq ("cpScHpf", "Sidechain HPF", 20.0f, 300.0f, 80.0f, 80.0f),
                fmt::percent ("cpMix", "Comp Mix", 100.0f, 100.0f));

    layout.add (fmt::percent ("intensity", "Intensity", 100.0f, 100.0f),
                fmt::decibels ("output", "Output", -24.0f, 12.0f, 0.0f),
                toggle ("bypass", "Bypass", false));

    return layout;
}
} // namespace lirra
