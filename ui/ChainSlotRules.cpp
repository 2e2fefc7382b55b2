#include "ui/ChainSlotRules.h"

#include "ui/ChainStrip.h"
#include "ui/PanelForSlot.h"
#include "ui/PlotScale.h"

#include <cmath>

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

float levelActivity (float db) { return clampedFraction (db, -60.0f, 60.0f); }
float reductionActivity (float db) { return clampedFraction (db, 0.0f, 12.0f); }

ChainSlot inputSlot (const juce::AudioProcessorValueTreeState& parameters, const ChainMeterReadings& meters)
{
    auto beginning = textOf (parameters, "inGain");
    if (isOn (parameters, "inPolarity"))
        beginning << "  /  INV";

    ChainSlot slot;
    slot.title = "INPUT";
    slot.detail = beginning + "  /  HPF " + textOf (parameters, "inHpf");
    slot.offDetail = beginning + "  /  HPF off";
    slot.on = isOn (parameters, "inHpfOn");
    slot.activity = levelActivity (meters.inputLevelDb);
    return slot;
}

ChainSlot eqSlot (const ParameterSnapshot& effective, const juce::AudioProcessorValueTreeState& parameters)
{
    const auto& eq = effective.eq;
    const auto gainSum = std::abs (eq.eqLowGain) + std::abs (eq.b1Gain) + std::abs (eq.b2Gain) + std::abs (eq.b3Gain)
                         + std::abs (eq.eqHighGain);
    juce::String detail = gainSum > 0.05f || eq.eqHpfOn || eq.eqLpfOn ? "Shaped" : "Flat";
    if (eq.smartBandCount > 0 || eq.smartHpfHz > 0.0f)
        detail << " + smart";
    if (isOn (parameters, "d1On") || isOn (parameters, "d2On"))
        detail << " + dyn";

    ChainSlot slot;
    slot.title = "EQ";
    slot.detail = detail;
    slot.on = isOn (parameters, "eqOn");
    return slot;
}

ChainSlot deEssSlot (const ParameterSnapshot& effective, const juce::AudioProcessorValueTreeState& parameters,
                     const ChainMeterReadings& meters)
{
    ChainSlot slot;
    slot.title = "DE-ESS";
    slot.detail = textOf (parameters, "dsMode") + "  " + oneDecimal (effective.ds.dsRange) + " dB";
    slot.on = isOn (parameters, "dsOn");
    slot.activity = reductionActivity (meters.deEssReductionDb);
    return slot;
}

ChainSlot compressSlot (const ParameterSnapshot& effective, const juce::AudioProcessorValueTreeState& parameters,
                        const ChainMeterReadings& meters)
{
    ChainSlot slot;
    slot.title = "COMPRESS";
    slot.detail = textOf (parameters, "cpMode") + "  " + oneDecimal (effective.cp.cpRatio) + ":1";
    slot.on = isOn (parameters, "cpOn");
    slot.activity = reductionActivity (meters.compReductionDb);
    return slot;
}

ChainSlot outputSlot (const juce::AudioProcessorValueTreeState& parameters, const ChainMeterReadings& meters)
{
    const auto output = valueOf (parameters, "output");
    ChainSlot slot;
    slot.title = "OUTPUT";
    slot.detail = (output > 0.0f ? "+" : "") + oneDecimal (output) + " dB";
    slot.on = ! isOn (parameters, "bypass");
    slot.activity = levelActivity (meters.outputLevelDb);
    return slot;
}
} // namespace

std::array<ChainSlot, 5> buildChainSlots (const ParameterSnapshot& effective,
                                          const juce::AudioProcessorValueTreeState& parameters,
                                          const ChainMeterReadings& meters)
{
    const auto routing = juce::roundToInt (valueOf (parameters, "routing"));
    std::array<ChainSlot, 5> slots;
    slots[0] = inputSlot (parameters, meters);
    for (int i = 1; i <= 3; ++i)
    {
        const auto panel = panelForSlot (i, routing);
        slots[static_cast<size_t> (i)] = panel == eqPanel      ? eqSlot (effective, parameters)
                                         : panel == deEssPanel ? deEssSlot (effective, parameters, meters)
                                                               : compressSlot (effective, parameters, meters);
    }
    slots[4] = outputSlot (parameters, meters);
    return slots;
}

void refreshChainStrip (ChainStrip& strip, const ParameterSnapshot& effective,
                        const juce::AudioProcessorValueTreeState& parameters, const ChainMeterReadings& meters,
                        int selectedPanel)
{
    const auto slots = buildChainSlots (effective, parameters, meters);
    for (int i = 0; i < ChainStrip::slotCount; ++i)
        strip.setSlot (i, slots[static_cast<size_t> (i)]);
    const auto routing = juce::roundToInt (valueOf (parameters, "routing"));
    strip.setHighlightedSlot (slotForPanel (selectedPanel, routing));
}
} // namespace lirra::ui
