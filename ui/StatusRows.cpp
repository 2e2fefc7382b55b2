/*
 * Turns the parameter tree, the merged snapshot and a few processor facts into the label and value
 * texts of the status list. buildStatusRows fixes the order of the rows and hands the longer
 * values to one helper per stage. Switches and choices are read from the parameters, while the EQ,
 * de-ess and compressor figures come from the snapshot, so they include the smart correction.
 * Nothing is kept between calls, so equal inputs give equal rows and a caller can compare two
 * results to detect a change.
 */
#include "ui/StatusRows.h"

#include "plugin/ParameterLayout.h"
#include "ui/ParameterReads.h"

namespace lirra::ui
{
namespace
{
// Callers pass only counts above zero: 1 gives "1 smart band", 2 gives "2 smart bands".
juce::String counted (int n, const char* noun)
{
    return juce::String (n) + " " + noun + (n > 1 ? "s" : "");
}

juce::String inputRow (const juce::AudioProcessorValueTreeState& parameters)
{
    auto value = parameterText (parameters, "inGain");
    if (parameterIsOn (parameters, "inPolarity"))
        value << "  /  polarity inverted";
    if (parameterIsOn (parameters, "inHpfOn"))
        value << "  /  HPF " << parameterText (parameters, "inHpf");
    return value;
}

juce::String eqRow (const ParameterSnapshot& effective, const juce::AudioProcessorValueTreeState& parameters)
{
    // The switch is tested first, so smart and dynamic bands are not listed while the EQ is off.
    if (! parameterIsOn (parameters, "eqOn"))
        return "bypassed";

    // Parts are appended in a fixed order; two smart bands and one dynamic band read "manual + 2
    // smart bands  /  1 dynamic band".
    juce::String value ("manual");
    const auto& eq = effective.eq;
    if (eq.smartBandCount > 0)
        value << " + " << counted (eq.smartBandCount, "smart band");
    if (eq.smartHpfHz > 0.0f)
        value << " + smart HPF " << text::frequency (eq.smartHpfHz);
    const int dynamic = (parameterIsOn (parameters, "d1On") ? 1 : 0) + (parameterIsOn (parameters, "d2On") ? 1 : 0);
    if (dynamic > 0)
        value << "  /  " << counted (dynamic, "dynamic band");
    return value;
}

juce::String deEssRow (const ParameterSnapshot& effective, const juce::AudioProcessorValueTreeState& parameters)
{
    if (! parameterIsOn (parameters, "dsOn"))
        return "bypassed";
    // The mode is a parameter's own text, but frequency and range are the effective values and can
    // differ from the controls.
    return parameterText (parameters, "dsMode") + "  " + text::frequency (effective.ds.dsFreq) + "  /  range "
           + oneDecimalText (effective.ds.dsRange) + " dB";
}

juce::String compressRow (const ParameterSnapshot& effective, const juce::AudioProcessorValueTreeState& parameters)
{
    if (! parameterIsOn (parameters, "cpOn"))
        return "bypassed";
    auto value = parameterText (parameters, "cpMode") + "  " + oneDecimalText (effective.cp.cpRatio) + ":1 at "
                 + oneDecimalText (effective.cp.cpThresh) + " dBFS";
    if (parameterIsOn (parameters, "cpAuto"))
        value << "  /  auto makeup";
    return value;
}
} // namespace

std::vector<StatusRow> buildStatusRows (const ParameterSnapshot& effective,
                                        const juce::AudioProcessorValueTreeState& parameters,
                                        const StatusFacts& facts)
{
    std::vector<StatusRow> rows;
    // Nine rows are unconditional and "Safety" is the tenth, so the vector never reallocates here.
    rows.reserve (10);
    rows.push_back ({ "Order", parameterText (parameters, "routing") });
    rows.push_back ({ "Input", inputRow (parameters) });
    rows.push_back ({ "EQ", eqRow (effective, parameters) });
    rows.push_back ({ "De-ess", deEssRow (effective, parameters) });
    rows.push_back ({ "Compress", compressRow (effective, parameters) });
    rows.push_back ({ "Smart", facts.correctionApplied
                                   ? juce::String (facts.correctionCount) + " corrections at " + parameterText (parameters, "intensity")
                                   : juce::String ("none applied (manual only)") });
    rows.push_back ({ "Monitor", parameterText (parameters, "monitor") });
    // A fixed text, not a measurement: it must be edited by hand if a stage starts to add delay.
    rows.push_back ({ "Latency", "0 samples (no look-ahead, no oversampling)" });
    // Bypass changes this row alone; the rows above go on describing the settings.
    rows.push_back ({ "State", parameterIsOn (parameters, "bypass") ? "BYPASSED" : "processing" });
    if (facts.invalidBlocks > 0)
        rows.push_back ({ "Safety", juce::String (facts.invalidBlocks) + " invalid block(s) muted" });
    return rows;
}
} // namespace lirra::ui
