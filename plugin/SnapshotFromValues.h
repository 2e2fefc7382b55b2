/*
 * Maps plain parameter values onto one ParameterSnapshot, reading each through the callable the
 * caller passes. Gains, frequencies, times and the like are copied unchanged; switches, choices
 * and percentages go through the three small lambdas at the top. The values are read one after
 * another, so the snapshot is only as consistent as the source behind the callable.
 */
#pragma once

#include "dsp/ParameterSnapshot.h"
#include "plugin/ParameterLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lirra
{
// The manual snapshot from plain parameter values: `value (param::Index)` gives each
// one (the processor's live values, or a copy of them for a render).
template <typename Value>
ParameterSnapshot snapshotFromValues (const Value& value) noexcept
{
    const auto choiceIndex = [] (float v) noexcept
    {
        // Rounds before clamping, so 1.6 becomes 2 and 0.4 becomes 0. A choice with a fourth entry
        // would need a wider limit here, since index 3 comes out as 2.
        return std::clamp (static_cast<std::int32_t> (std::lround (v)), 0, 2);
    };

    using namespace param;
    // Exactly 0.5 counts as on, 0.49 as off; a NaN fails the comparison and reads as off.
    const auto on = [&value] (Index i) { return value (i) >= 0.5f; };
    // 35 becomes 0.35. Nothing is clamped, so a value above 100 gives a fraction above 1.
    const auto fraction = [&value] (Index i) { return value (i) * 0.01f; };

    ParameterSnapshot s;
    // The name on the right is the index from param, not the snapshot member; a local variable of
    // the same name would hide it.
    s.inGain = value (inGain);
    s.inPolarity = on (inPolarity);
    s.inHpfOn = on (inHpfOn);
    s.inHpf = value (inHpf);
    s.routing = choiceIndex (value (routing));
    s.monitor = choiceIndex (value (monitor));
    s.eqOn = on (eqOn);
    s.dsOn = on (dsOn);
    s.cpOn = on (cpOn);

    auto& e = s.eq;
    e.eqHpfOn = on (eqHpfOn);
    e.eqHpf = value (eqHpf);
    e.eqLowFreq = value (eqLowFreq);
    e.eqLowGain = value (eqLowGain);
    e.b1Freq = value (b1Freq);
    e.b2Freq = value (b2Freq);
    e.b3Freq = value (b3Freq);
    e.b1Gain = value (b1Gain);
    e.b2Gain = value (b2Gain);
    e.b3Gain = value (b3Gain);
    e.b1Q = value (b1Q);
    e.b2Q = value (b2Q);
    e.b3Q = value (b3Q);
    e.eqHighFreq = value (eqHighFreq);
    e.eqHighGain = value (eqHighGain);
    e.eqLpfOn = on (eqLpfOn);
    e.eqLpf = value (eqLpf);
    e.d1On = on (d1On);
    e.d1Freq = value (d1Freq);
    e.d1Q = value (d1Q);
    e.d1Range = value (d1Range);
    e.d1Sens = fraction (d1Sens);
    e.d1Attack = value (d1Attack);
    e.d1Release = value (d1Release);
    e.d2On = on (d2On);
    e.d2Freq = value (d2Freq);
    e.d2Q = value (d2Q);
    e.d2Range = value (d2Range);
    e.d2Sens = fraction (d2Sens);
    e.d2Attack = value (d2Attack);
    e.d2Release = value (d2Release);

    auto& d = s.ds;
    d.dsMode = choiceIndex (value (dsMode));
    d.dsFreq = value (dsFreq);
    d.dsSens = fraction (dsSens);
    d.dsRange = value (dsRange);
    d.dsAttack = value (dsAttack);
    d.dsRelease = value (dsRelease);
    d.dsMix = fraction (dsMix);

    auto& c = s.cp;
    c.cpMode = choiceIndex (value (cpMode));
    c.cpThresh = value (cpThresh);
    c.cpRatio = value (cpRatio);
    c.cpAttack = value (cpAttack);
    c.cpRelease = value (cpRelease);
    c.cpKnee = value (cpKnee);
    c.cpMakeup = value (cpMakeup);
    c.cpAuto = on (cpAuto);
    c.cpScHpf = value (cpScHpf);
    c.cpMix = fraction (cpMix);

    s.output = value (output);
    s.bypass = on (bypass);
    return s;
}
} // namespace lirra
