/*
 * Parses ID=VALUE settings and applies them to the parameter state, and words the messages for
 * values that are refused. parseAssignment() finds the parameter, then reads the value by its
 * kind: switch, choice or number. The result holds the value in the parameter's own scale, and
 * applyAssignment() converts it to the 0 to 1 range that hosts use. Nothing changes in the state
 * until then, so a caller can check several settings before applying one.
 */
#include "tools/ParameterAssignment.h"

#include "tools/NumberText.h"

#include <cmath>

namespace lirra::tools
{
namespace
{
// The units a value may carry: the one its text shows ("Hz" also as "kHz").
juce::StringArray unitsOf (const juce::RangedAudioParameter& parameter)
{
    const auto unit = unitOf (parameter);
    return unit.isEmpty() ? juce::StringArray() : juce::StringArray (unit);
}

std::optional<float> readSwitch (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    if (t == "1" || t == "on" || t == "true")
        return 1.0f;
    if (t == "0" || t == "off" || t == "false")
        return 0.0f;
    return std::nullopt;
}

std::optional<float> readChoice (const juce::String& text, const juce::AudioParameterChoice& choice)
{
    // Names are tried before positions, ignoring case. If the choices were "2", "4" and "8", the
    // text "2" would pick the first of them, not the third.
    const int byName = choice.choices.indexOf (text.trim(), true);
    if (byName >= 0)
        return static_cast<float> (byName);

    const auto index = parseDecimal (text);
    // The index counts from 0 and has to be whole: with three choices "2" and "2.0" pass, while
    // "1.5" and "3" do not.
    if (! index || *index != std::floor (*index) || *index < 0.0 || *index >= choice.choices.size())
        return std::nullopt;
    return static_cast<float> (*index);
}
} // namespace

juce::String plainNumber (float value)
{
    // Up to three decimals covers every interval of the set; trailing zeros dropped.
    auto s = juce::String (static_cast<double> (value), 3, false);
    // Zeros go first, then a bare point: "2.500" becomes "2.5" and "3.000" becomes "3". Without a
    // point the zeros would be part of the number.
    if (s.containsChar ('.'))
        s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // A tiny negative such as -0.0002 rounds to "-0.000" and is trimmed to "-0".
    return s == "-0" ? juce::String ("0") : s;
}

juce::String unitOf (const juce::RangedAudioParameter& parameter)
{
    // The unit is read off the text of the current value, so it depends on how the parameter
    // formats itself; a text with none of these endings counts as having no unit.
    const auto text = parameter.getCurrentValueAsText().trim();
    if (text.endsWith ("Hz"))
        return "Hz";  // kHz texts still take plain hertz
    for (const char* unit : { "dB", "ms", "%", ":1" })
        if (text.endsWith (unit))
            return unit;
    return {};
}

juce::String allowedValues (const juce::RangedAudioParameter& parameter)
{
    // Switches and choices are ranged parameters too, so they are picked out before the numeric
    // range is used.
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "0 or 1 (off/on)";

    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        juce::StringArray names;
        for (int i = 0; i < choice->choices.size(); ++i)
            names.add (juce::String (i) + " " + choice->choices[i]);
        return "0 to " + juce::String (choice->choices.size() - 1) + " (" + names.joinIntoString (", ") + ")";
    }

    const auto& range = parameter.getNormalisableRange();
    const auto unit = unitOf (parameter);
    const auto withUnit = [&unit] (float v)
    {
        if (unit.isEmpty())
            return plainNumber (v);
        return plainNumber (v) + (unit == ":1" ? "" : " ") + unit;
    };
    // A ratio carries its suffix on both ends, as in "1:1 to 20:1"; other units are written once,
    // as in "-60 to 0 dB".
    if (unit == ":1")
        return withUnit (range.start) + " to " + withUnit (range.end);
    return plainNumber (range.start) + " to " + withUnit (range.end);
}

std::optional<ParameterAssignment> parseAssignment (const juce::String& text,
                                                    juce::AudioProcessorValueTreeState& state,
                                                    juce::String& error)
{
    if (! text.containsChar ('='))
    {
        error = "--set takes ID=VALUE, got \"" + text + "\"";
        return std::nullopt;
    }

    // The split is at the first equals sign, so any further ones stay in the value and make it
    // fail there.
    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = text.fromFirstOccurrenceOf ("=", false, false).trim();

    auto* parameter = state.getParameter (id);
    if (parameter == nullptr)
    {
        // The lookup by ID failed, so a second search that ignores case offers the right spelling
        // when only the capitals differ.
        error = "unknown parameter \"" + id + "\"";
        for (auto* p : state.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (ranged->getParameterID().equalsIgnoreCase (id))
                    error << " (did you mean " << ranged->getParameterID() << "?)";
        error << "; 'lirra params' lists them";
        return std::nullopt;
    }

    // Builds the refusal in one place and returns the empty result. showForm adds an example made
    // from the default value, for text that could not be read as a number; a number out of range
    // already has the right form.
    const auto refuse = [&] (bool showForm)
    {
        error = id + "=" + valueText + " refused: " + parameter->getName (64) + " takes "
                + allowedValues (*parameter);
        if (showForm)
        {
            const auto example = plainNumber (parameter->convertFrom0to1 (parameter->getDefaultValue()));
            const auto unit = unitOf (*parameter);
            error << ", as a plain decimal number such as " << example;
            if (unit.isNotEmpty())
                error << " or " << example << (unit == ":1" ? "" : " ") << unit;
        }
        return std::nullopt;
    };

    std::optional<float> value;
    const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
    if (isSwitch)
        value = readSwitch (valueText);
    else if (choice != nullptr)
        value = readChoice (valueText, *choice);
    else if (const auto number = parseDecimal (valueText, unitsOf (*parameter), unitOf (*parameter) == "Hz"
                                                                                      ? juce::StringArray ("kHz")
                                                                                      : juce::StringArray()))
    {
        const auto& range = parameter->getNormalisableRange();
        // Out-of-range numbers are refused rather than clamped, so a typing slip does not quietly
        // become the nearest limit.
        if (*number < range.start || *number > range.end)
            return refuse (false);
        value = static_cast<float> (*number);
    }
    else
        return refuse (true);

    // Only a switch or choice can arrive here empty, since the numeric branches have either set a
    // value or returned.
    if (! value)
        return refuse (false);

    return ParameterAssignment { id, *value };
}

void applyAssignment (const ParameterAssignment& assignment, juce::AudioProcessorValueTreeState& state)
{
    // An ID the state does not know is passed over without a message; parseAssignment() has
    // already reported such IDs.
    if (auto* parameter = state.getParameter (assignment.id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (assignment.value));
}
} // namespace lirra::tools
