#include "ToolTestSupport.h"

#include "plugin/LirraProcessor.h"
#include "tools/FilePlayback.h"
#include "tools/InputAudio.h"
#include "tools/LearnPass.h"
#include "tools/SyntheticVoice.h"

#include <cmath>
#include <map>

namespace lirra::test
{
namespace
{
using learn::ProposalKind;
using learn::Recommendation;

constexpr double fs = 48000.0;
constexpr double seconds = 12.0;

// The synthetic voice in the forms Learn meets in real recordings.
struct Fixture
{
    const char* name;
    tools::VoiceStyle style;
    const char* fullBand = nullptr;  // the clean copy this one was made from
};

tools::VoiceStyle style (bool sung, bool fricatives, double bandLimitHz = 0.0, double clipDb = 0.0)
{
    tools::VoiceStyle s;
    s.sung = sung;
    s.fricatives = fricatives;
    s.bandLimitHz = bandLimitHz;
    s.clipDb = clipDb;
    return s;
}

const Fixture fixtures[] {
    { "speech", style (false, false) },
    { "speech with fricatives", style (false, true) },
    { "speech, nothing above 8 kHz", style (false, true, 8000.0), "speech with fricatives" },
    { "sung", style (true, true) },
    { "sung, nothing above 8 kHz", style (true, true, 8000.0), "sung" },
    { "sung, nothing above 6 kHz", style (true, true, 6000.0) },
    { "sung, clipped 8 dB", style (true, true, 0.0, 8.0) },
};

bool hasProposal (const Recommendation& r, ProposalKind kind)
{
    return std::any_of (r.proposals.begin(), r.proposals.end(), [kind] (const auto& p) { return p.kind == kind; });
}
} // namespace

class LearnFixturesTest : public ToolTest
{
protected:
    // What `lirra learn` finds in the fixture: the file played through the processor.
    std::shared_ptr<const Recommendation> learn (const Fixture& f, float gainDb = 0.0f)
    {
        auto voice = tools::syntheticVoice (fs, seconds, f.style);
        voice.applyGain (juce::Decibels::decibelsToGain (gainDb));
        return learn (voice);
    }

    std::shared_ptr<const Recommendation> learn (const juce::AudioBuffer<float>& voice)
    {
        const auto path = file ("fixture.wav");
        writeAudio (path, { std::vector<float> (voice.getReadPointer (0), voice.getReadPointer (0) + voice.getNumSamples()) }, fs);

        juce::String error;
        auto input = tools::InputAudio::open (path, error);
        if (input == nullptr)
            return nullptr;
        LirraProcessor processor;
        tools::setHostLayout (processor, 1);
        processor.setRateAndBufferSizeDetails (fs, 512);
        processor.prepareToPlay (fs, 512);
        std::ostringstream out, err;
        tools::ToolContext context { out, err };
        return tools::learnFromFile (processor, *input, 0.0, context).recommendation;
    }
};

TEST_F (LearnFixturesTest, RecordingsAsLearnMeetsThem)
{
    std::map<std::string, std::shared_ptr<const Recommendation>> found;
    for (const auto& f : fixtures)
    {
        SCOPED_TRACE (f.name);
        const auto r = learn (f);
        ASSERT_NE (r, nullptr);
        ASSERT_TRUE (r->ok) << r->note;
        found[f.name] = r;
        const auto& m = r->measurements;

        // Voice is found where there is voice: all but the breaths and the pause.
        EXPECT_GT (m.activeSeconds, 0.9 * seconds);

        // The voice has no resonance; band limits and harmonics make none.
        for (const auto* list : { &m.fixedResonances, &m.occasionalResonances })
            for (const auto& res : *list)
                ADD_FAILURE() << "resonance at " << res.hz << " Hz, +" << res.prominenceDb << " dB";
        EXPECT_FALSE (hasProposal (*r, ProposalKind::DynamicBand));

        EXPECT_LE (r->cpThresh, -6.0f);
        EXPECT_EQ (r->note.contains ("clips"), f.style.clipDb > 0.0) << r->note;

        // A band-limited copy keeps the sibilants and the de-esser of its full-band original.
        if (f.fullBand != nullptr)
        {
            const auto& original = *found.at (f.fullBand);
            const auto& o = original.measurements;
            EXPECT_NEAR (m.sibilantEvents, o.sibilantEvents, std::max (1.0, 0.15 * o.sibilantEvents));
            ASSERT_EQ (hasProposal (*r, ProposalKind::DeEsser), hasProposal (original, ProposalKind::DeEsser));
            EXPECT_LT (std::abs (12.0 * std::log2 (r->dsFreq / original.dsFreq)), 1.5) << r->dsFreq;
            EXPECT_NEAR (r->dsRange, original.dsRange, 1.0f);
            EXPECT_NEAR (r->dsSens, original.dsSens, 0.05f);
        }
    }

    // The fixtures hold sibilants, and the clean ones are proposed a de-esser.
    for (const char* name : { "speech", "speech with fricatives", "sung" })
        EXPECT_TRUE (hasProposal (*found.at (name), ProposalKind::DeEsser)) << name;

    // Clipping changes only the note: the voice is still found as the clean one is.
    EXPECT_NEAR (found.at ("sung, clipped 8 dB")->measurements.activeSeconds, found.at ("sung")->measurements.activeSeconds, 0.3);
}
// A low-pass as recorders and converters roll off their top: three second-order
// Butterworth sections at `cornerHz`, about -9 dB there.
void rollOff (juce::AudioBuffer<float>& audio, double cornerHz)
{
    for (int section = 0; section < 3; ++section)
    {
        juce::IIRFilter low;
        low.setCoefficients (juce::IIRCoefficients::makeLowPass (fs, cornerHz, 0.7071));
        low.processSamples (audio.getWritePointer (0), audio.getNumSamples());
    }
}

bool deEssed (const Recommendation& r)
{
    return hasProposal (r, ProposalKind::DeEsser) && ! r.dsRelaxes;
}

TEST_F (LearnFixturesTest, LowPassedAnywhereFrom8To12KilohertzKeepsTheSibilants)
{
    // Steep (nothing above the edge) and gentle (rolling off from it) low-passes
    // keep at least 80 % of the full-band sibilant events and the de-esser decision.
    for (const auto* f : { &fixtures[1], &fixtures[3] })
    {
        const auto full = learn (*f);
        ASSERT_TRUE (full != nullptr && full->ok);
        ASSERT_GT (full->measurements.sibilantEvents, 5);
        for (double edge : { 8000.0, 9000.0, 10000.0, 11000.0, 12000.0 })
            for (bool gentle : { false, true })
            {
                SCOPED_TRACE (testing::Message() << f->name << (gentle ? ", rolled off from " : ", nothing above ") << edge);
                auto voice = tools::syntheticVoice (fs, seconds, f->style);
                if (gentle)
                    rollOff (voice, edge);
                else
                    tools::bandLimit (voice, fs, edge);
                const auto r = learn (voice);
                ASSERT_TRUE (r != nullptr && r->ok);
                EXPECT_GE (r->measurements.sibilantEvents, 0.8 * full->measurements.sibilantEvents);
                EXPECT_EQ (deEssed (*r), deEssed (*full));
            }
    }
}

TEST_F (LearnFixturesTest, ProposalsDoNotDependOnTheLevel)
{
    // The fixtures peak at -6 dBFS: from 10 dB quieter to 5 dB louder nothing but the
    // levels may move, and those by exactly the gain.
    for (const auto* f : { &fixtures[1], &fixtures[3] })
    {
        SCOPED_TRACE (f->name);
        const auto reference = learn (*f);
        ASSERT_TRUE (reference != nullptr && reference->ok);
        for (float gain : { -10.0f, 5.0f })
        {
            SCOPED_TRACE (gain);
            const auto r = learn (*f, gain);
            ASSERT_TRUE (r != nullptr && r->ok) << (r != nullptr ? r->note : "");
            const auto &m = r->measurements, &o = reference->measurements;
            EXPECT_NEAR (m.activeSeconds, o.activeSeconds, 0.05);
            EXPECT_NEAR (m.noiseFloorDb, o.noiseFloorDb + gain, 0.3f);
            EXPECT_NEAR (m.l90Db, o.l90Db + gain, 0.1f);
            EXPECT_EQ (m.sibilantEvents, o.sibilantEvents);
            EXPECT_NEAR (r->cpThresh, reference->cpThresh + gain, 0.1f);
            ASSERT_EQ (r->proposals.size(), reference->proposals.size());
            for (size_t i = 0; i < r->proposals.size(); ++i)
                if (r->proposals[i].kind != ProposalKind::Compressor)
                    EXPECT_EQ (r->proposals[i].detail, reference->proposals[i].detail);
        }
    }
}
TEST_F (LearnFixturesTest, LearnWorksFrom8To48Kilohertz)
{
    // `lirra synth` at the rate, then `lirra learn`: the same voice at every rate.
    for (const char* rate : { "8000", "11025", "16000", "22050", "32000", "44100", "48000" })
    {
        SCOPED_TRACE (rate);
        ASSERT_EQ (run ({ "synth", "voice.wav", "--seconds", "10", "--rate", rate }).exitCode, 0);
        const auto r = run ({ "learn", "voice.wav" });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        const auto out = juce::String (r.out);
        const auto voice = out.fromFirstOccurrenceOf ("voice present ", false, false).getDoubleValue();
        EXPECT_GT (voice, 9.0) << r.out;
        EXPECT_TRUE (out.contains ("Pitch about 166 Hz (low) / 18")) << r.out;
    }
}
} // namespace lirra::test
