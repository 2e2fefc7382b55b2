#include "ToolTestSupport.h"

#include "plugin/LirraProcessor.h"
#include "smart/BalanceRanges.h"
#include "tools/FilePlayback.h"
#include "tools/InputAudio.h"
#include "tools/LearnPass.h"
#include "tools/ProfileCommand.h"
#include "tools/SyntheticVoice.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>

namespace lirra::test
{
namespace
{
using smart::ProposalKind;
using smart::Recommendation;

constexpr double fs = 48000.0;
constexpr double seconds = 12.0;
constexpr int numRanges = smart::numBalanceRanges;

std::array<float, numRanges> deviations (const Recommendation& r)
{
    std::array<float, numRanges> d {};
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = r.measurements.*smart::balanceRanges()[i].deviation;
    return d;
}

float distance (const Recommendation& r)
{
    float sum = 0.0f;
    for (float v : deviations (r))
        sum += std::abs (v);
    return sum;
}

void tilt (juce::AudioBuffer<float>& audio, bool high, double hz, float gainDb)
{
    juce::IIRFilter filter;
    const float gain = juce::Decibels::decibelsToGain (gainDb);
    filter.setCoefficients (high ? juce::IIRCoefficients::makeHighShelf (fs, hz, 0.7071, gain)
                                 : juce::IIRCoefficients::makeLowShelf (fs, hz, 0.7071, gain));
    filter.processSamples (audio.getWritePointer (0), audio.getNumSamples());
}

using Shape = std::function<void (juce::AudioBuffer<float>&)>;

struct Voice
{
    const char* name;
    bool sung = false;
    unsigned seed = 1;
    Shape shape;
};

const Voice plain { "plain" };
const Voice dull { "dull (high shelf -9 dB at 2.5 kHz)", false, 1, [] (auto& a) { tilt (a, true, 2500.0, -9.0f); } };
const Voice bright { "bright (high shelf +8 dB at 4 kHz)", false, 2, [] (auto& a) { tilt (a, true, 4000.0, 8.0f); } };
const Voice boomy { "boomy (low shelf +9 dB at 220 Hz)", false, 3, [] (auto& a) { tilt (a, false, 220.0, 9.0f); } };
const Voice thin { "thin (low shelf -8 dB at 300 Hz)", false, 4, [] (auto& a) { tilt (a, false, 300.0, -8.0f); } };
const Voice sibilant { "sibilant (high shelf +6 dB at 5.5 kHz)", false, 5, [] (auto& a) { tilt (a, true, 5500.0, 6.0f); } };
const Voice sung { "sung", true, 6, {} };
const Voice otherTake { "plain, another take", false, 7, {} };
const Voice sungDark { "sung, dark (high shelf -6 dB at 3 kHz)", true, 8, [] (auto& a) { tilt (a, true, 3000.0, -6.0f); } };

struct Pair
{
    Voice take, reference;
    // A sung take against a spoken reference differs in pitch, not in tone: its
    // 40-90 Hz and 200-500 Hz lie above the reference where 90-200 Hz lies below,
    // so each cut would take from a range already below. Only "no range further
    // away" holds there.
    bool sameVoice = true;
};

const Pair pairs[] {
    { dull, plain },   { plain, bright }, { dull, bright },    { bright, dull },      { boomy, plain },
    { thin, plain },   { plain, boomy },  { sibilant, plain }, { plain, otherTake },  { sungDark, sung },
    { sung, plain, false },
};

juce::AudioBuffer<float> make (const Voice& v)
{
    tools::VoiceStyle style;
    style.sung = v.sung;
    style.fricatives = true;
    style.seed = v.seed;
    auto audio = tools::syntheticVoice (fs, seconds, style);
    if (v.shape)
        v.shape (audio);
    return audio;
}

juce::String titles (const Recommendation& r)
{
    juce::StringArray list;
    for (const auto& p : r.proposals)
        list.add (p.title);
    return list.joinIntoString ("; ");
}
} // namespace

class LearnReferenceTest : public ToolTest
{
protected:
    void writeMono (const juce::String& name, const juce::AudioBuffer<float>& audio)
    {
        writeAudio (file (name), { std::vector<float> (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples()) },
                    fs);
    }

    std::shared_ptr<const smart::ReferenceProfile> profileOf (const juce::String& name)
    {
        std::ostringstream out, err;
        tools::ToolContext context { out, err };
        const auto outcome = tools::measureReferenceFile (file (name), context);
        EXPECT_TRUE (outcome.ok()) << outcome.error;
        return outcome.profile;
    }

    std::shared_ptr<const Recommendation> learnAgainst (const juce::String& name,
                                                        std::shared_ptr<const smart::ReferenceProfile> reference)
    {
        juce::String error;
        auto input = tools::InputAudio::open (file (name), error);
        if (input == nullptr)
            return nullptr;
        LirraProcessor processor;
        processor.learn().setReference (std::move (reference));
        tools::setHostLayout (processor, input->getNumChannels());
        processor.setRateAndBufferSizeDetails (input->getSampleRate(), 512);
        processor.prepareToPlay (input->getSampleRate(), 512);
        std::ostringstream out, err;
        tools::ToolContext context { out, err };
        return tools::learnFromFile (processor, *input, 0.0, context).recommendation;
    }

    static std::string cells (const Recommendation& r)
    {
        std::string row;
        char cell[32];
        for (float v : deviations (r))
        {
            std::snprintf (cell, sizeof (cell), " %+.1f", static_cast<double> (v));
            row += cell;
        }
        std::snprintf (cell, sizeof (cell), " | %.1f", static_cast<double> (distance (r)));
        return row + cell;
    }
};

// A take learned against a recording of itself is on target: nothing to match.
TEST_F (LearnReferenceTest, ATakeLearnedAgainstItselfProposesNoEqAndNoDeEsserChange)
{
    for (const auto& voice : { plain, dull, boomy, sibilant, sung })
    {
        SCOPED_TRACE (voice.name);
        writeMono ("take.wav", make (voice));
        const auto r = learnAgainst ("take.wav", profileOf ("take.wav"));
        ASSERT_TRUE (r != nullptr && r->ok) << (r != nullptr ? r->note : juce::String());
        EXPECT_EQ (r->referenceName, "take.wav");
        EXPECT_TRUE (r->eqBands.empty()) << titles (*r);
        EXPECT_EQ (r->hpfHz, 0.0f) << titles (*r);
        for (const auto& p : r->proposals)
            EXPECT_NE (p.kind, ProposalKind::DeEsser) << p.title;
        EXPECT_LT (distance (*r), 1.0f) << cells (*r);
    }
}

// Learn against a reference, Apply at 100 %, render, and measure the result against
// the same reference: each range at least as close, and a clear difference
// shrinks by a third or more.
TEST_F (LearnReferenceTest, ApplyBringsATakeTowardsItsReference)
{
    std::cout << "| take | reference | before: 40-90 90-200 200-500 1.2-2.5k 2.5-5k 5-10k | sum"
                 " | after | sum | proposals |\n";
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (std::string (pair.take.name) + " against " + pair.reference.name);
        writeMono ("take.wav", make (pair.take));
        writeMono ("reference.wav", make (pair.reference));
        const auto reference = profileOf ("reference.wav");
        ASSERT_TRUE (reference != nullptr);

        const auto before = learnAgainst ("take.wav", reference);
        const auto rendered = run ({ "render", "take.wav", "applied.wav", "--learn", "--reference", "reference.wav", "--float" });
        ASSERT_EQ (rendered.exitCode, 0) << rendered.err;
        const auto after = learnAgainst ("applied.wav", reference);
        ASSERT_TRUE (before != nullptr && before->ok && after != nullptr && after->ok);

        std::cout << "| " << pair.take.name << " | " << pair.reference.name << " |" << cells (*before) << " |"
                  << cells (*after) << " | " << titles (*before) << " |\n";

        const auto b = deviations (*before), a = deviations (*after);
        for (size_t i = 0; i < b.size(); ++i)
            EXPECT_LE (std::abs (a[i]), std::abs (b[i]) + 0.5f)
                << smart::balanceRanges()[i].loHz << " Hz range from " << b[i] << " to " << a[i] << "\n" << rendered.out;
        if (pair.sameVoice && distance (*before) > 6.0f)
            EXPECT_LE (distance (*after), distance (*before) * 2.0f / 3.0f) << rendered.out;
        else
            EXPECT_LE (distance (*after), distance (*before) + 0.2f) << rendered.out;
    }
}
} // namespace lirra::test
