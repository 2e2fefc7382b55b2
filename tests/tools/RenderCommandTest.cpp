/*
 * Renders small files and checks the result by measurement: length, format, level and the strength
 * of single tones. Most tests go through run() as a user would, while those that need the
 * summary's numbers call tools::render() directly. Tests of refused input compare the folder's
 * contents before and after, which catches a stray output as well as a temporary file. The later
 * tests build or cut WAV, AIFF and FLAC files byte by byte, with helpers that find where the audio
 * data starts, to reach headers that promise more than the file holds.
 */
#include "ToolTestSupport.h"

#include "support/Signals.h"

#include "plugin/LirraProcessor.h"
#include "tools/InputAudio.h"
#include "tools/ParameterAssignment.h"
#include "tools/RenderCommand.h"
#include "tools/SyntheticVoice.h"

#include <cmath>
#include <cstring>

#if JUCE_WINDOWS
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace lirra::test
{
namespace
{
// Gives the same file a second name, which no comparison of paths can reveal. The two systems take
// their arguments in opposite order, the new name first on Windows and the existing one first
// elsewhere, and signal success by nonzero and by zero. The leading :: is needed because the
// parameter link hides the function of that name.
bool makeHardLink (const juce::File& existing, const juce::File& link)
{
   #if JUCE_WINDOWS
    return CreateHardLinkW (link.getFullPathName().toWideCharPointer(), existing.getFullPathName().toWideCharPointer(), nullptr) != 0;
   #else
    return ::link (existing.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
   #endif
}

// The result has the length of a, so b must be at least as long.
std::vector<float> sum (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> s (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        s[i] = a[i] + b[i];
    return s;
}

// Magnitude of a second-order Butterworth low-pass designed with the bilinear
// transform (cutoff pre-warped), in dB.
double butterworthLowPassDb (double hz, double cutoff, double sampleRate)
{
    // r is the distance from the cutoff on the warped frequency axis, and the squared magnitude is
    // 1 / (1 + r^4). At the cutoff r is 1, which gives -3 dB. For 8 kHz with a 2 kHz cutoff at 48
    // kHz, r is 0.577 / 0.132 = 4.39 and the result about -25.7 dB. Both frequencies must stay
    // below half the sample rate, where the tangent has its pole.
    const double pi = juce::MathConstants<double>::pi;
    const double r = std::tan (pi * hz / sampleRate) / std::tan (pi * cutoff / sampleRate);
    return -10.0 * std::log10 (1.0 + std::pow (r, 4.0));
}
} // namespace

class RenderCommandTest : public ToolTest
{
};

TEST_F (RenderCommandTest, MonoInputGivesStereoOutputOfTheSameLength)
{
    // 1.3 s at 44.1 kHz: not a whole number of 512-sample blocks.
    const int n = 57330;
    // 57330 samples are 111 blocks of 512 and a rest of 498, so a render that wrote whole blocks
    // only would miss the length checked below.
    writeAudio (file ("mono.wav"), { sine (220.0, 44100.0, n, 0.3f) }, 44100.0);

    const auto r = run ({ "render", "mono.wav", "out.wav" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_EQ (lineCount (r.out), 1);
    EXPECT_TRUE (r.err.empty());

    const auto out = readAudio (file ("out.wav"));
    ASSERT_EQ (out.channels.size(), 2u);
    EXPECT_EQ (out.length(), n);
    EXPECT_EQ (out.sampleRate, 44100.0);
    EXPECT_EQ (out.bitsPerSample, 24u);
    // The input has an RMS of 0.3 / sqrt(2), about 0.21. The bound leaves room for the default
    // processing and still rules out silence.
    EXPECT_GT (rms (out.channels[0], n / 2), 0.05f);
    // The mono input plays on both channels of the strip.
    float difference = 0.0f;
    for (int i = 0; i < n; ++i)
        difference = std::max (difference, std::abs (out.channels[0][i] - out.channels[1][i]));
    EXPECT_LT (difference, 1.0e-6f);
}

TEST_F (RenderCommandTest, ReadsEachBasicFormatAndKeepsStereoApart)
{
    const int n = 20000;
    for (const char* name : { "in.wav", "in.aif", "in.flac" })
    {
        SCOPED_TRACE (name);
        // Left carries a tone, right is silent: a stereo file stays two channels.
        writeAudio (file (name), { sine (300.0, 48000.0, n, 0.25f), std::vector<float> (n, 0.0f) }, 48000.0);

        // The tone's RMS is 0.25 / sqrt(2), about 0.18, so the bound of 0.1 on the left is easily
        // met with the compressor off. On the right 1.0e-4 is -80 dB, which any mixing of the
        // channels at an audible level would exceed.
        const auto r = run ({ "render", name, "out.wav", "--set", "cpOn=0" });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        const auto out = readAudio (file ("out.wav"));
        ASSERT_EQ (out.channels.size(), 2u);
        EXPECT_EQ (out.length(), n);
        EXPECT_GT (rms (out.channels[0], n / 2), 0.1f);
        EXPECT_LT (peak (out.channels[1]), 1.0e-4f);
    }
}

TEST_F (RenderCommandTest, FloatOptionWritesThirtyTwoBitFloat)
{
    writeAudio (file ("in.wav"), { sine (300.0, 48000.0, 4800, 0.25f) }, 48000.0);
    ASSERT_EQ (run ({ "render", "in.wav", "out.wav", "--float" }).exitCode, 0);
    const auto out = readAudio (file ("out.wav"));
    // Without the option a render writes 24 bits, as the mono test above checks.
    EXPECT_EQ (out.bitsPerSample, 32u);
    EXPECT_TRUE (out.floatingPoint);
}

TEST_F (RenderCommandTest, RefusesBadSettingsWithOneLineNamingTheRange)
{
    writeAudio (file ("in.wav"), { sine (300.0, 48000.0, 4800, 0.25f) }, 48000.0);

    struct Case
    {
        const char* setting;
        const char* expected;
    };
    // Each text is looked for anywhere in the error line. The rows cover values beyond either end,
    // words, fractions and numbers outside a choice, and an ID that differs in case only, which
    // earns a suggestion. 0x5 and 1e1 would be 5 and 10 in the looser notations, both within -24
    // to 24 dB, so those rows pass only when the notation is refused.
    const Case cases[] {
        { "cpRatio=100", "Ratio takes 1:1 to 10:1" },
        { "cpRatio=0.5", "Ratio takes 1:1 to 10:1" },
        { "cpRatio=abc", "Ratio takes 1:1 to 10:1" },
        { "inGain=-30", "Input Gain takes -24 to 24 dB" },
        { "output=13", "Output takes -24 to 12 dB" },
        { "dsMode=3", "0 to 2 (0 Soft, 1 Natural, 2 Focused)" },
        { "dsMode=1.5", "0 to 2 (0 Soft, 1 Natural, 2 Focused)" },
        { "eqLpfOn=2", "0 or 1 (off/on)" },
        { "eqLpf=nan", "EQ LPF takes 2000 to 20000 Hz" },
        { "noSuch=1", "unknown parameter \"noSuch\"" },
        { "cpratio=3", "did you mean cpRatio?" },
        { "cpRatio", "ID=VALUE" },
        // Only plain decimal numbers, with the parameter's own unit at most.
        { "inGain=0x5", "Input Gain takes -24 to 24 dB, as a plain decimal number such as 0 or 0 dB" },
        { "inGain=1e1", "as a plain decimal number" },
        { "inGain=5.5.5", "as a plain decimal number" },
        { "inGain=.", "as a plain decimal number" },
        { "inGain=inf", "as a plain decimal number" },
        { "inGain=-3 Hz", "as a plain decimal number" },
        { "cpRatio=4:1:1", "Ratio takes 1:1 to 10:1, as a plain decimal number such as 2 or 2:1" },
        { "dsMode=0x1", "0 to 2 (0 Soft, 1 Natural, 2 Focused)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        const auto r = run ({ "render", "in.wav", "out.wav", "--set", c.setting });
        EXPECT_NE (r.exitCode, 0);
        EXPECT_EQ (lineCount (r.err), 1);
        EXPECT_NE (r.err.find (c.expected), std::string::npos) << r.err;
        EXPECT_TRUE (r.out.empty());
        // The cases share one output name, so a file written by any of them would show here.
        EXPECT_FALSE (file ("out.wav").exists());
    }

    // Intensity has an option of its own, and its range is enforced just like that of a --set
    // value.
    const auto r = run ({ "render", "in.wav", "out.wav", "--intensity", "101" });
    EXPECT_NE (r.exitCode, 0);
    EXPECT_NE (r.err.find ("Intensity takes 0 to 100 %"), std::string::npos) << r.err;
}

TEST_F (RenderCommandTest, SettingsTakePlainNumbersWithTheirUnit)
{
    LirraProcessor processor;
    struct Case { const char* text; float value; };
    // The unit may follow with or without a space, and kHz scales the number: 12.5kHz becomes
    // 12500. For a ratio, 4:1 means 4. The parsed value is compared before anything is applied, so
    // it is in the parameter's own units.
    for (const auto& c : { Case { "inGain=-3", -3.0f }, Case { "inGain=-3 dB", -3.0f }, Case { "inGain=+2.5dB", 2.5f },
                           Case { "inGain= .5 ", 0.5f }, Case { "eqLpf=8000 Hz", 8000.0f }, Case { "eqLpf=8 kHz", 8000.0f },
                           Case { "eqLpf=12.5kHz", 12500.0f }, Case { "cpRatio=4:1", 4.0f }, Case { "intensity=70%", 70.0f },
                           Case { "cpAttack=10 ms", 10.0f }, Case { "dsMode=2", 2.0f }, Case { "dsMode=Soft", 0.0f } })
    {
        SCOPED_TRACE (c.text);
        juce::String error;
        const auto a = tools::parseAssignment (c.text, processor.parameterState(), error);
        ASSERT_TRUE (a.has_value()) << error;
        EXPECT_FLOAT_EQ (a->value, c.value);
    }
}

TEST_F (RenderCommandTest, UnreadableInputExitsNonZeroAndWritesNothing)
{
    // Each input fails for its own reason: text under an audio name, a file of no bytes, another
    // extension, and a folder with a name like a sound file.
    file ("garbage.wav").replaceWithText ("not audio at all, just text that is long enough to look at");
    file ("empty.wav").create();
    file ("notes.txt").replaceWithText ("hello");
    file ("folder.wav").createDirectory();

    juce::StringArray inputs { "missing.wav", "garbage.wav", "empty.wav", "notes.txt", "folder.wav" };
   #if ! JUCE_WINDOWS  // Windows reads a read-only file
    writeAudio (file ("locked.wav"), { sine (300.0, 48000.0, 4800, 0.25f) }, 48000.0);
    file ("locked.wav").setReadOnly (true);
    ::chmod (file ("locked.wav").getFullPathName().toRawUTF8(), 0);
    // With its permissions cleared the file exists but cannot be opened. That does not hold for
    // root, so under root this input is left out.
    if (::geteuid() != 0)  // root reads any file
        inputs.add ("locked.wav");
   #endif

    // Taken once the inputs exist, so any difference later comes from a render.
    const auto before = folderContents();
    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input);
        const auto r = run ({ "render", input, "out.wav" });
        EXPECT_NE (r.exitCode, 0);
        EXPECT_EQ (lineCount (r.err), 1) << r.err;
        // The message has to name the file, so a user running many renders can tell which one
        // failed.
        EXPECT_NE (r.err.find (input.toStdString()), std::string::npos) << r.err;
        EXPECT_EQ (folderContents(), before);  // no output, no temporary left behind
    }
}

TEST_F (RenderCommandTest, RefusesOutputThatIsTheInput)
{
    writeAudio (file ("in.wav"), { sine (300.0, 48000.0, 4800, 0.25f) }, 48000.0);
    // The bytes are kept before the first attempt, to show later that no attempt changed them.
    const auto original = [this]
    {
        juce::MemoryBlock data;
        file ("in.wav").loadFileAsData (data);
        return data;
    }();
    ASSERT_TRUE (makeHardLink (file ("in.wav"), file ("hard.wav")));
    // The same file under several spellings. Comparing the text of the paths would miss "./in.wav"
    // and "sub/../in.wav", and even a resolved path would miss the hard link.
    juce::StringArray outputs { "in.wav", "./in.wav", "sub/../in.wav", "hard.wav", "IN.WAV" };
    const bool linked = file ("in.wav").createSymbolicLink (file ("link.wav"), false);
   #if JUCE_WINDOWS
    // Windows lets only privileged users make symbolic links (Wine none); its names ignore case.
    if (linked)
        outputs.add ("link.wav");
   #else
    ASSERT_TRUE (linked);
    outputs.add ("link.wav");
    // Where names may be case sensitive, IN.WAV can be a different file and a render to it
    // legitimate.
    outputs.removeString ("IN.WAV");
   #endif

    for (const auto& output : outputs)
    {
        SCOPED_TRACE (output);
        // "sub/../in.wav" can be followed only while the folder sub exists.
        file ("sub").createDirectory();
        const auto r = run ({ "render", "in.wav", output });
        EXPECT_NE (r.exitCode, 0);
        EXPECT_EQ (lineCount (r.err), 1);
        EXPECT_NE (r.err.find ("output is the input"), std::string::npos) << r.err;

        // Checked after every attempt, since a refusal that came after opening the output would
        // already have damaged the input.
        juce::MemoryBlock now;
        file ("in.wav").loadFileAsData (now);
        EXPECT_EQ (now, original);
    }
}

TEST_F (RenderCommandTest, RefusesOutputsItCannotWrite)
{
    writeAudio (file ("in.wav"), { sine (300.0, 48000.0, 4800, 0.25f) }, 48000.0);
    file ("folder").createDirectory();

    struct Case
    {
        const char* output;
        const char* expected;
    };
    // The folder for the output is not created on demand, and a format other than WAV is refused
    // by its name.
    for (const auto& c : { Case { "out.flac", "must be a .wav file" },
                           Case { "nowhere/out.wav", "does not exist" },
                           Case { "folder", "is a folder" } })
    {
        SCOPED_TRACE (c.output);
        const auto before = folderContents();
        const auto r = run ({ "render", "in.wav", c.output });
        EXPECT_NE (r.exitCode, 0);
        EXPECT_NE (r.err.find (c.expected), std::string::npos) << r.err;
        EXPECT_EQ (folderContents(), before);
    }
}

TEST_F (RenderCommandTest, FailedRenderLeavesAnExistingOutputUntouched)
{
    writeAudio (file ("in.wav"), { sine (300.0, 48000.0, 4800, 0.25f) }, 48000.0);
    // Plain text stands in for an earlier result, so opening the output too early would show as
    // lost text. The first run below fails on its input, the second on a setting.
    file ("out.wav").replaceWithText ("keep me");
    file ("garbage.wav").replaceWithText ("not audio");

    EXPECT_NE (run ({ "render", "garbage.wav", "out.wav" }).exitCode, 0);
    EXPECT_NE (run ({ "render", "in.wav", "out.wav", "--set", "cpRatio=100" }).exitCode, 0);
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "keep me");

    // An interrupted run stops before writing and leaves no temporary file.
    const volatile std::sig_atomic_t interrupted = 1;
    const auto before = folderContents();
    const auto r = run ({ "render", "in.wav", "out.wav" }, &interrupted);
    EXPECT_EQ (r.exitCode, tools::exitInterrupted);
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "keep me");
    EXPECT_EQ (folderContents(), before);

    // A good run replaces it.
    ASSERT_EQ (run ({ "render", "in.wav", "out.wav" }).exitCode, 0);
    EXPECT_EQ (readAudio (file ("out.wav")).length(), 4800);
    // out.wav was there before, so a replaced file leaves the list of names as it was. An extra
    // name would be a leftover temporary.
    EXPECT_EQ (folderContents(), before);
}

TEST_F (RenderCommandTest, LowPassSettingBandLimitsTheOutput)
{
    const double fs = 48000.0;
    const int n = 48000;
    // The two tones add up to 0.5 at most, which leaves headroom.
    writeAudio (file ("in.wav"), { sum (sine (500.0, fs, n, 0.25f), sine (8000.0, fs, n, 0.25f)) }, fs);

    // De-esser and compressor off, so the equaliser alone shapes the two tones.
    const auto levels = [&] (const juce::StringArray& extra)
    {
        juce::StringArray args { "render", "in.wav", "out.wav", "--set", "dsOn=0", "--set", "cpOn=0" };
        args.addArray (extra);
        EXPECT_EQ (run (args).exitCode, 0);
        const auto out = readAudio (file ("out.wav"));
        // Dividing by the amplitude put in makes 0 dB mean unchanged. The second half holds 250
        // cycles of 500 Hz and 4000 of 8 kHz, whole numbers, so neither tone disturbs the reading
        // of the other.
        return std::pair { toDb (amplitudeAt (out.channels[0], 500.0, fs, n / 2, n) / 0.25),
                           toDb (amplitudeAt (out.channels[0], 8000.0, fs, n / 2, n) / 0.25) };
    };

    // Both tones must pass unchanged first; otherwise a loss measured below could not be put down
    // to the low-pass.
    const auto [open500, open8k] = levels ({});
    EXPECT_NEAR (open500, 0.0, 0.2);
    EXPECT_NEAR (open8k, 0.0, 0.2);

    const auto [low500, low8k] = levels ({ "--set", "eqLpfOn=1", "--set", "eqLpf=2000" });
    // The formula gives about -0.02 dB here, so the low tone should be practically untouched. The
    // high tone gets a wider tolerance because it lies far down the slope.
    EXPECT_NEAR (low500, butterworthLowPassDb (500.0, 2000.0, fs), 0.3);
    EXPECT_NEAR (low8k, butterworthLowPassDb (8000.0, 2000.0, fs), 1.0);  // about -25.7 dB
    EXPECT_LT (low8k - low500, -20.0);
}

TEST_F (RenderCommandTest, SummaryReportsPeaksAndReductions)
{
    const double fs = 48000.0;
    writeAudio (file ("tone.wav"), { sine (1000.0, fs, 24000, 0.5f) }, fs);

    tools::RenderOptions options;
    options.input = file ("tone.wav");
    options.output = file ("out.wav");
    // No make-up gain, so the reduction stays visible in the level of the output. By the plain
    // ratio, a tone 30 dB over the threshold keeps 30 / 4 = 7.5 dB of that and loses 22.5 dB.
    options.settings = { "cpThresh=-40", "cpRatio=4", "cpMakeup=0" };
    std::ostringstream out, err;
    tools::ToolContext context { out, err };

    const auto r = tools::render (options, context);
    ASSERT_TRUE (r.ok()) << r.error;
    EXPECT_NEAR (toDb (r.summary.inputPeak), -6.02, 0.05);
    // A steady tone about 30 dB over the threshold at 4:1: well over 10 dB of reduction.
    EXPECT_GT (r.summary.maxCompressorReduction, 10.0f);
    // The onset passes before the attack; the settled tone is much quieter.
    const auto rendered = readAudio (file ("out.wav"));
    // 0.5 / sqrt(2) is the RMS of the input tone, so this is the change in level over the second
    // half.
    EXPECT_LT (toDb (rms (rendered.channels[0], 12000) / (0.5 / std::sqrt (2.0))), -9.0);
    EXPECT_LE (r.summary.outputPeak, 1.0f);
    EXPECT_EQ (r.summary.mutedBlocks, 0);
    EXPECT_EQ (r.summary.lengthInSamples, 24000);

    const auto line = tools::describe (r.summary).toStdString();
    EXPECT_NE (line.find ("in peak -6.0 dBFS"), std::string::npos) << line;
    EXPECT_NE (line.find ("muted blocks 0"), std::string::npos) << line;

    // The synthetic voice's noise bursts reach the de-esser; switched off, it reports nothing.
    const auto voice = tools::syntheticVoice (fs, 1.5);
    writeAudio (file ("voice.wav"), { std::vector<float> (voice.getReadPointer (0), voice.getReadPointer (0) + voice.getNumSamples()) }, fs);
    // The same options object serves again: input and settings are replaced, and the output goes
    // over the earlier file.
    options.input = file ("voice.wav");
    options.settings = {};
    const auto withDeEsser = tools::render (options, context);
    options.settings = { "dsOn=0" };
    const auto without = tools::render (options, context);
    ASSERT_TRUE (withDeEsser.ok() && without.ok());
    EXPECT_GT (withDeEsser.summary.maxDeEsserReduction, 1.0f);
    // Exactly zero, since a module that is off must not report even a trace of reduction.
    EXPECT_EQ (without.summary.maxDeEsserReduction, 0.0f);
}

TEST_F (RenderCommandTest, InvalidInputBlocksAreMutedAndCounted)
{
    // A float file with a burst of NaN in its second block.
    auto tone = sine (300.0, 48000.0, 4096, 0.25f);
    // With blocks of 512 samples, 600 to 699 lies inside 512 to 1023, so a single input block is
    // spoiled.
    for (int i = 600; i < 700; ++i)
        tone[static_cast<size_t> (i)] = std::numeric_limits<float>::quiet_NaN();
    juce::AudioBuffer<float> buffer (1, 4096);
    buffer.copyFrom (0, 0, tone.data(), 4096);
    {
        // The writer takes over the stream when it is created. Releasing it only after the null
        // check means the stream is still freed if no writer came back. The inner scope ends the
        // writer before the render, which completes the file on disk.
        auto stream = std::make_unique<juce::FileOutputStream> (file ("nan.wav"));
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, 4096);
    }

    tools::RenderOptions options;
    options.input = file ("nan.wav");
    options.output = file ("out.wav");
    // Float output matters here: integer samples have no way to hold a NaN, so one that slipped
    // through would go unseen in the default format.
    options.floatOutput = true;
    std::ostringstream out, err;
    tools::ToolContext context { out, err };
    const auto r = tools::render (options, context);
    ASSERT_TRUE (r.ok()) << r.error;
    // A lower bound, because the exact number depends on how the render divides the file into
    // blocks.
    EXPECT_GE (r.summary.mutedBlocks, 1);
    EXPECT_NE (tools::describe (r.summary).indexOf ("muted blocks " + juce::String (r.summary.mutedBlocks)), -1);

    // Nothing invalid reaches the file.
    const auto rendered = readAudio (file ("out.wav"));
    for (const auto& channel : rendered.channels)
        for (float x : channel)
            ASSERT_TRUE (std::isfinite (x));
}

TEST_F (RenderCommandTest, FactoryPresetAndLaterSettingsApply)
{
    writeAudio (file ("in.wav"), { sine (300.0, 48000.0, 9600, 0.25f) }, 48000.0);

    EXPECT_EQ (run ({ "render", "in.wav", "a.wav", "--preset", "Default" }).exitCode, 0);
    const auto r = run ({ "render", "in.wav", "b.wav", "--preset", "Nonexistent Preset" });
    EXPECT_NE (r.exitCode, 0);
    EXPECT_NE (r.err.find ("unknown preset"), std::string::npos);

    // A setting after the preset wins: 6 dB less output, everything else equal.
    EXPECT_EQ (run ({ "render", "in.wav", "c.wav", "--preset", "Default", "--set", "output=-6", "--set", "cpOn=0" }).exitCode, 0);
    EXPECT_EQ (run ({ "render", "in.wav", "d.wav", "--preset", "Default", "--set", "cpOn=0" }).exitCode, 0);
    const auto quiet = readAudio (file ("c.wav"));
    const auto plain = readAudio (file ("d.wav"));
    // The compressor is off in both renders and the preset is the same, so the output gain is the
    // one difference. Starting at sample 4800 leaves out the first half of the file.
    EXPECT_NEAR (toDb (rms (quiet.channels[0], 4800) / rms (plain.channels[0], 4800)), -6.0, 0.05);
}

TEST_F (RenderCommandTest, CommandLineMistakesAreUsageErrors)
{
    writeAudio (file ("in.wav"), { sine (300.0, 48000.0, 4800, 0.25f) }, 48000.0);
    // In turn: no files, no output, one file too many, an unknown option, an option without its
    // value, and an unknown command. The error may run to several lines here, unlike a refused
    // setting, which gets one.
    for (const auto& args : { juce::StringArray { "render" },
                              juce::StringArray { "render", "in.wav" },
                              juce::StringArray { "render", "in.wav", "a.wav", "b.wav" },
                              juce::StringArray { "render", "in.wav", "a.wav", "--bogus" },
                              juce::StringArray { "render", "in.wav", "a.wav", "--set" },
                              juce::StringArray { "nonsense" } })
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto r = run (args);
        EXPECT_EQ (r.exitCode, tools::exitUsage);
        EXPECT_GE (lineCount (r.err), 1);
    }

    const auto help = run ({ "render", "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_NE (help.out.find ("usage: lirra render"), std::string::npos);
}
} // namespace lirra::test

namespace lirra::test
{
namespace
{
// Where the sample data of a WAV file starts: after the "data" chunk header.
juce::int64 wavDataStart (const juce::MemoryBlock& bytes)
{
    // Bytes 0 to 11 are "RIFF", a size and "WAVE", so the search begins at 12. It moves byte by
    // byte and stops while a full 8-byte chunk header still fits. With "data" at byte 36 the
    // result is 44; -1 means it was not found.
    const auto* b = static_cast<const char*> (bytes.getData());
    for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
        if (std::memcmp (b + i, "data", 4) == 0)
            return static_cast<juce::int64> (i + 8);
    return -1;
}

// Where the first audio frame of a FLAC file starts: after "fLaC" and the metadata
// blocks, the last of which has the top bit of its header set.
size_t flacFirstFrame (const juce::MemoryBlock& bytes)
{
    // Unsigned bytes, because a signed byte of 0x80 or more would turn negative and spoil the
    // length put together below.
    const auto* b = static_cast<const unsigned char*> (bytes.getData());
    size_t at = 4;
    while (at + 4 <= bytes.getSize())
    {
        const bool last = (b[at] & 0x80) != 0;
        // A block header is one byte of flag and type, then a 24-bit length with the high byte
        // first. From 4, a block with length bytes 00 00 22 holds 34 bytes, so the next header is
        // at 4 + 4 + 34 = 42.
        at += 4 + ((size_t (b[at + 1]) << 16) | (size_t (b[at + 2]) << 8) | size_t (b[at + 3]));
        if (last)
            return at;
    }
    // No block was marked as the last, so there is no frame to point at and the end of the file is
    // returned.
    return bytes.getSize();
}

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData (data);
    return data;
}

void writeBytes (const juce::File& f, const void* data, size_t size)
{
    // appendData adds to the end of a file that exists, so an old one has to go first; ok.wav, for
    // one, is written several times. A failed ASSERT leaves this helper only, and the calling test
    // carries on.
    f.deleteFile();
    ASSERT_TRUE (f.appendData (data, size));
}

// A minimal WAV file: format tag, channels and bits as given, `frames` frames of ramps.
juce::MemoryBlock wavFile (int formatTag, int channels, int bits, int frames)
{
    juce::MemoryOutputStream out;
    // The division drops fractions: two 7-bit channels give 14 / 8 = 1 byte per frame, and 12 bits
    // also give 1. The lower limit of 1 keeps the size from becoming zero for even smaller
    // formats.
    const int blockAlign = std::max (1, channels * bits / 8);
    const int dataBytes = frames * blockAlign;
    out.write ("RIFF", 4);
    // 36 is the part of the 44-byte header that follows this field: 4 for "WAVE", 24 for the
    // format chunk and 8 for the data chunk's header. writeInt and writeShort store the low byte
    // first, as the format requires.
    out.writeInt (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (static_cast<short> (formatTag));
    out.writeShort (static_cast<short> (channels));
    out.writeInt (48000);
    out.writeInt (48000 * blockAlign);
    out.writeShort (static_cast<short> (blockAlign));
    out.writeShort (static_cast<short> (bits));
    out.write ("data", 4);
    // With no frames this field is the last four bytes of the file, and a test below relies on
    // that to overwrite it.
    out.writeInt (dataBytes);
    for (int i = 0; i < dataBytes; ++i)
        out.writeByte (static_cast<char> (i * 7));
    return out.getMemoryBlock();
}
} // namespace

TEST_F (RenderCommandTest, FilesThatLieAboutTheirLengthAreReadOnlyAsFarAsTheyHoldSamples)
{
    // A tone ending in half a second of digital silence, as many takes do.
    constexpr int n = 5 * 48000;
    auto tone = sine (440.0, 48000.0, n, 0.5f);
    // The honest files must keep this silence to the last sample, so a reader cannot settle the
    // true length by trimming zeros.
    std::fill (tone.end() - 24000, tone.end(), 0.0f);
    for (const char* name : { "full.wav", "full.aif", "full.flac" })
        writeAudio (file (name), { tone }, 48000.0);

    const auto wav = bytesOf (file ("full.wav"));
    const auto start = wavDataStart (wav);
    ASSERT_GT (start, 0);

    // A header claiming 0xFFFFFFF0 bytes of data over 400 bytes that are there.
    juce::MemoryBlock claim (wav.getData(), static_cast<size_t> (start + 400));
    const juce::uint32 huge = 0xFFFFFFF0u;
    // The size field sits in the four bytes right before the data.
    claim.copyFrom (&huge, static_cast<int> (start - 4), 4);
    writeBytes (file ("claims.wav"), claim.getData(), claim.getSize());
    writeBytes (file ("cut.wav"), wav.getData(), 1000);
    writeBytes (file ("cut.aif"), bytesOf (file ("full.aif")).getData(), 1000);
    // FLAC is decoded in whole frames, so this cut keeps far more bytes than the others to leave
    // some of them complete.
    writeBytes (file ("cut.flac"), bytesOf (file ("full.flac")).getData(), 20000);

    struct Case { const char* name; juce::int64 held; };  // held: -1 when not known to the sample
    // The samples are 24-bit mono, 3 bytes each. 400 bytes hold 133 of them, and the odd byte left
    // over does not count.
    for (const auto& c : { Case { "claims.wav", 400 / 3 }, Case { "cut.wav", (1000 - start) / 3 }, Case { "cut.aif", -1 },
                           Case { "cut.flac", -1 } })
    {
        SCOPED_TRACE (c.name);
        const auto before = folderContents();
        const auto r = run ({ "render", c.name, "out.wav" });
        // A file that ends early is still rendered: the run succeeds and puts its one line on the
        // error stream as a warning.
        ASSERT_EQ (r.exitCode, 0) << r.err;
        EXPECT_EQ (lineCount (r.err), 1) << r.err;
        EXPECT_NE (r.err.find ("ends early: it holds "), std::string::npos) << r.err;
        EXPECT_NE (r.err.find ("its header claims; only those were read"), std::string::npos) << r.err;

        const auto out = readAudio (file ("out.wav"));
        EXPECT_GT (out.length(), 0);
        EXPECT_LT (out.length(), juce::String (c.name) == "claims.wav" ? 1000 : n);
        if (c.held >= 0)
            EXPECT_EQ (out.length(), c.held);
        // The number in the warning must match the length actually written.
        EXPECT_NE (r.err.find ("(" + std::to_string (out.length()) + " samples)"), std::string::npos) << r.err;
        // The tone plays to the end of what is there: no silence was added.
        EXPECT_GT (rms (out.channels[0], static_cast<int> (out.length()) * 3 / 4), 0.1f);

        // Learn hears only what is there too.
        const auto learned = run ({ "learn", c.name });
        EXPECT_EQ (learned.exitCode, 1);
        EXPECT_NE (learned.err.find ("ends early"), std::string::npos) << learned.err;
        EXPECT_NE (learned.err.find ("Not enough audio was analysed"), std::string::npos) << learned.err;

        // Removing the output brings the folder back to its earlier state, unless one of the two
        // runs left something else.
        file ("out.wav").deleteFile();
        EXPECT_EQ (folderContents(), before);
    }

    // An honest file reads to its end without a word, its silent end included.
    for (const char* name : { "full.wav", "full.aif", "full.flac" })
    {
        SCOPED_TRACE (name);
        // Adding --learn makes both the analysis and the render read the file, and neither may
        // take its silent end for absent data.
        const auto full = run ({ "render", name, "out.wav", "--learn" });
        ASSERT_EQ (full.exitCode, 0) << full.err;
        EXPECT_TRUE (full.err.empty()) << full.err;
        EXPECT_EQ (readAudio (file ("out.wav")).length(), n);
    }
}

TEST_F (RenderCommandTest, LearnAnalysesOnlyTheSamplesAFileHolds)
{
    const auto voice = tools::syntheticVoice (48000.0, 10.0);
    writeAudio (file ("take.wav"), { std::vector<float> (voice.getReadPointer (0), voice.getReadPointer (0) + voice.getNumSamples()) }, 48000.0);
    const auto wav = bytesOf (file ("take.wav"));
    const auto start = wavDataStart (wav);
    // Six seconds of 48000 samples at 3 bytes each, after the header: 864000 bytes, or 288000
    // samples.
    writeBytes (file ("cut.wav"), wav.getData(), static_cast<size_t> (start + 6 * 48000 * 3));

    const auto r = run ({ "learn", "cut.wav" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    // The length reported is what the file holds, not the 10 s its header still claims.
    EXPECT_EQ (r.out.rfind ("Analysed 6.0 s, ", 0), 0u) << r.out;
    EXPECT_NE (r.err.find ("ends early: it holds 6.00 s (288000 samples) of the 10.00 s (480000)"), std::string::npos) << r.err;
}

TEST_F (RenderCommandTest, FilesWithoutSamplesOrInFormatsTheReaderCannotDecodeAreRefused)
{
    const auto header = wavFile (1, 1, 24, 0);
    auto claims = header;
    // 3000 bytes would be 1000 samples of 24 bits, but the file ends right after this field.
    const int claimed = 3000;
    claims.copyFrom (&claimed, static_cast<int> (header.getSize() - 4), 4);  // data it does not hold
    writeBytes (file ("header.wav"), claims.getData(), claims.getSize());
    writeBytes (file ("empty.wav"), header.getData(), header.getSize());

    // A FLAC file cut inside its first frame decodes to nothing. Where that frame ends
    // depends on the encoder (the system's libFLAC, or JUCE's own copy on Windows).
    writeAudio (file ("full.flac"), { sine (440.0, 48000.0, 48000, 0.5f) }, 48000.0);
    const auto full = bytesOf (file ("full.flac"));
    // A hundred bytes past the start of the first frame keeps the metadata whole and leaves that
    // frame incomplete.
    juce::MemoryBlock flac (full.getData(), flacFirstFrame (full) + 100);
    file ("full.flac").deleteFile();

    struct Case { const char* name; juce::MemoryBlock bytes; const char* message; };
    // Two kinds of refusal: files whose format is fine but which yield no samples, and files with
    // data in a sample format that is not decoded. The second kind names the bit depth for PCM, so
    // the user knows what to convert.
    const Case cases[] {
        { "cut.flac", flac, "as audio: it holds no samples" },
        { "header.wav", claims, "as audio: it holds no samples" },
        { "empty.wav", header, "as audio: it holds no samples" },
        { "seven.wav", wavFile (1, 2, 7, 4800), "its 7-bit PCM samples cannot be decoded" },
        { "twelve.wav", wavFile (1, 1, 12, 4800), "its 12-bit PCM samples cannot be decoded" },
        { "double.wav", wavFile (3, 1, 64, 4800), "cannot read" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeBytes (file (c.name), c.bytes.getData(), c.bytes.getSize());
        // Taken after the case's file is written, so that file is part of the expected contents.
        const auto before = folderContents();
        for (const char* command : { "render", "learn" })
        {
            // learn takes one file only; an output name would turn this into a usage error with
            // another exit code.
            const auto r = juce::String (command) == "render" ? run ({ command, c.name, "out.wav" }) : run ({ command, c.name });
            EXPECT_EQ (r.exitCode, 1) << command;
            EXPECT_EQ (lineCount (r.err), 1) << r.err;
            EXPECT_NE (r.err.find (c.message), std::string::npos) << r.err;
            EXPECT_EQ (folderContents(), before);
        }
    }

    // What the readers decode is still taken: 8 and 16-bit PCM, 32-bit float.
    for (const auto& [tag, bits] : { std::pair { 1, 8 }, std::pair { 1, 16 }, std::pair { 3, 32 } })
    {
        SCOPED_TRACE (bits);
        const auto bytes = wavFile (tag, 1, bits, 4800);
        writeBytes (file ("ok.wav"), bytes.getData(), bytes.getSize());
        EXPECT_EQ (run ({ "render", "ok.wav", "out.wav" }).exitCode, 0);
    }
}
} // namespace lirra::test
