#pragma once

namespace lirra::learn
{
// A narrow peak of the vocal's spectrum found by the measurements.
struct Resonance
{
    float hz = 0.0f;            // band centre
    float prominenceDb = 0.0f;  // mean height above the local mean
    float fraction = 0.0f;      // share of usable half-second segments, 0 ... 1
};
} // namespace lirra::learn
