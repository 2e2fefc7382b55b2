/*
 * Measures a reference recording and prints the resulting profile as text or JSON. Samples are
 * read in blocks, mixed to mono and pushed into an analysis, which is finished into a profile once
 * the file has been read. Failures travel back as a message with an exit code, and the command at
 * the end only prints them and returns the code. The file reading is separate from the finishing
 * step, so a caller can also fill an analysis without making a profile of it.
 */
#include "tools/ProfileCommand.h"

#include "learn/ReportText.h"
#include "learn/SemitoneBands.h"
#include "tools/FilePlayback.h"
#include "tools/InputAudio.h"
#include "tools/JsonText.h"

namespace lirra::tools
{
namespace
{
// Indexed in step with rangeDb and rangeHeld, so the order must match theirs. Both the text and
// the JSON use these names, and the help lists them as keys. 500-1200 is absent because it is the
// level the others are measured against.
constexpr const char* rangeKeys[learn::numBalanceRanges] { "40-90", "90-200", "200-500", "1200-2500", "2500-5000",
                                                          "5000-10000" };

ReferenceOutcome refused (int code, const juce::String& message)
{
    ReferenceOutcome outcome;
    outcome.exitCode = code;
    outcome.error = message;
    return outcome;
}
} // namespace

// Fills `analysis` and returns an empty string, or returns the reason it stopped. `warning` is set
// only on success, when the file could be used but was damaged or short.
juce::String analyseFile (const juce::File& file, ToolContext& context, learn::ReferenceAnalysis& analysis,
                          int& exitCode, juce::String& warning)
{
    // Set to failure up front so that the early returns for a bad file or a read error need not
    // set it; only an interruption and the successful end change it.
    exitCode = exitFailure;
    juce::String error = checkInputFile (file);
    std::unique_ptr<InputAudio> input;
    if (error.isEmpty())
        input = InputAudio::open (file, error);
    // One test covers both failures: if the check found a problem, the file was never opened and
    // `error` still holds that reason; otherwise it holds the one from opening.
    if (input == nullptr)
        return error;

    const double rate = input->getSampleRate();
    // The time cap in samples at the file's own rate: the ten minutes named in the help are
    // 28,800,000 samples at 48 kHz.
    const auto limit = static_cast<juce::int64> (learn::ReferenceAnalysis::maxSeconds * rate);
    const auto length = std::min (input->getClaimedLength(), limit);
    // The analysis is told the capped length in seconds before the first push. This is the length
    // the file claims, so fewer samples may follow if it ends early.
    analysis.prepare (rate, static_cast<double> (length) / rate);

    constexpr int block = 8192;
    const bool stereo = input->getNumChannels() > 1;
    juce::AudioBuffer<float> buffer (2, block);
    std::vector<float> mono (static_cast<size_t> (block));
    for (juce::int64 position = 0; position < length; position += block)
    {
        // Checked once per block, so an interruption takes effect after at most one more block of
        // 8192 samples.
        if (context.wasInterrupted())
        {
            exitCode = exitInterrupted;
            return "interrupted";
        }
        // Trims the last block so that nothing past the cap is read: a length of 20000 gives 8192,
        // 8192 and 3616.
        const int wanted = static_cast<int> (std::min<juce::int64> (block, length - position));
        const int got = input->read (buffer, wanted, position);
        if (got < 0)
            return "read error in " + quoted (file);
        // The mix a capture takes: (left + right) / 2, a mono file as it is.
        const float* left = buffer.getReadPointer (0);
        // For a mono file both pointers are the same, so the halved sum below gives back the
        // sample unchanged. In stereo, 0.4 and 0.2 become 0.3, and a voice in one channel only
        // comes out 6 dB lower.
        const float* right = stereo ? buffer.getReadPointer (1) : left;
        for (int i = 0; i < got; ++i)
            mono[static_cast<size_t> (i)] = 0.5f * (left[i] + right[i]);
        analysis.push (mono.data(), got);
        // Compared with `wanted`, not `block`, since the last block may be trimmed on purpose.
        // Getting less than was asked for means the file has no more samples; this also ends the
        // loop when a read returns 0.
        if (got < wanted)
            break;
    }

    // Only one warning is passed on, and damage takes precedence over a shortfall.
    warning = input->getDamagedSamples() > 0 ? input->describeDamage()
                                             : (input->endedEarly() ? input->describeShortfall() : juce::String());
    exitCode = exitOk;
    return {};
}

// A file can read without error and still be refused here, when finishing the analysis gives no
// profile; that counts as exitFailure, with the reason from the analysis appended.
ReferenceOutcome measureReferenceFile (const juce::File& file, ToolContext& context)
{
    learn::ReferenceAnalysis analysis;
    ReferenceOutcome outcome;
    if (const auto error = analyseFile (file, context, analysis, outcome.exitCode, outcome.warning); error.isNotEmpty())
        return refused (outcome.exitCode, error);

    juce::String error;
    auto profile = analysis.finish (file.getFileName(), error);
    if (! profile)
        return refused (exitFailure, quoted (file) + " cannot be a reference: " + error);
    // Shared and const, so that several holders can keep the same profile without copying it and
    // none can alter it.
    outcome.profile = std::make_shared<const learn::ReferenceProfile> (std::move (*profile));
    return outcome;
}

juce::String describe (const learn::ReferenceProfile& p)
{
    using learn::fixed;
    using learn::formatDb;
    juce::String text;
    text << "Reference " << p.name << "\n"
         << "Analysed " << fixed (p.analysedSeconds, 1) << " s, voice present " << fixed (p.voiceSeconds, 1) << " s\n"
         << "Balance against 500-1200 Hz:";
    for (size_t i = 0; i < static_cast<size_t> (learn::numBalanceRanges); ++i)
        text << " " << rangeKeys[i] << " Hz " << (p.rangeHeld[i] ? formatDb (p.rangeDb[i]) : juce::String ("not held"))
             << (i + 1 < static_cast<size_t> (learn::numBalanceRanges) ? "," : "\n");
    text << "Sibilance " << formatDb (p.sibilantVsVowelsDb) << " vs vowels, " << p.sibilantEvents << " events ("
         << learn::rounded (p.sibilantsPerMinute) << "/min)\n"
         << "Phrase levels spread " << fixed (p.phraseSpreadDb, 1) << " dB, crest " << fixed (p.crestDb, 1) << " dB\n"
         << "Noise floor about " << fixed (p.noiseFloorDb, 1) << " dBFS\n"
         << "Long-term spectrum: " << static_cast<int> (p.spectrumDb.size()) << " semitone bands from 40 Hz\n";
    return text;
}

juce::String profileJson (const learn::ReferenceProfile& p)
{
    juce::StringArray ranges, spectrum;
    // A range that is not held keeps its key with the value null, so a reader finds the same keys
    // for each recording.
    for (size_t i = 0; i < static_cast<size_t> (learn::numBalanceRanges); ++i)
        ranges.add (jsonString (rangeKeys[i]) + ": " + (p.rangeHeld[i] ? jsonNumber (p.rangeDb[i]) : "null"));
    for (float v : p.spectrumDb)
        spectrum.add (jsonNumber (v));
    // firstHz and bandsPerOctave let a reader place each level: entry i belongs to 40 * 2^(i/12)
    // Hz, so entry 12 is at 80 Hz.
    return "{\"name\": " + jsonString (p.name) + ", \"seconds\": " + jsonNumber (p.analysedSeconds)
         + ", \"voiceSeconds\": " + jsonNumber (p.voiceSeconds) + ", \"balanceDb\": {" + ranges.joinIntoString (", ")
         + "}, \"sibilanceVsVowelsDb\": " + jsonNumber (p.sibilantVsVowelsDb) + ", \"sibilantEvents\": "
         + juce::String (p.sibilantEvents) + ", \"sibilantsPerMinute\": " + jsonNumber (p.sibilantsPerMinute)
         + ", \"phraseSpreadDb\": " + jsonNumber (p.phraseSpreadDb) + ", \"crestDb\": " + jsonNumber (p.crestDb)
         + ", \"noiseFloorDb\": " + jsonNumber (p.noiseFloorDb)
         + ", \"spectrum\": {\"firstHz\": 40, \"bandsPerOctave\": 12, \"levelsDb\": [" + spectrum.joinIntoString (", ")
         + "]}}";
}

juce::String profileHelp()
{
    return "usage: lirra profile REF [--json]\n"
           "\n"
           "Measures REF (WAV, AIFF or FLAC, any rate, mono or stereo; at most its first ten\n"
           "minutes) with Learn's analysis and prints the profile Learn keeps of it: the six\n"
           "balance ranges against 500-1200 Hz, the sibilance against the vowels and the\n"
           "sibilant rate, the spread of the phrase levels and the crest, the noise floor and\n"
           "the long-term spectrum. 'lirra learn TAKE --reference REF' learns against it.\n"
           "\n"
           "  --json   one JSON object: name, seconds, voiceSeconds, balanceDb (keys 40-90,\n"
           "           90-200, 200-500, 1200-2500, 2500-5000, 5000-10000; null where the\n"
           "           recording does not reach), sibilanceVsVowelsDb, sibilantEvents,\n"
           "           sibilantsPerMinute, phraseSpreadDb, crestDb, noiseFloorDb, spectrum\n"
           "           (firstHz, bandsPerOctave, levelsDb against 500-1200 Hz)\n"
           "\n"
           "A file that is not audio, holds less than 3 s of voice or is silent is refused\n"
           "with the reason, and the exit status is 1.\n";
}

// Arguments are taken in order, so --help wins only over what follows it; an unknown option before
// it ends the command with exitUsage.
int runProfile (const juce::StringArray& args, ToolContext& context)
{
    bool json = false;
    juce::StringArray files;
    for (const auto& a : args)
    {
        if (a == "--help" || a == "-h")
        {
            context.out << profileHelp();
            return exitOk;
        }
        if (a == "--json")
            json = true;
        else if (a.startsWith ("-") && a.length() > 1)
        {
            context.err << "lirra profile: unknown option " << a << "; 'lirra profile --help' lists them\n";
            return exitUsage;
        }
        else
            files.add (a);
    }
    if (files.size() != 1)
    {
        context.err << "lirra profile: give one reference recording\n";
        return exitUsage;
    }

    const auto outcome = measureReferenceFile (juce::File::getCurrentWorkingDirectory().getChildFile (files[0]), context);
    // Goes to err, so that a JSON object on out stays parseable.
    if (outcome.warning.isNotEmpty())
        context.err << "lirra profile: " << outcome.warning << "\n";
    // The exit code is the one the measurement gave, which keeps an interruption distinct from a
    // failure.
    if (! outcome.ok())
    {
        context.err << "lirra profile: " << outcome.error << "\n";
        return outcome.exitCode;
    }
    // The text form already ends in a line break; the JSON does not, so one is added. The profile
    // may be dereferenced only because ok() was checked above.
    context.out << (json ? profileJson (*outcome.profile) + "\n" : describe (*outcome.profile));
    return exitOk;
}
} // namespace lirra::tools
