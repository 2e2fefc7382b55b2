/*
 * Turns equaliser settings into chains of biquad designs and reads their combined level in dB at a
 * given frequency. Each Sections function builds its chain from scratch, and the matching
 * ResponseDb function designs that chain and evaluates it at one frequency. Nothing is kept
 * between calls, so a result depends on the arguments alone.
 */
#include "dsp/EqResponse.h"

#include <algorithm>

namespace lirra
{
static_assert (ResponseSections::capacity >= 8 && ResponseSections::capacity >= 1 + maxSmartBands,
               "room for the longest chain: two high-pass stages, five bands and the low-pass");

// EqSection designs its smart bands through this function too, so the curve and the audio agree on
// what a type means. Both shelves ignore q.
BiquadCoefficients smartBandCoefficients (double fs, int type, double hz, double gainDb, double q) noexcept
{
    switch (type)
    {
        case 1: return design::lowShelf (fs, hz, gainDb, design::butterworthQ);
        case 2: return design::highShelf (fs, hz, gainDb, design::butterworthQ);
        // The bell takes q before the gain, the shelves the gain before q; swapped doubles would
        // still compile.
        default: return design::bell (fs, hz, q, gainDb);
    }
}

ResponseSections manualEqSections (const EqSettings& s, double fs) noexcept
{
    ResponseSections chain;

    if (s.eqHpfOn)
    {
        // At the corner the two stage Qs multiply to 0.5412 * 1.3066 = 0.7071, about -3 dB, so
        // both stages must share one frequency.
        chain.add (design::highPass (fs, s.eqHpf, eqHpfStage1Q));
        chain.add (design::highPass (fs, s.eqHpf, eqHpfStage2Q));
    }

    chain.add (design::lowShelf (fs, s.eqLowFreq, s.eqLowGain));
    chain.add (design::bell (fs, s.b1Freq, s.b1Q, s.b1Gain));
    chain.add (design::bell (fs, s.b2Freq, s.b2Q, s.b2Gain));
    chain.add (design::bell (fs, s.b3Freq, s.b3Q, s.b3Gain));
    chain.add (design::highShelf (fs, s.eqHighFreq, s.eqHighGain));

    if (s.eqLpfOn)
        chain.add (design::lowPass (fs, s.eqLpf, design::butterworthQ));

    return chain;
}

ResponseSections smartEqSections (const EqSettings& s, double fs) noexcept
{
    ResponseSections chain;

    // Zero or below means off; a positive value under the floor is raised to it, as in EqSection.
    if (s.smartHpfHz > 0.0f)
        chain.add (design::highPass (fs, static_cast<double> (std::max (s.smartHpfHz, smartHpfFloorHz)),
                                     design::butterworthQ));

    // Keeps the index inside smartBands and the chain within its capacity: a count of -1 gives no
    // bands.
    const int count = std::clamp (static_cast<int> (s.smartBandCount), 0, maxSmartBands);
    for (int k = 0; k < count; ++k)
    {
        const auto& band = s.smartBands[static_cast<size_t> (k)];
        chain.add (smartBandCoefficients (fs, band.type, band.hz, band.db, band.q));
    }

    return chain;
}

ResponseSections dynamicBandSections (const EqSettings& s, float reduction1Db, float reduction2Db, double fs) noexcept
{
    ResponseSections chain;

    // A reduction of 6 dB becomes a bell of -6 dB; zero or negative reductions add no section.
    if (s.d1On && reduction1Db > 0.0f)
        chain.add (design::bell (fs, s.d1Freq, s.d1Q, -reduction1Db));

    if (s.d2On && reduction2Db > 0.0f)
        chain.add (design::bell (fs, s.d2Freq, s.d2Q, -reduction2Db));

    return chain;
}

// Designs up to eight filters on every call.
double manualEqResponseDb (const EqSettings& s, double hz, double fs) noexcept
{
    return manualEqSections (s, fs).responseDb (hz, fs);
}

double smartEqResponseDb (const EqSettings& s, double hz, double fs) noexcept
{
    return smartEqSections (s, fs).responseDb (hz, fs);
}

double dynamicBandResponseDb (const EqSettings& s, float reduction1Db, float reduction2Db,
                              double hz, double fs) noexcept
{
    return dynamicBandSections (s, reduction1Db, reduction2Db, fs).responseDb (hz, fs);
}
} // namespace lirra
