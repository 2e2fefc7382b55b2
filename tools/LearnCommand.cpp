#include "tools/LearnCommand.h"

#include "plugin/LirraProcessor.h"
#include "smart/LoudnessProposal.h"
#include "smart/ReportText.h"
#include "tools/FilePlayback.h"
#include "tools/InputAudio.h"
#include "tools/LearnPass.h"
#include "tools/StopSignals.h"

namespace lirra::tools
{
juce::String describe (const smart::Recommendation& r)
{
    juce::String text;
    text << smart::summaryText (r) << "\n";
    if (r.note.isNotEmpty())
        text << "\n" << r.note << "\n";

    text << "\nProposals (measured, conservative):\n";
    int number = 0;
    for (const auto& p : r.proposals)
    {
        text << juce::String (++number).paddedLeft (' ', 2) << ". " << p.title << "\n"
             << "    " << p.detail << "\n"
             << "    " << p.reason << "\n";
    }
    return text;
}

juce::String learnHelp()
{
    return "usage: lirra learn IN [--seconds N] [--loudness-target LUFS]\n"
           "\n"
           "Plays IN (WAV, AIFF or FLAC, mono or stereo) through the Lirra strip with Learn\n"
           "listening, as it would in a host, then prints what was measured and each\n"
           "proposal: its title, the setting it would make and the measurement behind it.\n"
           "Nothing is written. 'lirra render IN OUT --learn' applies the proposals.\n"
           "\n"
           "  --seconds N   listen to the first N seconds, 3 to 120; 0 (the default) takes\n"
           "                the whole file, at most 120 s\n"
           "  --loudness-target LUFS\n"
           "                also propose the Output gain that brings the result, after the\n"
           "                other proposals, to this integrated loudness (-40 to -5, for\n"
           "                example -16), with a warning when its true peak would pass\n"
           "                -1 dBTP; nothing in the strip limits peaks\n"
           "\n"
           "When the measurement fails (too little audio, only silence, too little voice)\n"
           "the reason is printed and the exit status is 1.\n";
}

int runLearn (const juce::StringArray& args, ToolContext& context)
{
    double seconds = 0.0;
    std::optional<double> loudnessTarget;
    juce::StringArray files;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if (a == "--help" || a == "-h")
        {
            context.out << learnHelp();
            return exitOk;
        }
        if (a == "--seconds")
        {
            if (i + 1 >= args.size())
            {
                context.err << "lirra learn: --seconds needs a number of seconds\n";
                return exitUsage;
            }
            juce::String error;
            const auto parsed = parseLearnSeconds (args[++i], error);
            if (! parsed)
            {
                context.err << "lirra learn: " << error << "\n";
                return exitUsage;
            }
            seconds = *parsed;
        }
        else if (a == "--loudness-target")
        {
            const auto text = i + 1 < args.size() ? args[++i].trim() : juce::String();
            loudnessTarget = text.isNotEmpty() && text.containsOnly ("-.0123456789") && text.lastIndexOfChar ('-') <= 0
                                 ? smart::validLoudnessTarget (text.getDoubleValue())
                                 : std::nullopt;
            if (! loudnessTarget)
            {
                context.err << "lirra learn: --loudness-target needs a loudness from "
                            << smart::rounded (smart::lowestLoudnessTarget) << " to "
                            << smart::rounded (smart::highestLoudnessTarget) << " LUFS, as a plain number; got \""
                            << text << "\"\n";
                return exitUsage;
            }
        }
        else if (a.startsWith ("-") && a.length() > 1)
        {
            context.err << "lirra learn: unknown option " << a << "; 'lirra learn --help' lists them\n";
            return exitUsage;
        }
        else
            files.add (a);
    }

    if (files.size() != 1)
    {
        context.err << "lirra learn: " << (files.isEmpty() ? "learn needs an input file" : "learn takes one input file") << "\n";
        return exitUsage;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    juce::String error = checkInputFile (file);
    std::unique_ptr<InputAudio> input;
    if (error.isEmpty())
        input = InputAudio::open (file, error);
    if (input == nullptr)
    {
        context.err << "lirra learn: " << error << "\n";
        return exitFailure;
    }

    LirraProcessor processor;
    if (! setHostLayout (processor, input->getNumChannels()))
    {
        context.err << "lirra learn: the processor refused a " << input->getNumChannels() << "-channel input\n";
        return exitFailure;
    }
    processor.setRateAndBufferSizeDetails (input->getSampleRate(), 512);
    processor.prepareToPlay (input->getSampleRate(), 512);

    processor.setLearnLoudnessTarget (loudnessTarget);

    // From here on a stop is polled for, and ends the pass with its own message.
    setStopEndsAtOnce (false);
    const auto outcome = learnFromFile (processor, *input, seconds, context);
    processor.releaseResources();
    if (input->getDamagedSamples() > 0)
        context.err << "lirra learn: " << input->describeDamage() << "\n";
    if (input->endedEarly())
        context.err << "lirra learn: " << input->describeShortfall() << "\n";
    if (! outcome.ok())
    {
        context.err << "lirra learn: " << outcome.error << "\n";
        return outcome.exitCode;
    }

    context.out << describe (*outcome.recommendation);
    return exitOk;
}
} // namespace lirra::tools
