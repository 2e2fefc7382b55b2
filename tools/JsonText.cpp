/*
 * Turns text and numbers into JSON fragments, which the callers join into objects and arrays
 * themselves.
 */
#include "tools/JsonText.h"

#include <cmath>
#include <cstdio>

namespace lirra::tools
{
juce::String jsonString (const juce::String& text)
{
    juce::String out ("\"");
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '"' || c == '\\')
            out << "\\" << juce::String::charToString (c);
        else if (c == '\n')
            out << "\\n";
        else if (c == '\t')
            out << "\\t";
        else if (c < 0x20)
        {
            char escape[8];
            std::snprintf (escape, sizeof (escape), "\\u%04x", static_cast<unsigned> (c));
            out << escape;
        }
        else
            out << juce::String::charToString (c);
    }
    return out + "\"";
}

juce::String jsonNumber (double value, int decimals)
{
    if (! std::isfinite (value))
        return "null";
    // Never "-0.00": scripts compare these as text too.
    const auto text = juce::String (value, decimals);
    // -0.004 at two decimals gives "-0.00", which strips to nothing and loses its sign; "-0.50"
    // leaves "5" and keeps it.
    return text.startsWithChar ('-') && text.removeCharacters ("-0.").isEmpty() ? text.substring (1) : text;
}
} // namespace lirra::tools
