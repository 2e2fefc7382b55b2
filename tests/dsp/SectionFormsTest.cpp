// The de-esser's and the compressor's SSE2 and AVX2 runs, each chosen at prepare,
// against their plain per-sample build: every sample, band sample and meter value
// bit for bit, over chunks of every remainder and a change of settings midway.

#include "DeEsserSignals.h"
#include "SectionForms.h"
#include "dsp/Compressor.h"
#include "dsp/DeEsser.h"
#include "dsp/WideLoops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace lirra;

// The lanes each width runs: SSE2, and AVX2 where the processor has it.
std::vector<bool> widths()
{
    std::vector<bool> w { false };
    if (wideLoops::available())
        w.push_back (true);
    return w;
}

// Index of the first value whose bits differ, or -1.
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return static_cast<long> (i);
    return -1;
}

struct Voice
{
    std::vector<float> left, right;
};

// A vowel with sibilant bursts after a warm-up that lets the de-esser's baseline
// settle: loud ones, and faint ones whose weights fall between 0 and 1, then a tail
// in which the cut dies away; early on a quiet passage near the compressor's
// automatic makeup gate. The right channel quieter and a little different.
Voice voice (double sampleRate)
{
    using namespace lirra::test::deess;
    const auto at = [&] (double seconds) { return static_cast<int> (seconds * sampleRate); };
    const int n = at (7.0);
    const auto hiss = sibilance (n, 1.0f);
    auto mono = withBurst (vowel (n, 0.3f), scaled (hiss, 0.5f), at (5.0), at (5.3));
    for (int k = 0; k < 4; ++k)
        mono = withBurst (mono, scaled (hiss, 0.03f * static_cast<float> (k + 1)), at (5.5 + 0.2 * k), at (5.6 + 0.2 * k));
    mono = withBurst (mono, scaled (hiss, 0.35f), at (6.3), at (6.45));
    for (int i = at (1.0); i < at (2.0); ++i) // a quiet passage, about -46 dB
        mono[static_cast<size_t> (i)] *= 0.02f;
    Voice v { mono, scaled (mono, 0.7f) };
    for (size_t i = 0; i < v.right.size(); i += 97)
        v.right[i] += 0.01f;
    return v;
}

struct FormGuard
{
    explicit FormGuard (bool wide) { wideLoops::allow (wide); }
    ~FormGuard() { wideLoops::allow (true); }
};

TEST (SectionForms, DeEsserRunsMatchThePlainLoops)
{
    struct Case
    {
        const char* name;
        DeEsserSettings first, second;
        double sampleRate;
    };
    DeEsserSettings soft, natural, focused, busy;
    soft.dsMode = 0;
    focused.dsMode = 2;
    focused.dsSens = 0.9f;
    focused.dsRange = 12.0f;
    busy.dsFreq = 5200.0f;
    busy.dsSens = 0.9f;
    busy.dsMix = 0.6f;
    busy.dsAttack = 0.02f;
    busy.dsRelease = 20.0f;
    const Case cases[] = {
        { "soft to focused", soft, focused, 48000.0 },
        { "natural to soft", natural, soft, 44100.0 },
        { "focused, then a lower band, half mixed", focused, busy, 96000.0 },
    };

    for (const auto& c : cases)
    {
        const auto x = voice (c.sampleRate);
        const auto plain = test::runPlainDeEsserInChunks (c.first, c.second, x.left, x.right, c.sampleRate);
        for (const bool wide : widths())
        {
            const FormGuard form (wide);
            const auto fast = test::runDeEsserInChunks<DeEsser> (c.first, c.second, x.left, x.right, c.sampleRate);
            EXPECT_EQ (firstDifference (fast, plain), -1) << c.name << (wide ? " (AVX2)" : " (SSE2)");
        }
    }
}

TEST (SectionForms, CompressorRunsMatchThePlainLoops)
{
    struct Case
    {
        const char* name;
        CompressorSettings first, second;
        double sampleRate;
    };
    CompressorSettings intimate, balanced, forward;
    intimate.cpThresh = -30.0f;
    intimate.cpRatio = 4.0f;
    balanced.cpMode = 1;
    balanced.cpAuto = true;
    balanced.cpMix = 0.5f;
    forward.cpMode = 2;
    forward.cpKnee = 0.0f;
    forward.cpMakeup = 3.0f;
    forward.cpRelease = 40.0f;
    const Case cases[] = {
        { "intimate to balanced with auto makeup", intimate, balanced, 48000.0 },
        { "balanced to forward, hard knee", balanced, forward, 44100.0 },
        { "forward to intimate", forward, intimate, 96000.0 },
    };

    for (const auto& c : cases)
    {
        const auto x = voice (c.sampleRate);
        const auto plain = test::runPlainCompressorInChunks (c.first, c.second, x.left, x.right, c.sampleRate);
        for (const bool wide : widths())
        {
            const FormGuard form (wide);
            const auto fast = test::runCompressorInChunks<Compressor> (c.first, c.second, x.left, x.right, c.sampleRate);
            EXPECT_EQ (firstDifference (fast, plain), -1) << c.name << (wide ? " (AVX2)" : " (SSE2)");
        }
    }
}
} // namespace
