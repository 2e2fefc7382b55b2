/*
 * Tests the merge of a manual snapshot and a correction as a plain function, without a processor.
 * A table holds one rule per row: its setup adjusts a default snapshot and a full correction, the
 * merge runs at the row's intensity, and its check compares the result with the adjusted manual
 * snapshot. Two further tests cover the fields that the merge must leave alone and the neutral
 * state of a default record. Together they pin down scaling by intensity, clamping to each range
 * and the handling of NaN and infinite input.
 */
#include "smart/SmartCorrection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace lirra
{
namespace
{
// A correction touching everything the merge can touch.
smart::SmartCorrection fullCorrection()
{
    // Starting with each part in use lets a table row switch off or distort just the part it is
    // about.
    smart::SmartCorrection c;
    c.active = true;
    c.hpfHz = 120.0f;
    c.bandCount = 2;
    c.bands[0] = { 0, 300.0f, -4.0f, 2.0f };
    c.bands[1] = { 2, 8000.0f, 3.0f, 1.0f };
    c.dynUsed = { true, true };
    // One positive and one negative change, so both directions of the shift are covered.
    c.dynRange = { 3.0f, -2.0f };
    c.dsUsed = true;
    c.dsRange = 2.0f;
    c.cpUsed = true;
    c.cpThresh = -6.0f;
    // ln 2 doubles the ratio at full intensity; at half intensity the factor is the square root of
    // 2.
    c.cpLogRatio = std::log (2.0f);
    return c;
}

// Every field the merge may write holds its manual value and the smart fields
// their "no correction" defaults.
void expectManual (const ParameterSnapshot& merged, const ParameterSnapshot& manual)
{
    // Zero for the corner and for the band count is how a snapshot says that there is no smart
    // filter.
    EXPECT_EQ (merged.eq.smartHpfHz, 0.0f);
    EXPECT_EQ (merged.eq.smartBandCount, 0);
    // Looks at every slot, not just those within the count, so leftovers from the correction would
    // show.
    for (const auto& b : merged.eq.smartBands)
    {
        EXPECT_EQ (b.type, 0);
        EXPECT_EQ (b.hz, 1000.0f);
        EXPECT_EQ (b.db, 0.0f);
        EXPECT_EQ (b.q, 1.0f);
    }
    // Exact equality is intended: with no correction applied, the manual values must not pass
    // through any rounding.
    EXPECT_EQ (merged.eq.d1Range, manual.eq.d1Range);
    EXPECT_EQ (merged.eq.d2Range, manual.eq.d2Range);
    EXPECT_EQ (merged.ds.dsRange, manual.ds.dsRange);
    EXPECT_EQ (merged.cp.cpThresh, manual.cp.cpThresh);
    EXPECT_EQ (merged.cp.cpRatio, manual.cp.cpRatio);
}

// The setup runs before the merge and may change both inputs; the check then sees the merged
// result and the manual snapshot as the setup left it.
struct MergeCase
{
    const char* name;
    float intensity;
    std::function<void (ParameterSnapshot&, smart::SmartCorrection&)> setup;
    std::function<void (const ParameterSnapshot& merged, const ParameterSnapshot& manual)> check;
};

const std::vector<MergeCase>& mergeCases()
{
    // Thresholds and ranges shift by intensity times change: -18 with a change of -6 at 50 percent
    // gives -21. The ratio is multiplied by the exponential of the scaled logarithm, and the
    // high-pass corner glides geometrically from 20 Hz. Clamping applies to the sum of knob and
    // change, so a raised knob can reach a limit that the change alone would not.
    static const std::vector<MergeCase> cases {
        { "intensity 0 gives the manual snapshot", 0.0f,
          [] (auto&, auto&) {},
          expectManual },
        { "negative intensity counts as 0", -0.5f,
          [] (auto&, auto&) {},
          expectManual },
        { "NaN intensity counts as 0", std::numeric_limits<float>::quiet_NaN(),
          [] (auto&, auto&) {},
          expectManual },
        { "an inactive correction changes nothing", 1.0f,
          [] (auto&, auto& c) { c.active = false; },
          expectManual },
        { "hpfHz 120 at 50 % glides to 20 x 6^0.5", 0.5f,
          [] (auto&, auto&) {},
          [] (auto& m, auto&) { EXPECT_NEAR (m.eq.smartHpfHz, 20.0f * std::sqrt (6.0f), 0.01f);
                                // Pins the formula to a number, about 48.99 Hz, so the expectation
                                // also reads without calculating.
                                EXPECT_NEAR (m.eq.smartHpfHz, 49.0f, 0.05f); } },
        { "hpfHz at full intensity is the proposed corner", 1.0f,
          [] (auto&, auto&) {},
          [] (auto& m, auto&) { EXPECT_NEAR (m.eq.smartHpfHz, 120.0f, 1e-3f); } },
        { "intensity above 1 counts as 1", 3.0f,
          [] (auto&, auto&) {},
          [] (auto& m, auto&) { EXPECT_NEAR (m.eq.smartHpfHz, 120.0f, 1e-3f);
                                // An unclamped intensity of 3 would give -12 dB here instead of
                                // the proposed -4.
                                EXPECT_FLOAT_EQ (m.eq.smartBands[0].db, -4.0f); } },
        { "hpfHz 20 adds no high-pass", 1.0f,
          [] (auto&, auto& c) { c.hpfHz = 20.0f; },
          [] (auto& m, auto&) { EXPECT_EQ (m.eq.smartHpfHz, 0.0f); } },
        { "hpfHz below 20 adds no high-pass", 0.5f,
          [] (auto&, auto& c) { c.hpfHz = 12.0f; },
          [] (auto& m, auto&) { EXPECT_EQ (m.eq.smartHpfHz, 0.0f); } },
        { "hpfHz beyond 400 is held at 400", 1.0f,
          [] (auto&, auto& c) { c.hpfHz = std::numeric_limits<float>::infinity(); },
          [] (auto& m, auto&) { EXPECT_NEAR (m.eq.smartHpfHz, 400.0f, 1e-3f); } },
        { "ratio 1 with ln 2 at 50 % gives 1.41:1", 0.5f,
          [] (auto& s, auto&) { s.cp.cpRatio = 1.0f; },
          [] (auto& m, auto&) { EXPECT_NEAR (m.cp.cpRatio, 1.4142f, 1e-3f); } },
        { "ratio factor at full intensity follows the knob", 1.0f,
          [] (auto& s, auto&) { s.cp.cpRatio = 3.0f; },
          [] (auto& m, auto&) { EXPECT_NEAR (m.cp.cpRatio, 6.0f, 1e-4f); } },
        { "ratio clamps at 10 and 1", 1.0f,
          [] (auto& s, auto& c) { s.cp.cpRatio = 8.0f; c.cpLogRatio = 3.0f; },
          [] (auto& m, auto&) { EXPECT_EQ (m.cp.cpRatio, 10.0f); } },
        { "ratio never below 1", 1.0f,
          [] (auto& s, auto& c) { s.cp.cpRatio = 1.5f; c.cpLogRatio = -3.0f; },
          [] (auto& m, auto&) { EXPECT_EQ (m.cp.cpRatio, 1.0f); } },
        { "threshold shifts by the scaled change", 0.5f,
          [] (auto& s, auto&) { s.cp.cpThresh = -18.0f; },
          [] (auto& m, auto&) { EXPECT_FLOAT_EQ (m.cp.cpThresh, -21.0f); } },
        { "threshold clamps at -60", 1.0f,
          [] (auto& s, auto& c) { s.cp.cpThresh = -50.0f; c.cpThresh = -30.0f; },
          [] (auto& m, auto&) { EXPECT_EQ (m.cp.cpThresh, -60.0f); } },
        { "threshold never above 0", 1.0f,
          [] (auto& s, auto& c) { s.cp.cpThresh = -3.0f; c.cpThresh = 20.0f; },
          [] (auto& m, auto&) { EXPECT_EQ (m.cp.cpThresh, 0.0f); } },
        { "compressor untouched unless used", 1.0f,
          [] (auto&, auto& c) { c.cpUsed = false; c.cpThresh = -30.0f; },
          [] (auto& m, auto& manual) { EXPECT_EQ (m.cp.cpThresh, manual.cp.cpThresh);
                                       // The single switch covers threshold and ratio, although
                                       // the correction still carries a ratio change of ln 2.
                                       EXPECT_EQ (m.cp.cpRatio, manual.cp.cpRatio); } },
        { "de-ess range follows a raised knob", 1.0f,
          [] (auto& s, auto&) { s.ds.dsRange = 8.0f; },
          [] (auto& m, auto&) { EXPECT_FLOAT_EQ (m.ds.dsRange, 10.0f); } },
        { "de-ess range caps at 12", 1.0f,
          [] (auto& s, auto& c) { s.ds.dsRange = 11.0f; c.dsRange = 6.0f; },
          [] (auto& m, auto&) { EXPECT_EQ (m.ds.dsRange, 12.0f); } },
        { "de-ess range never negative", 1.0f,
          [] (auto& s, auto& c) { s.ds.dsRange = 2.0f; c.dsRange = -6.0f; },
          [] (auto& m, auto&) { EXPECT_EQ (m.ds.dsRange, 0.0f); } },
        { "dynamic ranges shift by the scaled change", 0.5f,
          [] (auto& s, auto&) { s.eq.d1Range = 4.0f; s.eq.d2Range = 4.0f; },
          [] (auto& m, auto&) { EXPECT_FLOAT_EQ (m.eq.d1Range, 5.5f);
                                // Half of the changes 3 and -2 is added to the knobs at 4, giving
                                // 5.5 and 3.
                                EXPECT_FLOAT_EQ (m.eq.d2Range, 3.0f); } },
        { "dynamic ranges clamp at 0 and 12", 1.0f,
          [] (auto& s, auto& c) { s.eq.d1Range = 10.0f; s.eq.d2Range = 1.0f; c.dynRange = { 12.0f, -12.0f }; },
          [] (auto& m, auto&) { EXPECT_EQ (m.eq.d1Range, 12.0f);
                                // The sums are 22 and -11 before they are held to the range from 0
                                // to 12.
                                EXPECT_EQ (m.eq.d2Range, 0.0f); } },
        { "an unused dynamic band keeps its knob", 1.0f,
          [] (auto&, auto& c) { c.dynUsed = { false, true }; },
          [] (auto& m, auto& manual) { EXPECT_EQ (m.eq.d1Range, manual.eq.d1Range); } },
        { "bands scale their gain and keep frequency, type and Q", 0.5f,
          [] (auto&, auto&) {},
          [] (auto& m, auto&) {
              // Type, frequency and Q describe which filter it is and stay fixed; the gain alone
              // fades with intensity, so at 0 a band would be flat.
              ASSERT_EQ (m.eq.smartBandCount, 2);
              EXPECT_EQ (m.eq.smartBands[0].type, 0);
              EXPECT_EQ (m.eq.smartBands[0].hz, 300.0f);
              EXPECT_FLOAT_EQ (m.eq.smartBands[0].db, -2.0f);
              EXPECT_EQ (m.eq.smartBands[0].q, 2.0f);
              EXPECT_EQ (m.eq.smartBands[1].type, 2);
              EXPECT_FLOAT_EQ (m.eq.smartBands[1].db, 1.5f);
              // The slot after the two used bands keeps its neutral gain.
              EXPECT_EQ (m.eq.smartBands[2].db, 0.0f); } },
        { "band values outside their ranges are clamped", 1.0f,
          [] (auto&, auto& c) { c.bandCount = 1; c.bands[0] = { 9, 5.0f, 40.0f, 0.01f }; },
          [] (auto& m, auto&) {
              // Type 9 becomes 2, 5 Hz becomes 20, 40 dB becomes 12 and Q 0.01 becomes 0.3.
              EXPECT_EQ (m.eq.smartBands[0].type, 2);
              EXPECT_EQ (m.eq.smartBands[0].hz, 20.0f);
              EXPECT_EQ (m.eq.smartBands[0].db, 12.0f);
              EXPECT_EQ (m.eq.smartBands[0].q, 0.3f); } },
        { "band count above 4 uses four bands", 1.0f,
          [] (auto&, auto& c) { c.bandCount = 9; },
          [] (auto& m, auto&) { EXPECT_EQ (m.eq.smartBandCount, 4); } },
        { "a negative band count uses none", 1.0f,
          [] (auto&, auto& c) { c.bandCount = -3; },
          [] (auto& m, auto&) { EXPECT_EQ (m.eq.smartBandCount, 0); } },
        { "non-finite changes leave the knobs as they are", 1.0f,
          [] (auto&, auto& c) {
              // NaN fails every comparison, so an ordinary range check can let it through; these
              // fields need handling of their own.
              const float nan = std::numeric_limits<float>::quiet_NaN();
              c.dsRange = nan; c.dynRange = { nan, nan }; c.cpThresh = nan;
              c.cpLogRatio = std::numeric_limits<float>::infinity();
              c.bands[0] = { 0, nan, nan, nan }; },
          [] (auto& m, auto& manual) {
              EXPECT_EQ (m.ds.dsRange, manual.ds.dsRange);
              EXPECT_EQ (m.eq.d1Range, manual.eq.d1Range);
              EXPECT_EQ (m.cp.cpThresh, manual.cp.cpThresh);
              // An infinite logarithm has no agreed ratio here; the rule is just that the result
              // stays finite. The same holds for the band's frequency and Q.
              EXPECT_TRUE (std::isfinite (m.cp.cpRatio));
              EXPECT_TRUE (std::isfinite (m.eq.smartBands[0].hz));
              // A gain that is not a number counts as no gain, which makes the band flat.
              EXPECT_EQ (m.eq.smartBands[0].db, 0.0f);
              EXPECT_TRUE (std::isfinite (m.eq.smartBands[0].q)); } },
    };
    return cases;
}

TEST (SmartCorrectionMerge, Cases)
{
    for (const auto& mergeCase : mergeCases())
    {
        // Adds the row's name to failure messages, since the rows share the same loop.
        SCOPED_TRACE (mergeCase.name);
        // Both inputs are created anew for each row, so changes made by one setup do not reach the
        // next.
        ParameterSnapshot manual;
        auto correction = fullCorrection();
        mergeCase.setup (manual, correction);
        // The correction goes in as the setup left it, out-of-range values included; limiting them
        // is the merge's job.
        const auto merged = smart::applySmartCorrection (manual, correction, mergeCase.intensity);
        mergeCase.check (merged, manual);
    }
}

TEST (SmartCorrectionMerge, LeavesEverythingElseManual)
{
    ParameterSnapshot manual;
    // These values are set explicitly so that a merge which rebuilt the snapshot from defaults
    // would be noticed.
    manual.inGain = 3.0f;
    manual.eq.b2Gain = -2.5f;
    manual.eq.eqHpfOn = true;
    manual.ds.dsFreq = 7200.0f;
    manual.cp.cpMakeup = 4.0f;
    // The correction contains bands and a de-esser change, yet modules that the user switched off
    // must stay off.
    manual.eqOn = false;
    manual.dsOn = false;

    const auto merged = smart::applySmartCorrection (manual, fullCorrection(), 1.0f);

    // The merge switches no module on and leaves manual EQ, gains and times alone.
    EXPECT_FALSE (merged.eqOn);
    EXPECT_FALSE (merged.dsOn);
    EXPECT_EQ (merged.inGain, 3.0f);
    EXPECT_EQ (merged.eq.b2Gain, -2.5f);
    EXPECT_TRUE (merged.eq.eqHpfOn);
    // Fields not set above are compared with the manual snapshot itself, so the test does not
    // repeat their defaults.
    EXPECT_EQ (merged.eq.eqHpf, manual.eq.eqHpf);
    EXPECT_EQ (merged.ds.dsFreq, 7200.0f);
    EXPECT_EQ (merged.cp.cpMakeup, 4.0f);
    EXPECT_EQ (merged.cp.cpAttack, manual.cp.cpAttack);
    EXPECT_EQ (merged.eq.d1Freq, manual.eq.d1Freq);
}

TEST (SmartCorrectionMerge, DefaultRecordIsInactive)
{
    // A record that nobody filled in must be harmless: inactive, with no high-pass, no bands and
    // no part in use.
    const smart::SmartCorrection c;
    EXPECT_FALSE (c.active);
    EXPECT_EQ (c.hpfHz, 0.0f);
    EXPECT_EQ (c.bandCount, 0);
    // Unused slots hold a flat filter with a valid frequency and Q, not zeros.
    for (const auto& b : c.bands)
    {
        EXPECT_EQ (b.type, 0);
        EXPECT_EQ (b.hz, 1000.0f);
        EXPECT_EQ (b.db, 0.0f);
        EXPECT_EQ (b.q, 1.0f);
    }
    EXPECT_FALSE (c.dynUsed[0] || c.dynUsed[1] || c.dsUsed || c.cpUsed);
}
} // namespace
} // namespace lirra
