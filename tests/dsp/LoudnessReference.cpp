/*
 * Runs ffmpeg through the shell on an audio file and turns the two text files it leaves beside
 * that file into a ReferenceLoudness. The frames file carries one set of readings per metering
 * step, the summary file the console output with the true peak. A failed run or missing readings
 * give nullopt. writeFloatWav is the other half: it puts test samples on disk so that the meter
 * has a file to read.
 */
#include "dsp/LoudnessReference.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>

namespace lirra::test
{
bool referenceMeterAvailable()
{
    // Only the exit status counts; the shell returns nonzero when it can't find the command.
    return std::system ("ffmpeg -hide_banner -loglevel error -version > /dev/null 2>&1") == 0;
}

namespace
{
double valueAfter (const juce::String& line, const juce::String& key)
{
    // Number parsing stops at the unit, so "Peak: -1.5 dBFS" gives -1.5.
    const auto v = line.fromFirstOccurrenceOf (key, false, false).trim();
    return v.startsWith ("-inf") ? -HUGE_VAL : v.getDoubleValue();
}
} // namespace

std::optional<ReferenceLoudness> referenceLoudness (const juce::File& audio)
{
    const auto frames = audio.getSiblingFile (audio.getFileNameWithoutExtension() + "-frames.txt");
    const auto summary = audio.getSiblingFile (audio.getFileNameWithoutExtension() + "-summary.txt");
    const juce::String command = "ffmpeg -hide_banner -nostats -i \"" + audio.getFullPathName()
        + "\" -af \"ebur128=peak=true:metadata=1,ametadata=mode=print:file='" + frames.getFullPathName()
        + "'\" -f null - > \"" + summary.getFullPathName() + "\" 2>&1";
    if (std::system (command.toRawUTF8()) != 0)
        return std::nullopt;

    ReferenceLoudness r;
    juce::StringArray lines;
    frames.readLines (lines);
    // The metadata below -120 means "window not full yet".
    const auto reading = [] (double v) { return v < -120.0 ? -HUGE_VAL : v; };
    // Momentary and short-term readings are collected, while integrated and range are running
    // values that each line overwrites, so the last one stands.
    for (const auto& line : lines)
    {
        if (line.startsWith ("lavfi.r128.M="))
            r.momentary.push_back (reading (valueAfter (line, "=")));
        else if (line.startsWith ("lavfi.r128.S="))
            r.shortTerm.push_back (reading (valueAfter (line, "=")));
        else if (line.startsWith ("lavfi.r128.I="))
            r.integrated = valueAfter (line, "=");
        else if (line.startsWith ("lavfi.r128.LRA="))
            r.range = valueAfter (line, "=");
    }

    summary.readLines (lines);
    bool peakFound = false;
    for (const auto& line : lines)
        if (line.trim().startsWith ("Peak:"))
        {
            r.truePeakDb = valueAfter (line, "Peak:");
            peakFound = true;
        }
    // Without this the 0.0 defaults would pass for measurements.
    if (r.shortTerm.empty() || ! peakFound)
        return std::nullopt;
    return r;
}

void writeFloatWav (const juce::File& target, const std::vector<float>& left, const std::vector<float>& right,
                    double sampleRate)
{
    // FileOutputStream appends to an existing file, so an old one has to go first.
    target.deleteFile();
    juce::WavAudioFormat wav;
    const int channels = right.empty() ? 1 : 2;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        new juce::FileOutputStream (target), sampleRate, static_cast<unsigned> (channels), 32, {}, 0));
    jassert (writer != nullptr);
    // With an empty right, data[1] is never read because channels is 1; otherwise right must be at
    // least as long as left, whose size sets the length for both.
    const float* data[2] = { left.data(), right.data() };
    writer->writeFromFloatArrays (data, channels, static_cast<int> (left.size()));
}
} // namespace lirra::test
