#pragma once

// Helpers for testing views without a window: render a component into an image at
// a display scale, read colours at logical points, drive it with mouse events and
// count the change gestures it sends to parameters.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace lirra::test
{
// Renders the component (and its children) into an ARGB image of its size times
// the scale, first filled with the base colour.
juce::Image renderComponent (juce::Component& component, float scale = 1.0f,
                             juce::Colour base = juce::Colours::black);

// The colour at a logical point of an image rendered at the given scale.
juce::Colour colourAt (const juce::Image& image, float x, float y, float scale = 1.0f);

// Largest channel difference (alpha included) between two colours.
int colourDistance (juce::Colour a, juce::Colour b);

// The colour seen where a translucent colour is painted over an opaque base.
juce::Colour over (juce::Colour base, juce::Colour paint);

// Writes the image to a PNG file (for looking at what was drawn); returns success.
bool savePng (const juce::Image& image, const juce::File& file);

// Folder for the PNG files tests write: $LIRRA_TEST_IMAGES or build/test-images.
juce::File testImageFolder();

// A mouse event on the component at a local position.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, int clicks = 1,
                               juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                               juce::Point<float> downPosition = { -1.0f, -1.0f }, bool dragged = false);

// Press and release at one point.
void clickAt (juce::Component& component, juce::Point<float> position);

// Press at one point, drag through the others, release at the last.
void dragThrough (juce::Component& component, const std::vector<juce::Point<float>>& points);

// Counts the gestures and value changes of every parameter of a processor.
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessor& processor);
    ~GestureCounter() override;

    int begins (const juce::String& id) const;
    int ends (const juce::String& id) const;
    int changes (const juce::String& id) const;
    int totalBegins() const;
    int totalEnds() const;
    int totalChanges() const;
    // Whether every value change fell inside an open gesture of its parameter.
    bool everyChangeInsideGesture() const { return changesOutsideGesture == 0; }
    void reset();

private:
    void parameterValueChanged (int index, float) override;
    void parameterGestureChanged (int index, bool starting) override;
    juce::String idOf (int index) const;

    juce::AudioProcessor& processor;
    std::map<juce::String, int> beginCounts, endCounts, changeCounts, open;
    int changesOutsideGesture = 0;
};
} // namespace lirra::test
