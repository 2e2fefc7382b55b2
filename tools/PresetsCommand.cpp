/*
 * Formats the factory presets as a text table, keeping the order factoryPresets() returns. The
 * table is built in two passes, one to measure the columns and one to write them, and the command
 * prints it unless it is given help or a stray argument.
 */
#include "tools/PresetsCommand.h"

#include "plugin/FactoryPresets.h"

#include <algorithm>

namespace lirra::tools
{
juce::String presetTable()
{
    const auto& presets = factoryPresets();
    // The starting widths are the lengths of NAME and CATEGORY, so the headings fit even when the
    // entries are shorter.
    int nameWidth = 4, categoryWidth = 8;
    for (const auto& p : presets)
    {
        nameWidth = std::max (nameWidth, p.name.length());
        categoryWidth = std::max (categoryWidth, p.category.length());
    }

    // Captures the widths by reference; call it only after the loop above has settled them.
    const auto row = [&] (const juce::String& name, const juce::String& category, const juce::String& use)
    {
        return (name.paddedRight (' ', nameWidth + 2) + category.paddedRight (' ', categoryWidth + 2) + use).trimEnd() + "\n";
    };

    juce::String table = row ("NAME", "CATEGORY", "INTENDED USE");
    for (const auto& p : presets)
        table << row (p.name, p.category, p.intendedUse);
    return table;
}

juce::String presetsHelp()
{
    return "usage: lirra presets\n"
           "\n"
           "Lists the factory presets in program order with their categories and intended\n"
           "use; give a name to 'lirra render --preset NAME' (quote names with spaces).\n";
}

int runPresets (const juce::StringArray& args, ToolContext& context)
{
    if (args.contains ("--help") || args.contains ("-h"))
    {
        context.out << presetsHelp();
        return exitOk;
    }
    if (! args.isEmpty())
    {
        context.err << "lirra presets: unexpected argument " << args[0] << "\n";
        return exitUsage;
    }
    context.out << presetTable();
    return exitOk;
}
} // namespace lirra::tools
