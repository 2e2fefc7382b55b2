// The knobs the smart layer moves show what runs beside what they are set to: a second
// arc and marker in the smart colour and both values in the value box, following
// Intensity (nothing at 0 %). Knobs whose range runs through 0 fill their arc from 0.

#include "support/GuiTesting.h"
#include "ui/EditorTesting.h"
#include "ui/PanelForSlot.h"
#include "quillkit/KnobMarks.h"
#include "quillkit/Palette.h"
#include "quillkit/QuillmereLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

namespace lirra::test
{
namespace
{
using tvn::quill::QuillmereRotaryKnob;
namespace palette = tvn::quill::palette;

// The point on a knob's arc at a position 0..1, in the knob's coordinates.
juce::Point<float> arcPoint (QuillmereRotaryKnob& knob, float position)
{
    // The arc is laid out inside the slider, so the geometry is worked out from the slider's own
    // bounds and rotary angles, and the slider's position is added at the end to give a point in
    // the knob's coordinates. Without that offset the colour would be sampled beside the arc
    // wherever the slider does not sit at the knob's top left corner.
    auto& slider = knob.getSlider();
    const auto layout = slider.getLookAndFeel().getSliderLayout (slider);
    const auto rotary = slider.getRotaryParameters();
    const tvn::quill::detail::RotaryGeometry geo (layout.sliderBounds.toFloat(), position, rotary.startAngleRadians,
                                                  rotary.endAngleRadians);
    return geo.pointAt (geo.arcRadius, geo.angle) + slider.getPosition().toFloat();
}

float positionOf (QuillmereRotaryKnob& knob, float plain)
{
    // The parameter's own range does the conversion, so any skew it has is included in the
    // position.
    return knob.getParameter()->convertTo0to1 (plain);
}

struct Moved
{
    const char* id;
    // One reader serves both snapshots: applied to the manual one it gives the set value, applied
    // to the effective one the running value.
    std::function<float (const ParameterSnapshot&)> field;
    int panel;
    // -1 leaves the band selection alone, for knobs outside the EQ panel.
    int band = -1;  // the EQ band that shows the knob
};
} // namespace

TEST (RunningValues, KnobsShowTheCorrectionAtZeroHalfAndFullIntensity)
{
    // Every row has to be a value the correction moves by more than 0.05 in its own unit, at 50 %
    // as well as at 100 %; otherwise the ASSERT on the difference ends the whole test.
    const std::vector<Moved> moved {
        { "d1Range", [] (const ParameterSnapshot& s) { return s.eq.d1Range; }, ui::eqPanel, 7 },
        { "d2Range", [] (const ParameterSnapshot& s) { return s.eq.d2Range; }, ui::eqPanel, 8 },
        { "dsRange", [] (const ParameterSnapshot& s) { return s.ds.dsRange; }, ui::deEssPanel },
        { "cpThresh", [] (const ParameterSnapshot& s) { return s.cp.cpThresh; }, ui::compressPanel },
        { "cpRatio", [] (const ParameterSnapshot& s) { return s.cp.cpRatio; }, ui::compressPanel },
    };

    EditorRig rig;
    auto& editor = rig.open();
    rig.applyCorrection();

    // The correction is applied once, before the loop, and only Intensity changes between passes.
    // Each pass therefore ticks the editor first and then reads both snapshots afresh.
    for (const float intensity : { 0.0f, 50.0f, 100.0f })
    {
        rig.set ("intensity", intensity);
        editor.tick();
        const auto manual = rig.processor.manualSnapshot();
        const auto effective = rig.processor.effectiveParamsForDisplay();

        for (const auto& m : moved)
        {
            SCOPED_TRACE (juce::String (m.id) + " at " + juce::String (intensity) + " %");
            editor.showPanel (m.panel);
            if (m.band >= 0)
                editor.showBand (m.band);
            auto& knob = *editor.knobFor (m.id);
            // Fetched again in each pass, so that no check depends on the same box surviving a
            // change of Intensity.
            auto* box = knob.valueBox();
            ASSERT_NE (box, nullptr);
            const auto running = m.field (effective);
            const auto image = renderComponent (knob);
            // Sampled where the running value lies on the arc. At 0 % that is also the manual
            // value's position, so the same pixel shows there that no smart marker is drawn.
            const auto markerColour = colourAt (image, arcPoint (knob, positionOf (knob, running)).x,
                                                arcPoint (knob, positionOf (knob, running)).y);

            if (intensity == 0.0f)
            {
                EXPECT_FLOAT_EQ (running, m.field (manual));
                EXPECT_FALSE (knob.shownRunningValue().has_value());
                EXPECT_TRUE (tvn::quill::KnobMarks::runningText (*box).isEmpty());
                EXPECT_GT (colourDistance (markerColour, palette::smart), 40);
                // The checks below need a running value that differs from the manual one, which
                // there is none of at 0 %.
                continue;
            }
            ASSERT_GT (std::abs (running - m.field (manual)), 0.05f) << "the correction moves it";
            // An ASSERT, because the next line dereferences the optional.
            ASSERT_TRUE (knob.shownRunningValue().has_value());
            EXPECT_NEAR (*knob.shownRunningValue(), running, 1e-4f);
            // Both texts are formatted by the slider itself, so the comparison holds whatever unit
            // or number of decimals the knob uses.
            EXPECT_EQ (tvn::quill::KnobMarks::runningText (*box), knob.getSlider().getTextFromValue (running));
            EXPECT_EQ (box->getText(), knob.getSlider().getTextFromValue (m.field (manual))) << "the manual value stays";
            EXPECT_GE (box->getWidth(), QuillmereRotaryKnob::wideValueBoxWidth - 8);
            EXPECT_LE (colourDistance (markerColour, palette::smart), 12) << "marker at the running value";
        }
        // Halfway, the set and the running value are both visible and apart, which makes these the
        // useful pictures.
        if (intensity == 50.0f)
        {
            editor.showPanel (ui::compressPanel);
            saveEditorImage (editor, "running-values-compress-50");
            editor.showPanel (ui::deEssPanel);
            saveEditorImage (editor, "running-values-deess-50");
            editor.showPanel (ui::eqPanel);
            editor.showBand (7);
            saveEditorImage (editor, "running-values-dyn1-50");
        }
    }

    // Removing the correction takes the marks away and narrows the box again.
    rig.processor.clearSmartCorrection();
    // Intensity is still 100 % from the last pass, so the marks can only go because the correction
    // itself is gone.
    editor.tick();
    auto& threshold = *editor.knobFor ("cpThresh");
    EXPECT_FALSE (threshold.shownRunningValue().has_value());
    EXPECT_EQ (threshold.valueBox()->getWidth(), QuillmereRotaryKnob::valueBoxWidth);
}

TEST (RunningValues, KnobsWhoseRangeRunsThroughZeroFillFromZero)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.showPanel (ui::inputPanel);
    auto& input = *editor.knobFor ("inGain");       // -24 .. +24 dB
    auto& output = *editor.knobFor ("output");      // -24 .. +12 dB
    auto& hpf = *editor.knobFor ("inHpf");          // a frequency: from the start

    struct Case
    {
        QuillmereRotaryKnob* knob;
        const char* id;
        float plain;
        // A negative litAt means that no point needs to be lit, and only darkAt is checked.
        float litAt, darkAt;  // positions on the arc that must be lit and unlit
    };
    // On an even scale inGain has 0 dB at 24/48 = 0.5 and +12 dB at 36/48 = 0.75, so 0.62 lies
    // inside the fill and 0.3 before it. For output 0 dB sits at 24/36 = 0.67 and -12 dB at 12/36
    // = 0.33, so 0.5 is lit and 0.1 is not.
    const std::vector<Case> cases {
        { &input, "inGain", 0.0f, -1.0f, 0.25f },   // 0 dB: no arc at all, not even from the start
        { &input, "inGain", 12.0f, 0.62f, 0.3f },   // a boost lights the right half only
        { &input, "inGain", -12.0f, 0.38f, 0.7f },  // a cut the left half from the top
        { &output, "output", 0.0f, -1.0f, 0.3f },
        { &output, "output", -12.0f, 0.5f, 0.1f },
        { &hpf, "inHpf", 110.0f, 0.05f, 0.97f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.plain));
        rig.set (c.id, c.plain);
        const auto image = renderComponent (*c.knob);
        const auto dark = arcPoint (*c.knob, c.darkAt);
        // At 0 dB this is the check that counts: an arc filled from the start would cover 0.25 and
        // 0.3 and show the accent colour there.
        EXPECT_LE (colourDistance (colourAt (image, dark.x, dark.y), palette::track), 12);
        if (c.litAt >= 0.0f)
        {
            const auto lit = arcPoint (*c.knob, c.litAt);
            EXPECT_LE (colourDistance (colourAt (image, lit.x, lit.y), palette::accent), 12);
        }
    }
    // One value above zero and one below, so the picture shows a fill on either side of the zero
    // point.
    rig.set ("inGain", 6.0f);
    rig.set ("output", -6.0f);
    saveEditorImage (editor, "bipolar-input-panel");
}
} // namespace lirra::test

namespace lirra::test
{
// A new running value normally changes the value box, which would throw away a half-typed entry.
// The knob has to put that off while the box is edited and catch up on a later tick.
TEST (RunningValues, AValueBoxBeingTypedIntoStaysOpenUntilDone)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.showPanel (ui::compressPanel);
    auto& knob = *editor.knobFor ("cpThresh");
    auto* box = knob.valueBox();
    ASSERT_NE (box, nullptr);
    box->showEditor();
    ASSERT_TRUE (box->isBeingEdited());

    // The correction arrives while the text editor is open, and this tick is the one that must
    // leave the box alone.
    rig.applyCorrection();
    editor.tick();
    EXPECT_EQ (knob.valueBox(), box) << "the box the user types into is not rebuilt";
    EXPECT_TRUE (box->isBeingEdited());
    EXPECT_FALSE (knob.shownRunningValue().has_value());

    // True discards the typed text, so closing the editor does not change the threshold, and what
    // the next tick shows comes from the correction alone.
    box->hideEditor (true);
    editor.tick();
    EXPECT_TRUE (knob.shownRunningValue().has_value()) << "shown once typing is done";
    // Asks the knob for its box again instead of using the earlier pointer, since the box may have
    // been replaced by now.
    EXPECT_EQ (knob.valueBox()->getWidth(), tvn::quill::QuillmereRotaryKnob::wideValueBoxWidth);
}
} // namespace lirra::test
