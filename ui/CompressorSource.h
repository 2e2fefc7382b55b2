#pragma once

#include "dsp/ParameterSnapshot.h"

namespace lirra::ui
{
// What the compressor's curve and envelope show of it, read when they paint.
class CompressorSource
{
public:
    // The settings as the user hears them (the smart layer laid on at its intensity).
    struct Heard
    {
        CompressorSettings cp;
        bool cpOn = true;
    };

    virtual ~CompressorSource() = default;

    virtual Heard heardCompressor() const = 0;
    // The settings as the knobs set them, without the smart layer.
    virtual CompressorSettings manualCompressor() const = 0;
};
} // namespace lirra::ui
