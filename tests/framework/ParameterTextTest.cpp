/*
 * Pins down what a host sees of the parameters: their order, ids and defaults, and the conversion
 * between values and text in both directions. The first test walks the processor's own list, and
 * the others look parameters up by id through parameter(). textFor goes from plain value to
 * normalised value to text, and readingOf takes the opposite way. Each test builds its own
 * processor, so a change in one can't reach another.
 */
#include "plugin/LirraProcessor.h"
#include "plugin/ParameterLayout.h"

#include <gtest/gtest.h>

namespace lirra
{
namespace
{
juce::RangedAudioParameter& parameter (LirraProcessor& p, const char* id)
{
    auto* param = p.parameterState().getParameter (id);
    // An exception makes the test fail with the id in its message, where a null pointer would
    // bring down the whole run.
    if (param == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *param;
}

// The text a parameter shows for a plain value.
juce::String textFor (LirraProcessor& p, const char* id, float plain)
{
    // The parameter formats normalised values, so the plain one is converted first; 64 is the
    // longest text accepted.
    auto& param = parameter (p, id);
    return param.getText (param.convertTo0to1 (plain), 64);
}

// The plain value a typed text reads as, after the range clamps and snaps it.
float readingOf (LirraProcessor& p, const char* id, const juce::String& text)
{
    auto& param = parameter (p, id);
    return param.convertFrom0to1 (param.getValueForText (text));
}
} // namespace

TEST (ParameterSet, HostOrderIdsAndDefaults)
{
    LirraProcessor p;
    const auto& params = p.getParameters();
    // ASSERT rather than EXPECT, because the loop below indexes up to numParameters and must not
    // run on a shorter list.
    ASSERT_EQ (params.size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        // Ties each host index to its id, so inserting or swapping parameters fails here with the
        // first index that moved.
        EXPECT_EQ (withId->paramID, juce::String (parameterIds[static_cast<size_t> (i)])) << i;
        EXPECT_TRUE (params[i]->isAutomatable());
        EXPECT_FALSE (params[i]->isMetaParameter());
        EXPECT_TRUE (params[i]->getLabel().isEmpty());
        EXPECT_EQ (withId->getVersionHint(), 1);
    }

    // The bypass handed to the host must be the very object at the end of the list, not just one
    // with the same name.
    EXPECT_EQ (p.getBypassParameter(), params[numParameters - 1]);
    EXPECT_EQ (params[param::bypass]->getName (64), "Bypass");
    EXPECT_EQ (params[param::d2Sens]->getName (64), "Dyn 2 Sensitivity");
    EXPECT_EQ (params[param::b3Q]->getName (64), "Bell 3 Q");
}

// A new processor still holds its defaults, so the current value's text shows them. A changed
// default and a changed format both fail here.
TEST (ParameterSet, DefaultTexts)
{
    LirraProcessor p;
    const std::pair<const char*, const char*> cases[] = {
        { "inGain", "0.0 dB" },        { "inPolarity", "Off" },       { "inHpf", "80 Hz" },
        { "monitor", "Output" },       { "routing", "EQ > De-ess > Comp" },
        { "eqOn", "On" },              { "eqHpf", "80 Hz" },          { "eqLowFreq", "150 Hz" },
        { "b1Freq", "250 Hz" },        { "b2Freq", "1.50 kHz" },      { "b3Freq", "4.00 kHz" },
        { "b1Q", "Q 1.00" },           { "eqHighFreq", "10.0 kHz" },  { "eqLpf", "16.0 kHz" },
        { "d1Freq", "450 Hz" },        { "d2Freq", "2.80 kHz" },      { "d1Q", "Q 3.00" },
        { "d1Range", "4.0 dB" },       { "d2Sens", "50 %" },          { "d1Attack", "5.0 ms" },
        { "d2Release", "120 ms" },     { "dsMode", "Natural" },       { "dsFreq", "6.50 kHz" },
        { "dsRange", "6.0 dB" },       { "dsAttack", "1.0 ms" },      { "dsRelease", "80 ms" },
        { "dsMix", "100 %" },          { "cpMode", "Intimate" },      { "cpThresh", "-18.0 dB" },
        { "cpRatio", "2.0:1" },        { "cpAttack", "12 ms" },       { "cpRelease", "150 ms" },
        { "cpKnee", "6.0 dB" },        { "cpMakeup", "0.0 dB" },      { "cpScHpf", "80 Hz" },
        { "intensity", "100 %" },      { "output", "0.0 dB" },        { "bypass", "Off" },
    };

    for (const auto& [id, expected] : cases)
    {
        auto& param = parameter (p, id);
        EXPECT_EQ (param.getText (param.getValue(), 64), juce::String (expected)) << id;
    }
}

TEST (ParameterSet, ValueTexts)
{
    LirraProcessor p;
    struct Case { const char* id; float value; const char* text; };
    // The cases sit at the edges of the formats. Just below zero, -0.04 shows neither a minus nor
    // a plus. Frequencies change to kHz at 1000 and drop to one decimal at 10000. An attack of
    // 9.99 gives "10.0 ms" but 10 gives "10 ms", so the number of decimals follows the value
    // before rounding. For choices the value is the index, as with dsMode 2 for "Focused".
    const Case cases[] = {
        { "inGain", -0.04f, "0.0 dB" },      { "inGain", 0.3f, "+0.3 dB" },
        { "inGain", -12.0f, "-12.0 dB" },    { "cpMakeup", 18.0f, "+18.0 dB" },
        { "b1Freq", 999.0f, "999 Hz" },      { "b1Freq", 1000.0f, "1.00 kHz" },
        { "b1Freq", 9990.0f, "9.99 kHz" },   { "b1Freq", 10000.0f, "10.0 kHz" },
        { "cpAttack", 0.5f, "0.50 ms" },     { "cpAttack", 5.0f, "5.0 ms" },
        { "cpAttack", 9.99f, "10.0 ms" },    { "cpAttack", 10.0f, "10 ms" },
        { "b1Q", 12.0f, "Q 12.0" },          { "b2Q", 9.5f, "Q 9.50" },
        { "cpRatio", 10.0f, "10:1" },        { "cpRatio", 4.26f, "4.3:1" },
        { "dsSens", 33.3f, "33 %" },         { "cpKnee", 0.0f, "0.0 dB" },
        { "dsMode", 2.0f, "Focused" },       { "routing", 2.0f, "EQ > Comp > De-ess" },
        { "monitor", 2.0f, "De-ess Band" },  { "cpMode", 1.0f, "Balanced" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textFor (p, c.id, c.value), juce::String (c.text)) << c.id << " " << c.value;
}

TEST (ParameterSet, TextReadings)
{
    LirraProcessor p;
    struct Case { const char* id; const char* text; float value; };
    // A k in either case multiplies by 1000, with or without Hz after it, and words before a
    // number are skipped, as in "gain +3". Results are held to the range: "99" becomes 24 dB of
    // input gain, and "abc" ends at 20 Hz.
    const Case cases[] = {
        { "b1Freq", "2k", 2000.0f },         { "b1Freq", "2K", 2000.0f },
        { "b1Freq", "1.5 kHz", 1500.0f },    { "b1Freq", "1500 Hz", 1500.0f },
        { "b1Freq", "abc", 20.0f },          { "dsFreq", "7.25k", 7250.0f },
        { "inGain", "-6.5 dB", -6.5f },      { "inGain", "gain +3", 3.0f },
        { "inGain", "99", 24.0f },           { "cpThresh", "", -18.0f + 18.0f },
        { "cpAttack", "0.50 ms", 0.5f },     { "dsMix", "75 %", 75.0f },
        { "cpRatio", "4.0:1", 4.0f },        { "cpRatio", "10:1", 10.0f },
        { "cpRatio", "2.5", 2.5f },
    };

    // Near 7250 a tolerance of 1e-3 is about two float steps, so a value that came back unsnapped
    // from the normalised range could easily miss it.
    for (const auto& c : cases)
        EXPECT_NEAR (readingOf (p, c.id, c.text), c.value, 1e-3f) << c.id << " '" << c.text << "'";
}

TEST (ParameterSet, EveryDisplayedRatioReadsBack)
{
    LirraProcessor p;
    // Adding 0.1f gathers rounding error, so ratio is rarely an exact tenth and may or may not
    // reach 10; "10:1" has its own case in TextReadings.
    for (float ratio = 1.0f; ratio <= 10.0f; ratio += 0.1f)
    {
        const auto text = textFor (p, "cpRatio", ratio);
        // Compares with the number on display, not with ratio: 4.26 would show as "4.3:1" and has
        // to read back as 4.3.
        const float shown = text.upToFirstOccurrenceOf (":", false, false).getFloatValue();
        EXPECT_NEAR (readingOf (p, "cpRatio", text), shown, 1e-4f) << text;
    }
}

TEST (ParameterSet, SkewCentreSitsAtMidpoint)
{
    LirraProcessor p;
    const std::pair<const char*, const char*> cases[] = {
        { "cpAttack", "10 ms" }, { "b1Freq", "1.00 kHz" }, { "inHpf", "70 Hz" },
        { "eqLowFreq", "150 Hz" }, { "cpRatio", "3.0:1" }, { "d1Q", "Q 2.50" },
    };

    // Passes 0.5 straight to getText, without convertTo0to1, so that the range's skew alone
    // decides the value. Half of the attack's travel must land on 10 ms; moving either end of the
    // range or its skew can shift that.
    for (const auto& [id, text] : cases)
        EXPECT_EQ (parameter (p, id).getText (0.5f, 64), juce::String (text)) << id;
}
} // namespace lirra
