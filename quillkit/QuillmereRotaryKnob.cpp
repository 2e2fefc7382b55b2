#include "quillkit/QuillmereRotaryKnob.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/DragReadout.h"
#include "quillkit/Drawing.h"
#include "quillkit/KnobMarks.h"
#include "quillkit/Palette.h"

#include <cmath>

namespace tvn::quill
{
namespace
{
juce::String labelFor (juce::RangedAudioParameter* parameter, const juce::String& given)
{
    if (given.isNotEmpty() || parameter == nullptr)
        return given.toUpperCase();
    return parameter->getName (32).toUpperCase();
}
} // namespace

QuillmereRotaryKnob::QuillmereRotaryKnob (juce::AudioProcessorValueTreeState& parameters,
                                          const juce::String& parameterId, const juce::String& givenLabel)
{
    parameter = parameters.getParameter (parameterId);
    label = labelFor (parameter, givenLabel);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 68, 17);
    slider.setVelocityModeParameters (0.7, 1, 0.0, true);
    slider.setTitle (label);
    if (parameter != nullptr && parameter->getLabel().isNotEmpty())
        slider.setTextValueSuffix (" " + parameter->getLabel());

    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, parameters.undoManager);
        // A range from below to above 0 (a gain) fills the arc from 0, so 0 dB shows none.
        const auto& range = parameter->getNormalisableRange();
        if (range.start < 0.0f && range.end > 0.0f)
            KnobMarks::setOrigin (slider, range.convertTo0to1 (0.0f));
    }
    slider.onDragStart = [this] { dragging = true; };
    slider.onDragEnd = [this] { dragging = false; };
    // While dragging, the value beside the pointer (the value box may be under the hand).
    slider.onPointerDrag = [this] (juce::Point<float> p)
    {
        if (auto* readout = DragReadout::find (*this))
            readout->showAt (label + "  " + slider.getTextFromValue (slider.getValue()), slider, p);
    };
    slider.onPointerUp = [this]
    {
        if (auto* readout = DragReadout::find (*this))
            readout->hideReadout();
    };

    addAndMakeVisible (slider);
}

QuillmereRotaryKnob::~QuillmereRotaryKnob()
{
    // The attachment leaves a drag's gesture open when the knob goes mid-drag (the
    // window closed under the mouse); the host must still see it end.
    const bool gestureOpen = dragging && attachment != nullptr;
    attachment.reset();
    if (gestureOpen)
        parameter->endChangeGesture();
}

juce::Label* QuillmereRotaryKnob::valueBox() const
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return box;
    return nullptr;
}

void QuillmereRotaryKnob::setRunningValue (std::optional<float> plainValue)
{
    std::optional<float> shown;
    if (parameter != nullptr && plainValue && std::isfinite (*plainValue))
    {
        const auto& range = parameter->getNormalisableRange();
        const auto running = juce::jlimit (range.start, range.end, *plainValue);
        if (slider.getTextFromValue (running) != slider.getTextFromValue (slider.getValue()))
            shown = running;
    }
    const bool widthChanges = shown.has_value() != shownRunning.has_value();
    if (! widthChanges && shown == shownRunning)
    {
        // The manual value may have moved under the same running value.
        if (shown)
            if (auto* box = valueBox())
                KnobMarks::setRunningText (*box, slider.getTextFromValue (*shown));
        return;
    }
    // A new text box width makes the slider build its value box anew: never under a
    // drag or while the user types into it (the next call tries again).
    if (widthChanges)
    {
        const auto* box = valueBox();
        if (slider.isMouseButtonDown() || (box != nullptr && box->isBeingEdited()))
            return;
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, shown ? wideValueBoxWidth : valueBoxWidth, labelBand);
    }
    shownRunning = shown;
    KnobMarks::setRunning (slider, shown ? std::optional<float> (parameter->convertTo0to1 (*shown)) : std::nullopt);
    if (auto* box = valueBox())
        KnobMarks::setRunningText (*box, shown ? slider.getTextFromValue (*shown) : juce::String());
}

void QuillmereRotaryKnob::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (std::min (getHeight(), labelHeight));
    g.setColour (withAlphaFactor (palette::text, isEnabled() ? 0.86f : 0.4f));
    drawFittedLine (g, label, { 0.0f, 0.0f, w, h }, displayFont (11.5f, plainStyle, 0.32f),
                    juce::Justification::centred);
}

void QuillmereRotaryKnob::resized()
{
    const auto b = std::min (getHeight(), labelBand);
    slider.setBounds (0, b, getWidth(), getHeight() - b);
}
} // namespace tvn::quill
