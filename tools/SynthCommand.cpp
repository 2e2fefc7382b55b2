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
    return "usage: lirra synth OUT [--seconds S] [--rate HZ] [--sung] [--fricatives]\n"
           "                          [--band-limit HZ] [--clip DB] [--seed N]\n"
           "\n"
           "Writes a synthetic vocal-like test signal (a harmonic tone around 180 Hz with\n"
           "syllable-rate amplitude changes and short noise bursts; not a recording) as a\n"
           "mono 24-bit WAV file. Defaults: 3 seconds at 48000 Hz.\n"
           "\n"
           "  --sung            sustained sung vowels (legato notes, vibrato) with a short\n"
           "                    breath every three seconds or so, over a quiet room noise\n"
           "  --fricatives      \"s\" sounds shaped like real ones instead of noise bursts\n"
           "  --band-limit HZ   nothing above HZ, as in a recording made at twice HZ\n"
           "  --clip DB         driven DB past full scale and hard-clipped (1 to 40)\n"
           "  --seed N          another take of the same style (1 to 1000000)\n";
}

int runSynth (const juce::StringArray& args, ToolContext& context)
{
    double seconds = 3.0, rate = 48000.0;
    VoiceStyle style;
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
        else if (a == "--sung")
            style.sung = true;
        else if (a == "--fricatives")
            style.fricatives = true;
        else if (a == "--band-limit" || a == "--clip" || a == "--seed")
        {
            const double low = a == "--band-limit" ? 1000.0 : 1.0;
            const double high = a == "--band-limit" ? 192000.0 : (a == "--clip" ? 40.0 : 1000000.0);
            double value = 0.0;
            if (i + 1 >= args.size() || ! readPositive (args[++i], low, high, value))
            {
                context.err << "lirra synth: " << a << " takes " << juce::String (low, 0) << " to "
                            << juce::String (high, 0) << "\n";
                return exitUsage;
            }
            if (a == "--band-limit")
                style.bandLimitHz = value;
            else if (a == "--clip")
                style.clipDb = value;
            else
                style.seed = static_cast<unsigned> (value);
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

    const auto signal = syntheticVoice (rate, seconds, style);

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

    context.out << output.getFileName() << ": synthetic vocal-like signal" << (style.sung ? " (sung)" : "") << ", "
                << juce::String (seconds, 2) << " s at " << juce::String (rate, 0) << " Hz, mono 24-bit";
    if (style.bandLimitHz > 0.0)
        context.out << ", nothing above " << juce::String (style.bandLimitHz, 0) << " Hz";
    if (style.clipDb > 0.0)
        context.out << ", clipped " << juce::String (style.clipDb, 1) << " dB past full scale";
    context.out << "\n";
    return exitOk;
}
} // namespace lirra::tools
