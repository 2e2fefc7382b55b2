/*
 * Draws components into images, sends them made-up mouse events and tallies what a processor's
 * parameters report. Logical coordinates times a scale give pixels, so colourAt needs the scale
 * that renderComponent was given. The mouse helpers call the component's own handlers directly,
 * with no window or hit testing in between. GestureCounter listens from construction to
 * destruction and holds a reference, so the processor must outlive it.
 */
#include "support/GuiTesting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lirra::test
{
juce::Image renderComponent (juce::Component& component, float scale, juce::Colour base)
{
    // Rounds to whole pixels, so 33 units at scale 1.25 give 41; the minimum of 1 keeps the image
    // valid for a component with no size yet.
    const auto w = std::max (1, juce::roundToInt (component.getWidth() * scale));
    const auto h = std::max (1, juce::roundToInt (component.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (base);
    g.addTransform (juce::AffineTransform::scale (scale));
    // The true flag ignores the component's own alpha level, so a faded component is still drawn
    // at full strength.
    component.paintEntireComponent (g, true);
    return image;
}

juce::Colour colourAt (const juce::Image& image, float x, float y, float scale)
{
    // Flooring picks the pixel that contains the point: x 10.4 at scale 2 is 20.8, so pixel 20.
    // Clamping makes a point on the right or bottom edge read the last pixel; the image must not
    // be empty.
    const auto px = std::clamp (static_cast<int> (std::floor (x * scale)), 0, image.getWidth() - 1);
    const auto py = std::clamp (static_cast<int> (std::floor (y * scale)), 0, image.getHeight() - 1);
    return image.getPixelAt (px, py);
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    // Channels are bytes that promote to int before subtraction, so differences may go negative
    // before abs.
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
}

juce::Colour over (juce::Colour base, juce::Colour paint)
{
    return base.overlaidWith (paint);
}

bool savePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so a leftover PNG would stay in front of the
    // new data.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}

juce::File testImageFolder()
{
    // A variable that is set but empty counts as unset.
    if (auto* env = std::getenv ("LIRRA_TEST_IMAGES"); env != nullptr && *env != 0)
        return juce::File (juce::String (env));
    return juce::File::getCurrentWorkingDirectory().getChildFile ("test-images");
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, int clicks,
                               juce::ModifierKeys modifiers, juce::Point<float> downPosition, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    // A negative x, as in the default argument, means no separate press point was given.
    if (downPosition.x < 0.0f)
        downPosition = position;
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now,
                             clicks, dragged);
}

void clickAt (juce::Component& component, juce::Point<float> position)
{
    component.mouseDown (mouseEventAt (component, position));
    component.mouseUp (mouseEventAt (component, position, 1, juce::ModifierKeys()));
}

void dragThrough (juce::Component& component, const std::vector<juce::Point<float>>& points)
{
    if (points.empty())
        return;
    // Each event carries this press point, so a handler can measure its offset from the drag's
    // start. Points (10, 10) and (30, 10) give a press, one drag with offset (20, 0) and a release
    // marked as dragged; a single point gives a plain click.
    const auto start = points.front();
    component.mouseDown (mouseEventAt (component, start));
    for (size_t i = 1; i < points.size(); ++i)
        component.mouseDrag (mouseEventAt (component, points[i], 1, juce::ModifierKeys::leftButtonModifier, start,
                                           true));
    component.mouseUp (mouseEventAt (component, points.back(), 1, juce::ModifierKeys(), start, points.size() > 1));
}

GestureCounter::GestureCounter (juce::AudioProcessor& p) : processor (p)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

GestureCounter::~GestureCounter()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

juce::String GestureCounter::idOf (int index) const
{
    const auto& parameters = processor.getParameters();
    // Parameters without an ID are keyed by their index as text, such as "3".
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[index]))
        return withId->getParameterID();
    return juce::String (index);
}

void GestureCounter::parameterValueChanged (int index, float)
{
    const auto id = idOf (index);
    ++changeCounts[id];
    // Indexing creates a zero entry for an unseen parameter, so a change before its first begin
    // counts as outside.
    if (open[id] <= 0)
        ++changesOutsideGesture;
}

void GestureCounter::parameterGestureChanged (int index, bool starting)
{
    const auto id = idOf (index);
    if (starting)
    {
        ++beginCounts[id];
        // A depth rather than a flag: begin, begin, end leaves 1, so changes still count as
        // inside. An unmatched end takes it to -1.
        ++open[id];
    }
    else
    {
        ++endCounts[id];
        --open[id];
    }
}

static int countIn (const std::map<juce::String, int>& counts, const juce::String& id)
{
    // Uses find because indexing would insert missing IDs, which a const map doesn't allow.
    const auto it = counts.find (id);
    return it == counts.end() ? 0 : it->second;
}

static int total (const std::map<juce::String, int>& counts)
{
    int sum = 0;
    for (const auto& [id, n] : counts)
        sum += n;
    return sum;
}

int GestureCounter::begins (const juce::String& id) const { return countIn (beginCounts, id); }
int GestureCounter::ends (const juce::String& id) const { return countIn (endCounts, id); }
int GestureCounter::changes (const juce::String& id) const { return countIn (changeCounts, id); }
int GestureCounter::totalBegins() const { return total (beginCounts); }
int GestureCounter::totalEnds() const { return total (endCounts); }
int GestureCounter::totalChanges() const { return total (changeCounts); }

void GestureCounter::reset()
{
    beginCounts.clear();
    endCounts.clear();
    changeCounts.clear();
    // Gestures still open are forgotten too, so later changes in them count as outside; call this
    // between gestures.
    open.clear();
    changesOutsideGesture = 0;
}
} // namespace lirra::test
