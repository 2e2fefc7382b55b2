#include "plugin/LirraProcessor.h"
#include "ui/ViewTesting.h"
#include "ui/Views.h"
#include "widgets/Widgets.h"

#include <gtest/gtest.h>

using namespace lirra::test;

namespace
{
void save (juce::Component& view, const juce::String& name)
{
    for (float scale : scales)
        EXPECT_TRUE (savePng (renderComponent (view, scale, tvn::quill::palette::background),
                              testImageFolder().getChildFile ("views").getChildFile (
                                  name + (scale > 1.0f ? "@2x.png" : ".png"))));
}
} // namespace

// Renders the views with realistic content into PNG files for looking at them.
TEST (ViewImages, ControlsAreWrittenToPng)
{
    lirra::LirraProcessor processor;
    lirra::ui::SegmentPicker ab ({ "A", "B" });
    ab.setSize (58, 24);
    save (ab, "ab-picker");

    lirra::ui::SegmentPicker bands ({ "HP", "Low", "B1", "B2", "B3", "High", "LP", "Dyn 1", "Dyn 2" });
    bands.setSize (640, 24);
    bands.setSelectedItem (2);
    bands.mouseMove (mouseEventAt (bands, { 500.0f, 12.0f }, 0, {}));
    save (bands, "band-picker");

    lirra::ui::ActionButton copy ("A > B"), learn ("Learn");
    copy.setSize (48, 24);
    learn.setSize (90, 26);
    learn.setLit (true);
    save (copy, "copy-button");
    save (learn, "learn-button-lit");

    tvn::quill::setParameterValue (processor.parameterState(), "intensity", 65.0f);
    lirra::ui::PercentBar bar (processor.parameterState(), "intensity", "Intensity");
    bar.setSize (180, 30);
    save (bar, "percent-bar");
}
