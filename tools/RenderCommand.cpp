/*
 * Parses the words after "render", plays a recording through a LirraProcessor offline and writes
 * the result as a stereo WAV file. runRender parses, calls render and prints; render checks the
 * paths, configures the processor, opens input and temporary output, then runs an optional Learn
 * step, an optional loudness pass and the render itself. These steps share one processor, so what
 * the earlier ones set carries into the render, and the processor is prepared again after each of
 * them. The target is replaced only once the writer has closed without error. Failures come back
 * as a RenderResult holding an exit code and a message.
 */
#include "tools/RenderCommand.h"

#include "tools/CheckedOutputStream.h"
#include "tools/MeasureCommand.h"
#include "tools/FilePlayback.h"
#include "tools/InputAudio.h"
#include "tools/LearnPass.h"
#include "tools/ParameterAssignment.h"
#include "tools/ProfileCommand.h"
#include "tools/ProgressBar.h"
#include "tools/TemporaryOutput.h"

#include "pluginframework/presets/PresetFormat.h"
#include "pluginframework/presets/PresetManager.h"
#include "plugin/ApplyRecommendation.h"
#include "plugin/LirraProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>

#if JUCE_WINDOWS
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace lirra::tools
{
namespace
{
// The other fields keep their defaults, so titles or flags gathered before a late failure do not
// reach the caller.
RenderResult failure (int code, const juce::String& message)
{
    RenderResult r;
    r.exitCode = code;
    r.error = message;
    return r;
}

// Same file under another name: a symbolic link or a hard link.
bool sameFile (const juce::File& a, const juce::File& b)
{
    // getLinkedTarget() gives the file itself when it is not a link, so a link on either side
    // matches the plain path on the other. Hard links pass this test unnoticed and need the
    // identity check below.
    if (a == b || a.getLinkedTarget() == b.getLinkedTarget())
        return true;

   #if JUCE_WINDOWS
    // stat() has no file number on Windows; the volume serial and file index name a file.
    const auto identity = [] (const juce::File& f, BY_HANDLE_FILE_INFORMATION& info)
    {
        // An access mask of 0 asks only for metadata, so the file need not be readable, and full
        // sharing avoids a clash with programs that hold it open. FILE_FLAG_BACKUP_SEMANTICS is
        // what lets CreateFileW open a folder.
        const auto handle = CreateFileW (f.getFullPathName().toWideCharPointer(), 0,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        const bool known = GetFileInformationByHandle (handle, &info) != 0;
        CloseHandle (handle);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION ia {}, ib {};
    // A file that cannot be opened has no identity, so an output that does not exist yet counts as
    // different. The file index comes in two halves and is unique only within one volume, hence
    // three comparisons.
    return identity (a, ia) && identity (b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber
        && ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
   #else
    struct stat sa {}, sb {};
    // stat() follows symbolic links, so it compares what the names lead to. It fails for an output
    // that does not exist yet, which then counts as different. Inode numbers repeat across
    // devices, so both fields must match.
    return ::stat (a.getFullPathName().toRawUTF8(), &sa) == 0
        && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
   #endif
}

// A peak in dBFS with one decimal, from the floor the level figures share, -120 dB,
// for silence too.
juce::String peakText (float linear)
{
    // Full scale, 1.0, gives "0.0" and 0.5 gives "-6.0"; a gain of zero gives the floor.
    return juce::String (juce::Decibels::gainToDecibels (linear, -120.0f), 1);
}

// The largest finite magnitude: samples that are not numbers (which the engine mutes)
// are no peak.
float finitePeak (const float* x, int n)
{
    // Samples 0.2, NaN and -0.7 give 0.7; an empty block, or one without a finite sample, gives 0.
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        if (std::isfinite (x[i]))
            peak = std::max (peak, std::abs (x[i]));
    return peak;
}

// Checks that do not need the processor: paths, folder, name.
juce::String checkPaths (const RenderOptions& o)
{
    // The first problem found is returned and an empty string means that every check passed, so
    // the order decides which message a user sees when several apply.
    if (const auto problem = checkInputFile (o.input); problem.isNotEmpty())
        return problem;
    if (sameFile (o.input, o.output))
        return "output is the input file " + quoted (o.input) + "; choose another output name";
    if (o.output.isDirectory())
        return "output " + quoted (o.output) + " is a folder; give a file name";
    if (! o.output.getFileExtension().equalsIgnoreCase (".wav"))
        return "output " + quoted (o.output) + " must be a .wav file (render writes WAV)";
    // The temporary file is created in this folder, so it has to exist before the render starts;
    // nothing here creates it.
    if (! o.output.getParentDirectory().isDirectory())
        return "output folder " + quoted (o.output.getParentDirectory()) + " does not exist";
    return {};
}

bool looksLikePresetFile (const juce::String& preset)
{
    // A slash marks a path even without the extension: "./Warm" is looked for as a file, while
    // "Warm" is first looked up among the factory presets.
    return preset.endsWithIgnoreCase (tvn::presets::presetExtension) || preset.containsChar ('/');
}

// A user preset file outside the library, applied as the library applies its own:
// every stored parameter, the defaults for the rest, then the extras.
juce::String loadPresetFile (tvn::presets::PresetManager& manager, const juce::File& file)
{
    tvn::presets::PresetData data;
    juce::String error;
    // The preset is applied only after the whole read has succeeded, so an unreadable file changes
    // no parameter.
    if (! tvn::presets::readPresetFile (file, manager.expectation(), data, error))
        return "cannot load preset file " + quoted (file) + ": " + error;

    manager.applyPresetData (data);
    return {};
}

// Preset first, then the settings in order: the later word wins, as typed.
juce::String configure (LirraProcessor& processor, const RenderOptions& o)
{
    if (o.preset.isNotEmpty())
    {
        auto* manager = processor.presetManager();
        if (manager == nullptr)
            return "presets are not available";

        // A word that looks like a file skips the factory lookup. For a plain word the factory
        // preset wins over a file of the same name in the base folder, and "./NAME" reaches that
        // file instead.
        const int index = looksLikePresetFile (o.preset) ? -1 : manager->findFactory (o.preset);
        // getChildFile() keeps an absolute path as it is and resolves a relative one against the
        // base folder. The result matters only when no factory preset was found.
        const auto file = o.base.getChildFile (o.preset);
        if (index >= 0)
        {
            if (const auto result = manager->loadFactory (index); ! result.ok())
                return "cannot load preset \"" + o.preset + "\": " + result.message;
        }
        else if (file.existsAsFile())
        {
            if (const auto problem = loadPresetFile (*manager, file); problem.isNotEmpty())
                return problem;
        }
        else if (file.isDirectory())
            return "preset " + quoted (file) + " is a folder, not a preset file";
        else if (looksLikePresetFile (o.preset))
            return "cannot find preset file " + quoted (file);
        else
            return "unknown preset \"" + o.preset + "\"; 'lirra presets' lists them, or give a "
                   + tvn::presets::presetExtension + " file";
    }

    auto& state = processor.parameterState();
    // Each setting overwrites what the preset or an earlier setting left: "inGain=-3" followed by
    // "inGain=0" ends at 0. The loop stops at the first bad setting with the earlier ones already
    // applied, which does no harm because render() then gives up its processor.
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

} // namespace

// Returns no options when a word is wrong, with the reason in `error`. Paths are only resolved
// here; whether they exist is left to render(), and the ids and values of settings are left to
// configure().
std::optional<RenderOptions> parseRenderArguments (const juce::StringArray& args, const juce::File& base,
                                                   juce::String& error)
{
    RenderOptions o;
    juce::StringArray files;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Takes the following word as the option's value and moves the loop index past it. The
        // word may begin with a dash, which "--loudness -16" depends on.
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
            // Stored as an ordinary setting, so it keeps its place among the --set words and the
            // last one given for intensity wins.
            o.settings.add ("intensity=" + *v);
        }
        else if (a == "--learn")
        {
            // Having a value at all is what turns Learn on; 0 stands for the whole file until a
            // length replaces it.
            o.learnSeconds = 0.0;
            // The length is optional: only a number right after --learn is taken as one.
            if (i + 1 < args.size() && args[i + 1].containsOnly ("0123456789.") && args[i + 1].isNotEmpty())
            {
                // The index moves only once the next word has proved to be digits and dots.
                // "--learn 30 in.wav out.wav" takes 30 as the length, while in "--learn 2.wav
                // out.wav" the letters keep 2.wav as the input file.
                const auto seconds = parseLearnSeconds (args[++i], error);
                if (! seconds)
                    return std::nullopt;
                o.learnSeconds = *seconds;
            }
        }
        else if (a == "--reference")
        {
            const auto v = next ("a reference recording");
            if (! v)
                return std::nullopt;
            // An empty word would otherwise resolve to the base folder itself.
            if (v->isEmpty())
            {
                error = "--reference needs a reference recording";
                return std::nullopt;
            }
            o.reference = base.getChildFile (*v);
        }
        else if (a == "--loudness")
        {
            const auto v = next ("a target in LUFS");
            if (! v)
                return std::nullopt;
            // Drops an optional unit, so "-16 LUFS" and "-16" both leave "-16". A bare "LUFS"
            // leaves nothing and is refused below.
            const auto text = v->trim().trimCharactersAtEnd ("LUFSlufs ").trim();
            const double target = text.getDoubleValue();
            // getDoubleValue() gives 0 for text without a number, and 0 is within the range, so
            // the character test is what refuses a word such as "loud". Both ends of the range are
            // accepted.
            if (text.isEmpty() || ! text.containsOnly ("+-0123456789.") || target < -50.0 || target > 0.0)
            {
                error = "--loudness needs a target from -50 to 0 LUFS, got \"" + *v + "\"";
                return std::nullopt;
            }
            o.loudness = target;
        }
        else if (a == "--preset")
        {
            const auto v = next ("a factory preset name or a preset file");
            if (! v)
                return std::nullopt;
            // configure() reads an empty preset as none asked for, so a blank name must be refused
            // here or the render would quietly use the parameter defaults.
            if (v->trim().isEmpty())
            {
                error = "--preset needs a factory preset name or a preset file, got \"" + *v + "\"";
                return std::nullopt;
            }
            o.preset = *v;
        }
        else if (a.startsWith ("-") && a.length() > 1)
        {
            // Reached by dashed words that no branch above knows. A lone "-" is one character long
            // and goes to the file names instead.
            error = "unknown option " + a + "; 'lirra render --help' lists them";
            return std::nullopt;
        }
        else
            files.add (a);
    }

    // Help needs no file names, so it returns before the checks below. It does not end the loop
    // early: an unknown option beside --help is still an error.
    if (o.help)
        return o;

    // Checked after the loop so that --reference may come before --learn. A default juce::File
    // means that no reference was given.
    if (o.reference != juce::File() && ! o.learnSeconds)
    {
        error = "--reference is a target for --learn; give --learn too";
        return std::nullopt;
    }

    if (files.size() != 2)
    {
        error = files.size() < 2 ? "render needs an input and an output file"
                                 : "render takes one input and one output file, got " + juce::String (files.size());
        return std::nullopt;
    }

    // Kept for configure(), which resolves a preset file against it. Of the two file names the
    // first is the input and the second the output.
    o.base = base;
    o.input = base.getChildFile (files[0]);
    o.output = base.getChildFile (files[1]);
    return o;
}

// Every failure returns before replaceTarget(), or from its own failure, so an earlier output file
// keeps its content unless the whole render was written.
RenderResult render (const RenderOptions& options, ToolContext& context)
{
    // The path checks come first because they are cheap: a wrong name is reported before a
    // processor is built or a file created.
    if (const auto problem = checkPaths (options); problem.isNotEmpty())
        return failure (exitFailure, problem);

    LirraProcessor processor;
    if (const auto problem = configure (processor, options); problem.isNotEmpty())
        return failure (exitFailure, problem);

    juce::String error;
    auto input = InputAudio::open (options.input, error);
    if (input == nullptr)
        return failure (exitFailure, error);

    const int inputChannels = input->getNumChannels();
    const double rate = input->getSampleRate();
    // The length the header states, which can exceed what the file holds. It serves the progress
    // bar and the summary until the render has shown whether the input ended early.
    const juce::int64 length = input->getClaimedLength();

    // The channel layout has to be settled before prepareToPlay() sets the processor up for it.
    if (! setHostLayout (processor, inputChannels))
        return failure (exitFailure, "the processor refused a " + juce::String (inputChannels) + "-channel input");

    // Declared before the writer and therefore destroyed after it: on an early return the writer
    // closes the file before this object goes.
    TemporaryOutput temporary (options.output);
    bool outputFailed = false;  // outlives the writer, whose last flush it reports
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<CheckedOutputStream> (temporary.getFile(), outputFailed);
        if (! stream->openedOk())
            return failure (exitFailure, "cannot write in " + quoted (options.output.getParentDirectory()));

        juce::WavAudioFormat wav;
        // JUCE writes 32-bit WAV as floating point and 24-bit as integers. The writer takes over
        // the stream only on success, so the unique_ptr keeps it until then and frees it if no
        // writer was made.
        writer.reset (wav.createWriterFor (stream.get(), rate, 2, options.floatOutput ? 32 : 24, {}, 0));
        if (writer == nullptr)
            return failure (exitFailure, "cannot create a WAV writer at " + juce::String (rate) + " Hz");
        stream.release();  // the writer owns it now
    }

    // prepareToPlay() does not itself store the rate and block size that a JUCE processor reports,
    // so they are set first, as a host does.
    processor.setRateAndBufferSizeDetails (rate, renderBlockSize);
    processor.prepareToPlay (rate, renderBlockSize);

    RenderResult result;
    if (options.learnSeconds)
    {
        if (options.reference != juce::File())
        {
            // The reference is measured and handed to Learn before listening begins, so that the
            // proposals are made against it. A failure here keeps its own exit code.
            const auto measured = measureReferenceFile (options.reference, context);
            if (! measured.ok())
                return failure (measured.exitCode, "reference: " + measured.error);
            processor.learn().setReference (measured.profile);
        }
        const auto learned = learnFromFile (processor, *input, *options.learnSeconds, context);
        if (! learned.ok())
            return failure (learned.exitCode, learned.exitCode == exitInterrupted
                                                  ? "interrupted; " + quoted (options.output) + " was not written"
                                                  : "Learn: " + learned.error);
        // Applied before the titles are read, and before the loudness pass, which therefore
        // measures the strip with the corrections in place.
        applyRecommendation (processor, *learned.recommendation);
        for (const auto& title : processor.currentReport().titles)
            result.applied.add (title);

        // The render starts from silence, as a host's playback from the top would.
        processor.prepareToPlay (rate, renderBlockSize);
    }

    if (options.loudness)
    {
        // The output gain comes last in the chain, so the change of loudness it makes
        // is the change of gain: one pass measures, the render then lands on target.
        LoudnessMeter meter;
        meter.prepare (rate);
        bool stopped = false;
        // Nothing is written in this pass; each processed block only feeds the meter. Returning
        // false ends the playback early, and `stopped` records that the reason was an
        // interruption.
        const auto measureError = playFile (*input, processor, renderBlockSize,
                                            [&] (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>&, juce::int64)
        {
            meter.process (block.getReadPointer (0), block.getReadPointer (1), block.getNumSamples());
            stopped = context.wasInterrupted();
            return ! stopped;
        });
        if (stopped)
            return failure (exitInterrupted, "interrupted; " + quoted (options.output) + " was not written");
        if (measureError.isNotEmpty())
            return failure (exitFailure, measureError + " in " + quoted (options.input));
        const double measured = meter.readings().integrated;
        // Without a finite reading the difference to the target would not be finite either, and no
        // gain could be worked out from it.
        if (! std::isfinite (measured))
            return failure (exitFailure, "nothing to measure in " + quoted (options.input)
                                             + ": it is silent (below -70 LUFS), so no gain reaches the target");

        auto* output = processor.parameterState().getParameter ("output");
        const auto range = output->getNormalisableRange();
        // The parameter holds a value from 0 to 1, so it is converted to dB before the missing
        // loudness is added. With the output at 2 dB, a measured -20 LUFS and a target of -16, the
        // wanted gain is 2 + 4 = 6 dB.
        const double wanted = range.convertFrom0to1 (output->getValue()) + (*options.loudness - measured);
        // With a range of -24 to +12 dB, a wanted 15 dB becomes 12, the render runs 3 dB short of
        // the target, and the flag below makes runRender() say so.
        const double gain = std::clamp (wanted, static_cast<double> (range.start), static_cast<double> (range.end));
        processor.setParameterPlain ("output", static_cast<float> (gain));
        result.summary.gainLimited = std::abs (gain - wanted) > 1e-6;
        // Prepared again for the same reason as after Learn: the measuring pass must not leave its
        // state in the render.
        processor.prepareToPlay (rate, renderBlockSize);
    }

    auto& meters = processor.engine().meters();
    // The returned values are dropped on purpose, so that reductions metered during the Learn or
    // loudness pass do not enter the maxima gathered below.
    MeterBlock::take (meters.compGr);
    MeterBlock::take (meters.deEssReduction);
    // The engine's count runs on across passes; subtracting this starting value leaves the blocks
    // muted during the render alone.
    const auto mutedBefore = processor.engine().invalidBlockCount();

    ProgressBar progress (context.progress);

    RenderSummary s;
    // `s` replaces result.summary as a whole at the end, so the flag set by the loudness step
    // would be lost without this copy.
    s.gainLimited = result.summary.gainLimited;
    {
        // Read after the preset, settings, Learn and the loudness step have had their say, so the
        // summary reports the gain the render really uses.
        auto* output = processor.parameterState().getParameter ("output");
        s.outputGainDb = output->getNormalisableRange().convertFrom0to1 (output->getValue());
    }
    s.sampleRate = rate;
    s.lengthInSamples = length;
    s.inputChannels = inputChannels;

    // The callback returns false for two different reasons, and these flags tell them apart once
    // playFile() has returned.
    bool interrupted = false, writeFailed = false;
    const auto readError = playFile (*input, processor, renderBlockSize,
                                     [&] (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& input,
                                          juce::int64 position)
    {
        const int n = block.getNumSamples();
        for (int ch = 0; ch < inputChannels; ++ch)
            s.inputPeak = std::max (s.inputPeak, finitePeak (input.getReadPointer (ch), n));

        s.maxCompressorReduction = std::max (s.maxCompressorReduction, MeterBlock::take (meters.compGr));
        s.maxDeEsserReduction = std::max (s.maxDeEsserReduction, MeterBlock::take (meters.deEssReduction));
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* x = block.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                const float a = std::abs (x[i]);
                s.outputPeak = std::max (s.outputPeak, a);
                // Exactly 1.0 does not count as clipped. The count is per channel, so a moment
                // that exceeds full scale on both sides adds two.
                if (a > 1.0f)
                    ++s.clippedSamples;
            }
        }

        if (! writer->writeFromAudioSampleBuffer (block, 0, n))
        {
            writeFailed = true;
            return false;
        }
        progress.update (static_cast<double> (position + n) / static_cast<double> (length));

        // Asked once per block, after it has been written, so a stop request takes effect at the
        // end of the current block.
        interrupted = context.wasInterrupted();
        return ! interrupted;
    });

    if (interrupted)
        return failure (exitInterrupted, "interrupted; " + quoted (options.output) + " was not written");
    if (readError.isNotEmpty())
        return failure (exitFailure, readError + " in " + quoted (options.input));
    if (writeFailed)
        return failure (exitFailure, "write error in " + quoted (options.output.getParentDirectory()) + " (disk full?)");

    progress.finish();
    processor.releaseResources();

    // Float samples keep values beyond 1.0, so nothing was clipped even though the loop counted
    // them; the output peak still shows the excess.
    if (options.floatOutput)
        s.clippedSamples = 0;
    s.mutedBlocks = static_cast<int> (processor.engine().invalidBlockCount() - mutedBefore);

    // Closing the writer writes the last block and completes the header before the
    // file takes the target's name; a full disk there keeps the old output.
    writer.reset();
    // The flag is complete only after the writer has closed, since its last flush can be the write
    // that fails. Testing it earlier would let a truncated file replace the target.
    if (outputFailed)
        return failure (exitFailure, "write error in " + quoted (options.output.getParentDirectory())
                                         + " (disk full?); " + quoted (options.output) + " was not replaced");
    if (! temporary.replaceTarget())
        return failure (exitFailure, "cannot replace " + quoted (options.output));

    if (input->getDamagedSamples() > 0)
        result.warning = input->describeDamage();
    // Known only after the file has been played. The claimed length then gives way to the number
    // of samples really found.
    if (input->endedEarly())
    {
        s.lengthInSamples = input->getRealLength();
        // runRender() puts its prefix before the first line only, so a second line has to bring
        // its own.
        result.warning << (result.warning.isNotEmpty() ? "\nlirra render: " : "") << input->describeShortfall();
    }

    // The figures of the file as written (its samples as stored, clipping included).
    if (options.loudness)
        if (auto written = InputAudio::open (options.output, error); written != nullptr)
            measureFile (*written, s.written);

    result.summary = s;
    return result;
}

juce::String describe (const RenderSummary& s)
{
    juce::String line;
    line << "in peak " << peakText (s.inputPeak) << " dBFS"
         << ", out peak " << peakText (s.outputPeak) << " dBFS"
         << ", compressor max " << juce::String (s.maxCompressorReduction, 1) << " dB"
         << ", de-esser max " << juce::String (s.maxDeEsserReduction, 1) << " dB"
         << ", muted blocks " << s.mutedBlocks;
    // The clipping note appears only when there is something to report, so a float render never
    // shows it.
    if (s.clippedSamples > 0)
        line << ", " << s.clippedSamples << " samples clipped (use --float or lower output)";
    return line;
}

// The block size, limits and defaults are written out by hand here; a change to renderBlockSize or
// to the checks in parseRenderArguments() needs the same change in this text.
juce::String renderHelp()
{
    return "usage: lirra render IN OUT [--preset NAME|FILE] [--set ID=VALUE]... [--intensity P]\n"
           "                           [--learn [SECONDS]] [--reference REF] [--float]\n"
           "                           [--loudness LUFS]\n"
           "\n"
           "Plays IN (WAV, AIFF or FLAC, mono or stereo) through the Lirra strip in blocks of\n"
           "512 samples at the file's own rate and writes OUT as a stereo WAV file, 24-bit\n"
           "(32-bit float with --float). A mono file goes into a mono input, as in a host.\n"
           "OUT is written through a hidden temporary file and replaced only at the end, so\n"
           "a failed or stopped (Ctrl+C, kill, timeout) run leaves OUT as it was; IN is never\n"
           "written. A file that ends before its header says is played as far as it holds\n"
           "samples, with one line on what is missing.\n"
           "\n"
           "  --preset NAME     start from a factory preset ('lirra presets' lists them)\n"
           "  --preset FILE     or from a user preset file (.qmpreset)\n"
           "  --set ID=VALUE    set a parameter in its own unit (dB, Hz, ms, %, ratio) as a\n"
           "                    plain decimal number, the unit optional (-3, -3 dB, 8 kHz);\n"
           "                    switches take 0/1 or off/on, choices an index or a name;\n"
           "                    repeatable, applied in order after the preset\n"
           "                    e.g. --set cpRatio=4 --set inGain=-3 --set dsMode=Focused\n"
           "                    ('lirra params' lists the ids and their ranges)\n"
           "  --intensity P     the Intensity parameter, 0 to 100 %: how much of the smart\n"
           "                    correction (from --learn or the preset) is heard\n"
           "  --learn [SECONDS] first let Learn listen to IN (the first SECONDS, 3 to 120;\n"
           "                    default the whole file, at most 120 s), apply every\n"
           "                    proposal, then render ('lirra learn IN' shows them)\n"
           "  --reference REF   with --learn: learn against the recording REF instead of\n"
           "                    the built-in balance\n"
           "  --float           write 32-bit float samples\n"
           "  --loudness LUFS   set the output gain so that OUT's integrated loudness lands\n"
           "                    on this target (-50 to 0, e.g. -16 for podcasts, -14 for\n"
           "                    streaming, -23 for broadcast): the file is measured through\n"
           "                    the strip first, then rendered. No limiter follows the\n"
           "                    gain: mind the true peak printed at the end\n"
           "\n"
           "At the end one line gives the input and output peaks, the largest compressor and\n"
           "de-esser reductions and the number of muted (invalid) blocks; with --loudness a\n"
           "second line gives the loudness of what was written (as 'lirra measure OUT' would)\n"
           "and the output gain used.\n";
}

// Results go to `out` and errors and warnings to `err`, so redirected output holds only the
// summary lines. A bad command line returns exitUsage, while a failed render returns the code that
// render() chose.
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

    if (result.warning.isNotEmpty())
        context.err << "lirra render: " << result.warning << "\n";
    if (options->learnSeconds)
        context.out << "Learn applied " << result.applied.size() << " corrections: "
                    << result.applied.joinIntoString ("; ") << "\n";
    context.out << options->output.getFileName() << ": " << describe (result.summary) << "\n";
    if (options->loudness)
        context.out << options->output.getFileName() << ": " << describeLoudness (result.summary.written)
                    << " (output gain " << juce::String (result.summary.outputGainDb, 2) << " dB)\n";
    // Not a failure: the file has been written with the nearest gain the parameter allows, so the
    // exit code stays exitOk.
    if (result.summary.gainLimited)
        context.err << "lirra render: the target needs more than the output gain's range (-24 to +12 dB); "
                       "the output gain stops at its end\n";
    return exitOk;
}
} // namespace lirra::tools
