/*
 * Maps the key of a control to the text of its tooltip. One constant table holds the pairs and is
 * built the first time either public function needs it; tooltipText looks up a single key and
 * tooltipKeys lists them, so both see the same set. Keys are either bare names such as "inGain" or
 * a prefix, "button:" or "title:", followed by wording such as "Learn again". A key has to match
 * in full, so changing the wording that a caller builds its key from means changing the row here
 * as well.
 */
#include "ui/TooltipTexts.h"

#include <map>

namespace lirra::ui
{
namespace
{
// The map lives inside the function so that it is built on the first call, not at program start.
// That makes it usable from the initialisers of other static objects, whose order across source
// files is not fixed. The language also makes this first construction thread-safe, and since the
// map is constant afterwards, lookups do not change it.
const std::map<juce::String, juce::String>& table()
{
    // Each row is a key and then its text. Keys are case-sensitive: "button:CANCEL" and
    // "button:Cancel" are two entries with different texts. If a key is entered twice, the map
    // keeps the first row and drops the later one without an error. Neighbouring string literals
    // join into one text, so a text split over two lines needs its space at the end of the first
    // piece, as in "compared at ". Some texts state facts set elsewhere, such as shortcuts and
    // filter slopes, and have to be changed along with them.
    static const std::map<juce::String, juce::String> texts {
        // Header.
        { "bypass", "Bypass: plays the input unprocessed; the host's bypass switch." },
        { "abPicker", "A / B: two stored settings to compare; choosing one stores the other and recalls this one." },
        { "button:A > B", "A > B: copies the settings of A onto B." },
        { "button:B > A", "B > A: copies the settings of B onto A." },
        { "undo", "Undo: takes back the last edit (Ctrl+Z)." },
        { "redo", "Redo: does the undone edit again (Ctrl+Shift+Z or Ctrl+Y)." },
        { "button:Match", "Match: plays the output at the input's loudness, so that bypass, A and B are compared at "
                          "equal loudness; never stored." },

        // Preset bar and browser, beside the texts they set themselves.
        { "presetBar", "Preset: the preset in use, * when changed; click to browse the presets." },
        { "presetBrowser", "Preset browser: find, load, save and manage presets." },
        { "title:Search presets", "Search: lists the presets whose name, category or description holds every word." },
        { "title:Categories", "Categories: lists the presets of one category." },
        { "title:Presets", "Presets: click one to load it; click its star to make it a favourite." },
        { "title:Preset name", "Name: the name the preset is saved under." },
        { "title:Category", "Category: where the preset is listed." },
        { "title:Description", "Description: a note saved with the preset." },
        { "button:ALL", "All: lists factory and user presets." },
        { "button:FACTORY", "Factory: lists the factory presets." },
        { "button:USER", "User: lists your own presets." },
        { "button:FAVOURITES", "Favourites: lists the presets marked with a star." },
        { "button:SAVE", "Save: stores the current settings in this user preset." },
        { "button:SAVE AS", "Save as: stores the current settings as a new user preset." },
        { "button:RENAME", "Rename: gives this user preset a new name." },
        { "button:DELETE", "Delete: removes this user preset's file." },
        { "button:OVERWRITE", "Overwrite: replaces the preset of that name with the current settings." },
        { "button:IMPORT", "Import: copies a preset file into your library." },
        { "button:EXPORT", "Export: writes this preset to a file of your choice." },
        { "button:RESTORE UNSAVED EDITS", "Restore unsaved edits: brings back the changes made before the last preset load." },
        { "button:CANCEL", "Cancel: goes back without changing anything." },

        // Chain strip and Learn bar.
        { "chainSlot", "Module: click to show its controls. The order follows Module order on the Input panel." },
        { "chainPower", "Power dot: switches this module on or off (on Input the high-pass, on Output the bypass)." },
        { "learnBar", "Learn status: click to open the Learn page." },
        { "button:Learn", "Learn: listens to the vocal playing now and proposes corrections; nothing changes until Apply." },
        { "button:Learn again", "Learn again: listens to the vocal once more and makes new proposals." },
        { "button:Stop", "Stop: ends the listening early and analyses what was heard." },
        { "button:Cancel", "Cancel: ends the listening and forgets it." },
        { "button:Apply", "Apply: applies the ticked proposals as the smart correction, scaled by Intensity." },
        { "button:Adjust", "Adjust: tick or untick single proposals before Apply." },
        { "button:Done", "Done: ends choosing proposals." },
        { "button:Discard", "Discard: forgets the proposals without applying them." },
        { "button:Remove correction", "Remove correction: takes the smart correction away; the knobs stay as they are." },
        { "button:Load reference...", "Load reference: a recording (WAV, AIFF or FLAC) Learn measures the vocal against "
                                        "instead of the built-in balance." },
        { "button:Clear", "Clear: Learn measures against the built-in balance again." },
        { "learnResultView", "Text or picture: the measurements as text, or the take's long-term spectrum against the "
                                "reference it was learned against." },
        { "learnLength", "Listening time: how long Learn listens before it analyses." },
        { "learnPanel", "Learn: what was measured and what is proposed or applied." },

        // Input panel.
        { "inGain", "Input: gain before everything else." },
        { "inHpf", "High-pass: corner of the input high-pass filter that removes rumble." },
        { "inHpfOn", "High-pass: switches the input high-pass filter on or off." },
        { "inPolarity", "Polarity: inverts the polarity of the input." },
        { "monitor", "Monitor: what you hear: the output, the input, or the de-esser's band alone." },
        { "routing", "Module order: the order of the EQ, the de-esser and the compressor." },
        { "inputScope", "Input scope: the input's peak and RMS level over the last seconds." },
        { "inputMeter", "Input meter: the input's peak level, left and right." },

        // EQ panel.
        { "eqGraph", "EQ graph: drag a handle to set its frequency and gain (Shift for fine), double-click to reset "
                     "it, turn the wheel over it for its Q." },
        { "eqHandle", "drag for frequency and gain (Shift for fine), double-click to reset, wheel for Q." },
        { "bandPicker", "Band: which EQ band's controls are shown below the graph." },
        { "eqHpfOn", "HP On: switches the EQ's 24 dB/oct high-pass on or off." },
        { "eqHpf", "HP Freq: corner of the EQ's high-pass." },
        { "eqLowFreq", "Low Freq: corner of the low shelf." },
        { "eqLowGain", "Low Gain: boost or cut of the low shelf." },
        { "b1Freq", "Bell 1 Freq: centre of bell 1." },
        { "b1Gain", "Bell 1 Gain: boost or cut of bell 1." },
        { "b1Q", "Bell 1 Q: width of bell 1; higher is narrower." },
        { "b2Freq", "Bell 2 Freq: centre of bell 2." },
        { "b2Gain", "Bell 2 Gain: boost or cut of bell 2." },
        { "b2Q", "Bell 2 Q: width of bell 2; higher is narrower." },
        { "b3Freq", "Bell 3 Freq: centre of bell 3." },
        { "b3Gain", "Bell 3 Gain: boost or cut of bell 3." },
        { "b3Q", "Bell 3 Q: width of bell 3; higher is narrower." },
        { "eqHighFreq", "High Freq: corner of the high shelf." },
        { "eqHighGain", "High Gain: boost or cut of the high shelf." },
        { "eqLpfOn", "LP On: switches the EQ's 12 dB/oct low-pass on or off." },
        { "eqLpf", "LP Freq: corner of the EQ's low-pass." },
        { "d1On", "Dyn 1 On: switches dynamic band 1 on or off." },
        { "d1Freq", "Dyn 1 Freq: centre of dynamic band 1." },
        { "d1Q", "Dyn 1 Q: width of dynamic band 1." },
        { "d1Range", "Dyn 1 Range: the most dynamic band 1 cuts when its band jumps above its usual level." },
        { "d1Sens", "Dyn 1 Sensitivity: how readily dynamic band 1 starts to cut." },
        { "d1Attack", "Dyn 1 Attack: how fast dynamic band 1 starts to cut." },
        { "d1Release", "Dyn 1 Release: how fast dynamic band 1 lets go." },
        { "d2On", "Dyn 2 On: switches dynamic band 2 on or off." },
        { "d2Freq", "Dyn 2 Freq: centre of dynamic band 2." },
        { "d2Q", "Dyn 2 Q: width of dynamic band 2." },
        { "d2Range", "Dyn 2 Range: the most dynamic band 2 cuts when its band jumps above its usual level." },
        { "d2Sens", "Dyn 2 Sensitivity: how readily dynamic band 2 starts to cut." },
        { "d2Attack", "Dyn 2 Attack: how fast dynamic band 2 starts to cut." },
        { "d2Release", "Dyn 2 Release: how fast dynamic band 2 lets go." },

        // De-ess panel.
        { "dsMode", "De-ess mode: how the de-esser takes the sibilance down." },
        { "dsFreq", "Frequency: where the sibilance band starts." },
        { "dsSens", "Sensitivity: how readily the de-esser reacts to sibilance." },
        { "dsRange", "Reduction: the most the de-esser takes off." },
        { "dsAttack", "Attack: how fast the de-esser reacts." },
        { "dsRelease", "Release: how fast the de-esser lets go." },
        { "dsMix", "Mix: how much of the de-essed signal you hear." },
        { "deEssScope", "De-ess scope: sibilance against the threshold, and the reduction, over time." },
        { "deEssBand", "De-ess band: the band the de-esser listens to and how much it takes off now." },
        { "deEssMeter", "Gain reduction of the de-esser." },

        // Compress panel.
        { "cpMode", "Compressor mode: the character of the compressor." },
        { "cpAuto", "Auto Makeup: makes up the level the compressor takes off." },
        { "cpThresh", "Threshold: level above which the compressor works." },
        { "cpRatio", "Ratio: how strongly levels above the threshold are reduced." },
        { "cpKnee", "Knee: how gently compression starts around the threshold." },
        { "cpAttack", "Attack: how fast the compressor reacts." },
        { "cpRelease", "Release: how fast the compressor lets go." },
        { "cpScHpf", "SC High-Pass: keeps low frequencies from driving the compressor." },
        { "cpMakeup", "Makeup: gain after the compressor." },
        { "cpMix", "Mix: how much of the compressed signal you hear (parallel compression)." },
        { "compCurve", "Compressor curve: output level against input level, with the live input." },
        { "compHistory", "Dynamic envelope: input, output and gain reduction over time." },
        { "compMeter", "Gain reduction of the compressor." },

        // Output panel.
        { "output", "Output: gain after everything else." },
        { "intensity", "Intensity: how much of the smart correction runs; at 0 % only your manual settings." },
        { "outputMeter", "Output meter: the output's peak level, left and right." },
        { "statusView", "Processing status: what runs now, the smart correction included." },
        { "loudnessView", "Loudness of the output: momentary, short-term and integrated loudness, loudness range "
                          "and true peak, with the short-term history." },
        { "button:Reset", "Reset: starts the loudness measurement again." },
        { "loudnessCeiling", "Ceiling: the true-peak level above which the meter shows OVER; click for the next." },
    };
    // Returned by reference, so callers share the one map and do not copy its strings; it stays
    // valid until static objects are destroyed at exit.
    return texts;
}
} // namespace

// An unknown key is not an error and gives an empty string: "undo" finds its text, "Undo" finds
// nothing. The result alone does not tell a missing row from one with an empty text; tooltipKeys
// can settle that.
juce::String tooltipText (const juce::String& key)
{
    const auto& texts = table();
    // The map is constant, so operator[], which inserts a missing key, cannot be used; find leaves
    // the table as it is and reports a miss as end().
    const auto found = texts.find (key);
    // The end iterator must not be dereferenced, so the test has to come before the text is read.
    return found != texts.end() ? found->second : juce::String();
}

// Lists each key once, in the map's sorted order and not in the order of the rows above:
// "abPicker" comes before "b1Freq" and "b1Freq" before "bypass", although "bypass" is the first
// row. The list is a new one for each call, so the caller may sort or change it without touching
// the table.
juce::StringArray tooltipKeys()
{
    juce::StringArray keys;
    // Bound by reference, so walking the table does not copy each pair; only the keys are copied
    // into the result.
    for (const auto& entry : table())
        keys.add (entry.first);
    return keys;
}
} // namespace lirra::ui
