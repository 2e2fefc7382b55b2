/*
 * Converts a correction and its report to one value tree and back. Scalars become properties of
 * the root, while bands and report entries become child nodes told apart by their type. The two
 * readers walk the same children independently, each skipping what belongs to the other. Reading
 * sanitises every number, since a stored tree may hold anything.
 */
#include "smart/SmartCorrectionXml.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

namespace lirra::smart
{
namespace
{
namespace id
{
// These names are the stored format: after renaming one, trees already saved would read as if that
// property were missing.
const juce::Identifier active ("active");
const juce::Identifier hpfHz ("hpfHz");
const juce::Identifier dsUsed ("dsUsed");
const juce::Identifier dsRange ("dsRange");
const juce::Identifier cpUsed ("cpUsed");
const juce::Identifier cpThresh ("cpThresh");
const juce::Identifier cpLogRatio ("cpLogRatio");
const juce::Identifier summary ("summary");

const juce::Identifier band ("Band");
const juce::Identifier type ("type");
const juce::Identifier hz ("hz");
const juce::Identifier db ("db");
const juce::Identifier q ("q");

const juce::Identifier item ("Item");
const juce::Identifier title ("title");
const juce::Identifier detail ("detail");
const juce::Identifier reason ("reason");

// Indices count from zero, giving dyn0Used and dyn1Used.
juce::Identifier dynUsed (int index) { return "dyn" + juce::String (index) + "Used"; }
juce::Identifier dynRange (int index) { return "dyn" + juce::String (index) + "Range"; }
} // namespace id

bool readBool (const juce::ValueTree& tree, const juce::Identifier& key)
{
    // Properties are strings after a trip through XML; the var conversion parses them.
    return static_cast<bool> (tree.getProperty (key, false));
}

double readNumber (const juce::ValueTree& tree, const juce::Identifier& key, double fallback)
{
    // The fallback stands in only for an absent key. Text that is no number converts to 0 and is
    // left to the caller's clamping.
    return static_cast<double> (tree.getProperty (key, fallback));
}

// Non-finite values take the fallback, then the value is clamped.
float readClamped (const juce::ValueTree& tree, const juce::Identifier& key,
                   double fallback, double nonFinite, double low, double high)
{
    auto v = readNumber (tree, key, fallback);
    // Must come before the clamp, which would let NaN through. Infinity also takes nonFinite
    // rather than the nearer limit: a band's hz reads as 1000 when missing but 20 when infinite.
    if (! std::isfinite (v))
        v = nonFinite;
    return static_cast<float> (std::clamp (v, low, high));
}

int readBandType (const juce::ValueTree& tree)
{
    // Read as a number first so huge or fractional texts cannot overflow an int.
    const auto v = readNumber (tree, id::type, 0.0);
    if (! std::isfinite (v))
        return 0;
    // Truncates towards zero, then limits: 1.9 reads as 1, 7 as 2 and -3 as 0.
    return static_cast<int> (std::clamp (std::trunc (v), 0.0, 2.0));
}
} // namespace

juce::ValueTree writeSmartCorrection (const SmartCorrection& c, const CorrectionReport& report)
{
    juce::ValueTree tree (smartCorrectionType);

    // The null undo manager, here and below, keeps these writes out of any undo history.
    tree.setProperty (id::active, c.active, nullptr);
    tree.setProperty (id::hpfHz, static_cast<double> (c.hpfHz), nullptr);
    for (int i = 0; i < 2; ++i)
    {
        // The range is stored even when its flag is false, so an unused value survives the round
        // trip.
        tree.setProperty (id::dynUsed (i), c.dynUsed[static_cast<std::size_t> (i)], nullptr);
        tree.setProperty (id::dynRange (i), static_cast<double> (c.dynRange[static_cast<std::size_t> (i)]), nullptr);
    }
    tree.setProperty (id::dsUsed, c.dsUsed, nullptr);
    tree.setProperty (id::dsRange, static_cast<double> (c.dsRange), nullptr);
    tree.setProperty (id::cpUsed, c.cpUsed, nullptr);
    tree.setProperty (id::cpThresh, static_cast<double> (c.cpThresh), nullptr);
    tree.setProperty (id::cpLogRatio, static_cast<double> (c.cpLogRatio), nullptr);
    tree.setProperty (id::summary, report.summary, nullptr);

    // The count itself is not stored, since the reader recovers it from the children. Limiting it
    // keeps the loop inside the bands array; a negative count writes no bands.
    const int bandCount = std::clamp (c.bandCount, 0, maxSmartBands);
    for (int i = 0; i < bandCount; ++i)
    {
        const auto& b = c.bands[static_cast<std::size_t> (i)];
        juce::ValueTree band (id::band);
        band.setProperty (id::type, b.type, nullptr);
        band.setProperty (id::hz, static_cast<double> (b.hz), nullptr);
        band.setProperty (id::db, static_cast<double> (b.db), nullptr);
        band.setProperty (id::q, static_cast<double> (b.q), nullptr);
        tree.appendChild (band, nullptr);
    }

    // Indexing past the end of a StringArray gives an empty string, so a short
    // details or reasons list writes empty texts.
    for (int i = 0; i < report.titles.size(); ++i)
    {
        // The titles decide how many items there are; details or reasons beyond the last title are
        // dropped.
        juce::ValueTree item (id::item);
        item.setProperty (id::title, report.titles[i], nullptr);
        item.setProperty (id::detail, report.details[i], nullptr);
        item.setProperty (id::reason, report.reasons[i], nullptr);
        tree.appendChild (item, nullptr);
    }

    return tree;
}

SmartCorrection readSmartCorrection (const juce::ValueTree& tree)
{
    // Starts from the defaults, so a rejected tree yields an inactive correction and unfilled
    // bands keep their initial values.
    SmartCorrection c;
    if (! tree.isValid() || ! tree.hasType (smartCorrectionType))
        return c;

    c.active = readBool (tree, id::active);
    // The same 400 Hz ceiling that applySmartCorrection puts on the corner.
    c.hpfHz = readClamped (tree, id::hpfHz, 0.0, 0.0, 0.0, 400.0);

    for (const auto& child : tree)
    {
        // Tested before the slot is taken, as a further band would index past the array.
        if (c.bandCount >= maxSmartBands)
            break;
        if (! child.hasType (id::band))
            continue;

        // Raising the count together with taking the slot keeps the bands contiguous, whatever
        // other children lie between them.
        auto& b = c.bands[static_cast<std::size_t> (c.bandCount++)];
        b.type = readBandType (child);
        b.hz = readClamped (child, id::hz, 1000.0, 20.0, 20.0, 20000.0);
        b.db = readClamped (child, id::db, 0.0, 0.0, -12.0, 12.0);
        b.q = readClamped (child, id::q, 1.0, 0.3, 0.3, 12.0);
    }

    for (int i = 0; i < 2; ++i)
    {
        c.dynUsed[static_cast<std::size_t> (i)] = readBool (tree, id::dynUsed (i));
        // A change of 12 dB either way can cross the whole 0 to 12 dB span of the range it is
        // added to.
        c.dynRange[static_cast<std::size_t> (i)] = readClamped (tree, id::dynRange (i), 0.0, 0.0, -12.0, 12.0);
    }

    c.dsUsed = readBool (tree, id::dsUsed);
    c.dsRange = readClamped (tree, id::dsRange, 0.0, 0.0, -12.0, 12.0);
    c.cpUsed = readBool (tree, id::cpUsed);
    // Wide enough to move the threshold from one end of its -60 to 0 dB span to the other.
    c.cpThresh = readClamped (tree, id::cpThresh, 0.0, 0.0, -60.0, 60.0);
    // Matches the limit used when the ratio is applied, so the factor stays between about 0.05 and
    // 20.
    c.cpLogRatio = readClamped (tree, id::cpLogRatio, 0.0, 0.0, -3.0, 3.0);
    return c;
}

CorrectionReport readCorrectionReport (const juce::ValueTree& tree)
{
    CorrectionReport report;
    if (! tree.isValid() || ! tree.hasType (smartCorrectionType))
        return report;

    report.summary = tree.getProperty (id::summary).toString();

    for (const auto& child : tree)
    {
        if (! child.hasType (id::item))
            continue;
        // All three lists grow together for each item, even when a text is missing, so one index
        // always addresses the same proposal.
        report.titles.add (child.getProperty (id::title).toString());
        report.details.add (child.getProperty (id::detail).toString());
        report.reasons.add (child.getProperty (id::reason).toString());
    }
    return report;
}
} // namespace lirra::smart
