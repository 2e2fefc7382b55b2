/*
 * Turns command-line text into numbers strictly: the whole text has to fit the accepted form, or
 * the result is empty. The version with units strips a suffix and passes the rest to the plain
 * one.
 */
#include "tools/NumberText.h"

#include <cmath>
#include <cstdlib>

namespace lirra::tools
{
std::optional<double> parseDecimal (const juce::String& text)
{
    const auto t = text.trim();
    int i = 0, digits = 0, points = 0;
    if (t[0] == '+' || t[0] == '-')
        ++i;
    for (; i < t.length(); ++i)
    {
        if (t[i] == '.')
            ++points;
        else if (t[i] >= '0' && t[i] <= '9')
            ++digits;
        else
            return std::nullopt;
    }
    // Refuses empty text, a lone sign or point, and "1.2.3".
    if (digits == 0 || points > 1)
        return std::nullopt;

    // Only digits, a sign and one point remain, which strtod reads in full.
    const double value = std::strtod (t.toRawUTF8(), nullptr);
    // A very long run of digits overflows to infinity, which is refused.
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

std::optional<double> parseDecimal (const juce::String& text, const juce::StringArray& units,
                                    const juce::StringArray& thousands)
{
    // With "kHz" in thousands, "8 kHz" leaves "8 " and gives 8000. A suffix that leaves no number
    // is passed over.
    const auto t = text.trim();
    for (const auto* list : { &thousands, &units })
        for (const auto& unit : *list)
            if (unit.isNotEmpty() && t.endsWithIgnoreCase (unit))
                if (const auto number = parseDecimal (t.dropLastCharacters (unit.length())))
                    return list == &thousands ? *number * 1000.0 : *number;
    return parseDecimal (t);
}

std::optional<int> parseWholeNumber (const juce::String& text)
{
    const auto t = text.trim();
    // Nine digits at most, as 999999999 still fits an int; leading zeros count too.
    if (t.isEmpty() || t.length() > 9 || ! t.containsOnly ("0123456789"))
        return std::nullopt;
    return t.getIntValue();
}
} // namespace lirra::tools
