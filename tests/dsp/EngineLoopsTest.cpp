// The engine's loops that work on several samples at once (and skip work that
// would change nothing) against the plain per-sample loops: the same samples,
// meters and queue contents bit for bit, over settings that hold, settings that
// move every few blocks, odd block sizes, other sample rates and invalid input.

#include "EngineRenders.h"
#include "dsp/StripEngine.h"
#include "dsp/WideLoops.h"
#include "support/AnalysisSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>

#if defined(__SSE2__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace
{
using namespace lirra;
using lirra::test::EngineScenario;

// Input high-pass, two bells and a high shelf, the de-esser and the compressor with makeup.
ParameterSnapshot typical()
{
    ParameterSnapshot s;
    s.inHpfOn = true;
    s.eq.b1Freq = 300.0f;
    s.eq.b1Gain = -3.0f;
    s.eq.b2Freq = 3000.0f;
    s.eq.b2Gain = 2.0f;
    s.eq.eqHighGain = 2.0f;
    s.ds.dsFreq = 6000.0f;
    s.cp.cpThresh = -20.0f;
    s.cp.cpRatio = 3.0f;
    s.cp.cpMakeup = 4.0f;
    return s;
}

// Every filter, both dynamic bands, automatic makeup, and a smart correction.
ParameterSnapshot everything()
{
    auto s = typical();
    s.eq.eqHpfOn = s.eq.eqLpfOn = true;
    s.eq.eqLowGain = -1.5f;
    s.eq.b3Gain = -2.0f;
    s.eq.d1On = s.eq.d2On = true;
    s.eq.d1Freq = 2800.0f;
    s.eq.d1Sens = 0.9f;
    s.eq.d2Freq = 7000.0f;
    s.cp.cpAuto = true;
    s.ds.dsSens = 0.8f;
    s.eq.smartHpfHz = 90.0f;
    s.eq.smartBandCount = 3;
    s.eq.smartBands[0] = { 0, 450.0f, -2.0f, 3.0f };
    s.eq.smartBands[1] = { 1, 120.0f, 1.5f, 0.7f };
    s.eq.smartBands[2] = { 2, 9000.0f, -1.0f, 0.7f };
    return s;
}

// Moves some of the settings, switches, modes and routings at random.
void shake (ParameterSnapshot& s, std::mt19937& rng)
{
    std::uniform_real_distribution<float> u (0.0f, 1.0f);
    const auto pick = [&] (float lo, float hi) { return lo + (hi - lo) * u (rng); };
    const auto coin = [&] (float p) { return u (rng) < p; };
    const auto flip = [&] (bool& b, float p) { if (coin (p)) b = ! b; };
    const auto choice = [&] (std::int32_t& c, float p) { if (coin (p)) c = static_cast<std::int32_t> (pick (0.0f, 2.99f)); };
    const auto value = [&] (float& v, float lo, float hi) { if (coin (0.2f)) v = pick (lo, hi); };
    const auto gain = [&] (float& v) { if (coin (0.2f)) v = coin (0.3f) ? 0.0f : pick (-12.0f, 12.0f); };

    value (s.inGain, -24.0f, 24.0f);
    flip (s.inPolarity, 0.1f);
    flip (s.inHpfOn, 0.2f);
    value (s.inHpf, 20.0f, 200.0f);
    choice (s.routing, 0.08f);
    choice (s.monitor, 0.08f);
    flip (s.eqOn, 0.1f);
    flip (s.dsOn, 0.1f);
    flip (s.cpOn, 0.1f);
    flip (s.eq.eqHpfOn, 0.1f);
    value (s.eq.eqHpf, 20.0f, 400.0f);
    gain (s.eq.eqLowGain);
    value (s.eq.b1Freq, 20.0f, 20000.0f);
    gain (s.eq.b1Gain);
    gain (s.eq.b2Gain);
    value (s.eq.b3Q, 0.3f, 12.0f);
    gain (s.eq.eqHighGain);
    flip (s.eq.eqLpfOn, 0.1f);
    value (s.eq.eqLpf, 2000.0f, 20000.0f);
    if (coin (0.1f))
        s.eq.smartHpfHz = coin (0.5f) ? 0.0f : pick (20.0f, 200.0f);
    if (coin (0.1f))
        s.eq.smartBandCount = static_cast<std::int32_t> (pick (0.0f, 4.99f));
    if (coin (0.2f))
        s.eq.smartBands[static_cast<size_t> (pick (0.0f, 3.99f))] = { static_cast<std::int32_t> (pick (0.0f, 2.99f)),
                                                                       pick (60.0f, 12000.0f), pick (-6.0f, 6.0f),
                                                                       pick (0.5f, 6.0f) };
    flip (s.eq.d1On, 0.1f);
    value (s.eq.d1Freq, 150.0f, 12000.0f);
    value (s.eq.d1Range, 0.0f, 24.0f);
    value (s.eq.d1Attack, 0.5f, 50.0f);
    flip (s.eq.d2On, 0.1f);
    value (s.eq.d2Q, 0.5f, 12.0f);
    value (s.eq.d2Sens, 0.0f, 1.0f);
    choice (s.ds.dsMode, 0.1f);
    value (s.ds.dsFreq, 2000.0f, 12000.0f);
    value (s.ds.dsSens, 0.0f, 1.0f);
    value (s.ds.dsRelease, 10.0f, 300.0f);
    value (s.ds.dsMix, 0.0f, 1.0f);
    choice (s.cp.cpMode, 0.1f);
    value (s.cp.cpThresh, -60.0f, 0.0f);
    value (s.cp.cpRatio, 1.0f, 10.0f);
    value (s.cp.cpKnee, 0.0f, 18.0f);
    value (s.cp.cpMakeup, -12.0f, 18.0f);
    flip (s.cp.cpAuto, 0.1f);
    value (s.cp.cpScHpf, 20.0f, 300.0f);
    value (s.cp.cpMix, 0.0f, 1.0f);
    value (s.output, -24.0f, 12.0f);
    flip (s.bypass, 0.05f);
}

struct Case
{
    const char* name;
    ParameterSnapshot settings;
    int blockSize;       // 0: random sizes 0..512
    int shakeEvery = 0;  // calls between random setting changes, 0: never
    double sampleRate = 48000.0;
    int invalidEvery = 0; // calls between a NaN or an infinity in the input, 0: never
    bool flushDenormals = false;
    double silentFrom = 0.0; // seconds into the passage from which the input is digital silence, 0: never
};

EngineScenario scenarioFor (const Case& c)
{
    lirra::test::VoicePlan plan;
    plan.sampleRate = c.sampleRate;
    plan.seconds = 4.0;
    plan.levelDb = -16.0f;
    plan.sibilantEvery = 0.9;
    plan.sibilantDb = -18.0f;
    plan.resonanceHz = 2800.0;
    plan.secondHalfDb = 6.0f;

    EngineScenario s;
    s.sampleRate = c.sampleRate;
    s.left = lirra::test::vocalPassage (plan);
    plan.seed = 19;
    s.right = lirra::test::vocalPassage (plan);

    // The filters' and followers' states die away towards nothing, where the tiny
    // values are flushed.
    if (c.silentFrom > 0.0)
        for (auto* side : { &s.left, &s.right })
            std::fill (side->begin() + static_cast<std::ptrdiff_t> (c.silentFrom * c.sampleRate), side->end(), 0.0f);

    if (c.invalidEvery > 0)
        for (size_t i = 700, k = 0; i < s.left.size(); i += static_cast<size_t> (c.invalidEvery) * 300, ++k)
            s.left[i] = k % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();

    // Each render draws the same sequence: the generators start afresh per call 0.
    auto rng = std::make_shared<std::mt19937> (5);
    auto current = std::make_shared<ParameterSnapshot> (c.settings);
    s.snapshot = [c, rng, current] (int call)
    {
        if (call == 0)
        {
            rng->seed (5);
            *current = c.settings;
        }
        if (c.shakeEvery > 0 && call % c.shakeEvery == c.shakeEvery - 1)
            shake (*current, *rng);
        return *current;
    };
    auto sizes = std::make_shared<std::mt19937> (9);
    s.blockSize = [c, sizes] (int call)
    {
        if (call == 0)
            sizes->seed (9);
        return c.blockSize > 0 ? c.blockSize : static_cast<int> ((*sizes)() % 513);
    };
    return s;
}

// Flush-to-zero and denormals-are-zero for the scope, as the processor runs the engine.
struct FlushDenormals
{
#if defined(__SSE2__) || defined(_M_X64)
    explicit FlushDenormals (bool on) : saved (_mm_getcsr()) { if (on) _mm_setcsr (saved | 0x8040); }
    ~FlushDenormals() { _mm_setcsr (saved); }
    unsigned saved;
#else
    explicit FlushDenormals (bool) {}
#endif
};

TEST (EngineLoops, GiveThePlainLoopsResultsBitForBit)
{
    ParameterSnapshot quiet;
    quiet.eqOn = quiet.dsOn = quiet.cpOn = false;

    const Case cases[] = {
        { "defaults", ParameterSnapshot {}, 512 },
        { "sections off", quiet, 512 },
        { "typical, 512", typical(), 512 },
        { "typical, 64", typical(), 64 },
        { "everything, 512", everything(), 512, 0, 48000.0, 0, true },
        { "everything, 17", everything(), 17 },
        { "everything, random blocks", everything(), 0 },
        { "everything at 96 kHz", everything(), 512, 0, 96000.0 },
        { "everything at 22.05 kHz", everything(), 100, 0, 22050.0 },
        { "typical, moving", typical(), 64, 5 },
        { "everything, moving", everything(), 0, 7, 48000.0, 0, true },
        { "defaults, moving often", ParameterSnapshot {}, 0, 2, 44100.0 },
        { "everything, moving, invalid input", everything(), 0, 11, 48000.0, 37 },
        { "typical, invalid input", typical(), 512, 0, 48000.0, 23, true },
        { "typical, falling silent", typical(), 64, 0, 48000.0, 0, false, 1.5 },
        { "everything, moving, falling silent", everything(), 0, 7, 48000.0, 0, true, 2.0 },
    };

    // The SSE2 loops, and the AVX2 loops where the processor has them.
    std::vector<bool> widths { false };
    if (wideLoops::available())
        widths.push_back (true);

    for (const auto& c : cases)
    {
        const FlushDenormals flush (c.flushDenormals);
        const auto scenario = scenarioFor (c);
        const auto plain = lirra::test::renderPlainEngine (scenario);
        for (const bool wide : widths)
        {
            wideLoops::allow (wide);
            const auto fast = lirra::test::renderEngine<StripEngine> (scenario);
            wideLoops::allow (true);
            ASSERT_EQ (fast.size(), plain.size()) << c.name;
            size_t differing = 0, first = fast.size();
            for (size_t i = 0; i < fast.size(); ++i)
            {
                if (fast[i] != plain[i])
                {
                    ++differing;
                    first = std::min (first, i);
                }
            }
            EXPECT_EQ (differing, 0u) << c.name << (wide ? " (AVX2)" : " (SSE2)") << ": first difference at value "
                                      << first << " of " << fast.size();
        }
    }
}
} // namespace
