/*
 * Prints the parameter list by building a fresh LirraProcessor and asking its parameter objects
 * for names, ranges and defaults, so the table follows the plug-in itself. The row order comes
 * from parameterIds. The command either prints help, rejects a stray argument or prints the table,
 * and the help words win wherever they stand.
 */
#include "tools/ParamsCommand.h"

#include "tools/ParameterAssignment.h"

#include "plugin/LirraProcessor.h"

#include <algorithm>
#include <array>
#include <vector>

namespace lirra::tools
{
juce::String parameterTable()
{
    LirraProcessor processor;
    auto& state = processor.parameterState();

    using Row = std::array<juce::String, 5>;
    std::vector<Row> rows { { "ID", "NAME", "RANGE", "DEFAULT", "DEFAULT TEXT" } };
    for (const char* id : parameterIds)
    {
        const auto* p = state.getParameter (id);
        // Each entry of parameterIds must exist in the state, because the pointer is dereferenced
        // right after this debug-only check.
        jassert (p != nullptr);
        // JUCE keeps defaults normalised to 0..1; getText takes that form, while the DEFAULT
        // column needs it converted to the parameter's own unit.
        const float normalised = p->getDefaultValue();
        rows.push_back ({ id, p->getName (64), allowedValues (*p),
                          plainNumber (p->convertFrom0to1 (normalised)), p->getText (normalised, 64) });
    }

    std::array<int, 5> widths {};
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max (widths[c], row[c].length());

    juce::String table;
    for (const auto& row : rows)
    {
        juce::String line;
        for (size_t c = 0; c < row.size(); ++c)
            line << (c + 1 < row.size() ? row[c].paddedRight (' ', widths[c] + 2) : row[c]);
        table << line.trimEnd() << "\n";
    }
    return table;
}

juce::String paramsHelp()
{
    return "usage: lirra params\n"
           "\n"
           "Lists the sixty parameters in host order: the id that 'lirra render --set' takes,\n"
           "the display name, the range in the parameter's own unit, the default value and\n"
           "the text the plug-in shows for it.\n";
}

int runParams (const juce::StringArray& args, ToolContext& context)
{
    if (args.contains ("--help") || args.contains ("-h"))
    {
        context.out << paramsHelp();
        return exitOk;
    }
    if (! args.isEmpty())
    {
        context.err << "lirra params: unexpected argument " << args[0] << "\n";
        return exitUsage;
    }
    context.out << parameterTable();
    return exitOk;
}
} // namespace lirra::tools
