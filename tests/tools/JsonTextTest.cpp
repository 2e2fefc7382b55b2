/*
 * Checks the text that jsonString and jsonNumber return against exact expected JSON, one table of
 * cases for each.
 */
#include "tools/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirra::test
{
TEST (JsonText, StringsAreEscapedAndNumbersStayPlain)
{
    const struct { juce::String text; const char* json; } strings[] = {
        { "plain", "\"plain\"" },
        { "say \"s\"", "\"say \\\"s\\\"\"" },
        { "a\\b", "\"a\\\\b\"" },
        { "two\nlines\tand a tab", "\"two\\nlines\\tand a tab\"" },
        { juce::String::charToString (juce::juce_wchar (1)), "\"\\u0001\"" },
        { juce::CharPointer_UTF8 ("caf\xc3\xa9"), "\"caf\xc3\xa9\"" },
    };
    for (const auto& s : strings)
        EXPECT_EQ (tools::jsonString (s.text).toStdString(), std::string (s.json)) << s.text;

    // -0.001 at two decimals rounds to zero and must lose its minus sign; infinities and NaN have
    // no JSON number form, so null stands in.
    const struct { double value; int decimals; const char* json; } numbers[] = {
        { 1.234, 2, "1.23" }, { -6.0, 1, "-6.0" }, { -0.001, 2, "0.00" }, { 0.0, 2, "0.00" },
        { HUGE_VAL, 2, "null" }, { -HUGE_VAL, 2, "null" }, { std::nan (""), 2, "null" }, { 12000.0, 1, "12000.0" },
    };
    for (const auto& n : numbers)
        EXPECT_EQ (tools::jsonNumber (n.value, n.decimals).toStdString(), std::string (n.json)) << n.value;
}
} // namespace lirra::test
