/*
 * Runs one Learn pass over an audio file from the command line and prints the result as text or as
 * one JSON object. runLearn parses the arguments, opens the input, measures the reference if one
 * is given, prepares a processor, plays the file through it, draws the optional picture and prints
 * last. Errors and warnings go to context.err, results and help to context.out, so a script can
 * read the one without the other. Both formatters work from the same finished Recommendation and
 * leave it unchanged.
 */
#include "tools/LearnCommand.h"

#include "plugin/LirraProcessor.h"
#include "learn/LoudnessProposal.h"
#include "learn/ReportText.h"
#include "tools/FilePlayback.h"
#include "tools/InputAudio.h"
#include "tools/JsonText.h"
#include "tools/LearnPass.h"
#include "tools/LearnReportPicture.h"
#include "tools/ProfileCommand.h"
#include "tools/StopSignals.h"

namespace lirra::tools
{
// The note, when there is one, stands between the summary and the list. The heading of the list is
// printed even when there are no proposals.
juce::String describe (const learn::Recommendation& r)
{
    juce::String text;
    text << learn::summaryText (r) << "\n";
    if (r.note.isNotEmpty())
        text << "\n" << r.note << "\n";

    text << "\nProposals (measured, conservative):\n";
    int number = 0;
    for (const auto& p : r.proposals)
    {
        // Two places for the number, a dot and a space make four characters, so the detail and
        // reason, indented by four, line up under the title up to number 99.
        text << juce::String (++number).paddedLeft (' ', 2) << ". " << p.title << "\n"
             << "    " << p.detail << "\n"
             << "    " << p.reason << "\n";
    }
    return text;
}

namespace
{
// These strings are part of the JSON output, so they must stay as they are even when an enumerator
// is renamed. The switch has no default, which lets a compiler warn about a kind without a case;
// until one is added, such a kind is written as "unknown".
const char* kindKey (learn::ProposalKind kind)
{
    switch (kind)
    {
        case learn::ProposalKind::EqBand: return "eqBand";
        case learn::ProposalKind::HighPass: return "highPass";
        case learn::ProposalKind::DynamicBand: return "dynamicBand";
        case learn::ProposalKind::DeEsser: return "deEsser";
        case learn::ProposalKind::Compressor: return "compressor";
        case learn::ProposalKind::OutputGain: return "outputGain";
    }
    return "unknown";
}

// The key is quoted here but the value goes in as it stands, so it must be JSON already: a result
// of jsonNumber or jsonString, true, false or null, or an object or array put together by the
// caller. For example, "q" and "1.00" give "q": 1.00.
juce::String field (const char* key, const juce::String& value)
{
    return jsonString (key) + ": " + value;
}
} // namespace

// Built from the inside out: lists of finished members are joined with commas and then wrapped in
// their braces or brackets, so an empty list becomes [] with no stray comma. A measurement that is
// not finite keeps its key and gets null, through jsonNumber.
juce::String recommendationJson (const learn::Recommendation& r)
{
    const auto& m = r.measurements;
    // Some keys differ from the field names, such as voiceSeconds for activeSeconds and
    // sibilanceVsVowelsDb for sibilantVsVowelsDb, so a renamed field must not carry its key along.
    // sibilantEvents is a count and goes past jsonNumber, which would print 12 as 12.00.
    juce::StringArray measured {
        field ("analysedSeconds", jsonNumber (m.analysedSeconds)), field ("voiceSeconds", jsonNumber (m.activeSeconds)),
        field ("rmsDb", jsonNumber (m.rmsDb)), field ("peakDb", jsonNumber (m.peakDb)),
        field ("crestDb", jsonNumber (m.crestDb)), field ("noiseFloorDb", jsonNumber (m.noiseFloorDb)),
        field ("l10Db", jsonNumber (m.l10Db)), field ("l50Db", jsonNumber (m.l50Db)), field ("l90Db", jsonNumber (m.l90Db)),
        field ("pitchLowHz", jsonNumber (m.pitchLowHz)), field ("pitchMedianHz", jsonNumber (m.pitchMedianHz)),
        field ("syllablesPerSecond", jsonNumber (m.syllablesPerSecond)),
        field ("balanceDb", "{" + field ("40-90", jsonNumber (m.balanceSub)) + ", " + field ("90-200", jsonNumber (m.balanceLow))
                                + ", " + field ("200-500", jsonNumber (m.balanceLowMid)) + ", "
                                + field ("1200-2500", jsonNumber (m.balancePresence)) + ", "
                                + field ("2500-5000", jsonNumber (m.balanceUpperMid)) + ", "
                                + field ("5000-10000", jsonNumber (m.balanceHigh)) + "}"),
        field ("sibilantEvents", juce::String (m.sibilantEvents)),
        field ("sibilantsPerMinute", jsonNumber (m.sibilantsPerMinute)),
        field ("sibilantCentreHz", jsonNumber (m.sibilantCentreHz)),
        field ("sibilanceVsVowelsDb", jsonNumber (m.sibilantVsVowelsDb)),
    };

    juce::StringArray proposals;
    for (const auto& p : r.proposals)
        proposals.add ("{" + field ("kind", jsonString (kindKey (p.kind))) + ", " + field ("title", jsonString (p.title))
                       + ", " + field ("detail", jsonString (p.detail)) + ", " + field ("reason", jsonString (p.reason))
                       + "}");

    juce::StringArray bands, dynamic;
    // Type 0 is a bell and 1 a low shelf; every other value is written as a high shelf, so a new
    // type needs its own case here.
    for (const auto& b : r.eqBands)
        bands.add ("{" + field ("type", jsonString (b.type == 0 ? "bell" : (b.type == 1 ? "lowShelf" : "highShelf")))
                   + ", " + field ("hz", jsonNumber (b.hz, 1)) + ", " + field ("db", jsonNumber (b.db)) + ", "
                   + field ("q", jsonNumber (b.q)) + "}");
    for (const auto& d : r.dynBands)
        dynamic.add ("{" + field ("hz", jsonNumber (d.freq, 1)) + ", " + field ("rangeDb", jsonNumber (d.range)) + ", "
                     + field ("q", jsonNumber (d.q)) + "}");

    // The list of proposals decides whether there is a de-esser. Without one the settings say
    // null, rather than passing on ds values that belong to no proposal.
    const bool deEsser = std::any_of (r.proposals.begin(), r.proposals.end(),
                                      [] (const auto& p) { return p.kind == learn::ProposalKind::DeEsser; });
    // dsSens is a fraction and goes out in percent: 0.5 becomes 50.0.
    const auto deEsserJson = deEsser ? "{" + field ("relaxes", r.dsRelaxes ? "true" : "false") + ", "
                                           + field ("mode", juce::String (r.dsMode)) + ", "
                                           + field ("hz", jsonNumber (r.dsFreq, 1)) + ", "
                                           + field ("rangeDb", jsonNumber (r.dsRange)) + ", "
                                           + field ("sensitivityPercent", jsonNumber (r.dsSens * 100.0, 1)) + "}"
                                     : juce::String ("null");
    // Unlike the de-esser, the compressor settings are written whether or not a Compressor
    // proposal is in the list.
    const auto compressorJson = "{" + field ("mode", juce::String (r.cpMode)) + ", "
                              + field ("thresholdDb", jsonNumber (r.cpThresh)) + ", " + field ("ratio", jsonNumber (r.cpRatio))
                              + ", " + field ("attackMs", jsonNumber (r.cpAttack, 1)) + ", "
                              + field ("releaseMs", jsonNumber (r.cpRelease, 1)) + ", " + field ("kneeDb", jsonNumber (r.cpKnee, 1))
                              + "}";

    // Two values stand for "none" and become null: an empty reference name, which means the
    // built-in balance, and a high-pass frequency of 0.
    return "{" + field ("reference", r.referenceName.isEmpty() ? juce::String ("null") : jsonString (r.referenceName))
         + ", " + field ("ok", r.ok ? "true" : "false") + ", " + field ("note", jsonString (r.note)) + ", "
         + field ("measurements", "{" + measured.joinIntoString (", ") + "}") + ", "
         + field ("proposals", "[" + proposals.joinIntoString (", ") + "]") + ", "
         + field ("settings", "{" + field ("highPassHz", r.hpfHz > 0.0f ? jsonNumber (r.hpfHz, 1) : juce::String ("null"))
                                  + ", " + field ("eqBands", "[" + bands.joinIntoString (", ") + "]") + ", "
                                  + field ("dynamicBands", "[" + dynamic.joinIntoString (", ") + "]") + ", "
                                  + field ("deEsser", deEsserJson) + ", " + field ("compressor", compressorJson) + "}")
         + "}";
}

// The limits are written out by hand in this text, while the code checks them against
// learn::LearnEngine and the learn loudness limits; a change there has to be repeated here. The
// same goes for the keys, which recommendationJson writes.
juce::String learnHelp()
{
    return "usage: lirra learn IN [--seconds N] [--loudness-target LUFS] [--reference REF] [--json] [--report PNG]\n"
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
           "  --reference REF  learn against the recording REF (WAV, AIFF or FLAC) instead\n"
           "                of the built-in balance: its balance ranges, sibilance and phrase\n"
           "                spread are the target ('lirra profile REF' shows them)\n"
           "  --json        one JSON object: reference (null for the built-in balance), ok,\n"
           "                note, measurements (balanceDb against the reference in use, keys\n"
           "                as 'lirra profile --json'), proposals (kind, title, detail,\n"
           "                reason) and settings (highPassHz, eqBands, dynamicBands,\n"
           "                deEsser, compressor)\n"
           "  --report PNG  also draw the report as a 1200 x 800 picture: the long-term\n"
           "                spectrum against its target, the curve Apply lays at 100 % with\n"
           "                each proposal's part, and the level over time with the phrase\n"
           "                levels, the proposed threshold and the sibilant events\n"
           "\n"
           "When the measurement fails (too little audio, only silence, too little voice)\n"
           "the reason is printed and the exit status is 1.\n";
}

// Each step that fails prints one line and returns at once, with exitUsage for a mistake in the
// arguments and another code for the rest. Apart from the help, nothing goes to context.out until
// every step has succeeded, the picture included, so a reader of the output gets a whole result or
// none.
int runLearn (const juce::StringArray& args, ToolContext& context)
{
    double seconds = 0.0;
    std::optional<double> loudnessTarget;
    bool json = false;
    juce::String referencePath, reportPath;
    juce::StringArray files;
    // Arguments are taken from left to right. An option with a value advances i itself, so that
    // the value is not taken for a file afterwards. A repeated option replaces its earlier value,
    // and --help takes effect where it stands: a mistake before it is reported instead.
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
            // A missing value becomes an empty text and so ends in the same message as a bad one.
            const auto text = i + 1 < args.size() ? args[++i].trim() : juce::String();
            // getDoubleValue reads a leading number and ignores what follows it, so "-16abc" would
            // count as -16 without the test of the characters. The last minus sign may be at index
            // 0 or absent (-1): "-16" passes, "1-6" does not. The range is left to
            // validLoudnessTarget.
            loudnessTarget = text.isNotEmpty() && text.containsOnly ("-.0123456789") && text.lastIndexOfChar ('-') <= 0
                                 ? learn::validLoudnessTarget (text.getDoubleValue())
                                 : std::nullopt;
            if (! loudnessTarget)
            {
                context.err << "lirra learn: --loudness-target needs a loudness from "
                            << learn::rounded (learn::lowestLoudnessTarget) << " to "
                            << learn::rounded (learn::highestLoudnessTarget) << " LUFS, as a plain number; got \""
                            << text << "\"\n";
                return exitUsage;
            }
        }
        else if (a == "--json")
            json = true;
        else if (a == "--report")
        {
            // An empty path is refused because an empty reportPath means further down that no
            // report was asked for; the option would be dropped without a word.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
            {
                context.err << "lirra learn: --report needs a .png file\n";
                return exitUsage;
            }
            reportPath = args[++i];
            // Tested here so that a wrong name ends the run before the file is played, not after.
            if (! reportPath.endsWithIgnoreCase (".png"))
            {
                context.err << "lirra learn: the report is a .png file, got \"" << reportPath << "\"\n";
                return exitUsage;
            }
        }
        else if (a == "--reference")
        {
            // Refused when empty for the same reason as the report: an empty referencePath selects
            // the built-in balance.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
            {
                context.err << "lirra learn: --reference needs a recording\n";
                return exitUsage;
            }
            referencePath = args[++i];
        }
        else if (a.startsWith ("-") && a.length() > 1)
        {
            // A lone "-" does not get here and counts as a file name. A file whose name starts
            // with a dash can be given as ./-name.wav.
            context.err << "lirra learn: unknown option " << a << "; 'lirra learn --help' lists them\n";
            return exitUsage;
        }
        else
            files.add (a);
    }

    // Counted after the loop, so the file may stand before, between or after the options.
    if (files.size() != 1)
    {
        context.err << "lirra learn: " << (files.isEmpty() ? "learn needs an input file" : "learn takes one input file") << "\n";
        return exitUsage;
    }

    // A relative path is resolved against the working directory; getChildFile takes an absolute
    // one as it is.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    // An empty text from checkInputFile lets the opening go ahead, and open fills in the same
    // variable when it fails. Either way input stays null, so one test below covers both.
    juce::String error = checkInputFile (file);
    std::unique_ptr<InputAudio> input;
    if (error.isEmpty())
        input = InputAudio::open (file, error);
    if (input == nullptr)
    {
        context.err << "lirra learn: " << error << "\n";
        return exitFailure;
    }

    // Stays null without --reference, and is handed on as null both to the processor and to the
    // picture. The measuring comes before the pass, so a bad reference is reported without playing
    // the input first.
    std::shared_ptr<const learn::ReferenceProfile> reference;
    if (referencePath.isNotEmpty())
    {
        const auto measured = measureReferenceFile (juce::File::getCurrentWorkingDirectory().getChildFile (referencePath),
                                                    context);
        // A warning alone does not end the run.
        if (measured.warning.isNotEmpty())
            context.err << "lirra learn: " << measured.warning << "\n";
        if (! measured.ok())
        {
            context.err << "lirra learn: " << measured.error << "\n";
            // The measurement's own exit code is passed on, not a general exitFailure.
            return measured.exitCode;
        }
        reference = measured.profile;
    }

    // The order counts: the channel layout and the rate have to be settled before prepareToPlay,
    // where a JUCE processor sets itself up for them. The 512 samples are also the block size that
    // learnFromFile plays with, so the two must change together.
    LirraProcessor processor;
    processor.learn().setReference (reference);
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
    // The recommendation is held by the outcome's shared pointer, so it remains usable after this.
    processor.releaseResources();
    // Damage and a shortfall are known only once the file has been read. Both are reported before
    // the outcome is tested, because they may explain a failed measurement; neither changes the
    // exit code.
    if (input->getDamagedSamples() > 0)
        context.err << "lirra learn: " << input->describeDamage() << "\n";
    if (input->endedEarly())
        context.err << "lirra learn: " << input->describeShortfall() << "\n";
    if (! outcome.ok())
    {
        context.err << "lirra learn: " << outcome.error << "\n";
        return outcome.exitCode;
    }

    if (reportPath.isNotEmpty())
    {
        // The take is read once more for its frame levels and sibilants over time:
        // the same analysis its capture had.
        learn::ReferenceAnalysis analysis;
        // Holds the code to return if there is a problem: first the one analyseFile sets, then the
        // one for writing.
        int code = exitOk;
        juce::String warning;
        auto problem = analyseFile (file, context, analysis, code, warning);
        if (problem.isEmpty())
        {
            const auto timeline = learn::makeLearnTimeline (analysis.frames());
            const LearnReportPicture picture (*outcome.recommendation, timeline, reference.get());
            problem = writePng (picture.draw(), juce::File::getCurrentWorkingDirectory().getChildFile (reportPath));
            // From here on a problem can only come from writing the file. After a success problem
            // is empty and this value is not used.
            code = exitFailure;
        }
        if (problem.isNotEmpty())
        {
            context.err << "lirra learn: " << problem << "\n";
            return code;
        }
    }

    // The JSON object needs its line end added; describe ends its own lines.
    context.out << (json ? recommendationJson (*outcome.recommendation) + "\n" : describe (*outcome.recommendation));
    return exitOk;
}
} // namespace lirra::tools
