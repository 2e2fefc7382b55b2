#include "tools/PresetsCommand.h"

#include "plugin/FactoryPresets.h"

#include <algorithm>

namespace lirra::tools
{
juce::String presetTable()
{
    const auto& presets = factoryPresets();
    int nameWidth = 4;
    for (const auto& p : presets)
        nameWidth = std::max (nameWidth, p.name.length());

    juce::String table;
    table << juce::String ("NAME").paddedRight (' ', nameWidth + 2) << "CATEGORY\n";
    for (const auto& p : presets)
        table << (p.name.paddedRight (' ', nameWidth + 2) + p.category).trimEnd() << "\n";
    return table;
}

juce::String presetsHelp()
{
    return "usage: lirra presets\n"
           "\n"
           "Lists the factory presets in program order with their categories; give a name\n"
           "to 'lirra render --preset NAME' (quote names with spaces).\n";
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
