#pragma once

#include "dsp/FilterDesign.h"
#include "dsp/ParameterSnapshot.h"
#include "dsp/ResponseSections.h"

namespace lirra
{
// Stage Qs of the EQ high-pass, a 4th-order Butterworth: 1 / (2 cos(pi/8)), 1 / (2 cos(3pi/8)).
inline constexpr double eqHpfStage1Q = 0.5411961;
inline constexpr double eqHpfStage2Q = 1.30656296;

// Magnitude responses of the equaliser in dB for the editor's curves. The filters
// are designed straight from the settings, without the section's smoothing.

// EQ high-pass (when on), low shelf, three bells, high shelf, EQ low-pass (when on).
double manualEqResponseDb (const EqSettings& settings, double hz, double fs) noexcept;

// Smart high-pass (when set) and the smart bands in use.
double smartEqResponseDb (const EqSettings& settings, double hz, double fs) noexcept;

// The dynamic bands cutting by the given reductions (positive dB); a band that is
// off or does not cut contributes nothing.
double dynamicBandResponseDb (const EqSettings& settings, float reduction1Db, float reduction2Db,
                              double hz, double fs) noexcept;

// The same chains designed once, for evaluating many frequencies.
ResponseSections manualEqSections (const EqSettings& settings, double fs) noexcept;
ResponseSections smartEqSections (const EqSettings& settings, double fs) noexcept;
ResponseSections dynamicBandSections (const EqSettings& settings, float reduction1Db, float reduction2Db,
                                      double fs) noexcept;

// Design of one smart band: type 1 low shelf, 2 high shelf, anything else a bell.
BiquadCoefficients smartBandCoefficients (double fs, int type, double hz, double gainDb, double q) noexcept;
} // namespace lirra
