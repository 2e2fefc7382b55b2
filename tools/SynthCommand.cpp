#include "tools/SynthCommand.h"

#include "tools/SyntheticVoice.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace lirra::tools
{
namespace
{
bool readPositive (const juce::String& text, double low, double high, double& value)
{
    const auto t = text.trim();
    if (! t.containsOnly ("0123456789.") || t.isEmpty())
        return false;
    value = t.getDoubleValue();
    return value >= low && value <= high;
}
} // namespace

juce::String synthHelp()
{
    return "usage: lirra synth OUT [--seconds S] [--rate HZ]\n"
           "\n"
           "Writes a synthetic vocal-like test signal (a harmonic tone around 180 Hz with\n"
           "syllable-rate amplitude changes and short noise bursts; not a recording) as a\n"
           "mono 24-bit WAV file. Defaults: 3 seconds at 48000 Hz.\n";
}

int runSynth (const juce::StringArray& args, ToolContext& context)
{
    double seconds = 3.0, rate = 48000.0;
    juce::String path;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if (a == "--help" || a == "-h")
        {
            context.out << synthHelp();
            return exitOk;
        }
        if (a == "--seconds" || a == "--rate")
        {
            const bool isSeconds = a == "--seconds";
            if (i + 1 >= args.size()
                || ! readPositive (args[++i], isSeconds ? 0.01 : 8000.0, isSeconds ? 600.0 : 384000.0,
                                   isSeconds ? seconds : rate))
            {
                context.err << "lirra synth: " << a << (isSeconds ? " takes 0.01 to 600" : " takes 8000 to 384000") << "\n";
                return exitUsage;
            }
        }
        else if (a.startsWith ("-") || path.isNotEmpty())
        {
            context.err << "lirra synth: unexpected argument " << a << "\n";
            return exitUsage;
        }
        else
            path = a;
    }

    if (path.isEmpty())
    {
        context.err << "lirra synth: needs an output file\n";
        return exitUsage;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! output.getParentDirectory().isDirectory() || output.isDirectory())
    {
        context.err << "lirra synth: cannot write \"" << output.getFullPathName() << "\"\n";
        return exitFailure;
    }

    const auto signal = syntheticVoice (rate, seconds);

    juce::TemporaryFile temporary (output, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        std::unique_ptr<juce::AudioFormatWriter> writer;
        if (stream->openedOk())
            writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), rate, 1, 24, {}, 0));
        if (writer == nullptr)
        {
            context.err << "lirra synth: cannot write \"" << output.getFullPathName() << "\"\n";
            return exitFailure;
        }
        stream.release();
        if (! writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()))
        {
            context.err << "lirra synth: write error in \"" << output.getFullPathName() << "\"\n";
            return exitFailure;
        }
    }
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        context.err << "lirra synth: cannot replace \"" << output.getFullPathName() << "\"\n";
        return exitFailure;
    }

    context.out << output.getFileName() << ": synthetic vocal-like signal, " << juce::String (seconds, 2)
                << " s at " << juce::String (rate, 0) << " Hz, mono 24-bit\n";
    return exitOk;
}
} // namespace lirra::tools
