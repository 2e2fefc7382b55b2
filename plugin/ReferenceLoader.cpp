/*
 * Measures a reference recording on a low-priority background thread and hands the result over
 * through a mutex-guarded outcome. load() claims the loader and starts the thread, run() reads the
 * file block by block into the analysis, finish() stores a profile or a message, and take()
 * collects it. The running flag admits one load at a time.
 */
#include "plugin/ReferenceLoader.h"

#include "pluginframework/FileReading.h"
#include "learn/ReferenceAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <vector>

namespace lirra
{
ReferenceLoader::ReferenceLoader() : juce::Thread ("TVN Lirra REFERENCE") {}

ReferenceLoader::~ReferenceLoader()
{
    // Waits without a time limit, since the thread uses this object's members until it ends.
    stopThread (-1);
}

bool ReferenceLoader::load (const juce::File& f)
{
    if (running.exchange (true))
        return false;
    // The previous run has ended (running was false); its thread may still be leaving.
    stopThread (-1);
    // Written while no thread runs, so run() can read it without the lock. An outcome not yet
    // taken is dropped just below.
    file = f;
    {
        const std::lock_guard<std::mutex> guard (lock);
        outcome = {};
    }
    startThread (juce::Thread::Priority::low);
    return true;
}

ReferenceLoader::Outcome ReferenceLoader::take()
{
    const std::lock_guard<std::mutex> guard (lock);
    // Clearing it after the copy means each outcome is delivered once; later calls get an empty
    // one until the next finish().
    auto taken = outcome;
    outcome = {};
    return taken;
}

void ReferenceLoader::finish (std::shared_ptr<const learn::ReferenceProfile> profile, const juce::String& message)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        outcome.ready = true;
        outcome.profile = std::move (profile);
        outcome.message = message;
    }
    // Cleared last, so whoever sees the flag down finds the outcome already stored.
    running.store (false);
}

// Each way out goes through finish(); a plain return would leave running set and make load()
// refuse from then on.
void ReferenceLoader::run()
{
    const auto name = file.getFileName();
    if (! tvn::isRegularFile (file))
        return finish (nullptr, "\"" + name + "\" is not a file that can be read.");
    if (file.getSize() > maxFileBytes)
        return finish (nullptr, "\"" + name + "\" is too large for a reference.");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->numChannels < 1 || ! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 384000.0))
        return finish (nullptr, "\"" + name + "\" is not a WAV, AIFF or FLAC recording.");

    const double rate = reader->sampleRate;
    // Longer recordings are measured only up to maxSeconds, converted to frames at the file's own
    // rate.
    const auto length = std::min<juce::int64> (reader->lengthInSamples,
                                               static_cast<juce::int64> (learn::ReferenceAnalysis::maxSeconds * rate));
    learn::ReferenceAnalysis analysis;
    analysis.prepare (rate, static_cast<double> (length) / rate);

    constexpr int block = 8192;
    const int channels = std::min (static_cast<int> (reader->numChannels), 2);
    juce::AudioBuffer<float> buffer (channels, block);
    std::vector<float> mono (static_cast<size_t> (block));
    // A length of 20000 is read as 8192, 8192 and 3616 frames. The exit check in each pass keeps
    // stopThread() from waiting for the whole file.
    for (juce::int64 position = 0; position < length && ! threadShouldExit(); position += block)
    {
        const int n = static_cast<int> (std::min<juce::int64> (block, length - position));
        if (! reader->read (&buffer, 0, n, position, true, channels > 1))
            return finish (nullptr, "\"" + name + "\" could not be read.");
        // The mix a capture takes: (left + right) / 2.
        const float* left = buffer.getReadPointer (0);
        // For a mono file this is channel 0 again, and 0.5 * (x + x) gives x back unchanged.
        const float* right = buffer.getReadPointer (channels - 1);
        for (int i = 0; i < n; ++i)
            mono[static_cast<size_t> (i)] = 0.5f * (left[i] + right[i]);
        analysis.push (mono.data(), n);
    }
    // The loop also ends on a stop request, and a partly read file must not yield a profile.
    if (threadShouldExit())
        return finish (nullptr, "The reference was not measured.");

    juce::String error;
    auto profile = analysis.finish (name, error);
    if (! profile)
        return finish (nullptr, error);
    finish (std::make_shared<const learn::ReferenceProfile> (std::move (*profile)), {});
}
} // namespace lirra
