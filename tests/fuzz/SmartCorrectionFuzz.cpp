// Reads arbitrary XML text as a stored "SmartCorrection" tree: whatever the text, the
// correction read is within its ranges, merges into a snapshot with finite values,
// and reads back unchanged after being written.

#include "FuzzSupport.h"

#include "pluginframework/XmlText.h"
#include "smart/SmartCorrection.h"
#include "smart/SmartCorrectionXml.h"

#include <cstddef>
#include <cstdint>

namespace
{
using lirra::fuzz::require;

// Both limits count as inside, so a value clamped exactly to a limit passes; NaN and infinities
// fail.
bool within (float v, float low, float high) { return std::isfinite (v) && v >= low && v <= high; }

// Requires what readSmartCorrection has to guarantee for any tree. Bands beyond bandCount are not
// looked at.
void checkRanges (const lirra::smart::SmartCorrection& c)
{
    require (within (c.hpfHz, 0.0f, 400.0f), "hpfHz within 0..400");
    // Has to come before the loop, which uses the count to index the fixed array of bands.
    require (c.bandCount >= 0 && c.bandCount <= lirra::maxSmartBands, "band count within 0..4");
    for (int i = 0; i < c.bandCount; ++i)
    {
        const auto& b = c.bands[static_cast<size_t> (i)];
        require (b.type >= 0 && b.type <= 2, "band type within 0..2");
        require (within (b.hz, 20.0f, 20000.0f), "band frequency within 20..20000");
        require (within (b.db, -12.0f, 12.0f), "band gain within +-12");
        require (within (b.q, 0.3f, 12.0f), "band Q within 0.3..12");
    }
    // Both ranges are checked whether or not dynUsed marks them as used.
    for (auto range : c.dynRange)
        require (within (range, -12.0f, 12.0f), "dynamic range within +-12");
    require (within (c.dsRange, -12.0f, 12.0f), "de-esser range within +-12");
    require (within (c.cpThresh, -60.0f, 60.0f), "threshold offset within +-60");
    require (within (c.cpLogRatio, -3.0f, 3.0f), "log ratio within +-3");
}

// Compares floats exactly, without a tolerance, so the stored text must keep their full precision.
// NaN would never equal itself, but checkRanges has already ruled it out in the fields compared
// here.
bool sameCorrection (const lirra::smart::SmartCorrection& a, const lirra::smart::SmartCorrection& b)
{
    if (a.active != b.active || a.hpfHz != b.hpfHz || a.bandCount != b.bandCount
        || a.dynUsed != b.dynUsed || a.dynRange != b.dynRange || a.dsUsed != b.dsUsed
        || a.dsRange != b.dsRange || a.cpUsed != b.cpUsed || a.cpThresh != b.cpThresh
        || a.cpLogRatio != b.cpLogRatio)
        return false;
    // The counts are equal by now, so one limit serves both arrays; bands beyond it may differ.
    for (int i = 0; i < a.bandCount; ++i)
    {
        const auto& x = a.bands[static_cast<size_t> (i)];
        const auto& y = b.bands[static_cast<size_t> (i)];
        if (x.type != y.type || x.hz != y.hz || x.db != y.db || x.q != y.q)
            return false;
    }
    return true;
}

void checkSnapshot (const lirra::ParameterSnapshot& s)
{
    require (std::isfinite (s.eq.smartHpfHz), "merged high-pass is finite");
    require (s.eq.smartBandCount >= 0 && s.eq.smartBandCount <= lirra::maxSmartBands, "merged band count within 0..4");
    // Walks every slot, not just the first smartBandCount, so unused slots have to be finite as
    // well.
    for (const auto& b : s.eq.smartBands)
        require (std::isfinite (b.hz) && std::isfinite (b.db) && std::isfinite (b.q), "merged bands are finite");
    require (std::isfinite (s.eq.d1Range) && std::isfinite (s.eq.d2Range) && std::isfinite (s.ds.dsRange)
                 && std::isfinite (s.cp.cpThresh) && std::isfinite (s.cp.cpRatio),
             "merged dynamics are finite");
}
} // namespace

// Takes one input through reading, merging, writing and reading again. A broken rule aborts inside
// require; returning 0 only means that the input is done.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Only valid text reaches the XML reader in the product (state blocks, preset files).
    if (! tvn::isValidXmlText (data, size))
        return 0;

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
    const auto xml = juce::parseXML (text);
    // Text that is valid but not well-formed XML gives no document. It goes on as an empty tree,
    // for which the readers must also return a correction within its ranges and lists of equal
    // length.
    const auto tree = xml != nullptr ? tvn::readValueTree (*xml) : juce::ValueTree();

    const auto correction = lirra::smart::readSmartCorrection (tree);
    const auto report = lirra::smart::readCorrectionReport (tree);
    checkRanges (correction);
    require (report.titles.size() == report.details.size() && report.titles.size() == report.reasons.size(),
             "report lists have one entry per item");

    // Covers none, half and all of the correction, each time merged into a fresh default snapshot
    // so that no pass builds on another.
    for (float strength : { 0.0f, 0.5f, 1.0f })
        checkSnapshot (lirra::smart::applySmartCorrection (lirra::ParameterSnapshot {}, correction, strength));

    // Through the stored form and back, as a saved state or preset carries it.
    const auto written = lirra::smart::writeSmartCorrection (correction, report);
    const auto storedXml = written.createXml();
    require (storedXml != nullptr, "a correction always writes");
    // Goes through real text rather than handing the tree straight back, so every number is
    // printed and parsed again and any rounding shows up in the comparison.
    const auto reread = juce::ValueTree::fromXml (*juce::parseXML (storedXml->toString()));
    require (sameCorrection (correction, lirra::smart::readSmartCorrection (reread)), "a correction reads back unchanged");
    const auto rereadReport = lirra::smart::readCorrectionReport (reread);
    // The lists compare entry by entry, so a changed order fails as well as a lost or altered
    // text.
    require (rereadReport.summary == report.summary && rereadReport.titles == report.titles
                 && rereadReport.details == report.details && rereadReport.reasons == report.reasons,
             "a report reads back unchanged");
    return 0;
}
