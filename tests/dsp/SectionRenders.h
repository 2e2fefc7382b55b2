/*
 * Feeds test signals through a compressor, de-esser or equaliser and collects what a test
 * compares. renderSection owns the loop: it sets up a fresh section and hands each chunk to a
 * step, supplied by the wrapper for that section, which processes the chunk and stores the meter
 * reading. The functions declared at the end return the same kind of render from reference builds,
 * whose class names stay inside their own source files.
 */
#pragma once

#include "dsp/MeterBlock.h"
#include "dsp/ParameterSnapshot.h"

#include <algorithm>
#include <vector>

// Drivers that run one section over a whole stereo signal in 512-sample chunks and
// keep its output and its published reductions. Templates, so the same driver runs
// the product's sections and the reference builds of them.
namespace lirra::test
{
struct SectionRender
{
    // Start as copies of the input and are overwritten in place, so they keep its length.
    std::vector<float> left, right;
    // reduction2 is filled only by the equaliser, for its second dynamic band.
    std::vector<float> reduction, reduction2; // per chunk, dB
};

// Also sets the time step of the reduction traces, about 10.7 ms at 48 kHz.
inline constexpr int renderChunk = 512;

// The loop runs by the length of left, so right must be at least as long.
template <class Section, class Settings, class Step>
SectionRender renderSection (const Settings& settings, const std::vector<float>& left,
                             const std::vector<float>& right, double sampleRate, Step step)
{
    // A new section for each render, so no filter or envelope state carries over from an earlier
    // one.
    Section section;
    section.prepare (sampleRate);
    section.setSettings (settings);

    SectionRender out { left, right, {}, {} };
    MeterBlock meters;
    for (size_t i = 0; i < out.left.size(); i += renderChunk)
    {
        // The last chunk may be shorter: 1000 samples run as 512 and 488. Empty input runs no
        // step.
        const int n = static_cast<int> (std::min<size_t> (renderChunk, out.left.size() - i));
        step (section, meters, out.left.data() + i, out.right.data() + i, n, out);
    }
    return out;
}

template <class Section>
SectionRender renderCompressor (const CompressorSettings& s, const std::vector<float>& left,
                                const std::vector<float>& right, double sampleRate)
{
    return renderSection<Section> (s, left, right, sampleRate,
                                   [] (Section& c, MeterBlock& m, float* l, float* r, int n, SectionRender& out)
                                   {
                                       c.process (l, r, n, &m);
                                       out.reduction.push_back (MeterBlock::take (m.compGr));
                                   });
}

template <class Section>
SectionRender renderDeEsser (const DeEsserSettings& s, const std::vector<float>& left,
                             const std::vector<float>& right, double sampleRate)
{
    // Work buffers for process, sized for the largest chunk. The step holds them by reference,
    // which is sound because renderSection finishes before they go out of scope.
    std::vector<float> bandL (renderChunk), bandR (renderChunk);
    return renderSection<Section> (s, left, right, sampleRate,
                                   [&] (Section& d, MeterBlock& m, float* l, float* r, int n, SectionRender& out)
                                   {
                                       d.process (l, r, n, &m, bandL.data(), bandR.data());
                                       out.reduction.push_back (MeterBlock::take (m.deEssReduction));
                                   });
}

template <class Section>
SectionRender renderEqualiser (const EqSettings& s, const std::vector<float>& left,
                               const std::vector<float>& right, double sampleRate)
{
    return renderSection<Section> (s, left, right, sampleRate,
                                   [] (Section& eq, MeterBlock& m, float* l, float* r, int n, SectionRender& out)
                                   {
                                       eq.process (l, r, n, &m);
                                       // Both readings are taken after every chunk, so the two
                                       // traces stay the same length.
                                       out.reduction.push_back (MeterBlock::take (m.dynGr1));
                                       out.reduction2.push_back (MeterBlock::take (m.dynGr2));
                                   });
}

// The same sections built with the library's log10, exp and pow for every level
// conversion (ExactSections*.cpp).
SectionRender renderCompressorExact (const CompressorSettings& s, const std::vector<float>& left,
                                     const std::vector<float>& right, double sampleRate);
SectionRender renderDeEsserExact (const DeEsserSettings& s, const std::vector<float>& left,
                                  const std::vector<float>& right, double sampleRate);
// Its build renames DynamicBand as well as EqSection, so the program never holds two different
// definitions of one class.
SectionRender renderEqualiserExact (const EqSettings& s, const std::vector<float>& left,
                                    const std::vector<float>& right, double sampleRate);
} // namespace lirra::test
