#pragma once

#include "tests/support/ScratchFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lirra::fuzz
{
// A broken invariant is a finding: say which, then abort so libFuzzer keeps the input.
[[noreturn]] inline void fail (const char* what)
{
    std::fprintf (stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

inline void require (bool condition, const char* what)
{
    if (! condition)
        fail (what);
}

// What a host may always receive: finite samples within the engine's +-8 limit.
inline bool isSafeOutput (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample (ch, i);
            if (! std::isfinite (x) || std::abs (x) > 8.0f)
                return false;
        }
    return true;
}

// A deterministic test signal: a loud tone with some noise, so every stage works.
inline void fillSignal (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (1234);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.6f * std::sin (0.07f * static_cast<float> (i))
                                         + 0.2f * (random.nextFloat() - 0.5f));
}

// A folder of this process's own under the temporary folder, removed at exit.
struct ScratchFolder : test::ScratchFolder
{
    ScratchFolder() : test::ScratchFolder ("lirra-fuzz-") {}
};
} // namespace lirra::fuzz
