/*
 * Checks the text that `params`, `presets` and the help print, and how an ID=VALUE setting becomes
 * a parameter value. The parameter listing is compared with parameterIds, so a parameter added or
 * moved there has to appear at the same place in the output. The settings test skips the command
 * line and calls parseAssignment() and then applyAssignment() on the state of a live processor.
 */
#include "ToolTestSupport.h"

#include "plugin/LirraProcessor.h"
#include "tools/ParameterAssignment.h"
#include "tools/ToolMain.h"

namespace lirra::test
{
class ParamsCommandTest : public ToolTest
{
};

TEST_F (ParamsCommandTest, ListsTheSixtyParametersInHostOrder)
{
    const auto r = run ({ "params" });
    ASSERT_EQ (r.exitCode, 0);
    juce::StringArray lines;
    // Trimming first keeps the final newline from adding an empty line to the count.
    lines.addLines (juce::String (r.out).trimEnd());
    ASSERT_EQ (lines.size(), 1 + numParameters);
    EXPECT_TRUE (lines[0].startsWith ("ID"));
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (lines[i + 1].upToFirstOccurrenceOf (" ", false, false), parameterIds[static_cast<size_t> (i)]);

    // id, name, range, default, default text.
    struct Row
    {
        int index;
        // Bare defaults are written with a space on each side, so " 2 " matches a whole column and
        // not the 2 in "2.0:1".
        juce::StringArray pieces;
    };
    for (const auto& row : { Row { param::cpRatio, { "Ratio", "1:1 to 10:1", " 2 ", "2.0:1" } },
                             Row { param::eqLpf, { "EQ LPF", "2000 to 20000 Hz", " 16000 ", "16.0 kHz" } },
                             Row { param::output, { "Output", "-24 to 12 dB", " 0 ", "0.0 dB" } },
                             Row { param::dsMode, { "De-ess Mode", "0 Soft, 1 Natural, 2 Focused", " 1 ", "Natural" } },
                             Row { param::d2Attack, { "Dyn 2 Attack", "0.5 to 50 ms", " 5 ", "5.0 ms" } },
                             Row { param::b2Q, { "Bell 2 Q", "0.3 to 12", " 1 ", "Q 1.00" } } })
    {
        const auto& line = lines[row.index + 1];
        for (const auto& piece : row.pieces)
            EXPECT_TRUE (line.contains (piece)) << line << " lacks " << piece;
    }
}

TEST_F (ParamsCommandTest, SettingsReadTheParameterUnitsAndNames)
{
    LirraProcessor processor;
    auto& state = processor.parameterState();

    struct Case
    {
        const char* text;
        const char* id;
        float value;
    };
    // Besides plain numbers this covers a choice by name or index, a switch by word or digit, and
    // spaces around the name and the value. Focused is the third choice, counted from 0, hence 2.
    for (const auto& c : { Case { "cpRatio=4", "cpRatio", 4.0f },
                           Case { "inGain=-3", "inGain", -3.0f },
                           Case { "b1Freq=20000", "b1Freq", 20000.0f },
                           Case { "dsMode=Focused", "dsMode", 2.0f },
                           Case { "cpMode=1", "cpMode", 1.0f },
                           Case { "eqLpfOn=on", "eqLpfOn", 1.0f },
                           Case { "cpOn=0", "cpOn", 0.0f },
                           Case { " eqLpf = 2000 ", "eqLpf", 2000.0f } })
    {
        SCOPED_TRACE (c.text);
        juce::String error;
        const auto assignment = tools::parseAssignment (c.text, state, error);
        ASSERT_TRUE (assignment.has_value()) << error;
        EXPECT_EQ (assignment->id, c.id);
        tools::applyAssignment (*assignment, state);
        // Reading the stored value back checks both steps. The tolerance allows for float rounding
        // on the way.
        EXPECT_NEAR (state.getRawParameterValue (c.id)->load(), c.value, 1.0e-3f);
    }
}

TEST_F (ParamsCommandTest, HelpListsThePublicCommandsOnly)
{
    const auto r = run ({ "--help" });
    EXPECT_EQ (r.exitCode, 0);
    for (const char* command : { "render", "learn", "params", "presets" })
        EXPECT_NE (r.out.find (command), std::string::npos);
    // The general help leaves synth out, yet the command still answers its own --help below.
    EXPECT_EQ (r.out.find ("synth"), std::string::npos);

    for (const char* command : { "render", "learn", "params", "presets", "synth" })
    {
        const auto help = run ({ command, "--help" });
        EXPECT_EQ (help.exitCode, 0) << command;
        EXPECT_NE (help.out.find (std::string ("usage: lirra ") + command), std::string::npos);
    }

    EXPECT_EQ (run ({}).exitCode, tools::exitUsage);
    EXPECT_EQ (run ({ "params", "extra" }).exitCode, tools::exitUsage);
}

TEST_F (ParamsCommandTest, PresetsListTheFactoryTable)
{
    const auto r = run ({ "presets" });
    ASSERT_EQ (r.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (juce::String (r.out).trimEnd());
    EXPECT_EQ (lines.size(), 41);  // header and forty presets
    EXPECT_EQ (lines[1].trim(), "Default");  // no category, no intended use
    // -1 means no such row, and the check after the loop keeps lines[row] in range. The space in
    // the search text makes the match end with the whole name.
    int row = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith ("Telephone "))
            row = i;
    ASSERT_GE (row, 0);
    // Name, category and intended use in aligned columns.
    EXPECT_EQ (lines[row].fromFirstOccurrenceOf ("Creative", false, false).trim(), "Phone-call effects, intros");
    // Equal indices mean the column starts right under its heading.
    EXPECT_EQ (lines[row].indexOf ("Creative"), lines[0].indexOf ("CATEGORY"));
}
} // namespace lirra::test
