#pragma once

#include "dsp/Biquad.h"
#include "dsp/DynamicBand.h"
#include "dsp/LinearRamp.h"
#include "dsp/MeterBlock.h"
#include "dsp/ParamSmoother.h"
#include "dsp/ParameterSnapshot.h"
#include "dsp/native/EqKernels.h"

#include <cstdint>

namespace lirra
{
// The equaliser section: EQ high-pass (4th-order Butterworth), smart high-pass,
// low shelf, three bells, high shelf, four smart bands, two dynamic bands and the
// EQ low-pass. Holds everything by value, so a processing chain can be copied
// (settings and running state) without allocating.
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
    enum StaticFilter { hpf1, hpf2, lowShelf, bell1, bell2, bell3, highShelf, lpf, numStaticFilters };

    // The coefficient updates of one sub-block: every filter but the dynamic bands',
    // then the bands'. Each returns whether it changed anything (a design, a glide, a
    // type); the caller clears the snap flag after both.
    bool updateFilters() noexcept;
    bool updateEveryFilter() noexcept;
    bool updateSmartBand (int k) noexcept;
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

    double sampleRate = 48000.0;
    float c16 = 0.0f;
    EqSettings settings;

    Biquad filters[numStaticFilters];
    Biquad smartHpf;
    Biquad smartBandFilters[maxSmartBands];

    LinearRamp hpfRamp, lpfRamp, smartHpfRamp;

    ParamSmoother hpfSmoother, lowShelfSmoother, bellSmoothers[3], highShelfSmoother, lpfSmoother,
                  smartHpfSmoother, smartBandSmoothers[maxSmartBands];

    std::int32_t smartTypeInUse[maxSmartBands] { 0, 0, 0, 0 };
    std::int32_t smartTypePrevious[maxSmartBands] { -1, -1, -1, -1 };
    bool smartBandResting[maxSmartBands] {}; // beyond the count, and the last update changed nothing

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

    // Which filters ran since the last flush (bits: the static filters by index, then
    // the smart high-pass, the smart bands and the body reference). A filter that did
    // not run keeps the state it was flushed to.
    enum : std::uint32_t { smartHpfBit = 1u << numStaticFilters, smartBandBit0 = smartHpfBit << 1,
                           bodyFilterBit = smartBandBit0 << maxSmartBands };
    std::uint32_t filtersRun = 0;

    // The settings of the last filter update and whether it changed nothing: the
    // same settings again would change nothing either.
    EqSettings updatedSettings;
    bool filtersResting = false;
};
} // namespace lirra
