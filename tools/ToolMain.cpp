/*
 * Turns the words after the program name into one command call: the first word picks the command,
 * the rest go to it with the context, and its return value is passed back as the exit code.
 * Requested help goes to the out stream with exitOk, while a missing or unknown command writes to
 * err with exitUsage.
 */
#include "tools/ToolMain.h"

#include "tools/LearnCommand.h"
#include "tools/MeasureCommand.h"
#include "tools/ParamsCommand.h"
#include "tools/PresetsCommand.h"
#include "tools/ProfileCommand.h"
#include "tools/RenderCommand.h"
#include "tools/SynthCommand.h"

namespace lirra::tools
{
// This text is separate from the dispatch in runTool, so a new command needs a line here as well
// as a branch there.
juce::String mainHelp()
{
    return "usage: lirra COMMAND [ARGS]\n"
           "\n"
           "Offline tools for the Quillmere Lirra vocal strip.\n"
           "\n"
           "  render IN OUT [options]   process an audio file through the strip\n"
           "  learn IN [options]        let Learn listen to a file and print its proposals\n"
           "  profile REF [--json]      measure a reference recording for learn --reference\n"
           "  measure FILE [--json]     measure a file's loudness and true peak\n"
           "  params                    list the parameters, their ranges and defaults\n"
           "  presets                   list the factory presets\n"
           "\n"
           "'lirra COMMAND --help' describes a command.\n"
           "Exit status: 0 done, 1 bad input or file error, 2 command-line mistake,\n"
           "130 interrupted.\n";
}

int runTool (const juce::StringArray& args, ToolContext& context)
{
    if (args.isEmpty())
    {
        context.err << mainHelp();
        return exitUsage;
    }

    const auto command = args[0];
    juce::StringArray rest (args);
    rest.remove (0);

    // Only the first word is tested: `render --help` goes to runRender with `--help` in its
    // arguments.
    if (command == "--help" || command == "-h" || command == "help")
    {
        context.out << mainHelp();
        return exitOk;
    }
    if (command == "render")
        return runRender (rest, context);
    if (command == "measure")
        return runMeasure (rest, context);
    if (command == "learn")
        return runLearn (rest, context);
    if (command == "profile")
        return runProfile (rest, context);
    if (command == "params")
        return runParams (rest, context);
    if (command == "presets")
        return runPresets (rest, context);
    if (command == "synth")
        return runSynth (rest, context);

    // Names are compared exactly, including case, so `Render` ends up here.
    context.err << "lirra: unknown command " << command << "; 'lirra --help' lists the commands\n";
    return exitUsage;
}
} // namespace lirra::tools
