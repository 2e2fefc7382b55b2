#include "tools/RenderCommand.h"

#include "tools/ParameterAssignment.h"
#include "tools/ProgressBar.h"

#include "framework/presets/PresetManager.h"
#include "plugin/LirraProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sys/stat.h>

namespace lirra::tools
{
namespace
{
RenderResult failure (int code, const juce::String& message)
{
    RenderResult r;
    r.exitCode = code;
    r.error = message;
    return r;
}

juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

// Same file under another name: a symbolic link or a hard link.
bool sameFile (const juce::File& a, const juce::File& b)
{
    if (a == b || a.getLinkedTarget() == b.getLinkedTarget())
        return true;

    struct stat sa {}, sb {};
    return ::stat (a.getFullPathName().toRawUTF8(), &sa) == 0
        && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

float dbfs (float linear)
{
    return linear > 0.0f ? 20.0f * std::log10 (linear) : -std::numeric_limits<float>::infinity();
}

juce::String dbText (float db)
{
    return std::isfinite (db) ? juce::String (db, 1) : juce::String ("-inf");
}

// Checks that do not need the processor: paths, folder, name.
juce::String checkPaths (const RenderOptions& o)
{
    if (! o.input.exists())
        return "cannot find input file " + quoted (o.input);
    if (o.input.isDirectory())
        return "input " + quoted (o.input) + " is a folder, not an audio file";
    if (! o.input.hasReadAccess())
        return "cannot read input file " + quoted (o.input);
    if (sameFile (o.input, o.output))
        return "output is the input file " + quoted (o.input) + "; choose another output name";
    if (o.output.isDirectory())
        return "output " + quoted (o.output) + " is a folder; give a file name";
    if (! o.output.getFileExtension().equalsIgnoreCase (".wav"))
        return "output " + quoted (o.output) + " must be a .wav file (render writes WAV)";
    if (! o.output.getParentDirectory().isDirectory())
        return "output folder " + quoted (o.output.getParentDirectory()) + " does not exist";
    return {};
}

std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read " + quoted (file) + " as audio (WAV, AIFF or FLAC expected)";
        return nullptr;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = quoted (file) + " has " + juce::String (reader->numChannels)
              + " channels; render takes mono or stereo files";
        return nullptr;
    }
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 384000.0))
    {
        error = quoted (file) + " has a sample rate of " + juce::String (reader->sampleRate)
              + " Hz; render takes 8000 to 384000 Hz";
        return nullptr;
    }
    return reader;
}

// Preset first, then the settings in order: the later word wins, as typed.
juce::String configure (LirraProcessor& processor, const RenderOptions& o)
{
    if (o.preset.isNotEmpty())
    {
        auto* manager = processor.presetManager();
        const int index = manager != nullptr ? manager->findFactory (o.preset) : -1;
        if (index < 0)
            return "unknown preset \"" + o.preset + "\"; 'lirra presets' lists them";
        if (const auto result = manager->loadFactory (index); ! result.ok())
            return "cannot load preset \"" + o.preset + "\": " + result.message;
    }

    auto& state = processor.parameterState();
    for (const auto& text : o.settings)
    {
        juce::String error;
        const auto assignment = parseAssignment (text, state, error);
        if (! assignment)
            return error;
        applyAssignment (*assignment, state);
    }
    return {};
}

bool setHostLayout (LirraProcessor& processor, int inputChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return processor.setBusesLayout (layout);
}
} // namespace

std::optional<RenderOptions> parseRenderArguments (const juce::StringArray& args, const juce::File& base,
                                                   juce::String& error)
{
    RenderOptions o;
    juce::StringArray files;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto next = [&] (const char* what) -> std::optional<juce::String>
        {
            if (i + 1 >= args.size())
            {
                error = a + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };

        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--float")
            o.floatOutput = true;
        else if (a == "--set")
        {
            const auto v = next ("ID=VALUE");
            if (! v)
                return std::nullopt;
            o.settings.add (*v);
        }
        else if (a.startsWith ("--set="))
            o.settings.add (a.fromFirstOccurrenceOf ("=", false, false));
        else if (a == "--intensity")
        {
            const auto v = next ("a percentage");
            if (! v)
                return std::nullopt;
            o.settings.add ("intensity=" + *v);
        }
        else if (a == "--preset")
        {
            const auto v = next ("a factory preset name");
            if (! v)
                return std::nullopt;
            o.preset = *v;
        }
        else if (a.startsWith ("-") && a.length() > 1)
        {
            error = "unknown option " + a + "; 'lirra render --help' lists them";
            return std::nullopt;
        }
        else
            files.add (a);
    }

    if (o.help)
        return o;

    if (files.size() != 2)
    {
        error = files.size() < 2 ? "render needs an input and an output file"
                                 : "render takes one input and one output file, got " + juce::String (files.size());
        return std::nullopt;
    }

    o.input = base.getChildFile (files[0]);
    o.output = base.getChildFile (files[1]);
    return o;
}

RenderResult render (const RenderOptions& options, ToolContext& context)
{
    if (const auto problem = checkPaths (options); problem.isNotEmpty())
        return failure (exitFailure, problem);

    LirraProcessor processor;
    if (const auto problem = configure (processor, options); problem.isNotEmpty())
        return failure (exitFailure, problem);

    juce::String error;
    auto reader = openReader (options.input, error);
    if (reader == nullptr)
        return failure (exitFailure, error);

    const int inputChannels = static_cast<int> (reader->numChannels);
    const double rate = reader->sampleRate;
    const juce::int64 length = reader->lengthInSamples;

    if (! setHostLayout (processor, inputChannels))
        return failure (exitFailure, "the processor refused a " + juce::String (inputChannels) + "-channel input");

    // Hidden, in the target's folder, so the final rename stays on one file system.
    juce::TemporaryFile temporary (options.output, juce::TemporaryFile::useHiddenFile);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (! stream->openedOk())
            return failure (exitFailure, "cannot write in " + quoted (options.output.getParentDirectory()));

        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), rate, 2, options.floatOutput ? 32 : 24, {}, 0));
        if (writer == nullptr)
            return failure (exitFailure, "cannot create a WAV writer at " + juce::String (rate) + " Hz");
        stream.release();  // the writer owns it now
    }

    processor.setRateAndBufferSizeDetails (rate, renderBlockSize);
    processor.prepareToPlay (rate, renderBlockSize);

    auto& meters = processor.engine().meters();
    MeterBlock::take (meters.compGr);
    MeterBlock::take (meters.deEssReduction);
    const auto mutedBefore = processor.engine().invalidBlockCount();

    juce::AudioBuffer<float> input (inputChannels, renderBlockSize);
    juce::AudioBuffer<float> io (2, renderBlockSize);
    juce::MidiBuffer midi;
    ProgressBar progress (context.progress);

    RenderSummary s;
    s.sampleRate = rate;
    s.lengthInSamples = length;
    s.inputChannels = inputChannels;

    for (juce::int64 position = 0; position < length; position += renderBlockSize)
    {
        if (context.wasInterrupted())
            return failure (exitInterrupted, "interrupted; " + quoted (options.output) + " was not written");

        const int n = static_cast<int> (std::min<juce::int64> (renderBlockSize, length - position));
        if (! reader->read (&input, 0, n, position, true, inputChannels > 1))
            return failure (exitFailure, "read error in " + quoted (options.input) + " at sample " + juce::String (position));

        for (int ch = 0; ch < inputChannels; ++ch)
            s.inputPeak = std::max (s.inputPeak, input.getMagnitude (ch, 0, n));

        // A host hands a mono-input plug-in a stereo buffer with the input in channel 0.
        juce::AudioBuffer<float> block (io.getArrayOfWritePointers(), 2, n);
        block.copyFrom (0, 0, input, 0, 0, n);
        if (inputChannels > 1)
            block.copyFrom (1, 0, input, 1, 0, n);
        else
            block.clear (1, 0, n);

        processor.processBlock (block, midi);

        s.maxCompressorReduction = std::max (s.maxCompressorReduction, MeterBlock::take (meters.compGr));
        s.maxDeEsserReduction = std::max (s.maxDeEsserReduction, MeterBlock::take (meters.deEssReduction));
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* x = block.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                const float a = std::abs (x[i]);
                s.outputPeak = std::max (s.outputPeak, a);
                if (a > 1.0f)
                    ++s.clippedSamples;
            }
        }

        if (! writer->writeFromAudioSampleBuffer (block, 0, n))
            return failure (exitFailure, "write error in " + quoted (options.output.getParentDirectory()) + " (disk full?)");

        progress.update (static_cast<double> (position + n) / static_cast<double> (length));
    }
    progress.finish();
    processor.releaseResources();

    if (options.floatOutput)
        s.clippedSamples = 0;
    s.mutedBlocks = static_cast<int> (processor.engine().invalidBlockCount() - mutedBefore);

    // Closing the writer completes the header before the file takes the target's name.
    writer.reset();
    if (! temporary.overwriteTargetFileWithTemporary())
        return failure (exitFailure, "cannot replace " + quoted (options.output));

    RenderResult result;
    result.summary = s;
    return result;
}

juce::String describe (const RenderSummary& s)
{
    juce::String line;
    line << "in peak " << dbText (dbfs (s.inputPeak)) << " dBFS"
         << ", out peak " << dbText (dbfs (s.outputPeak)) << " dBFS"
         << ", compressor max " << juce::String (s.maxCompressorReduction, 1) << " dB"
         << ", de-esser max " << juce::String (s.maxDeEsserReduction, 1) << " dB"
         << ", muted blocks " << s.mutedBlocks;
    if (s.clippedSamples > 0)
        line << ", " << s.clippedSamples << " samples clipped (use --float or lower output)";
    return line;
}

juce::String renderHelp()
{
    return "usage: lirra render IN OUT [--preset NAME] [--set ID=VALUE]... [--intensity P] [--float]\n"
           "\n"
           "Plays IN (WAV, AIFF or FLAC, mono or stereo) through the Lirra strip in blocks of\n"
           "512 samples at the file's own rate and writes OUT as a stereo WAV file, 24-bit\n"
           "(32-bit float with --float). A mono file goes into a mono input, as in a host.\n"
           "OUT is written through a hidden temporary file and replaced only at the end, so\n"
           "a failed or interrupted (Ctrl+C) run leaves OUT as it was; IN is never written.\n"
           "\n"
           "  --preset NAME     start from a factory preset ('lirra presets' lists them)\n"
           "  --set ID=VALUE    set a parameter in its own unit (dB, Hz, ms, %, ratio);\n"
           "                    switches take 0/1 or off/on, choices an index or a name;\n"
           "                    repeatable, applied in order after the preset\n"
           "                    e.g. --set cpRatio=4 --set inGain=-3 --set dsMode=Focused\n"
           "                    ('lirra params' lists the ids and their ranges)\n"
           "  --intensity P     the Intensity parameter, 0 to 100 %; it scales the smart\n"
           "                    correction, which a render from the command line leaves empty\n"
           "  --float           write 32-bit float samples\n"
           "\n"
           "At the end one line gives the input and output peaks, the largest compressor and\n"
           "de-esser reductions and the number of muted (invalid) blocks.\n";
}

int runRender (const juce::StringArray& args, ToolContext& context)
{
    juce::String error;
    const auto options = parseRenderArguments (args, juce::File::getCurrentWorkingDirectory(), error);
    if (! options)
    {
        context.err << "lirra render: " << error << "\n";
        return exitUsage;
    }
    if (options->help)
    {
        context.out << renderHelp();
        return exitOk;
    }

    const auto result = render (*options, context);
    if (! result.ok())
    {
        context.err << "lirra render: " << result.error << "\n";
        return result.exitCode;
    }

    context.out << options->output.getFileName() << ": " << describe (result.summary) << "\n";
    return exitOk;
}
} // namespace lirra::tools
