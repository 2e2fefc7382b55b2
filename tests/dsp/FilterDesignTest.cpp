/*
 * Checks the biquad design functions from three sides. Their coefficients are compared with a
 * table of reference values, out-of-range frequencies and Qs must give the same filter as the
 * limit they are held to, and the response computed by magnitudeDb must hit known levels at the
 * corner, centre or edge of each shape. The first test pins the exact numbers; the last would also
 * catch an error in magnitudeDb itself.
 */
#include "dsp/FilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lirra
{
namespace
{
struct DesignCase
{
    std::string name;
    BiquadCoefficients designed;
    BiquadCoefficients expected; // Cookbook values, computed independently in double precision
};

TEST (FilterDesign, MatchesCookbookTable)
{
    // The expected numbers run b0, b1, b2, a1, a2, divided through by a0. For the first row, w = 2
    // pi * 1000 / 48000 gives cos w = 0.99144 and alpha = sin w / (2 * 0.7071) = 0.0923, so b0 =
    // (1 + cos w) / 2 / (1 + alpha) = 0.91159.
    const DesignCase cases[] = {
        { "highPass (48000.0, 1000.0, 0.7071)", design::highPass (48000.0, 1000.0, 0.7071), { 0.911585929318421, -1.82317185863684, 0.911585929318421, -1.81533961166253, 0.831004105611155 } },
        { "lowPass (48000.0, 1000.0, 0.7071)", design::lowPass (48000.0, 1000.0, 0.7071), { 0.00391612348715644, 0.00783224697431288, 0.00391612348715644, -1.81533961166253, 0.831004105611155 } },
        { "bell (48000.0, 1000.0, 1.0, 6.0)", design::bell (48000.0, 1000.0, 1.0, 6.0), { 1.04395308699034, -1.8953207239366, 0.867722284759857, -1.8953207239366, 0.911675371750192 } },
        { "bell (44100.0, 250.0, 4.0, -9.0)", design::bell (44100.0, 250.0, 4.0, -9.0), { 0.995214235088169, -1.98390554436889, 0.989950475921112, -1.98390554436889, 0.98516471100928 } },
        { "lowShelf (48000.0, 200.0, 6.0)", design::lowShelf (48000.0, 200.0, 6.0), { 1.00644563757708, -1.96861206278656, 0.963119708873226, -1.96884981781728, 0.96932759141958 } },
        { "highShelf (48000.0, 5000.0, -6.0)", design::highShelf (48000.0, 5000.0, -6.0), { 0.584799477300419, -0.564942449152317, 0.199802296507805, -1.23651770290061, 0.456177027556517 } },
        { "bandPass (48000.0, 2000.0, 2.0)", design::bandPass (48000.0, 2000.0, 2.0), { 0.0607724917075669, 0.0, -0.0607724917075669, -1.81444821404158, 0.878455016584866 } },
        { "highPass (96000.0, 80.0, 1.30656296)", design::highPass (96000.0, 80.0, 1.30656296), { 0.997993450062942, -1.99598690012588, 0.997993450062942, -1.99597321978484, 0.996000580466931 } },
    };

    // Leaves room for the table's rounding to 15 digits, but not for a design calculated in single
    // precision.
    constexpr double tolerance = 1e-12;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (c.designed.b0, c.expected.b0, tolerance);
        EXPECT_NEAR (c.designed.b1, c.expected.b1, tolerance);
        EXPECT_NEAR (c.designed.b2, c.expected.b2, tolerance);
        EXPECT_NEAR (c.designed.a1, c.expected.a1, tolerance);
        EXPECT_NEAR (c.designed.a2, c.expected.a2, tolerance);
    }
}

bool sameCoefficients (const BiquadCoefficients& a, const BiquadCoefficients& b)
{
    // Exact equality is meant: once an input is held to its limit, both calls run the same
    // arithmetic on the same numbers.
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

TEST (FilterDesign, LimitsFrequencyAndQ)
{
    // Frequencies are held between 5 Hz and 0.49 of the sample rate, which is 23520 Hz at 48 kHz
    // and 15680 Hz at 32 kHz. Q is held to at least 0.05; a Q of 0 would otherwise divide by zero
    // in alpha.
    EXPECT_TRUE (sameCoefficients (design::highPass (48000.0, 1.0, 0.7071), design::highPass (48000.0, 5.0, 0.7071)));
    EXPECT_TRUE (sameCoefficients (design::lowPass (48000.0, 30000.0, 0.7071), design::lowPass (48000.0, 23520.0, 0.7071)));
    EXPECT_TRUE (sameCoefficients (design::bell (32000.0, 20000.0, 1.0, 6.0), design::bell (32000.0, 15680.0, 1.0, 6.0)));
    EXPECT_TRUE (sameCoefficients (design::bell (48000.0, 1000.0, 0.01, 6.0), design::bell (48000.0, 1000.0, 0.05, 6.0)));
    EXPECT_TRUE (sameCoefficients (design::bandPass (48000.0, 1000.0, 0.0), design::bandPass (48000.0, 1000.0, 0.05)));
    EXPECT_DOUBLE_EQ (design::limitFrequency (44100.0, 1.0e6), 0.49 * 44100.0);
}

TEST (FilterDesign, MagnitudeAtCharacteristicPoints)
{
    constexpr double fs = 48000.0;
    struct Point { const char* what; double measured, expected, tolerance; };

    // At its corner a second-order pass filter has a gain equal to Q, and 20 * log10 (0.7071) is
    // -3.0103 dB. A shelf reaches half its dB gain at its own frequency, so 6 dB gives 3 there.
    // The high-pass has no output at 0 Hz, where the floor of 1e-12 turns minus infinity into -240
    // dB.
    const Point points[] = {
        { "bell centre", magnitudeDb (design::bell (fs, 1000.0, 1.0, 12.0), 1000.0, fs), 12.0, 1e-9 },
        { "cut bell centre", magnitudeDb (design::bell (fs, 3000.0, 6.0, -7.5), 3000.0, fs), -7.5, 1e-9 },
        { "band-pass peak", magnitudeDb (design::bandPass (fs, 2500.0, 3.0), 2500.0, fs), 0.0, 1e-9 },
        { "high-pass corner", magnitudeDb (design::highPass (fs, 1000.0, 0.7071), 1000.0, fs), -3.0103, 0.001 },
        { "low-pass corner", magnitudeDb (design::lowPass (fs, 1000.0, 0.7071), 1000.0, fs), -3.0103, 0.001 },
        { "low shelf at DC", magnitudeDb (design::lowShelf (fs, 200.0, 6.0), 1.0, fs), 6.0, 0.01 },
        { "low shelf midpoint", magnitudeDb (design::lowShelf (fs, 200.0, 6.0), 200.0, fs), 3.0, 0.01 },
        { "high shelf near Nyquist", magnitudeDb (design::highShelf (fs, 2000.0, -6.0), 23999.0, fs), -6.0, 0.01 },
        { "high shelf midpoint", magnitudeDb (design::highShelf (fs, 2000.0, -6.0), 2000.0, fs), -3.0, 0.01 },
        { "high-pass zero at DC floors at 1e-12", magnitudeDb (design::highPass (fs, 1000.0, 0.7071), 0.0, fs), -240.0, 1e-9 },
    };

    for (const auto& p : points)
        EXPECT_NEAR (p.measured, p.expected, p.tolerance) << p.what;
}
} // namespace
} // namespace lirra
