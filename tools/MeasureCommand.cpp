/*
 * Runs the measure command: it reads one audio file from start to end through a loudness meter and
 * prints the figures as a line of text or as a JSON object. The arguments are settled first, then
 * the file is checked, opened and fed to the meter block by block, and the readings are formatted
 * last. Results go to the context's out stream and messages to err, so redirected output holds
 * figures alone.
 */
#include "tools/MeasureCommand.h"

#include "tools/FilePlayback.h"
#include "tools/InputAudio.h"

#include <cmath>

namespace lirra::tools
{
namespace
{
// Anything that is not finite reads "-inf", NaN included.
juce::String figure (double v, int decimals = 1)
{
    return std::isfinite (v) ? juce::String (v, decimals) : juce::String ("-inf");
}

// JSON has no literal for infinity or NaN, so such a figure becomes null and the object still
// parses.
juce::String jsonFigure (double v)
{
    return std::isfinite (v) ? juce::String (v, 2) : juce::String ("null");
}

// Converts the linear peak to decibels: 0.5 gives about -6.0. Zero has no logarithm, so it yields
// minus infinity, which the two formatters above turn into "-inf" or null.
double truePeakDb (const LoudnessMeter::Readings& r)
{
    return r.truePeak > 0.0f ? 20.0 * std::log10 (static_cast<double> (r.truePeak)) : -HUGE_VAL;
}
} // namespace

juce::String describeLoudness (const LoudnessMeter::Readings& r)
{
    return "integrated " + figure (r.integrated) + " LUFS, range " + figure (r.range) + " LU, max momentary "
         + figure (r.maxMomentary) + " LUFS, max short-term " + figure (r.maxShortTerm) + " LUFS, true peak "
         + figure (truePeakDb (r)) + " dBTP";
}

juce::String loudnessJson (const LoudnessMeter::Readings& r)
{
    return "{\"integratedLufs\": " + jsonFigure (r.integrated) + ", \"rangeLu\": " + jsonFigure (r.range)
         + ", \"maxMomentaryLufs\": " + jsonFigure (r.maxMomentary) + ", \"maxShortTermLufs\": "
         + jsonFigure (r.maxShortTerm) + ", \"truePeakDbtp\": " + jsonFigure (truePeakDb (r))
         + ", \"seconds\": " + juce::String (r.seconds, 3) + "}";
}

// `readings` is assigned only after the loop ends normally; on a read error the caller's value
// stays untouched.
juce::String measureFile (InputAudio& input, LoudnessMeter::Readings& readings)
{
    constexpr int block = 4096;
    LoudnessMeter meter;
    meter.prepare (input.getSampleRate());
    const bool stereo = input.getNumChannels() > 1;
    juce::AudioBuffer<float> buffer (2, block);
    for (juce::int64 position = 0;; position += block)
    {
        const int got = input.read (buffer, block, position);
        if (got < 0)
            return "read error";
        if (got == 0)
            break;
        // A null second channel tells the meter that the file is mono; passing the left channel
        // twice would count it as two channels.
        meter.process (buffer.getReadPointer (0), stereo ? buffer.getReadPointer (1) : nullptr, got);
        // A short block is the last one. 10000 samples arrive as 4096, 4096 and 1808; with 8192
        // samples the third read returns 0 and ends the loop above.
        if (got < block)
            break;
    }
    readings = meter.readings();
    return {};
}

juce::String measureHelp()
{
    return "usage: lirra measure FILE [--json]\n"
           "\n"
           "Measures the loudness of a mono or stereo WAV, AIFF or FLAC file as broadcast\n"
           "meters do: integrated loudness (gated), loudness range, the largest momentary\n"
           "(400 ms) and short-term (3 s) loudness, and the true peak (4x oversampled).\n"
           "\n"
           "  --json   print the figures as one JSON object\n";
}

int runMeasure (const juce::StringArray& args, ToolContext& context)
{
    bool json = false;
    juce::StringArray files;
    for (const auto& a : args)
    {
        if (a == "--help" || a == "-h")
        {
            context.out << measureHelp();
            return exitOk;
        }
        if (a == "--json")
            json = true;
        else if (a.startsWith ("-") && a.length() > 1)
        {
            // A lone "-" has length 1, so it is not taken for an option and counts as a file name.
            context.err << "lirra measure: unknown option " << a << "; 'lirra measure --help' lists them\n";
            return exitUsage;
        }
        else
            files.add (a);
    }
    if (files.size() != 1)
    {
        context.err << "lirra measure: give one audio file\n";
        return exitUsage;
    }

    // An absolute path replaces the working directory here, so both kinds of path work.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    juce::String error;
    if (const auto problem = checkInputFile (file); problem.isNotEmpty())
    {
        context.err << "lirra measure: " << problem << "\n";
        return exitFailure;
    }
    auto input = InputAudio::open (file, error);
    if (input == nullptr)
    {
        context.err << "lirra measure: " << error << "\n";
        return exitFailure;
    }

    LoudnessMeter::Readings r;
    if (const auto problem = measureFile (*input, r); problem.isNotEmpty())
    {
        context.err << "lirra measure: " << problem << " in " << quoted (file) << "\n";
        return exitFailure;
    }
    // Asked after the whole file has been read. A shortfall is only a warning: the figures are
    // still printed and the exit code stays exitOk.
    if (input->endedEarly())
        context.err << "lirra measure: " << input->describeShortfall() << "\n";

    if (json)
        context.out << loudnessJson (r) << "\n";
    else
        context.out << file.getFileName() << ": " << describeLoudness (r) << "\n";
    return exitOk;
}
} // namespace lirra::tools
