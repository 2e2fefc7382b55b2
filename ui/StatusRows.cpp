#include "ui/StatusRows.h"

#include "plugin/ParameterLayout.h"
#include "ui/PlotScale.h"

namespace lirra::ui
{
namespace
{
float valueOf (const juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    const auto* value = parameters.getRawParameterValue (id);
    jassert (value != nullptr);
    return value != nullptr ? value->load() : 0.0f;
}

bool isOn (const juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    return valueOf (parameters, id) >= 0.5f;
}

juce::String textOf (const juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    const auto* parameter = parameters.getParameter (id);
    jassert (parameter != nullptr);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}

juce::String oneDecimal (float value)
{
    return juce::String (displayableOneDecimal (value), 1);
}

juce::String counted (int n, const char* noun)
{
    return juce::String (n) + " " + noun + (n > 1 ? "s" : "");
}

juce::String inputRow (const juce::AudioProcessorValueTreeState& parameters)
{
    auto value = textOf (parameters, "inGain");
    if (isOn (parameters, "inPolarity"))
        value << "  /  polarity inverted";
    if (isOn (parameters, "inHpfOn"))
        value << "  /  HPF " << textOf (parameters, "inHpf");
    return value;
}

juce::String eqRow (const ParameterSnapshot& effective, const juce::AudioProcessorValueTreeState& parameters)
{
    if (! isOn (parameters, "eqOn"))
        return "bypassed";

    juce::String value ("manual");
    const auto& eq = effective.eq;
    if (eq.smartBandCount > 0)
        value << " + " << counted (eq.smartBandCount, "smart band");
    if (eq.smartHpfHz > 0.0f)
        value << " + smart HPF " << text::frequency (eq.smartHpfHz);
    const int dynamic = (isOn (parameters, "d1On") ? 1 : 0) + (isOn (parameters, "d2On") ? 1 : 0);
    if (dynamic > 0)
        value << "  /  " << counted (dynamic, "dynamic band");
    return value;
}

juce::String deEssRow (const ParameterSnapshot& effective, const juce::AudioProcessorValueTreeState& parameters)
{
    if (! isOn (parameters, "dsOn"))
        return "bypassed";
    return textOf (parameters, "dsMode") + "  " + text::frequency (effective.ds.dsFreq) + "  /  range "
           + oneDecimal (effective.ds.dsRange) + " dB";
}

juce::String compressRow (const ParameterSnapshot& effective, const juce::AudioProcessorValueTreeState& parameters)
{
    if (! isOn (parameters, "cpOn"))
        return "bypassed";
    auto value = textOf (parameters, "cpMode") + "  " + oneDecimal (effective.cp.cpRatio) + ":1 at "
                 + oneDecimal (effective.cp.cpThresh) + " dBFS";
    if (isOn (parameters, "cpAuto"))
        value << "  /  auto makeup";
    return value;
}
} // namespace

std::vector<StatusRow> buildStatusRows (const ParameterSnapshot& effective,
                                        const juce::AudioProcessorValueTreeState& parameters,
                                        const StatusFacts& facts)
{
    std::vector<StatusRow> rows;
    rows.reserve (10);
    rows.push_back ({ "Order", textOf (parameters, "routing") });
    rows.push_back ({ "Input", inputRow (parameters) });
    rows.push_back ({ "EQ", eqRow (effective, parameters) });
    rows.push_back ({ "De-ess", deEssRow (effective, parameters) });
    rows.push_back ({ "Compress", compressRow (effective, parameters) });
    rows.push_back ({ "Smart", facts.correctionApplied
                                   ? juce::String (facts.correctionCount) + " corrections at " + textOf (parameters, "intensity")
                                   : juce::String ("none applied (manual only)") });
    rows.push_back ({ "Monitor", textOf (parameters, "monitor") });
    rows.push_back ({ "Latency", "0 samples (no look-ahead, no oversampling)" });
    rows.push_back ({ "State", isOn (parameters, "bypass") ? "BYPASSED" : "processing" });
    if (facts.invalidBlocks > 0)
        rows.push_back ({ "Safety", juce::String (facts.invalidBlocks) + " invalid block(s) muted" });
    return rows;
}
} // namespace lirra::ui
