/*
 * Checks the rotary knob from its painted colours to its link with a parameter. The painting test
 * asks the look and feel for the layout it draws with and samples pixels at points derived from
 * that geometry. The others build knobs on a test processor, drag them with synthetic mouse
 * events, and count the gestures that the processor receives. A gesture must be opened and closed
 * exactly once per drag, even when the knob goes away in the middle of it.
 */
#include "support/GuiTesting.h"
#include "quillkit/StripTestLayout.h"
#include "quillkit/TestProcessor.h"
#include "quillkit/WidgetTesting.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

using namespace tvn::quill;
using lirra::test::colourAt;
using lirra::test::colourDistance;
using lirra::test::over;
using lirra::test::renderComponent;

namespace
{
const juce::Colour base = palette::background;
constexpr float pi = juce::MathConstants<float>::pi;

// The geometry the look and feel draws a knob of this size with, at a position.
detail::RotaryGeometry geometryOf (QuillmereRotaryKnob& knob, float position)
{
    auto& slider = knob.getSlider();
    // The layout is relative to the slider, while the images are rendered from the whole knob, so
    // the slider's position is added. In a knob of 150 x 150 the slider starts at y 17 and is 133
    // high; less the 17 of the value box, the dial is 116 high and starts at y 17. The knob needs
    // its size and its look before this is called.
    const auto area = slider.getLookAndFeel().getSliderLayout (slider).sliderBounds.toFloat()
                      + slider.getPosition().toFloat();
    const auto rotary = slider.getRotaryParameters();
    return { area, position, rotary.startAngleRadians, rotary.endAngleRadians };
}
} // namespace

TEST (RotaryKnob, PaintsTrackValueArcBodyAndPointerInTheirColours)
{
    lirra::test::TestProcessor processor (lirra::test::stripTestLayout());
    auto& parameters = processor.state;
    // Declared before the knob, so it is destroyed after it.
    QuillmereLookAndFeel look;
    QuillmereRotaryKnob knob (parameters, "cpMix", "Mix");
    knob.setLookAndFeel (&look);
    knob.setSize (150, 150);
    setParameterValue (parameters, "cpMix", 50.0f);
    // The sample points below all assume the middle position, so there is no use in going on if
    // the slider has not followed the parameter.
    ASSERT_NEAR (knob.getSlider().getValue(), 50.0, 1.0e-6);

    // Halfway along the sweep the angle is 1.25 pi + 0.5 x 1.5 pi = 2 pi, so the pointer stands
    // upright.
    const auto geo = geometryOf (knob, 0.5f);
    const auto onArc = [&] (float angle) { return geo.pointAt (geo.arcRadius, angle); };
    // The top and bottom colours of the body's gradient; the samples below interpolate between
    // them.
    const auto bodyTop = lightened (palette::knobFace, 0.9433963f);
    const auto bodyBottom = darkened (palette::background, 0.86956525f);

    for (bool enabled : { true, false })
    {
        knob.setEnabled (enabled);
        // A disabled knob loses the accent: its value arc is only a lighter shade of the track.
        const auto valueColour = enabled ? palette::accent : lightened (palette::track, 0.8333333f);
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = renderComponent (knob, scale, base);
            const auto at = [&] (juce::Point<float> p) { return colourAt (image, p.x, p.y, scale); };
            const auto tag = juce::String (enabled ? "enabled " : "disabled ") + juce::String (scale);

            // The value arc runs from the start (1.25 pi) to the value (2 pi, straight up); the
            // track shows beyond it, clear of the value's glow.
            EXPECT_LE (colourDistance (at (onArc (1.6f * pi)), valueColour), 3) << tag;
            // 2.55 pi lies between the value at 2 pi and the end of the track at 2.75 pi.
            EXPECT_LE (colourDistance (at (onArc (2.55f * pi)), over (base, palette::track)), 3) << tag;

            // The body's vertical gradient, left of the upright pointer.
            const auto p = geo.centre + juce::Point<float> (-0.4f * geo.knobRadius, 0.0f);
            // The sample is level with the centre, so it lies halfway down the gradient.
            EXPECT_LE (colourDistance (at (p), bodyTop.interpolatedWith (bodyBottom, 0.5f)), 3) << tag;

            // The pointer, straight up from the centre.
            const auto pointer = withAlphaFactor (palette::text, enabled ? 0.95f : 0.4f);
            // The sample lies 0.64 of a radius above the centre. The gradient spans two radii, so
            // that is 0.32 of its length above the middle, or 0.18 from the top. The pointer is
            // translucent, so this body colour shows through it.
            const auto bodyThere = bodyTop.interpolatedWith (bodyBottom, 0.5f - 0.32f);
            EXPECT_LE (colourDistance (at (geo.pointAt (0.64f * geo.knobRadius, geo.angle)), over (bodyThere, pointer)), 6)
                << tag;

            // The label above, in the quiet text colour.
            const auto label = withAlphaFactor (palette::text, enabled ? 0.86f : 0.4f);
            // The area stays within the label's 17 rows, so neither the arc nor the value box can
            // supply the strongest ink.
            const auto ink = lirra::test::strongestInk (image, base, { 50.0f, 0.0f, 50.0f, 14.0f }, scale);
            EXPECT_LE (colourDistance (ink, over (base, label)), 14) << tag;

            // The value box below: its own translucent fill and outline, centred 68 x 17.
            const auto box = over (base, palette::background.withAlpha ((juce::uint8) 102));
            // The box starts at x (150 - 68) / 2 = 41 and y 150 - 17 = 133. This point is 4 pixels
            // inside its left edge, and the next one, at 41.25, is on the outline itself.
            EXPECT_LE (colourDistance (colourAt (image, 45.0f, 141.0f, scale), box), 1) << tag;
            // Under the outline only half of the fill's alpha is expected, 51 instead of 102, and
            // the outline is laid over that.
            EXPECT_LE (colourDistance (colourAt (image, 41.25f, 141.0f, scale),
                                       over (over (base, palette::background.withAlpha ((juce::uint8) 51)),
                                             palette::outline.withAlpha ((juce::uint8) 191))),
                       3)
                << tag;

            // Only the enabled knob is saved: the file name holds just the scale, so the disabled
            // pass would overwrite it.
            if (enabled)
                lirra::test::savePng (image, lirra::test::testImageFolder().getChildFile (
                                                 "knob-" + juce::String (scale) + "x.png"));
        }
    }
    knob.setLookAndFeel (nullptr);
}

TEST (RotaryKnob, SetsUpItsSliderAndLabel)
{
    lirra::test::TestProcessor processor (lirra::test::stripTestLayout());
    auto& parameters = processor.state;

    QuillmereRotaryKnob named (parameters, "cpThresh", "Threshold");
    QuillmereRotaryKnob unnamed (parameters, "cpThresh");
    EXPECT_EQ (named.getLabel(), "THRESHOLD");
    // Without a label of its own the knob takes the parameter's name, also in upper case.
    EXPECT_EQ (unnamed.getLabel(), parameters.getParameter ("cpThresh")->getName (32).toUpperCase());
    EXPECT_TRUE (named.isAttached());

    auto& slider = named.getSlider();
    EXPECT_EQ (slider.getTitle(), "THRESHOLD");
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    // The sweep is 1.5 pi, or 270 degrees, and symmetrical about straight up at 2 pi, with the gap
    // at the bottom.
    EXPECT_FLOAT_EQ (slider.getRotaryParameters().startAngleRadians, 1.25f * pi);
    EXPECT_FLOAT_EQ (slider.getRotaryParameters().endAngleRadians, 2.75f * pi);
    // A drag past either end stops there instead of wrapping round to the other.
    EXPECT_TRUE (slider.getRotaryParameters().stopAtEnd);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (slider.isTextBoxEditable());
    EXPECT_EQ (slider.getTextBoxWidth(), 68);
    EXPECT_EQ (slider.getTextBoxHeight(), 17);
    EXPECT_EQ (slider.getVelocitySensitivity(), 0.7);
    EXPECT_EQ (slider.getVelocityThreshold(), 1);
    EXPECT_EQ (slider.getVelocityOffset(), 0.0);
    EXPECT_TRUE (slider.getVelocityModeIsSwappable());

    // The label takes the top 17 pixels; the slider the rest. A short knob keeps its slider.
    named.setSize (104, 100);
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (0, 17, 104, 83));
    named.setSize (104, 10);
    // With only 10 pixels the label takes them all, and the slider's height becomes 0 rather than
    // 10 - 17 = -7.
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (0, 10, 104, 0));
}

TEST (RotaryKnob, TheValueBoxShowsTheUnitOnlyWhenTheParameterHasOne)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The unit is only the parameter's label here and is not part of its value text, so the knob
    // has to add it.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "gain", 1 }, "Gain", juce::NormalisableRange<float> (-12.0f, 12.0f, 0.1f), 3.0f,
        juce::AudioParameterFloatAttributes().withLabel ("dB")));
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "amount", 1 }, "Amount", juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
    lirra::test::TestProcessor processor (std::move (layout));
    QuillmereLookAndFeel look;

    QuillmereRotaryKnob withUnit (processor.state, "gain", "Gain");
    QuillmereRotaryKnob bare (processor.state, "amount", "Amount");
    for (auto* knob : { &withUnit, &bare })
    {
        // The look supplies the value box, a QuillmereParameterDisplay, which boxText then finds
        // among the slider's children by its type.
        knob->setLookAndFeel (&look);
        knob->setSize (104, 100);
    }
    const auto boxText = [] (QuillmereRotaryKnob& knob)
    {
        for (auto* child : knob.getSlider().getChildren())
            if (auto* box = dynamic_cast<QuillmereParameterDisplay*> (child))
                return box->getText();
        // A text that no parameter produces, so a missing box fails the comparisons with a
        // readable message.
        return juce::String ("<no value box>");
    };

    auto* gain = processor.state.getParameter ("gain");
    EXPECT_EQ (boxText (withUnit), gain->getCurrentValueAsText() + " dB");
    // Only the end is compared, which leaves room for a sign before the number.
    EXPECT_TRUE (boxText (withUnit).endsWith ("3.0 dB")) << boxText (withUnit);
    EXPECT_EQ (boxText (bare), processor.state.getParameter ("amount")->getCurrentValueAsText());

    // Text typed with the unit reads back as the number.
    EXPECT_NEAR (withUnit.getSlider().getValueFromText ("-4.5 dB"), -4.5, 1.0e-6);

    // Parameters made with the framework's formatted factories carry their units in
    // their own value texts: no suffix.
    lirra::test::TestProcessor stripProcessor (lirra::test::stripTestLayout());
    QuillmereRotaryKnob threshold (stripProcessor.state, "cpThresh", "Threshold");
    // This knob is never given a size: the box and its text exist before any layout.
    threshold.setLookAndFeel (&look);
    EXPECT_EQ (boxText (threshold), stripProcessor.state.getParameter ("cpThresh")->getCurrentValueAsText());

    for (auto* knob : { &withUnit, &bare, &threshold })
        knob->setLookAndFeel (nullptr);
}

TEST (RotaryKnob, ADragChangesTheParameterInOneGesture)
{
    lirra::test::TestProcessor processor (lirra::test::stripTestLayout());
    auto& parameters = processor.state;
    QuillmereLookAndFeel look;
    QuillmereRotaryKnob knob (parameters, "cpRatio", "Ratio");
    knob.setLookAndFeel (&look);
    knob.setSize (110, 116);
    lirra::test::GestureCounter gestures (processor);
    // Read before the drag, so the check does not depend on the parameter's default.
    const auto before = parameters.getRawParameterValue ("cpRatio")->load();

    // The points are in the slider's own coordinates. The pointer moves up by 30 pixels and right
    // by 5, and both directions raise the value.
    lirra::test::dragThrough (knob.getSlider(), { { 55.0f, 50.0f }, { 55.0f, 40.0f }, { 60.0f, 20.0f } });
    EXPECT_GT (parameters.getRawParameterValue ("cpRatio")->load(), before);
    EXPECT_EQ (gestures.begins ("cpRatio"), 1);
    EXPECT_EQ (gestures.ends ("cpRatio"), 1);
    EXPECT_GT (gestures.changes ("cpRatio"), 0);
    EXPECT_TRUE (gestures.everyChangeInsideGesture());
    // Read before the next step, because setParameterValue opens a gesture of its own.
    EXPECT_EQ (gestures.totalBegins(), 1);

    // The host moves the parameter: the knob follows.
    setParameterValue (parameters, "cpRatio", 6.0f);
    EXPECT_NEAR (knob.getSlider().getValue(), 6.0, 0.01);
    knob.setLookAndFeel (nullptr);
}

TEST (RotaryKnob, AKnobDestroyedMidDragClosesItsGesture)
{
    lirra::test::TestProcessor processor (lirra::test::stripTestLayout());
    QuillmereLookAndFeel look;
    // Lives outside the block, so it still listens when the knob is destroyed.
    lirra::test::GestureCounter gestures (processor);
    {
        QuillmereRotaryKnob knob (processor.state, "cpRatio", "Ratio");
        knob.setLookAndFeel (&look);
        knob.setSize (110, 116);
        auto& slider = knob.getSlider();
        slider.mouseDown (lirra::test::mouseEventAt (slider, { 55.0f, 50.0f }));
        // No mouse-up follows, so the gesture is still open when the block ends.
        slider.mouseDrag (lirra::test::mouseEventAt (slider, { 55.0f, 30.0f }, 1,
                                                     juce::ModifierKeys::leftButtonModifier, { 55.0f, 50.0f }, true));
        EXPECT_EQ (gestures.begins ("cpRatio"), 1);
        EXPECT_EQ (gestures.ends ("cpRatio"), 0);
        knob.setLookAndFeel (nullptr);
    }
    // The end must have arrived by the time the knob is gone; otherwise a host would go on
    // treating the parameter as held.
    EXPECT_EQ (gestures.ends ("cpRatio"), 1);

    // A completed drag is not closed a second time.
    {
        QuillmereRotaryKnob knob (processor.state, "cpRatio", "Ratio");
        knob.setLookAndFeel (&look);
        knob.setSize (110, 116);
        lirra::test::dragThrough (knob.getSlider(), { { 55.0f, 50.0f }, { 55.0f, 60.0f } });
        knob.setLookAndFeel (nullptr);
    }
    // The counts run on from the first block, 1 + 1 = 2. Closing the finished drag again on
    // destruction would make three ends.
    EXPECT_EQ (gestures.begins ("cpRatio"), 2);
    EXPECT_EQ (gestures.ends ("cpRatio"), 2);
}

TEST (RotaryKnob, WithoutItsParameterItIsAPlainSliderWithItsGivenLabel)
{
    lirra::test::TestProcessor processor (lirra::test::stripTestLayout());
    QuillmereLookAndFeel look;
    QuillmereRotaryKnob knob (processor.state, "noSuchParameter", "Spare");
    knob.setLookAndFeel (&look);
    knob.setSize (104, 100);
    lirra::test::GestureCounter gestures (processor);

    EXPECT_FALSE (knob.isAttached());
    EXPECT_EQ (knob.getLabel(), "SPARE");
    auto& slider = knob.getSlider();
    // No parameter supplies a range, so the test sets one for the drag to move in.
    slider.setRange (0.0, 10.0);
    const auto before = slider.getValue();
    lirra::test::dragThrough (slider, { { 52.0f, 40.0f }, { 52.0f, 10.0f } });
    EXPECT_GT (slider.getValue(), before);
    // Counts changes on all parameters, so the drag must not have reached some other one either.
    EXPECT_EQ (gestures.totalChanges(), 0);

    const auto image = renderComponent (knob, 2.0f, base);
    // At scale 2 these 28 rows are the top 14 of the knob, inside the label's strip, so ink there
    // means that the label is painted.
    EXPECT_FALSE (lirra::test::inkBounds (image, base, 40, { 0, 0, image.getWidth(), 28 }).isEmpty());
    knob.setLookAndFeel (nullptr);
}
