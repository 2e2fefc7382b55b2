/*
 * Checks the parameter set as hosts, saved sessions and users meet it: the order and ids, the
 * ranges and defaults, and the texts shown and typed. The helpers go through a processor's
 * parameter state: textFor takes a plain value to the normalised scale and then to text, and
 * readingOf takes a text back the other way. Each test builds its own LirraProcessor and none of
 * them sets a parameter, so the tests do not depend on one another and the values read are those
 * of a new processor.
 */
#include "plugin/LirraProcessor.h"
#include "plugin/ParameterLayout.h"

#include <gtest/gtest.h>

#include <iterator>

namespace lirra
{
namespace
{
// Throws on an unknown id, so a misspelt row in one of the tables below ends its test with the id
// in the message instead of dereferencing null. The reference belongs to the processor and must
// not outlive it.
juce::RangedAudioParameter& parameter (LirraProcessor& p, const char* id)
{
    auto* param = p.parameterState().getParameter (id);
    if (param == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *param;
}

// The text a parameter shows for a plain value.
juce::String textFor (LirraProcessor& p, const char* id, float plain)
{
    auto& param = parameter (p, id);
    // convertTo0to1 snaps the plain value to the parameter's step first, so the text is that of
    // the nearest legal value: -0.04 on inGain, with its step of 0.1, becomes 0 and shows as "0.0
    // dB". The 64 is the longest text asked for, far above what the tests expect.
    return param.getText (param.convertTo0to1 (plain), 64);
}

// The plain value a typed text reads as, after the range clamps and snaps it.
float readingOf (LirraProcessor& p, const char* id, const juce::String& text)
{
    auto& param = parameter (p, id);
    // getValueForText gives a normalised value, and convertFrom0to1 limits that to 0..1 and snaps
    // the result. This is why "99" typed into inGain comes back as 24, the end of its range.
    return param.convertFrom0to1 (param.getValueForText (text));
}
} // namespace

TEST (ParameterSet, HostOrderIdsAndDefaults)
{
    LirraProcessor p;
    const auto& params = p.getParameters();
    // Fatal, because the loop below indexes both the parameters and parameterIds up to
    // numParameters.
    ASSERT_EQ (params.size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        // Position and id are tied together here: the parameter at index i must carry the i-th id.
        // Adding or moving a parameter therefore means changing the layout, the id table and the
        // param constants in step.
        EXPECT_EQ (withId->paramID, juce::String (parameterIds[static_cast<size_t> (i)])) << i;
        EXPECT_TRUE (params[i]->isAutomatable());
        EXPECT_FALSE (params[i]->isMetaParameter());
        // The unit is already part of the text ("0.0 dB", "80 Hz"), so a label would make a host
        // that appends it show the unit twice.
        EXPECT_TRUE (params[i]->getLabel().isEmpty());
        EXPECT_EQ (withId->getVersionHint(), 1);
    }

    // Bypass has to stay the last parameter, and the named indices must agree with the layout. The
    // three names are spot checks that a param constant still points at the parameter it is called
    // after.
    EXPECT_EQ (p.getBypassParameter(), params[numParameters - 1]);
    EXPECT_EQ (params[param::bypass]->getName (64), "Bypass");
    EXPECT_EQ (params[param::d2Sens]->getName (64), "Dyn 2 Sensitivity");
    EXPECT_EQ (params[param::b3Q]->getName (64), "Bell 3 Q");
}

// The whole table as hosts and saved sessions see it: display name, range ends,
// step, the value at the middle of the normalised range, and the default, in host
// order. Switches run 0 .. 1 and choices 0 .. 2 in steps of 1; no centre means linear.
TEST (ParameterSet, EveryParameterHasItsNameRangeAndDefault)
{
    // Marks a row without a centre. The centres given in the table are all above zero, so -1
    // cannot be taken for one.
    constexpr float linear = -1.0f;
    const struct Row
    {
        const char* id;
        const char* name;
        float start, end, interval, centre, defaultValue;
    } table[] = {
        { "inGain", "Input Gain", -24, 24, 0.1f, linear, 0 },
        { "inPolarity", "Polarity Invert", 0, 1, 1, linear, 0 },
        { "inHpfOn", "Input HPF On", 0, 1, 1, linear, 0 },
        { "inHpf", "Input HPF", 20, 200, 0.01f, 70, 80 },
        { "monitor", "Monitor", 0, 2, 1, linear, 0 },
        { "routing", "Routing", 0, 2, 1, linear, 0 },
        { "eqOn", "EQ On", 0, 1, 1, linear, 1 },
        { "eqHpfOn", "EQ HPF On", 0, 1, 1, linear, 0 },
        { "eqHpf", "EQ HPF", 20, 400, 0.01f, 90, 80 },
        { "eqLowFreq", "Low Shelf Freq", 30, 600, 0.01f, 150, 150 },
        { "eqLowGain", "Low Shelf Gain", -12, 12, 0.1f, linear, 0 },
        { "b1Freq", "Bell 1 Freq", 20, 20000, 0.01f, 1000, 250 },
        { "b1Gain", "Bell 1 Gain", -12, 12, 0.1f, linear, 0 },
        { "b1Q", "Bell 1 Q", 0.3f, 12, 0.001f, 1.5f, 1 },
        { "b2Freq", "Bell 2 Freq", 20, 20000, 0.01f, 1000, 1500 },
        { "b2Gain", "Bell 2 Gain", -12, 12, 0.1f, linear, 0 },
        { "b2Q", "Bell 2 Q", 0.3f, 12, 0.001f, 1.5f, 1 },
        { "b3Freq", "Bell 3 Freq", 20, 20000, 0.01f, 1000, 4000 },
        { "b3Gain", "Bell 3 Gain", -12, 12, 0.1f, linear, 0 },
        { "b3Q", "Bell 3 Q", 0.3f, 12, 0.001f, 1.5f, 1 },
        { "eqHighFreq", "High Shelf Freq", 1500, 18000, 0.01f, 6000, 10000 },
        { "eqHighGain", "High Shelf Gain", -12, 12, 0.1f, linear, 0 },
        { "eqLpfOn", "EQ LPF On", 0, 1, 1, linear, 0 },
        { "eqLpf", "EQ LPF", 2000, 20000, 0.01f, 8000, 16000 },
        { "d1On", "Dyn 1 On", 0, 1, 1, linear, 0 },
        { "d1Freq", "Dyn 1 Freq", 150, 12000, 0.01f, 1500, 450 },
        { "d1Q", "Dyn 1 Q", 0.5f, 12, 0.001f, 2.5f, 3 },
        { "d1Range", "Dyn 1 Range", 0, 12, 0.1f, linear, 4 },
        { "d1Sens", "Dyn 1 Sensitivity", 0, 100, 0.1f, linear, 50 },
        { "d1Attack", "Dyn 1 Attack", 0.5f, 50, 0.01f, 8, 5 },
        { "d1Release", "Dyn 1 Release", 10, 500, 0.01f, 100, 120 },
        { "d2On", "Dyn 2 On", 0, 1, 1, linear, 0 },
        { "d2Freq", "Dyn 2 Freq", 150, 12000, 0.01f, 1500, 2800 },
        { "d2Q", "Dyn 2 Q", 0.5f, 12, 0.001f, 2.5f, 3 },
        { "d2Range", "Dyn 2 Range", 0, 12, 0.1f, linear, 4 },
        { "d2Sens", "Dyn 2 Sensitivity", 0, 100, 0.1f, linear, 50 },
        { "d2Attack", "Dyn 2 Attack", 0.5f, 50, 0.01f, 8, 5 },
        { "d2Release", "Dyn 2 Release", 10, 500, 0.01f, 100, 120 },
        { "dsOn", "De-ess On", 0, 1, 1, linear, 1 },
        { "dsMode", "De-ess Mode", 0, 2, 1, linear, 1 },
        { "dsFreq", "De-ess Freq", 2000, 12000, 0.01f, 5500, 6500 },
        { "dsSens", "De-ess Sensitivity", 0, 100, 0.1f, linear, 50 },
        { "dsRange", "De-ess Range", 0, 12, 0.1f, linear, 6 },
        { "dsAttack", "De-ess Attack", 0.1f, 20, 0.01f, 2, 1 },
        { "dsRelease", "De-ess Release", 10, 300, 0.01f, 80, 80 },
        { "dsMix", "De-ess Mix", 0, 100, 0.1f, linear, 100 },
        { "cpOn", "Comp On", 0, 1, 1, linear, 1 },
        { "cpMode", "Comp Mode", 0, 2, 1, linear, 0 },
        { "cpThresh", "Threshold", -60, 0, 0.1f, linear, -18 },
        { "cpRatio", "Ratio", 1, 10, 0.01f, 3, 2 },
        { "cpAttack", "Comp Attack", 0.1f, 100, 0.01f, 10, 12 },
        { "cpRelease", "Comp Release", 10, 1000, 0.01f, 150, 150 },
        { "cpKnee", "Knee", 0, 18, 0.1f, linear, 6 },
        { "cpMakeup", "Makeup", -12, 18, 0.1f, linear, 0 },
        { "cpAuto", "Auto Makeup", 0, 1, 1, linear, 0 },
        { "cpScHpf", "Sidechain HPF", 20, 300, 0.01f, 80, 80 },
        { "cpMix", "Comp Mix", 0, 100, 0.1f, linear, 100 },
        { "intensity", "Intensity", 0, 100, 0.1f, linear, 100 },
        { "output", "Output", -24, 12, 0.1f, linear, 0 },
        { "bypass", "Bypass", 0, 1, 1, linear, 0 },
    };

    LirraProcessor p;
    const auto& params = p.getParameters();
    // The rows are matched to parameters by index alone, so the counts must agree before the loop,
    // or table[i] could run past its end.
    ASSERT_EQ (std::size (table), static_cast<size_t> (params.size()));
    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = table[i];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr) << row.id;
        EXPECT_EQ (param->getParameterID(), juce::String (row.id)) << i;
        EXPECT_EQ (param->getName (64), juce::String (row.name)) << row.id;

        const auto& range = param->getNormalisableRange();
        EXPECT_EQ (range.start, row.start) << row.id;
        EXPECT_EQ (range.end, row.end) << row.id;
        EXPECT_FLOAT_EQ (range.interval, row.interval) << row.id;
        // A linear range must have a skew of exactly 1. For a skewed one the value at 0.5 is
        // compared with a tolerance in proportion to the centre: 0.1 for a centre of 1000, 0.00015
        // for one of 1.5. The range is asked rather than the parameter, so the value is not
        // snapped to the step first.
        if (row.centre == linear)
            EXPECT_EQ (range.skew, 1.0f) << row.id;
        else
            EXPECT_NEAR (range.convertFrom0to1 (0.5f), row.centre, row.centre * 1.0e-4f) << row.id;
        // The default is kept normalised and is converted back to plain units here. Above 1024
        // neighbouring floats lie further apart than the tolerance, so the larger frequency
        // defaults have to come back as the very same float.
        EXPECT_NEAR (param->convertFrom0to1 (param->getDefaultValue()), row.defaultValue, 1.0e-4f) << row.id;
    }
}

// Reads the current value of a new processor rather than the stored default, so this also shows
// that a processor starts out at its defaults.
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
    // Many rows sit on both sides of a change of format. 999 Hz turns into 1.00 kHz at 1000, and
    // 9.99 kHz into 10.0 kHz at 10000. The attack format follows the value before rounding: 9.99
    // still has one decimal and shows "10.0 ms", while 10 shows "10 ms". A gain above zero gets a
    // plus sign, zero gets none, and a ratio of 10 drops its decimal.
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
    // A k in either case multiplies by 1000, and words before the number are skipped. Text without
    // a number ends at the nearest legal value to 0: 20 for b1Freq, whose range starts there, and
    // 0 for cpThresh. The sum written for cpThresh stresses that an empty text does not give the
    // default of -18.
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

    for (const auto& c : cases)
        EXPECT_NEAR (readingOf (p, c.id, c.text), c.value, 1e-3f) << c.id << " '" << c.text << "'";
}

// A ratio is shown rounded, so what is typed back is compared with the number on display and not
// with the ratio that went in: 4.26 shows as "4.3:1" and has to read as 4.3. The ":1" must not
// disturb the reading.
TEST (ParameterSet, EveryDisplayedRatioReadsBack)
{
    LirraProcessor p;
    // Adding 0.1f over and over drifts a little from true tenths. The drift is far below the
    // parameter's step of 0.01, so snapping in textFor removes it.
    for (float ratio = 1.0f; ratio <= 10.0f; ratio += 0.1f)
    {
        const auto text = textFor (p, "cpRatio", ratio);
        const float shown = text.upToFirstOccurrenceOf (":", false, false).getFloatValue();
        EXPECT_NEAR (readingOf (p, "cpRatio", text), shown, 1e-4f) << text;
    }
}

// Looks at the skew centres through the displayed text: at 0.5, the middle of the normalised
// scale, the parameter must show its centre, as 10 ms for cpAttack on a range of 0.1 to 100.
// Changing a centre means changing this list and the table above together.
TEST (ParameterSet, SkewCentreSitsAtMidpoint)
{
    LirraProcessor p;
    const std::pair<const char*, const char*> cases[] = {
        { "cpAttack", "10 ms" }, { "b1Freq", "1.00 kHz" }, { "inHpf", "70 Hz" },
        { "eqLowFreq", "150 Hz" }, { "cpRatio", "3.0:1" }, { "d1Q", "Q 2.50" },
    };

    for (const auto& [id, text] : cases)
        EXPECT_EQ (parameter (p, id).getText (0.5f, 64), juce::String (text)) << id;
}
} // namespace lirra
