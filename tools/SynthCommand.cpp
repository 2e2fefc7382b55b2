/*
 * Turns the arguments into a length, a rate and a VoiceStyle, has syntheticVoice compute the whole
 * signal in memory, and saves it as a WAV file. Arguments are read in one pass, and a malformed
 * one ends the command with exitUsage before any file is created. The audio goes into a
 * TemporaryOutput beside the target and takes the target's place only once the writer has closed
 * it, so a failed write leaves an existing target as it was.
 */
#include "tools/SynthCommand.h"

#include "tools/NumberText.h"
#include "tools/SyntheticVoice.h"
#include "tools/TemporaryOutput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace lirra::tools
{
namespace
{
// Both bounds are allowed values, and `value` is written only on success, so the caller's default
// survives a rejected text. With 0.01 to 600, 600 passes and 601 fails.
bool readPositive (const juce::String& text, double low, double high, double& value)
{
    const auto number = parseDecimal (text);
    if (! number || *number < low || *number > high)
        return false;
    value = *number;
    return true;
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
        // `a` stays bound to the option itself when `++i` moves on to its value, so the messages
        // below name the option.
        const auto& a = args[i];
        // Arguments take effect from left to right: `--help --bogus` prints the help, `--bogus
        // --help` is a usage error.
        if (a == "--help" || a == "-h")
        {
            context.out << synthHelp();
            return exitOk;
        }
        if (a == "--seconds" || a == "--rate")
        {
            const bool isSeconds = a == "--seconds";
            // The size check comes first, so `++i` runs only when a value follows. It also
            // consumes that value, which would otherwise be taken for the output path.
            if (i + 1 >= args.size()
                || ! readPositive (args[++i], isSeconds ? 0.01 : 8000.0, isSeconds ? 600.0 : 384000.0,
                                   isSeconds ? seconds : rate))
            {
                context.err << "lirra synth: " << a << (isSeconds ? " takes 0.01 to 600" : " takes 8000 to 384000")
                            << ", as a plain number\n";
                return exitUsage;
            }
        }
        else if (a == "--sung")
            style.sung = true;
        else if (a == "--fricatives")
            style.fricatives = true;
        else if (a == "--band-limit" || a == "--clip")
        {
            // The limit is not compared with the rate, which may come later in the arguments.
            // syntheticVoice skips the filter from half the rate up, so 30000 at 48000 Hz filters
            // nothing.
            const bool isBand = a == "--band-limit";
            double value = 0.0;
            if (i + 1 >= args.size() || ! readPositive (args[++i], isBand ? 1000.0 : 1.0, isBand ? 192000.0 : 40.0, value))
            {
                context.err << "lirra synth: " << a << (isBand ? " takes 1000 to 192000 (Hz)" : " takes 1 to 40 (dB)")
                            << ", as a plain number\n";
                return exitUsage;
            }
            (isBand ? style.bandLimitHz : style.clipDb) = value;
        }
        else if (a == "--seed")
        {
            const auto seed = i + 1 < args.size() ? parseWholeNumber (args[++i]) : std::nullopt;
            if (! seed || *seed < 1 || *seed > 1000000)
            {
                context.err << "lirra synth: --seed takes a whole number, 1 to 1000000\n";
                return exitUsage;
            }
            style.seed = static_cast<unsigned> (*seed);
        }
        else if (a.startsWith ("-") || path.isNotEmpty())
        {
            // A second path ends up here too. A file name that starts with a dash has to be given
            // as `./-take.wav`.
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
    // Checked before the synthesis, which at the upper limits means 600 * 384000 = 230400000
    // samples.
    if (! output.getParentDirectory().isDirectory() || output.isDirectory())
    {
        context.err << "lirra synth: cannot write \"" << output.getFullPathName() << "\"\n";
        return exitFailure;
    }

    const auto signal = syntheticVoice (rate, seconds, style);

    TemporaryOutput temporary (output);
    {
        // The inner block destroys the writer before replaceTarget runs, which completes the WAV
        // header and closes the file.
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        std::unique_ptr<juce::AudioFormatWriter> writer;
        if (stream->openedOk())
            writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), rate, 1, 24, {}, 0));
        if (writer == nullptr)
        {
            context.err << "lirra synth: cannot write \"" << output.getFullPathName() << "\"\n";
            return exitFailure;
        }
        // The writer has owned the stream since createWriterFor succeeded; without the release
        // both pointers would delete it.
        stream.release();
        if (! writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()))
        {
            context.err << "lirra synth: write error in \"" << output.getFullPathName() << "\"\n";
            return exitFailure;
        }
    }
    if (! temporary.replaceTarget())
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
