// The memory of plug-in instances in one process: heap in use (every malloc arena
// and mapped block) and resident pages, before and after creating one instance,
// opening and painting its editor, closing it, and creating 32 instances. Each
// instance is prepared at 48 kHz and has played a sung passage, so that its
// buffers and queues are touched as while playing. Prints a markdown table.
//
//   instance_memory [INSTANCES]   (default 32)

#include "plugin/LirraProcessor.h"
#include "support/AnalysisSignals.h"
#include "ui/LirraEditor.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Usage
{
    long long heap = 0, resident = 0;
};

// Free memory goes back to the system first, so that resident counts what is held.
Usage usage()
{
    malloc_trim (0);
    const auto info = mallinfo2();
    long long pages = 0, residentPages = 0;
    std::ifstream ("/proc/self/statm") >> pages >> residentPages;
    return { static_cast<long long> (info.uordblks) + static_cast<long long> (info.hblkhd),
             residentPages * static_cast<long long> (sysconf (_SC_PAGESIZE)) };
}

std::unique_ptr<lirra::LirraProcessor> playingInstance (const std::vector<float>& voice)
{
    auto p = std::make_unique<lirra::LirraProcessor>();
    p->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    p->prepareToPlay (sampleRate, blockSize);
    for (const char* id : { "inHpfOn", "eqHpfOn", "eqLpfOn", "d1On", "d2On", "dsOn", "cpOn", "cpAuto" })
        p->setParameterPlain (id, 1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (size_t start = 0; start + blockSize <= voice.size(); start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, voice.data() + start, blockSize);
        p->processBlock (buffer, midi);
    }
    return p;
}

void paint (juce::Component& editor, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1024 * scale), juce::roundToInt (600 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    editor.paintEntireComponent (g, true);
}

double mib (long long bytes)
{
    return static_cast<double> (bytes) / (1024.0 * 1024.0);
}

void row (const char* what, const Usage& from, const Usage& to, int per = 1)
{
    std::printf ("| %s | %.2f MiB | %.2f MiB |\n", what, mib (to.heap - from.heap) / per,
                 mib (to.resident - from.resident) / per);
}
} // namespace

int main (int argc, char** argv)
{
    const int instances = argc > 1 ? std::max (2, std::atoi (argv[1])) : 32;
    juce::ScopedJuceInitialiser_GUI juce;

    lirra::test::VoicePlan plan;
    plan.seconds = 1.0;
    plan.sibilantEvery = 0.5;
    const auto voice = lirra::test::vocalPassage (plan);

    // The first instance also pays what the process sets up once (fonts, the look
    // and feel, the factory presets' tables); a throw-away instance and editor take
    // that first, so that the rows below are an instance's own.
    {
        auto warm = playingInstance (voice);
        std::unique_ptr<juce::AudioProcessorEditor> editor (warm->createEditor());
        paint (*editor, 1.0f);
        paint (*editor, 2.0f);
    }

    const auto base = usage();
    auto first = playingInstance (voice);
    const auto one = usage();

    std::unique_ptr<juce::AudioProcessorEditor> editor (first->createEditor());
    editor->setVisible (true);
    paint (*editor, 1.0f);
    const auto withEditor = usage();
    paint (*editor, 2.0f);
    const auto withEditor2 = usage();
    editor.reset();
    const auto closed = usage();

    std::vector<std::unique_ptr<lirra::LirraProcessor>> more;
    for (int i = 1; i < instances; ++i)
        more.push_back (playingInstance (voice));
    const auto all = usage();

    std::printf ("| what | heap | resident |\n|---|---|---|\n");
    row ("one instance, prepared and played", base, one);
    row ("its editor, open and painted at display scale 1", one, withEditor);
    row ("its editor after a paint at display scale 2 as well", one, withEditor2);
    row ("left after the editor closed", one, closed);
    char label[96];
    std::snprintf (label, sizeof label, "%d instances, all", instances);
    row (label, base, all);
    std::snprintf (label, sizeof label, "%d instances, per instance", instances);
    row (label, base, all, instances);
    return 0;
}
