/*
 * Holds the built-in preset table to its published form and checks the chained setters that fill
 * such presets. The tests read the shared table by position, so a row inserted or moved breaks
 * them even when the preset itself is right. Values are plain numbers in parameter units, compared
 * with the ranges a live processor reports, so changing a parameter's range can fail here with the
 * table untouched.
 */
#include "PresetTestSupport.h"

#include <set>

using lirra::factoryPresets;

TEST (FactoryPresets, FortyUniquelyNamedPresetsInTableOrder)
{
    const auto& table = factoryPresets();
    // A wrong size has to end the test here, because the fixed indices below would read past the
    // end of a shorter table.
    ASSERT_EQ (table.size(), 40u);
    EXPECT_EQ (table.front().name, "Default");
    EXPECT_EQ (table[1].name, "Barely Touched");
    EXPECT_EQ (table[17].name, "Studio Neutral");
    EXPECT_EQ (table.back().name, "Shoegaze Buried");

    std::set<juce::String> names;
    for (const auto& preset : table)
    {
        EXPECT_TRUE (names.insert (preset.name).second) << preset.name;
        // Cleaning must change nothing, so a listed name has no doubled spaces, no control
        // characters and at most 64 characters.
        EXPECT_EQ (tvn::presets::cleanPresetText (preset.name), preset.name);
    }

    // "Default" is the neutral starting point: no category, no texts, no values.
    EXPECT_TRUE (table.front().category.isEmpty());
    EXPECT_TRUE (table.front().description.isEmpty());
    EXPECT_TRUE (table.front().values.empty());
}

TEST (FactoryPresets, CategoriesAsPublished)
{
    const juce::StringArray categories {
        "", "Natural", "Natural", "Natural", "Natural", "Atmospheric", "Atmospheric", "Atmospheric", "Atmospheric",
        "Controlled", "Controlled", "Controlled", "Controlled", "Creative", "Creative", "Creative", "Creative",
        "Natural", "Natural", "Natural", "Controlled", "Controlled", "Controlled", "Controlled", "Controlled",
        "Podcast & Spoken", "Podcast & Spoken", "Podcast & Spoken", "Podcast & Spoken",
        "Backing & Harmony", "Backing & Harmony", "Backing & Harmony",
        "Atmospheric", "Atmospheric", "Atmospheric", "Atmospheric", "Creative", "Creative", "Creative", "Creative"
    };
    const auto& table = factoryPresets();
    // One index walks both lists, so a preset that moves needs the same move in the list above.
    ASSERT_EQ (static_cast<int> (table.size()), categories.size());
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ (table[i].category, categories[static_cast<int> (i)]) << table[i].name;
        if (i > 0)
        {
            EXPECT_TRUE (table[i].description.isNotEmpty()) << table[i].name;
            EXPECT_TRUE (table[i].intendedUse.isNotEmpty()) << table[i].name;
        }
    }
}

TEST (FactoryPresets, EveryValueNamesAPresetParameterOnceAndLiesInItsRange)
{
    lirra::LirraProcessor processor;
    for (const auto& preset : factoryPresets())
    {
        std::set<juce::String> seen;
        for (const auto& [id, value] : preset.values)
        {
            EXPECT_TRUE (seen.insert (id).second) << preset.name << " lists " << id << " twice";
            EXPECT_TRUE (id != "intensity" && id != "bypass" && id != "monitor") << preset.name << ": " << id;

            auto* p = processor.parameterState().getParameter (id);
            // Stops before the range is read through a null pointer when an id matches no
            // parameter.
            ASSERT_NE (p, nullptr) << preset.name << ": " << id;
            const auto& range = p->getNormalisableRange();
            EXPECT_GE (value, range.start) << preset.name << ": " << id;
            EXPECT_LE (value, range.end) << preset.name << ": " << id;
            // The slack grows with the range: a parameter running from 1 to 10 may be off by
            // 0.0009, which covers float rounding.
            EXPECT_NEAR (range.snapToLegalValue (value), value, 1.0e-4f * (range.end - range.start)) << preset.name << ": " << id;
        }
    }
}

TEST (FactoryPresets, SettersAppendTheirPairsInOrder)
{
    tvn::presets::FactoryPreset p;
    // One call can append several pairs, the switch first: hpf adds eqHpfOn and then eqHpf. The
    // band number becomes part of the id, so band 2 gives d2Freq.
    p.hpf (90.0f).dynamicBand (2, 3000.0f, 2.5f, 6.0f, 65.0f).compressor (1, -22.0f, 3.0f, 10.0f, 140.0f);

    const std::vector<std::pair<juce::String, float>> expected {
        { "eqHpfOn", 1.0f }, { "eqHpf", 90.0f },
        { "d2On", 1.0f }, { "d2Freq", 3000.0f }, { "d2Q", 2.5f }, { "d2Range", 6.0f }, { "d2Sens", 65.0f },
        { "cpMode", 1.0f }, { "cpThresh", -22.0f }, { "cpRatio", 3.0f }, { "cpAttack", 10.0f }, { "cpRelease", 140.0f }
    };
    EXPECT_EQ (p.values, expected);

    // Spot checks of listed values, choices as indices.
    const auto& table = factoryPresets();
    const auto& forward = table[10];
    ASSERT_NE (forward.find ("routing"), nullptr);
    EXPECT_EQ (*forward.find ("routing"), 1.0f);
    EXPECT_EQ (*forward.find ("d1Freq"), 3300.0f);
    EXPECT_EQ (*table[37].find ("cpAttack"), 0.5f);
    EXPECT_EQ (*table[12].find ("routing"), 2.0f);
    // A parameter the preset does not list comes back as null, not as a default value.
    EXPECT_EQ (table[1].find ("routing"), nullptr);
}
