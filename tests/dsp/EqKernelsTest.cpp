// Each instruction set's form of the equaliser's filter pass against the plain
// form, bit for bit: outputs and filter states over runs of the lengths and stage
// lists the section passes them.

#include "dsp/BlockOps.h"
#include "dsp/FilterDesign.h"
#include "dsp/WideLoops.h"
#include "dsp/native/EqKernels.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace lirra;
namespace eq = lirra::native::eq;

constexpr double fs = 48000.0;

struct Kernel
{
    const char* name;
    eq::Pass pass;
};

std::vector<Kernel> fastKernels()
{
    std::vector<Kernel> kernels;
#if LIRRA_SSE2_LOOPS
    kernels.push_back ({ "SSE2", eq::sse2::pass });
#endif
    if (wideLoops::available())
        kernels.push_back ({ "AVX2", eq::avx2::pass });
    return kernels;
}

// A stage list: `stages` stages, the first of them (when `pairFirst`) two filters
// in series; stage `perSampleStage` mixed by a ramp per sample, stage
// `steadyStage` by a steady mix (each -1 for none).
struct Case
{
    const char* name;
    int stages;
    bool pairFirst;
    int perSampleStage, steadyStage;
    std::vector<int> runs; // lengths, one after another
};

// Filters of every kind the section runs, with a state already moving.
std::vector<Biquad> filtersFor (int count)
{
    std::vector<Biquad> filters (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
    {
        auto& f = filters[static_cast<size_t> (i)];
        const double hz = 80.0 * std::pow (1.3, i);
        switch (i % 3)
        {
            case 0: f.setCoefficients (design::highPass (fs, hz, 0.7)); break;
            case 1: f.setCoefficients (design::bell (fs, hz, 1.2, i % 2 == 0 ? 4.0 : -5.0)); break;
            default: f.setCoefficients (design::lowShelf (fs, hz, 3.0, 0.7071)); break;
        }
        f.s1[0] = 0.01 * i;
        f.s1[1] = -0.02 * i;
        f.s2[0] = 0.003 * i;
        f.s2[1] = 0.001;
    }
    return filters;
}

struct Run
{
    std::vector<Biquad> filters;
    std::vector<float> left, right;
};

// The case's runs through `pass`, each after the last, on copies of the filters.
Run render (const Case& c, eq::Pass pass)
{
    const int numFilters = c.stages + (c.pairFirst ? 1 : 0);
    Run out { filtersFor (numFilters), {}, {} };
    out.left = test::whiteNoise (4096, 0.5f, 7);
    out.right = test::whiteNoise (4096, 0.5f, 8);

    float ramp[eq::maxMixRun];
    size_t at = 0;
    for (const int n : c.runs)
    {
        // A ramp that starts out, crosses 0 and rises: samples at 0 skip the stage.
        for (int i = 0; i < n && i < eq::maxMixRun; ++i)
            ramp[i] = std::max (0.0f, static_cast<float> (i - 2) / 8.0f);

        eq::Stage stages[eq::maxStages];
        int f = 0;
        for (int k = 0; k < c.stages; ++k)
        {
            Biquad* first = &out.filters[static_cast<size_t> (f++)];
            Biquad* second = k == 0 && c.pairFirst ? &out.filters[static_cast<size_t> (f++)] : nullptr;
            // Two filters in series are mixed in, as the section's pass filters are.
            stages[k] = { first, second, nullptr, 1.0f, second != nullptr };
            if (k == c.perSampleStage)
                stages[k] = { first, second, ramp, 0.0f, true };
            else if (k == c.steadyStage)
                stages[k] = { first, second, nullptr, 0.37f, true };
        }
        pass (stages, c.stages, c.perSampleStage >= 0, out.left.data() + at, out.right.data() + at, n);
        at += static_cast<size_t> (n);
    }
    out.left.resize (at);
    out.right.resize (at);
    return out;
}

TEST (EqKernels, GiveThePlainPassResultsBitForBit)
{
    // Every remainder by four and by two, below and above the lengths the forms switch at.
    const std::vector<int> longRuns { 512, 1, 2, 3, 4, 5, 6, 15, 16, 17, 18, 63, 64, 65, 66, 100, 255, 512 };
    const std::vector<int> shortRuns { 16, 1, 2, 3, 4, 5, 7, 8, 15, 16, 9, 16 };
    const Case cases[] = {
        { "one filter", 1, false, -1, -1, longRuns },
        { "one filter, steady mix", 1, false, -1, 0, longRuns },
        { "two filters in series", 1, true, -1, -1, longRuns },
        { "two stages", 2, false, -1, -1, longRuns },
        { "three stages", 3, false, -1, -1, longRuns },
        { "three stages, the first two filters, the last mixed", 3, true, -1, 2, longRuns },
        { "five stages, one mixed", 5, false, -1, 3, longRuns },
        { "every stage", eq::maxStages, true, -1, 5, longRuns },
        { "one stage ramping", 1, false, 0, -1, shortRuns },
        { "two filters in series ramping", 1, true, 0, -1, shortRuns },
        { "four stages, the second ramping", 4, false, 1, 3, shortRuns },
        { "every stage, the last ramping", eq::maxStages, true, eq::maxStages - 1, 2, shortRuns },
    };

    const auto kernels = fastKernels();
    ASSERT_FALSE (kernels.empty()) << "no fast form built for this processor";

    for (const auto& c : cases)
    {
        const auto plain = render (c, eq::plain::pass);
        for (const auto& kernel : kernels)
        {
            const auto fast = render (c, kernel.pass);
            const std::string where = std::string (c.name) + " (" + kernel.name + ")";
            size_t differing = 0, first = fast.left.size();
            for (size_t i = 0; i < fast.left.size(); ++i)
            {
                if (fast.left[i] != plain.left[i] || fast.right[i] != plain.right[i])
                {
                    ++differing;
                    first = std::min (first, i);
                }
            }
            EXPECT_EQ (differing, 0u) << where << ": first difference at sample " << first;

            for (size_t f = 0; f < plain.filters.size(); ++f)
            {
                const auto& a = fast.filters[f];
                const auto& b = plain.filters[f];
                EXPECT_TRUE (a.s1[0] == b.s1[0] && a.s1[1] == b.s1[1] && a.s2[0] == b.s2[0] && a.s2[1] == b.s2[1])
                    << where << ": state of filter " << f;
            }
        }
    }
}
} // namespace
