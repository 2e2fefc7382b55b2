/*
 * Builds a preset as a flat list of parameter identifiers and values. The named setters only
 * compose identifiers and pass them to set(), which appends to the list and returns the same
 * object, so calls chain; find() scans that list from the front. No range or identifier is checked
 * here.
 */
#include "pluginframework/presets/FactoryPreset.h"

namespace tvn::presets
{
FactoryPreset::FactoryPreset (juce::String presetName, juce::String presetCategory,
                              juce::String presetDescription, juce::String presetUse)
    : name (std::move (presetName)),
      category (std::move (presetCategory)),
      description (std::move (presetDescription)),
      intendedUse (std::move (presetUse))
{
}

// The pointer aims into the vector, so a later set() may reallocate and leave it dangling.
const float* FactoryPreset::find (const juce::String& parameterId) const noexcept
{
    for (const auto& [id, value] : values)
        if (id == parameterId)
            return &value;
    return nullptr;
}

FactoryPreset& FactoryPreset::set (const juce::String& parameterId, float value)
{
    // Appended without looking for an earlier pair: setting "output" to 1 and then to 2 leaves
    // both, and find() still gives 1.
    values.emplace_back (parameterId, value);
    return *this;
}

FactoryPreset& FactoryPreset::hpf (float frequency)
{
    return set ("eqHpfOn", 1.0f).set ("eqHpf", frequency);
}

FactoryPreset& FactoryPreset::lowShelf (float frequency, float gain)
{
    return set ("eqLowFreq", frequency).set ("eqLowGain", gain);
}

FactoryPreset& FactoryPreset::highShelf (float frequency, float gain)
{
    return set ("eqHighFreq", frequency).set ("eqHighGain", gain);
}

FactoryPreset& FactoryPreset::bell (int band, float frequency, float gain, float q)
{
    const auto prefix = "b" + juce::String (band);
    return set (prefix + "Freq", frequency).set (prefix + "Gain", gain).set (prefix + "Q", q);
}

FactoryPreset& FactoryPreset::dynamicBand (int band, float frequency, float q, float range, float sensitivity)
{
    const auto prefix = "d" + juce::String (band);
    // Band 2 gives d2On, d2Freq, d2Q, d2Range and d2Sens; the switch is written too, which bell()
    // does not do.
    return set (prefix + "On", 1.0f)
        .set (prefix + "Freq", frequency)
        .set (prefix + "Q", q)
        .set (prefix + "Range", range)
        .set (prefix + "Sens", sensitivity);
}

FactoryPreset& FactoryPreset::deEsser (int mode, float frequency, float sensitivity, float range)
{
    // The list holds floats only, so mode 2 is stored as 2.0f.
    return set ("dsMode", static_cast<float> (mode))
        .set ("dsFreq", frequency)
        .set ("dsSens", sensitivity)
        .set ("dsRange", range);
}

FactoryPreset& FactoryPreset::compressor (int mode, float threshold, float ratio, float attack, float release)
{
    return set ("cpMode", static_cast<float> (mode))
        .set ("cpThresh", threshold)
        .set ("cpRatio", ratio)
        .set ("cpAttack", attack)
        .set ("cpRelease", release);
}

FactoryPreset& FactoryPreset::outputGain (float gain)
{
    return set ("output", gain);
}
} // namespace tvn::presets
