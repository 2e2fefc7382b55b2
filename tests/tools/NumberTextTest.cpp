// The numbers typed on the tool's command line.
#include "tools/NumberText.h"

#include <gtest/gtest.h>

#include <optional>

namespace lirra::test
{
// Runs tables of text and expected value through the number parsers, with an empty optional for a
// refusal. Whole numbers may have spaces around them and leading zeros, but no sign, point or
// exponent. Decimals may also have a minus sign, a point at either end and, if the caller lists
// them, a unit.
TEST (NumberText, WholeNumbersFitAnIntOrAreRefused)
{
    struct Case
    {
        const char* text;
        std::optional<int> expected;
    };
    // Nine digits always fit an int; ten may not ("4294967297" would wrap to 1), so
    // they are refused rather than read as something else.
    for (const auto& c : { Case { "0", 0 }, Case { " 42 ", 42 }, Case { "007", 7 }, Case { "123456789", 123456789 },
                           Case { "999999999", 999999999 }, Case { "1000000000", std::nullopt },
                           Case { "4294967297", std::nullopt }, Case { "99999999999999999999", std::nullopt },
                           Case { "-1", std::nullopt }, Case { "+1", std::nullopt }, Case { "1.5", std::nullopt },
                           Case { "1e3", std::nullopt }, Case { "", std::nullopt }, Case { "0x10", std::nullopt } })
        EXPECT_EQ (tools::parseWholeNumber (c.text), c.expected) << '"' << c.text << '"';
}

TEST (NumberText, DecimalsTakeOnlyThePlainForm)
{
    struct Case
    {
        const char* text;
        std::optional<double> expected;
    };
    // The C library's strtod reads 1e3, inf, nan and 0x1p3, so those rows fail if the text is
    // simply handed to it.
    for (const auto& c : { Case { "-3", -3.0 }, Case { "0.25", 0.25 }, Case { ".5", 0.5 }, Case { "4.", 4.0 },
                           Case { " 7 ", 7.0 }, Case { "1e3", std::nullopt }, Case { "inf", std::nullopt },
                           Case { "nan", std::nullopt }, Case { "0x1p3", std::nullopt }, Case { "1.2.3", std::nullopt },
                           Case { "3 dB", std::nullopt }, Case { "", std::nullopt }, Case { "-", std::nullopt } })
        EXPECT_EQ (tools::parseDecimal (c.text), c.expected) << '"' << c.text << '"';

    // A unit in the second list multiplies by 1000, one in the first leaves the value alone.
    const juce::StringArray units { "Hz", "dB" }, thousands { "kHz" };
    EXPECT_EQ (tools::parseDecimal ("8 kHz", units, thousands), 8000.0);
    EXPECT_EQ (tools::parseDecimal ("-3dB", units, thousands), -3.0);
    // Without the second list kHz is unknown, and the text is refused rather than read as 8.
    EXPECT_EQ (tools::parseDecimal ("8 kHz", units), std::nullopt);
}
} // namespace lirra::test
