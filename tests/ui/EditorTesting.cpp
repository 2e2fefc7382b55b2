/*
 * Runs a processor and its editor headless for the UI tests, with editor ticks paced by samples
 * processed instead of by a clock. The constructor readies presets and audio, open puts an editor
 * on the processor, and play feeds the generated voice through in blocks while counting samples
 * towards the next tick. The voice position and that count persist between play calls, so several
 * short calls continue one stream.
 */
#include "ui/EditorTesting.h"

#include "plugin/FactoryPresets.h"
#include "plugin/PresetHooks.h"
#include "support/GuiTesting.h"
#include "support/Signals.h"

#include <cmath>

namespace lirra::test
{
namespace
{
std::vector<float> passage()
{
    VoicePlan plan;
    plan.seconds = 8.0;
    plan.levelDb = -16.0f;
    plan.sibilantFirst = 0.6;
    plan.sibilantEvery = 1.3;
    plan.sibilantDb = -18.0f;
    return vocalPassage (plan);
}
} // namespace

EditorRig::EditorRig() : voice (passage())
{
    processor.initialisePresets ("Lirra", factoryPresets(), presetHooks (processor), library.get());
    processor.prepareToPlay (sampleRate, blockSize);
}

EditorRig::~EditorRig()
{
    close();
}

LirraEditor& EditorRig::open()
{
    // At most one editor exists at a time, so a reference kept from an earlier open is dead after
    // this.
    close();
    window = std::make_unique<LirraEditor> (processor);
    // As a host's wrapper shows it.
    window->setVisible (true);
    return *window;
}

void EditorRig::close()
{
    window.reset();
}

void EditorRig::play (double seconds)
{
    const auto total = static_cast<int> (seconds * sampleRate);
    for (int done = 0; done < total; done += blockSize)
    {
        const auto n = std::min (blockSize, total - done);
        // The last argument keeps the allocation when the final block is shorter.
        buffer.setSize (2, n, false, false, true);
        fillLooped (voice, position, buffer.getWritePointer (0), buffer.getWritePointer (1), n);
        processor.processBlock (buffer, midi);

        sinceTick += n;
        // A block is shorter than a tick, so one tick per block is enough. The overshoot carries
        // over: the first tick comes at 2048 samples and leaves 464 towards the next.
        if (sinceTick >= samplesPerTick)
        {
            sinceTick -= samplesPerTick;
            if (window != nullptr)
                window->tick();
        }
    }
}

void EditorRig::tick (int times)
{
    for (int i = 0; i < times && window != nullptr; ++i)
        window->tick();
}

void EditorRig::applyCorrection()
{
    smart::SmartCorrection correction;
    correction.active = true;
    correction.hpfHz = 95.0f;
    correction.bandCount = 2;
    correction.bands[0] = SmartBand { 0, 320.0f, -2.5f, 1.4f };
    correction.bands[1] = SmartBand { 2, 9000.0f, 1.5f, 0.7f };
    correction.dynUsed = { true, true };
    correction.dynRange = { 2.0f, 1.5f };
    correction.dsUsed = true;
    correction.dsRange = 1.5f;
    correction.cpUsed = true;
    correction.cpThresh = -3.0f;
    // A logarithm, because the correction multiplies the ratio: a manual 2.0:1 becomes 3.0:1 at
    // full Intensity and 2.449:1 at half.
    correction.cpLogRatio = std::log (1.5f);

    smart::CorrectionReport report;
    report.titles = { "Tame low-mid build-up", "Add air", "Firmer compression" };
    report.details = { "-2.5 dB at 320 Hz", "+1.5 dB shelf at 9 kHz", "threshold -3 dB, ratio x1.5" };
    report.reasons = { "", "", "" };
    processor.setSmartCorrection (correction, report);
    set ("intensity", 100.0f);
}

void EditorRig::set (const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameterState().getParameter (id);
    jassert (parameter != nullptr);
    // The call takes a normalised value, so the plain one is first mapped through the parameter's
    // range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float EditorRig::value (const juce::String& id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

void saveEditorImage (LirraEditor& editor, const juce::String& name, float scale)
{
    const auto image = renderComponent (editor, scale, juce::Colours::black);
    savePng (image, testImageFolder().getChildFile ("editor-" + name + "@" + juce::String (juce::roundToInt (scale)) + "x.png"));
}
} // namespace lirra::test
