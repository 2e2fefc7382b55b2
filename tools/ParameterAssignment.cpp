#include "tools/ParameterAssignment.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace lirra::tools
{
namespace
{
// Strict reading: the whole text must be one finite number.
std::optional<double> readNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod (utf8.c_str(), &end);
    if (errno != 0 || end == utf8.c_str() || *end != '\0' || ! std::isfinite (v))
        return std::nullopt;
    return v;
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
    const int byName = choice.choices.indexOf (text.trim(), true);
    if (byName >= 0)
        return static_cast<float> (byName);

    const auto number = readNumber (text);
    if (! number || *number != std::floor (*number) || *number < 0.0 || *number >= choice.choices.size())
        return std::nullopt;
    return static_cast<float> (*number);
}
} // namespace

juce::String plainNumber (float value)
{
    // Up to three decimals covers every interval of the set; trailing zeros dropped.
    auto s = juce::String (static_cast<double> (value), 3, false);
    if (s.containsChar ('.'))
        s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return s == "-0" ? juce::String ("0") : s;
}

juce::String unitOf (const juce::RangedAudioParameter& parameter)
{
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

    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = text.fromFirstOccurrenceOf ("=", false, false).trim();

    auto* parameter = state.getParameter (id);
    if (parameter == nullptr)
    {
        error = "unknown parameter \"" + id + "\"";
        for (auto* p : state.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (ranged->getParameterID().equalsIgnoreCase (id))
                    error << " (did you mean " << ranged->getParameterID() << "?)";
        error << "; 'lirra params' lists them";
        return std::nullopt;
    }

    const auto refuse = [&]
    {
        error = id + "=" + valueText + " refused: " + parameter->getName (64) + " takes "
                + allowedValues (*parameter);
        return std::nullopt;
    };

    std::optional<float> value;
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        value = readSwitch (valueText);
    else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        value = readChoice (valueText, *choice);
    else if (const auto number = readNumber (valueText))
    {
        const auto& range = parameter->getNormalisableRange();
        if (*number < range.start || *number > range.end)
            return refuse();
        value = static_cast<float> (*number);
    }

    if (! value)
        return refuse();

    return ParameterAssignment { id, *value };
}

void applyAssignment (const ParameterAssignment& assignment, juce::AudioProcessorValueTreeState& state)
{
    if (auto* parameter = state.getParameter (assignment.id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (assignment.value));
}
} // namespace lirra::tools
