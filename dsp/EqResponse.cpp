#include "dsp/EqResponse.h"

#include <algorithm>

namespace lirra
{
BiquadCoefficients smartBandCoefficients (double fs, int type, double hz, double gainDb, double q) noexcept
{
    switch (type)
    {
        case 1: return design::lowShelf (fs, hz, gainDb, design::butterworthQ);
        case 2: return design::highShelf (fs, hz, gainDb, design::butterworthQ);
        default: return design::bell (fs, hz, q, gainDb);
    }
}

double manualEqResponseDb (const EqSettings& s, double hz, double fs) noexcept
{
    double db = 0.0;

    if (s.eqHpfOn)
    {
        db += magnitudeDb (design::highPass (fs, s.eqHpf, eqHpfStage1Q), hz, fs);
        db += magnitudeDb (design::highPass (fs, s.eqHpf, eqHpfStage2Q), hz, fs);
    }

    db += magnitudeDb (design::lowShelf (fs, s.eqLowFreq, s.eqLowGain), hz, fs);
    db += magnitudeDb (design::bell (fs, s.b1Freq, s.b1Q, s.b1Gain), hz, fs);
    db += magnitudeDb (design::bell (fs, s.b2Freq, s.b2Q, s.b2Gain), hz, fs);
    db += magnitudeDb (design::bell (fs, s.b3Freq, s.b3Q, s.b3Gain), hz, fs);
    db += magnitudeDb (design::highShelf (fs, s.eqHighFreq, s.eqHighGain), hz, fs);

    if (s.eqLpfOn)
        db += magnitudeDb (design::lowPass (fs, s.eqLpf, design::butterworthQ), hz, fs);

    return db;
}

double smartEqResponseDb (const EqSettings& s, double hz, double fs) noexcept
{
    double db = 0.0;

    if (s.smartHpfHz > 0.0f)
        db += magnitudeDb (design::highPass (fs, static_cast<double> (std::max (s.smartHpfHz, smartHpfFloorHz)),
                                             design::butterworthQ), hz, fs);

    const int count = std::clamp (static_cast<int> (s.smartBandCount), 0, maxSmartBands);
    for (int k = 0; k < count; ++k)
    {
        const auto& band = s.smartBands[static_cast<size_t> (k)];
        db += magnitudeDb (smartBandCoefficients (fs, band.type, band.hz, band.db, band.q), hz, fs);
    }

    return db;
}

double dynamicBandResponseDb (const EqSettings& s, float reduction1Db, float reduction2Db,
                              double hz, double fs) noexcept
{
    double db = 0.0;

    if (s.d1On && reduction1Db > 0.0f)
        db += magnitudeDb (design::bell (fs, s.d1Freq, s.d1Q, -reduction1Db), hz, fs);

    if (s.d2On && reduction2Db > 0.0f)
        db += magnitudeDb (design::bell (fs, s.d2Freq, s.d2Q, -reduction2Db), hz, fs);

    return db;
}
} // namespace lirra
