#include "plugin/ApplyRecommendation.h"
#include "support/GuiTesting.h"
#include "support/Waiting.h"
#include "ui/LearnTesting.h"
#include "ui/ViewTesting.h"
#include "widgets/Palette.h"

#include <gtest/gtest.h>

using namespace lirra::test;
using lirra::LirraProcessor;
using lirra::smart::LearnStatus;
using lirra::ui::LearnBar;
using lirra::ui::LearnPanel;
namespace palette = tvn::quill::palette;

namespace
{
const auto base = palette::background;

void save (juce::Component& c, const juce::String& name)
{
    for (const auto scale : scales)
        EXPECT_TRUE (savePng (renderComponent (c, scale, base),
                              testImageFolder().getChildFile ("learn-" + name + "@" + juce::String (static_cast<int> (scale)) + "x.png")));
}

// Bar and panel side by side as the editor places them, for a look.
void saveState (LirraProcessor& p, const juce::String& name, const std::function<void (LearnPanel&)>& adjust = {})
{
    LearnHost host (p);
    host.showPanel (LearnHost::learnPanel);
    host.bar.refresh();
    host.panel.refresh();
    if (adjust)
        adjust (host.panel);
    save (host.panel, name);
    save (host.bar, "bar-" + name);
}
} // namespace

TEST_F (LearnUi, ImagesOfEveryState)
{
    saveState (proc(), "ready");

    proc().startLearn();
    waitForCapture();
    saveState (proc(), "busy-waiting");

    audio (singing (8.0)).playFor (6.0);
    settle();
    saveState (proc(), "busy");

    processor->stopLearn();
    ASSERT_TRUE (waitForStatus (LearnStatus::ResultReady));
    saveState (proc(), "proposals");
    saveState (proc(), "adjust", [] (LearnPanel& panel) {
        panel.adjustButton().onClick();
        const auto box = panel.itemBoxes()[1];
        panel.mouseDown (mouseEventAt (panel, box.getCentre()));
    });

    const auto result = proc().learnResult();
    lirra::applyRecommendation (proc(), *result);
    saveState (proc(), "applied");

    proc().setLearnSeconds (0.0);
    proc().startLearn();
    waitForCapture();
    player->playFor (2.0);
    settle();
    saveState (proc(), "busy-until-stop");
    proc().stopLearn();
    ASSERT_TRUE (waitForStatus (LearnStatus::ResultReady));
    saveState (proc(), "failed");
}
