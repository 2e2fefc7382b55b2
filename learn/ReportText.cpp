/*
 * Formats numbers with their units and builds from them the multi-line summary of a
 * recommendation's measurements. The summary measures nothing itself; it prints the stored values,
 * leaving out pitch and sibilant details when there are none.
 */
#include "learn/ReportText.h"

#include "learn/Recommendation.h"

#include <cmath>

namespace lirra::learn
{
juce::String fixed (double value, int decimals)
{
    // juce::String formats through the classic locale, so a host's locale cannot
    // turn the decimal point into a comma.
    return juce::String (value, decimals);
}

juce::String rounded (double value)
{
    return juce::String (static_cast<juce::int64> (std::llround (value)));
}

juce::String formatDb (double db)
{
    return (db > 0.0 ? "+" : "") + fixed (db, 1) + " dB";
}

juce::String formatHz (double hz)
{
    // The decimals drop from 10 kHz up to keep about three significant digits: 2500 gives 2.50 kHz
    // and 12000 gives 12.0 kHz.
    if (hz >= 1000.0)
        return fixed (hz / 1000.0, hz < 10000.0 ? 2 : 1) + " kHz";
    return rounded (hz) + " Hz";
}

juce::String summaryText (const Recommendation& recommendation)
{
    const auto& m = recommendation.measurements;
    juce::StringArray lines;

    lines.add ("Analysed " + fixed (m.analysedSeconds, 1) + " s, voice present " + fixed (m.activeSeconds, 1) + " s");
    lines.add ("Level " + fixed (m.rmsDb, 1) + " dBFS RMS, peak " + fixed (m.peakDb, 1) + " dBFS, crest "
               + fixed (m.crestDb, 1) + " dB");
    lines.add ("400 ms levels L10 / L50 / L90: " + fixed (m.l10Db, 1) + " / " + fixed (m.l50Db, 1) + " / "
               + fixed (m.l90Db, 1) + " dBFS, spread " + fixed (m.l90Db - m.l10Db, 1) + " dB, SD "
               + fixed (m.sdDb, 1) + " dB");
    lines.add ("Noise floor about " + fixed (m.noiseFloorDb, 1) + " dBFS");

    // A median of 0 means no pitch to report, so the whole line is dropped.
    if (m.pitchMedianHz > 0.0f)
        lines.add ("Pitch about " + formatHz (m.pitchLowHz) + " (low) / " + formatHz (m.pitchMedianHz) + " (median)");

    auto sibilants = "Sibilant events " + juce::String (m.sibilantEvents) + " (" + rounded (m.sibilantsPerMinute) + "/min)";
    // Centre and level describe the sibilants found; with none, only the count and rate are shown.
    if (m.sibilantEvents >= 1)
        sibilants << ", around " << formatHz (m.sibilantCentreHz) << ", " << formatDb (m.sibilantVsVowelsDb) << " vs vowels";
    lines.add (sibilants);

    // This chooses only the label. The deviations are printed as they stand, so they must already
    // be taken against the reference named here.
    const auto reference = recommendation.referenceName.isEmpty() ? juce::String ("reference")
                                                                  : recommendation.referenceName;
    lines.add ("Balance vs " + reference + ": low " + formatDb (m.balanceLow) + ", low-mid " + formatDb (m.balanceLowMid)
               + ", 2.5-5k " + formatDb (m.balanceUpperMid) + ", 5-10k " + formatDb (m.balanceHigh));

    return lines.joinIntoString ("\n");
}
} // namespace lirra::learn
