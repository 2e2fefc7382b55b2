/*
 * Feeds a section its input piece by piece and gathers everything it produces into one flat
 * vector. runInChunks owns the loop, and the two wrappers pass it a step that calls process and
 * saves the side outputs. Those come first, chunk by chunk, followed by the whole left output and
 * then the whole right. The layout depends only on the input length, so the results of two builds
 * can be compared index by index. Each call makes its own section, so no state carries over
 * between runs.
 */
#pragma once

#include "dsp/MeterBlock.h"
#include "dsp/ParameterSnapshot.h"

#include <algorithm>
#include <iterator>
#include <vector>

// Drivers that run the de-esser or the compressor alone over chunks of changing
// length (every remainder of the four- and eight-sample loops, runs cut short and
// full chunks), with other settings from the middle on, and keep every value they
// hand on: samples, the de-esser's band, the meters. Templates, so that the product's
// sections and their plain per-sample build run the same driver.
namespace lirra::test
{
// No entry may exceed 512, the size of the band buffers in runDeEsserInChunks. One pass through
// the list covers 2266 samples, after which it starts again.
inline constexpr int formChunks[] = { 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33,
                                      63, 64, 65, 100, 255, 256, 257, 511, 512 };

// Step is called as step (section, l, r, n, kept), processes n samples in place and appends its
// extras to kept. Both channels must have the same length, as the loop is bounded by the left one
// alone.
template <class Section, class Settings, class Step>
std::vector<float> runInChunks (const Settings& first, const Settings& second, const std::vector<float>& left,
                                const std::vector<float>& right, double sampleRate, Step step)
{
    Section section;
    section.prepare (sampleRate);
    section.setSettings (first);

    std::vector<float> l = left, r = right, kept;
    size_t at = 0, k = 0;
    while (at < l.size())
    {
        // Checked only where a chunk starts, so the change comes at the first start at or past the
        // middle. With 1000 samples the chunk from 475 to 729 still runs on the first settings,
        // and the second apply from 730. They are then set again before every later chunk.
        if (at >= l.size() / 2)
            section.setSettings (second);
        // The last chunk is cut to what is left: in the same example, 14 samples from 986 instead
        // of 257.
        const int n = static_cast<int> (std::min<size_t> (formChunks[k++ % std::size (formChunks)], l.size() - at));
        step (section, l.data() + at, r.data() + at, n, kept);
        at += static_cast<size_t> (n);
    }
    // The step worked in place, so l and r now hold the output.
    kept.insert (kept.end(), l.begin(), l.end());
    kept.insert (kept.end(), r.begin(), r.end());
    return kept;
}

// Keeps 2n band samples and 3 meter values per chunk. Ten samples run as chunks of 1, 2, 3 and 4,
// which gives 20 + 12 extras and 20 output samples, 52 values in all.
template <class DeEsserSection>
std::vector<float> runDeEsserInChunks (const DeEsserSettings& first, const DeEsserSettings& second,
                                       const std::vector<float>& left, const std::vector<float>& right,
                                       double sampleRate)
{
    std::vector<float> bandL (512), bandR (512);
    return runInChunks<DeEsserSection> (first, second, left, right, sampleRate,
                                        [&] (DeEsserSection& d, float* l, float* r, int n, std::vector<float>& kept)
                                        {
                                            // A new block for each chunk keeps its readings apart
                                            // from those of earlier chunks.
                                            MeterBlock m;
                                            d.process (l, r, n, &m, bandL.data(), bandR.data());
                                            // Only the first n entries belong to this chunk;
                                            // beyond them lie values from longer chunks before it.
                                            kept.insert (kept.end(), bandL.begin(), bandL.begin() + n);
                                            kept.insert (kept.end(), bandR.begin(), bandR.begin() + n);
                                            kept.push_back (MeterBlock::take (m.deEssReduction));
                                            kept.push_back (MeterBlock::take (m.deEssLevel));
                                            kept.push_back (MeterBlock::take (m.deEssThreshold));
                                        });
}

// Like the de-esser's driver but without band samples: 5 meter values per chunk, so the same ten
// samples give 20 + 20 = 40 values.
template <class CompressorSection>
std::vector<float> runCompressorInChunks (const CompressorSettings& first, const CompressorSettings& second,
                                          const std::vector<float>& left, const std::vector<float>& right,
                                          double sampleRate)
{
    return runInChunks<CompressorSection> (first, second, left, right, sampleRate,
                                           [] (CompressorSection& c, float* l, float* r, int n, std::vector<float>& kept)
                                           {
                                               MeterBlock m;
                                               c.process (l, r, n, &m);
                                               // The order of this list fixes where each meter
                                               // lands in the result. Pointers are used so that
                                               // take works on the block's own fields, which must
                                               // all share one type.
                                               for (auto* field : { &m.compGr, &m.compInPeak, &m.compOutPeak,
                                                                    &m.compLevel, &m.compAutoMakeup })
                                                   kept.push_back (MeterBlock::take (*field));
                                           });
}

// The same over the plain per-sample build (PlainLoopsDynamics.cpp).
std::vector<float> runPlainDeEsserInChunks (const DeEsserSettings& first, const DeEsserSettings& second,
                                            const std::vector<float>& left, const std::vector<float>& right,
                                            double sampleRate);
std::vector<float> runPlainCompressorInChunks (const CompressorSettings& first, const CompressorSettings& second,
                                               const std::vector<float>& left, const std::vector<float>& right,
                                               double sampleRate);
} // namespace lirra::test
