#include "ui/LirraEditor.h"

#include "plugin/LirraProcessor.h"

namespace lirra
{
LirraEditor::LirraEditor (LirraProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    setResizable (false, false);
    setSize (canvasWidth, canvasHeight);
}

LirraEditor::~LirraEditor() = default;

void LirraEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff16181d));
    g.setColour (juce::Colour (0xffd8d2c4));
    g.setFont (24.0f);
    g.drawFittedText ("QUILLMERE LIRRA", getLocalBounds(), juce::Justification::centred, 1);
}
} // namespace lirra
