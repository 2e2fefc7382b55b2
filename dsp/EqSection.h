#pragma once

#include "dsp/Biquad.h"
#include "dsp/DynamicBand.h"
#include "dsp/EqFilterFlush.h"
#include "dsp/EqFilterUpdate.h"
#include "dsp/EqFilters.h"
#include "dsp/MeterBlock.h"
#include "dsp/ParameterSnapshot.h"
#include "dsp/native/EqKernels.h"

#include <cstdint>

namespace lirra
{
// The equaliser section: EQ high-pass (4th-order Butterworth), smart high-pass,
// low shelf, three bells, high shelf, four smart bands, two dynamic bands and the
// EQ low-pass. Holds everything by value, so a processing chain can be copied
// (settings and running state) without allocating.
//
// Here: the order of the filters, the sub-blocks and the dynamic bands. The other
// filters' coefficient updates are EqFilterUpdate's, a run's stage list is
// EqFilterPass, the kernels that run it are in native/EqKernels.h, and the chunk
// end's flush is EqFilterFlush's.
class EqSection
{
public:
    static constexpr int subBlock = 16; // coefficient update interval in samples

    void prepare (double sampleRate) noexcept;

    // Clears every filter state and the dynamic bands' detectors; the next update
    // designs all filters at their targets.
    void reset() noexcept;

    void setSettings (const EqSettings& newSettings) noexcept { settings = newSettings; }
    const EqSettings& getSettings() const noexcept { return settings; }

    // Processes n (at most 512) samples in place. Publishes its meters when
    // `meters` is not null (the live chain only).
    void process (float* left, float* right, int n, MeterBlock* meters) noexcept;

    // Dynamic band 0 or 1: its current cut in dB (positive), for the editor's curve.
    float dynamicReduction (int band) const noexcept { return dynamic[band == 0 ? 0 : 1].getReduction(); }
    const DynamicBand& dynamicBand (int band) const noexcept { return dynamic[band == 0 ? 0 : 1]; }

private:
    // The dynamic bands' coefficient update of one sub-block (after the other
    // filters'); whether it changed anything. The caller clears the snap flag after both.
    bool updateBands() noexcept;
    // The band's sub-block start; whether it is active.
    bool beginBand (int k) noexcept
    {
        if (bandResting[k])
            return false;
        const bool active = dynamic[k].beginSubBlock (dynamicSettings[k]);
        if (bandQuiet[k] && (active || ! dynamic[k].isClear()))
            bandQuiet[k] = false;
        return active;
    }

    void detect (const float* left, const float* right, int count, bool active0, bool active1) noexcept;
    void detectMono (const float* mono, int count, bool active0, bool active1) noexcept;

    // The filter pass in the section's order: the filters before the dynamic bands,
    // the bands, the filters after them; or one of the three parts.
    enum class Filters { all, beforeBands, bands, afterBands };
    void filter (float* left, float* right, int count, bool active0, bool active1,
                 Filters which = Filters::all) noexcept;

    // While only the dynamic bands move: the filters around them over the whole run.
    void processAroundBands (float* left, float* right, int n, bool active0, bool active1) noexcept;
    void finishBlock() noexcept;

    // The instruction set's filter pass, chosen at prepare (until then the plain
    // one, which gives the same result).
    native::eq::Pass runPass = native::eq::plain::pass;

    float c16 = 0.0f;
    EqSettings settings;

    EqFilters bank;
    EqFilterUpdate filterUpdate;
    EqFilterFlush flush;

    DynamicBand dynamic[2];
    DynamicBandSettings dynamicSettings[2];
    Biquad bodyFilter; // the dynamic bands' body reference
    float bodyPower = 0.0f;
    DynamicFollowers followers;

    bool snapAll = true;

    // A dynamic band that is off and clear, whose every update, sub-block start and
    // chunk end of a whole chunk changed nothing (its state flushed at that chunk's
    // end) rests: with the same settings, bit for bit, they would change nothing
    // again, so they are skipped. bandQuiet gathers this chunk's evidence.
    bool bandResting[2] {}, bandQuiet[2] {};
    DynamicBandSettings restingSettings[2];
};
} // namespace lirra
