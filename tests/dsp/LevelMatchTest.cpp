// Level match: with it on, switching bypass or A/B leaves the short-term loudness
// where it was once settled, without a click; it holds through silence, keeps to
// +-12 dB, starts off and is kept nowhere.

#include "dsp/LevelMatch.h"
#include "dsp/LoudnessMeter.h"
#include "dsp/OnePole.h"
#include "plugin/LirraProcessor.h"
#include "support/AnalysisSignals.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace lirra
{
namespace
{
constexpr double fs = 48000.0;
constexpr int block = 512;

const std::vector<float>& passage()
{
    static const auto v = []
    {
        test::VoicePlan plan;
        plan.seconds = 9.0;
        plan.sibilantEvery = 1.3;
        plan.levelDb = -20.0f;
        return test::vocalPassage (plan);
    }();
    return v;
}

void setPlain (LirraProcessor& p, const char* id, float v)
{
    auto* param = p.parameterState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (v));
}

// The strip playing a looped passage as a host would, its output metered.
struct Player
{
    LirraProcessor p;
    std::size_t position = 0;
    LoudnessMeter meter;
    std::vector<float> output; // left channel of the last play
    float gain = 1.0f;         // of the input

    Player()
    {
        p.prepareToPlay (fs, block);
        meter.prepare (fs);
        // A setting that is louder than its input: gain before and after the compressor.
        for (const char* id : { "inHpfOn", "eqOn", "dsOn", "cpOn" })
            setPlain (p, id, 1.0f);
        setPlain (p, "b2Gain", 4.0f);
        setPlain (p, "cpThresh", -30.0f);
        setPlain (p, "cpRatio", 3.0f);
        setPlain (p, "cpMakeup", 6.0f);
        setPlain (p, "output", 6.0f);
    }

    void play (double seconds)
    {
        output.clear();
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int done = 0; done < static_cast<int> (seconds * fs); done += block)
        {
            test::fillLooped (passage(), position, buffer.getWritePointer (0), buffer.getWritePointer (1), block);
            buffer.applyGain (gain);
            p.processBlock (buffer, midi);
            meter.process (buffer.getReadPointer (0), buffer.getReadPointer (1), block);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }
    }

    double shortTerm() const { return meter.readings().shortTerm; }
};

// The passage's own short-term loudness (the input as it comes in).
double inputShortTerm (float gain = 1.0f)
{
    LoudnessMeter m;
    m.prepare (fs);
    std::size_t position = 0;
    std::vector<float> l (block), r (block);
    for (int done = 0; done < static_cast<int> (12.0 * fs); done += block)
    {
        test::fillLooped (passage(), position, l.data(), r.data(), block);
        for (int i = 0; i < block; ++i)
            l[static_cast<size_t> (i)] *= gain, r[static_cast<size_t> (i)] *= gain;
        m.process (l.data(), r.data(), block);
    }
    return m.readings().shortTerm;
}

struct Switch
{
    std::string name;
    std::function<void (LirraProcessor&)> prepare, flip;
};

std::vector<Switch> switches()
{
    return {
        { "bypass on", [] (LirraProcessor&) {}, [] (LirraProcessor& p) { setPlain (p, "bypass", 1.0f); } },
        { "A to B, B heavier and quieter",
          [] (LirraProcessor& p)
          {
              p.selectSlot (1);
              setPlain (p, "cpThresh", -40.0f);
              setPlain (p, "cpRatio", 5.0f);
              setPlain (p, "cpMakeup", 2.0f);
              setPlain (p, "output", -2.0f);
              setPlain (p, "b2Gain", -4.0f);
              p.selectSlot (0);
          },
          [] (LirraProcessor& p) { p.selectSlot (1); } },
    };
}
} // namespace

TEST (LevelMatch, SwitchingKeepsTheLoudnessOnceSettledWithoutAClick)
{
    for (const auto& s : switches())
    {
        for (const bool match : { true, false })
        {
            SCOPED_TRACE (s.name + (match ? ", level match on" : ", level match off"));
            Player player;
            s.prepare (player.p);
            player.p.setLevelMatch (match);
            player.play (10.0);
            const double before = player.shortTerm();
            const auto steps = test::largestStep (player.output);

            s.flip (player.p);
            player.play (10.0);
            const double after = player.shortTerm();

            if (match)
            {
                EXPECT_NEAR (before, inputShortTerm(), 1.0);
                EXPECT_NEAR (after, before, 1.0);
                // No click: nothing in the first 50 ms after the switch steps further
                // than the signals themselves do.
                EXPECT_LT (test::largestStep (player.output, 0, 2400),
                           1.2f * std::max (steps, test::largestStep (player.output, 2400)));
            }
            else
            {
                // What the match is for: without it the switch is heard as a level change.
                EXPECT_GT (std::abs (after - before), 3.0);
            }
        }
    }
}

TEST (LevelMatch, HoldsThroughSilenceAndKeepsToTwelveDecibels)
{
    Player player;
    player.p.setLevelMatch (true);
    player.play (8.0);
    const float settled = player.p.engine().loudness().levelMatchDb.load();
    EXPECT_LT (settled, -3.0f); // the setting is louder than its input

    // Silence: the offset stays (it moves only while the last of the voice leaves the
    // window); the voice comes back at the matched level.
    player.gain = 0.0f;
    player.play (5.0);
    EXPECT_NEAR (player.p.engine().loudness().levelMatchDb.load(), settled, 1.0f);
    player.gain = 1.0f;
    player.play (6.0);
    EXPECT_NEAR (player.shortTerm(), inputShortTerm(), 1.0);

    // 20 dB lost at the input: the match makes up only 12 dB of it.
    setPlain (player.p, "inGain", -20.0f);
    for (const char* id : { "cpOn", "dsOn", "inHpfOn", "eqOn" })
        setPlain (player.p, id, 0.0f);
    setPlain (player.p, "output", 0.0f);
    player.play (12.0);
    EXPECT_NEAR (player.p.engine().loudness().levelMatchDb.load(), 12.0f, 0.2f);
    EXPECT_NEAR (player.shortTerm(), inputShortTerm() - 8.0, 1.0);

    // Off: the output gain glides back to the knob's value.
    player.p.setLevelMatch (false);
    player.play (8.0);
    EXPECT_NEAR (player.p.engine().loudness().levelMatchDb.load(), 0.0f, 0.01f);
}

TEST (LevelMatch, StartsOffAndIsKeptNowhere)
{
    LirraProcessor p;
    EXPECT_FALSE (p.isLevelMatchOn());
    EXPECT_EQ (p.getParameters().size(), numParameters + 0); // no host parameter for it

    p.setLevelMatch (true);
    juce::MemoryBlock state;
    p.getStateInformation (state);
    LirraProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_FALSE (restored.isLevelMatchOn());

    const auto text = p.makeSnapshot().toXmlString();
    EXPECT_FALSE (text.containsIgnoreCase ("match")) << text;
    EXPECT_FALSE (juce::String::fromUTF8 (static_cast<const char*> (state.getData()), static_cast<int> (state.getSize()))
                      .containsIgnoreCase ("match"));
}
} // namespace lirra

namespace lirra
{
namespace
{
// The offset glides by a step per chunk whose size follows the chunk's length: after
// being switched off, each chunk of 16 or 512 samples takes it towards 0 by exactly
// that length's step, whatever the length of the chunk before.
TEST (LevelMatch, GlidesByEachChunksOwnLength)
{
    LevelMatch match;
    match.prepare (fs);
    std::vector<float> in (block, 0.0f), louder (block, 0.0f);
    for (int i = 0; i < block; ++i)
    {
        in[static_cast<size_t> (i)] = 0.1f * std::sin (0.05f * static_cast<float> (i));
        louder[static_cast<size_t> (i)] = 4.0f * in[static_cast<size_t> (i)];
    }
    // On for two seconds: the offset moves towards -12 dB.
    for (int i = 0; i < 2 * static_cast<int> (fs) / block; ++i)
        match.process (true, in.data(), in.data(), louder.data(), louder.data(), block, 0.0f);
    float expected = match.offsetDb();
    ASSERT_LT (expected, -3.0f);

    for (const int n : { 16, 512, 512, 16, 16, 64, 512, 16, 1, 512 })
    {
        const float k = static_cast<float> (onePole (fs, LevelMatch::smoothingSeconds, static_cast<double> (n)));
        expected += (0.0f - expected) * k;
        if (std::abs (0.0f - expected) < 1e-4f)
            expected = 0.0f;
        EXPECT_EQ (match.process (false, in.data(), in.data(), louder.data(), louder.data(), n, 0.0f), expected)
            << "chunk of " << n;
    }
}
} // namespace
} // namespace lirra
