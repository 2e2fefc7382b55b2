#include "tools/ToolMain.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <iostream>

namespace
{
volatile std::sig_atomic_t interrupted = 0;

// First Ctrl+C stops the render cleanly (no output file); a second one kills.
extern "C" void onSignal (int signal)
{
    interrupted = 1;
    std::signal (signal, SIG_DFL);
}
} // namespace

int main (int argc, char** argv)
{
    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);

    // The processor's parameter tree and worker expect JUCE running, as in a host.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    lirra::tools::ToolContext context { std::cout, std::cerr, stderr, &interrupted };
    const int code = lirra::tools::runTool (args, context);
    std::cout.flush();
    return code;
}
