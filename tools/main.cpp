#include "tools/StopSignals.h"
#include "tools/ToolMain.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <iostream>

namespace
{
volatile std::sig_atomic_t interrupted = 0;
} // namespace

// Windows hands a console program its arguments in UTF-16 only through wmain; main's
// would be in the ANSI code page, which loses most non-ASCII file names.
#if JUCE_WINDOWS
int wmain (int argc, wchar_t** argv)
#else
int main (int argc, char** argv)
#endif
{
    // Ctrl+C, a terminal closing or a kill stop a command cleanly (no output file).
    lirra::tools::installStopHandlers (interrupted);
    lirra::tools::setStopEndsAtOnce (true);

    // The processor's parameter tree and worker expect JUCE running, as in a host.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
       #if JUCE_WINDOWS
        args.add (juce::String (argv[i]));
       #else
        args.add (juce::String::fromUTF8 (argv[i]));
       #endif

    lirra::tools::ToolContext context { std::cout, std::cerr, stderr, &interrupted };
    const int code = lirra::tools::runTool (args, context);
    std::cout.flush();
    return code;
}
