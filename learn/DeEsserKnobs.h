#pragma once

namespace lirra::learn
{
// The de-esser as its knobs stand when Learn starts listening: the rules propose
// relaxing a running de-esser that the recording gives too little to cut.
struct DeEsserKnobs
{
    bool on = false;
    int mode = 1;
    float freq = 6500.0f;   // Hz
    float sens = 0.5f;      // fraction
    float range = 6.0f;     // dB
    float attack = 1.0f;    // ms
    float release = 80.0f;  // ms
};
} // namespace lirra::learn
