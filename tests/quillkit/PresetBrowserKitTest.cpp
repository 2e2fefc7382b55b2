// The kit's preset browser on the framework's preset manager alone: a test processor
// with strip-shaped parameters and a small factory table, its library in a scratch
// folder. The lists, a row's clicks, the dialogs and the keys, without any product.
#include "support/GuiTesting.h"
#include "support/ScratchFolder.h"
#include "support/Waiting.h"
#include "quillkit/StripTestLayout.h"
#include "quillkit/TestProcessor.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using tvn::quill::BrowserMode;
using tvn::quill::QuillmerePresetBrowser;
using Button = QuillmerePresetBrowser::Button;
using Scope = tvn::presets::PresetManager::Scope;

// Three presets, one without a category and two in categories of their own. The thresholds of -24
// and -30 differ from the layout's -18, so a load shows in the parameter.
std::vector<tvn::presets::FactoryPreset> testFactory()
{
    std::vector<tvn::presets::FactoryPreset> table;
    table.emplace_back ("Default", "", "The starting point.", "");
    table.emplace_back ("Warm Voice", "Voice", "Soft top.", "");
    // back() is the row just appended, so each set() has to follow its own emplace_back directly.
    table.back().set ("cpThresh", -24.0f);
    table.emplace_back ("Spoken Word", "Speech", "", "Narration");
    table.back().set ("cpThresh", -30.0f);
    return table;
}

// Members are built in the order they are declared and destroyed in reverse. The manager takes the
// processor, its state and the scratch folder, and the browser takes the manager and the view, so
// reordering them breaks the fixture.
class KitPresetBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.setLookAndFeel (&look);
        host.setSize (1024, 600);
        // Added without being shown, so a visible browser later on is the work of openBrowser().
        host.addChildComponent (browser);
        browser.setBounds (14, 82, 996, 484);
        // Counts the calls, which lets a test tell a dismissed dialog from a closed browser.
        browser.onClose = [this] { ++closes; };
    }

    // Runs while all members still exist: a test that leaves something modal fails here, and the
    // host lets go of the look before either is destroyed.
    void TearDown() override
    {
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        host.setLookAndFeel (nullptr);
    }

    // Text fields deliver their changes as posted messages: dispatched until the
    // condition holds, within a deadline.
    static bool dispatchUntil (const std::function<bool()>& condition)
    {
        return lirra::test::repeatUntil (
            1, [] (int) { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); }, condition, 5000);
    }

    // Aims at the centre in the button's own coordinates, so the tests hold no layout positions.
    void click (Button which)
    {
        auto& b = browser.button (which);
        lirra::test::clickAt (b, b.getLocalBounds().toFloat().getCentre());
    }

    // The browser lists indices into the manager's entries. They are looked up afresh on each
    // call, so a call after a save, rename or delete sees the new library, in the order listed.
    juce::StringArray listedNames()
    {
        juce::StringArray names;
        for (const int i : browser.listedIndices())
            names.add (manager.entries()[static_cast<size_t> (i)].info.name);
        return names;
    }

    // A press at x on the row, as the list's own mouse handling would see it.
    void pressRow (const juce::String& name, float x = 100.0f)
    {
        // An unlisted name gives -1 and stops here. A failed ASSERT leaves only this helper, and
        // the calling test carries on.
        const int row = listedNames().indexOf (name);
        ASSERT_GE (row, 0) << name;
        auto& list = browser.presetListBox();
        // A list box has components only for rows in view, so the row is scrolled in before its
        // component is asked for.
        list.scrollToEnsureRowIsOnscreen (row);
        auto* component = list.getComponentForRowNumber (row);
        ASSERT_NE (component, nullptr) << name;
        // x decides what the press does: the default 100 loads the preset, while 10 lands on the
        // star. The release carries no mouse button.
        component->mouseDown (lirra::test::mouseEventAt (*component, { x, 12.0f }));
        component->mouseUp (lirra::test::mouseEventAt (*component, { x, 12.0f }, 1, juce::ModifierKeys()));
    }

    // The raw value is in the parameter's own units, so a preset's -24 reads back as -24 and not
    // as a 0 to 1 position.
    float threshold() const { return processor.state.getRawParameterValue ("cpThresh")->load(); }

    lirra::test::ScratchFolder scratch; // outlives the manager
    lirra::test::TestProcessor processor { lirra::test::stripTestLayout() };
    tvn::presets::PresetManager manager { processor, processor.state, tvn::presets::ProductInfo::forProduct ("Kit"),
                                          testFactory(), {}, scratch.get() };
    // The browser writes its search, category and scope here, so the tests can read what a click
    // or typed text did.
    tvn::quill::PresetFilter view;
    tvn::quill::QuillmereLookAndFeel look; // outlives the browser
    juce::Component host;
    QuillmerePresetBrowser browser { manager, view };
    int closes = 0;
};
} // namespace

TEST_F (KitPresetBrowser, SearchScopeAndCategoryFilterTheList)
{
    browser.openBrowser();
    ASSERT_TRUE (browser.isVisible());
    EXPECT_TRUE (browser.isPolling());
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Default", "Warm Voice", "Spoken Word" }));
    EXPECT_TRUE (browser.categoryNames().contains ("Voice"));
    EXPECT_TRUE (browser.categoryNames().contains ("Speech"));
    EXPECT_TRUE (browser.button (Button::all).isActive());

    browser.searchField().setText ("warm", true);
    ASSERT_TRUE (dispatchUntil ([&] { return view.search == "warm"; })) << "the typed search never reached the view";
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Warm Voice" }));
    // Clearing needs its own wait: with "warm" still in the view, the category step below would
    // not list "Spoken Word".
    browser.searchField().setText ({}, true);
    ASSERT_TRUE (dispatchUntil ([&] { return view.search.isEmpty(); })) << "the cleared search never reached the view";

    // The category list's rows: "All", then the library's categories.
    browser.categoryListBox().selectRow (browser.categoryNames().indexOf ("Speech") + 1);
    // A missing name would give indexOf -1, plus 1 is row 0, "All", and this check would catch it.
    EXPECT_EQ (view.category, "Speech");
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Spoken Word" }));
    // Row 0 stands for an empty category, which also leaves the list unfiltered for the scopes
    // below.
    browser.categoryListBox().selectRow (0);
    EXPECT_TRUE (view.category.isEmpty());

    struct Case
    {
        Button button;
        Scope scope;
        juce::StringArray names;
    };
    // User and favourites come out empty because this test saves and stars nothing. Ending on all
    // shows that the full list returns after an empty one.
    for (const auto& c : { Case { Button::user, Scope::user, {} },
                           Case { Button::factory, Scope::factory, { "Default", "Warm Voice", "Spoken Word" } },
                           Case { Button::favourites, Scope::favourites, {} },
                           Case { Button::all, Scope::all, { "Default", "Warm Voice", "Spoken Word" } } })
    {
        click (c.button);
        EXPECT_EQ (view.scope, c.scope) << static_cast<int> (c.button);
        EXPECT_TRUE (browser.button (c.button).isActive()) << static_cast<int> (c.button);
        EXPECT_EQ (listedNames(), c.names) << static_cast<int> (c.button);
    }
}

TEST_F (KitPresetBrowser, ARowLoadsItsPresetAndItsStarTogglesTheFavourite)
{
    browser.openBrowser();
    pressRow ("Warm Voice");
    EXPECT_EQ (manager.currentName(), "Warm Voice");
    EXPECT_FLOAT_EQ (threshold(), -24.0f);
    ASSERT_NE (browser.shownEntry(), nullptr);
    EXPECT_EQ (browser.shownEntry()->info.name, "Warm Voice");
    EXPECT_FALSE (browser.button (Button::rename).isEnabled()); // a factory preset
    EXPECT_TRUE (browser.button (Button::exportPreset).isEnabled());

    // Left of the star column a press marks the favourite and loads nothing.
    pressRow ("Spoken Word", 10.0f);
    // A favourite is asked for by scope and name joined with a colon.
    EXPECT_TRUE (manager.isFavourite ("factory:Spoken Word"));
    EXPECT_EQ (manager.currentName(), "Warm Voice");
    click (Button::favourites);
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Spoken Word" }));
    // Unstarring inside the favourites scope has to drop the row from the list at once.
    pressRow ("Spoken Word", 10.0f);
    EXPECT_FALSE (manager.isFavourite ("factory:Spoken Word"));
    EXPECT_TRUE (listedNames().isEmpty());
}

TEST_F (KitPresetBrowser, SaveAsRenameAndDeleteGoThroughTheirDialogs)
{
    browser.openBrowser();
    // The host setter takes a 0 to 1 position, so -12 is converted through the parameter's own
    // range first.
    processor.state.getParameter ("cpThresh")->setValueNotifyingHost (
        processor.state.getParameter ("cpThresh")->convertTo0to1 (-12.0f));

    click (Button::saveAs);
    ASSERT_EQ (browser.mode(), BrowserMode::saveAs);
    EXPECT_TRUE (browser.nameField().isVisible());
    // Set without a change message, so there is nothing to dispatch before confirming.
    browser.nameField().setText ("Mine", false);
    click (Button::confirm);
    EXPECT_EQ (browser.mode(), BrowserMode::browse);
    EXPECT_FALSE (browser.statusIsError()) << browser.statusMessage();
    EXPECT_EQ (manager.currentName(), "Mine");
    EXPECT_TRUE (listedNames().contains ("Mine"));

    // A second save under the same name asks before it overwrites.
    click (Button::saveAs);
    browser.nameField().setText ("Mine", false);
    click (Button::confirm);
    EXPECT_EQ (browser.mode(), BrowserMode::overwrite);
    EXPECT_TRUE (browser.dialogText().contains ("Overwrite")) << browser.dialogText();
    // Cancelling the question goes straight back to browsing, not to the name dialog.
    click (Button::cancel);
    EXPECT_EQ (browser.mode(), BrowserMode::browse);

    pressRow ("Mine");
    EXPECT_TRUE (browser.button (Button::rename).isEnabled());
    click (Button::rename);
    ASSERT_EQ (browser.mode(), BrowserMode::rename);
    EXPECT_EQ (browser.nameField().getText(), "Mine");
    browser.nameField().setText ("Ours", false);
    click (Button::confirm);
    EXPECT_EQ (browser.mode(), BrowserMode::browse);
    EXPECT_TRUE (listedNames().contains ("Ours"));
    EXPECT_FALSE (listedNames().contains ("Mine"));

    pressRow ("Ours");
    click (Button::remove);
    ASSERT_EQ (browser.mode(), BrowserMode::remove);
    EXPECT_TRUE (browser.dialogText().contains ("\"Ours\"")) << browser.dialogText();
    click (Button::confirm);
    EXPECT_EQ (browser.mode(), BrowserMode::browse);
    EXPECT_FALSE (listedNames().contains ("Ours"));
    // The list alone could hide a file left behind, so the folder itself is searched.
    EXPECT_TRUE (scratch.get().findChildFiles (juce::File::findFiles, false, "*.qmpreset").isEmpty());
}

TEST_F (KitPresetBrowser, EscapeLeavesADialogThenClosesAndEnterCloses)
{
    browser.openBrowser();
    click (Button::saveAs);
    ASSERT_EQ (browser.mode(), BrowserMode::saveAs);

    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (browser.mode(), BrowserMode::browse);
    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (closes, 0);

    // With no dialog left, the same key now closes the browser: hidden, polling stopped, and
    // onClose called once.
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (browser.isVisible());
    EXPECT_FALSE (browser.isPolling());
    EXPECT_EQ (closes, 1);

    browser.openBrowser();
    // An unused key returns false, and the browser stays open for Return to close, taking the
    // count from 1 to 2.
    EXPECT_FALSE (browser.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (closes, 2);
}
