/*
 * Turns the loudness measured after the proposals into an Output gain proposal, with a warning
 * when the true peak would pass the ceiling. The two steps meet in the Recommendation:
 * measureLoudnessAgain only refreshes the figures, so proposeOutputGain has to follow before gain
 * and texts match them. Proposing can be repeated, since it first takes out what an earlier call
 * left.
 */
#include "learn/LoudnessProposal.h"

#include "learn/AppliedLoudness.h"
#include "learn/ReportText.h"

#include <algorithm>
#include <cmath>

namespace lirra::learn
{
std::optional<double> validLoudnessTarget (double lufs) noexcept
{
    if (std::isfinite (lufs) && lufs >= lowestLoudnessTarget && lufs <= highestLoudnessTarget)
        return lufs;
    return std::nullopt;
}

juce::String loudnessTargetText (double lufs)
{
    const double whole = std::round (lufs);
    // -15.97 lies within 0.05 of -16 and prints as whole; -18.5 keeps its decimal.
    return std::abs (lufs - whole) < 0.05 ? rounded (whole) : fixed (lufs, 1);
}

bool measureLoudnessAgain (Recommendation& r)
{
    if (! r.ok || r.afterApply == nullptr || r.capture == nullptr || r.capture->empty())
        return false;
    const auto after = r.afterApply->measure (r, r.capture->data(), r.capture->size(), r.captureRate);
    r.loudnessMeasured = after.measured;
    r.loudnessAfterLufs = after.integratedLufs;
    r.truePeakAfterDb = after.truePeakDb;
    return true;
}

void proposeOutputGain (Recommendation& r, const LoudnessGoal& goal)
{
    // The warning is always the end of the note.
    if (r.loudnessWarning.isNotEmpty() && r.note.endsWith (r.loudnessWarning))
        r.note = r.note.dropLastCharacters (r.loudnessWarning.length()).trimEnd();
    r.loudnessWarning.clear();

    // Read before the erase below, so an excluded proposal stays excluded when it is replaced;
    // without one it starts included.
    bool included = true;
    for (const auto& p : r.proposals)
        if (p.kind == ProposalKind::OutputGain)
            included = p.included;

    r.proposals.erase (std::remove_if (r.proposals.begin(), r.proposals.end(),
                                       [] (const Proposal& p) { return p.kind == ProposalKind::OutputGain; }),
                       r.proposals.end());
    r.outputGainDb = 0.0f;

    const auto target = goal.targetLufs ? validLoudnessTarget (*goal.targetLufs) : std::nullopt;
    // Leaving here keeps the removal above: no proposal, no warning and a gain of 0 dB.
    if (! r.ok || ! r.loudnessMeasured || ! target || ! std::isfinite (r.loudnessAfterLufs))
        return;

    // For a target of -14 and a measured -30 LUFS, wanted is 16 dB; the default range clamps it to
    // 12, and the reason reports 4.0 LU short.
    const double wanted = *target - r.loudnessAfterLufs;
    const double gain = std::clamp (wanted, static_cast<double> (goal.minGainDb), static_cast<double> (goal.maxGainDb));
    // The knob moves in tenths of a dB.
    r.outputGainDb = static_cast<float> (std::round (gain * 10.0) / 10.0);

    const auto targetText = loudnessTargetText (*target);
    const double peakAfter = r.truePeakAfterDb + r.outputGainDb;
    const bool overCeiling = peakAfter > goal.ceilingDb;

    Proposal p;
    p.kind = ProposalKind::OutputGain;
    p.included = included;
    p.title = "Output gain " + formatDb (r.outputGainDb) + " to " + targetText + " LUFS";
    p.detail = "then about " + fixed (r.loudnessAfterLufs + r.outputGainDb, 1) + " LUFS, true peak "
               + fixed (peakAfter, 1) + " dBTP";
    if (overCeiling)
        p.detail << ", over the " << fixed (goal.ceilingDb, 1) << " dBTP ceiling";
    p.reason = "After the proposals: " + fixed (r.loudnessAfterLufs, 1) + " LUFS integrated, true peak "
               + fixed (r.truePeakAfterDb, 1) + " dBTP at Output 0 dB";
    // Compared with the gain before rounding to tenths, so only the clamp can trigger this.
    if (std::abs (wanted - gain) > 0.05)
        p.reason << "; the knob stops at " << formatDb (gain) << ", " << fixed (std::abs (wanted - gain), 1) << " LU short";
    p.reason << " (estimate)";
    r.proposals.push_back (p);

    if (overCeiling)
    {
        r.loudnessWarning << "At " << targetText << " LUFS the true peak would reach " << fixed (peakAfter, 1) << " dBTP, over the "
               << fixed (goal.ceilingDb, 1) << " dBTP ceiling: nothing in the chain limits peaks, so lower the target "
               << "or limit after LIRRA.";
        if (r.note.isNotEmpty())
            r.note << " ";
        // Has to stay last in the note, or the next call would not find it to strip.
        r.note << r.loudnessWarning;
    }
}
} // namespace lirra::learn
