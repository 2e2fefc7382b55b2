#pragma once

namespace lirra::learn
{
// What one analysis frame of a Learn capture is reduced to.
struct FrameFeatures
{
    float levelDb = -200.0f;   // RMS level of the unwindowed frame, dBFS
    float peak = 0.0f;         // largest absolute sample, linear
    float hiLoDb = 0.0f;       // energy above 4 kHz against 150 Hz ... 2 kHz
    float flatness = 0.0f;     // spectral flatness from 4 kHz to where the spectrum ends, 0 ... 1
    float clarity = 0.0f;      // height of the pitch peak of the normalised autocorrelation
    float pitchHz = 0.0f;      // fundamental, 0 when none
    float sibCentreHz = 0.0f;  // centre of the loudest band within 3 ... 12 kHz, 0 when none
};
} // namespace lirra::learn
