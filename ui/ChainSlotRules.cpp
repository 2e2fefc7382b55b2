/*
 * Builds the five records of the chain strip from the parameters, the effective snapshot and the
 * meter readings, then hands them to the strip. A helper per stage fills one record;
 * buildChainSlots puts input first and output last and lets the routing decide which module fills
 * each place between. refreshChainStrip stores the result slot by slot and finds the highlighted
 * slot from the same routing value, so order and highlight agree. No state is kept between calls,
 * so new values show up when it is called again.
 */
#include "ui/ChainSlotRules.h"

#include "ui/ChainStrip.h"
#include "ui/PanelForSlot.h"
#include "ui/ParameterReads.h"

#include <cmath>

namespace lirra::ui
{
namespace
{
float levelActivity (float db) { return clampedFraction (db, -60.0f, 60.0f); }
float reductionActivity (float db) { return clampedFraction (db, 0.0f, 12.0f); }

ChainSlot inputSlot (const juce::AudioProcessorValueTreeState& parameters, const ChainMeterReadings& meters)
{
    // Both the on and the off detail start with this text, so the gain and an inverted polarity
    // stay readable when the high-pass is off.
    auto beginning = parameterText (parameters, "inGain");
    if (parameterIsOn (parameters, "inPolarity"))
        beginning << "  /  INV";

    ChainSlot slot;
    slot.title = "INPUT";
    slot.detail = beginning + "  /  HPF " + parameterText (parameters, "inHpf");
    slot.offDetail = beginning + "  /  HPF off";
    slot.on = parameterIsOn (parameters, "inHpfOn");
    slot.dotSubject = "HPF";  // the input stage always runs; its dot is the high-pass
    slot.activity = levelActivity (meters.inputLevelDb);
    return slot;
}

ChainSlot eqSlot (const ParameterSnapshot& effective, const juce::AudioProcessorValueTreeState& parameters)
{
    const auto& eq = effective.eq;
    // Absolute values keep a boost and a cut from cancelling: +3 and -3 sum to 6, not 0. The gains
    // are the effective ones, so a correction merged into them counts too.
    const auto gainSum = std::abs (eq.eqLowGain) + std::abs (eq.b1Gain) + std::abs (eq.b2Gain) + std::abs (eq.b3Gain)
                         + std::abs (eq.eqHighGain);
    // A total of up to 0.05 still reads as flat, but either filter being on makes it "Shaped" even
    // with every gain at zero.
    juce::String detail = gainSum > 0.05f || eq.eqHpfOn || eq.eqLpfOn ? "Shaped" : "Flat";
    if (eq.smartBandCount > 0 || eq.smartHpfHz > 0.0f)
        detail << " + smart";
    if (parameterIsOn (parameters, "d1On") || parameterIsOn (parameters, "d2On"))
        detail << " + dyn";

    ChainSlot slot;
    slot.title = "EQ";
    slot.detail = detail;
    // No activity is set for this stage, so it stays at -1 and the slot gets no bar.
    slot.on = parameterIsOn (parameters, "eqOn");
    return slot;
}

ChainSlot deEssSlot (const ParameterSnapshot& effective, const juce::AudioProcessorValueTreeState& parameters,
                     const ChainMeterReadings& meters)
{
    ChainSlot slot;
    slot.title = "DE-ESS";
    // The mode comes from the parameter and the range from the effective record, so the number is
    // the one in use, not necessarily the one dialled in.
    slot.detail = parameterText (parameters, "dsMode") + "  " + oneDecimalText (effective.ds.dsRange) + " dB";
    slot.on = parameterIsOn (parameters, "dsOn");
    slot.activity = reductionActivity (meters.deEssReductionDb);
    return slot;
}

ChainSlot compressSlot (const ParameterSnapshot& effective, const juce::AudioProcessorValueTreeState& parameters,
                        const ChainMeterReadings& meters)
{
    ChainSlot slot;
    slot.title = "COMPRESS";
    slot.detail = parameterText (parameters, "cpMode") + "  " + oneDecimalText (effective.cp.cpRatio) + ":1";
    slot.on = parameterIsOn (parameters, "cpOn");
    slot.activity = reductionActivity (meters.compReductionDb);
    return slot;
}

ChainSlot outputSlot (const juce::AudioProcessorValueTreeState& parameters, const ChainMeterReadings& meters)
{
    const auto output = parameterValue (parameters, "output");
    ChainSlot slot;
    slot.title = "OUTPUT";
    slot.detail = (output > 0.0f ? "+" : "") + oneDecimalText (output) + " dB";
    // The dot is the inverse of the bypass switch. When it goes off, the slot shows the record's
    // default offDetail, "Bypassed".
    slot.on = ! parameterIsOn (parameters, "bypass");
    slot.activity = levelActivity (meters.outputLevelDb);
    // What is heard when it is not the output: the strip says so.
    if (juce::roundToInt (parameterValue (parameters, "monitor")) != 0)
        slot.badge = "Monitor  " + parameterText (parameters, "monitor");
    return slot;
}
} // namespace

std::array<ChainSlot, 5> buildChainSlots (const ParameterSnapshot& effective,
                                          const juce::AudioProcessorValueTreeState& parameters,
                                          const ChainMeterReadings& meters)
{
    const auto routing = juce::roundToInt (parameterValue (parameters, "routing"));
    std::array<ChainSlot, 5> slots;
    slots[0] = inputSlot (parameters, meters);
    for (int i = 1; i <= 3; ++i)
    {
        // A panel that is neither the EQ nor the de-esser falls through to the compressor.
        const auto panel = panelForSlot (i, routing);
        slots[static_cast<size_t> (i)] = panel == eqPanel      ? eqSlot (effective, parameters)
                                         : panel == deEssPanel ? deEssSlot (effective, parameters, meters)
                                                               : compressSlot (effective, parameters, meters);
    }
    // Bypass reaches this slot through its own on flag, so the dimming loop below stops before it.
    slots[4] = outputSlot (parameters, meters);
    // With the plug-in bypassed nothing of the chain is heard.
    if (parameterIsOn (parameters, "bypass"))
        for (int i = 0; i < 4; ++i)
            slots[static_cast<size_t> (i)].dimmed = true;
    return slots;
}

void refreshChainStrip (ChainStrip& strip, const ParameterSnapshot& effective,
                        const juce::AudioProcessorValueTreeState& parameters, const ChainMeterReadings& meters,
                        int selectedPanel)
{
    const auto slots = buildChainSlots (effective, parameters, meters);
    for (int i = 0; i < ChainStrip::slotCount; ++i)
        strip.setSlot (i, slots[static_cast<size_t> (i)]);
    // The highlight follows the module rather than the position: when the routing changes, the
    // same selected panel can light another slot.
    const auto routing = juce::roundToInt (parameterValue (parameters, "routing"));
    strip.setHighlightedSlot (slotForPanel (selectedPanel, routing));
}
} // namespace lirra::ui
