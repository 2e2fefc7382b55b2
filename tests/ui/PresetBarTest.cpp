/*
 * Drives the preset bar through synthetic mouse clicks, direct step() calls and refresh(), then
 * checks it against the preset manager behind it. The tests share the fixture's processor,
 * manager, bar, browser and filter view, so a change to the view or to a parameter is what the bar
 * has to pick up. A click or step loads a preset through the manager and reports through onStatus,
 * while title, tag and filter mark are read after refresh() wherever the test changed something
 * behind the bar. Rendering tests compare pixels with colours composited in the test.
 */
#include "ui/PresetUiTesting.h"
#include "quillkit/WidgetTesting.h"

using namespace lirra::testing;
using namespace tvn::quill;
using tvn::presets::ResultCode;

namespace
{
class PresetBarTest : public PresetUiTest
{
protected:
    // Clicks at the centre in the button's own coordinates, so the mouse handling runs as well as
    // the stepping behind it.
    void clickButton (QuillmereTextButton& b) { lirra::test::clickAt (b, b.getLocalBounds().toFloat().getCentre()); }
};
} // namespace

TEST_F (PresetBarTest, StepsWrapAroundTheBrowsersListBothWays)
{
    // Three names pass the filter set below. "Delta" is a user preset too, but its category keeps
    // it out, which gives the table a starting point that is in the library yet not in the list.
    addUserPreset ("Alpha", "Vocals");
    addUserPreset ("Bravo", "Vocals");
    addUserPreset ("Charlie", "Vocals");
    addUserPreset ("Delta", "Spoken");
    view().scope = Scope::user;
    view().category = "Vocals";

    juce::StringArray statuses;
    bar().onStatus = [&] (const juce::String& message) { statuses.add (message); };

    struct Case
    {
        const char* from; // empty: a preset outside the list ("Default")
        int direction;
        const char* expected;
    };
    const Case cases[] = {
        { "Alpha", +1, "Bravo" },
        { "Charlie", +1, "Alpha" },  // wraps forward
        { "Alpha", -1, "Charlie" },  // wraps backward
        { "Bravo", -1, "Alpha" },
        { "", +1, "Alpha" },         // not in the list: the first
        { "", -1, "Charlie" },       // not in the list: the last
        { "Delta", +1, "Alpha" },    // outside the category filter
    };
    for (const auto& c : cases)
    {
        // Each row loads its own starting preset, so the rows do not depend on their order. An
        // empty name stands for factory:Default, which the user scope leaves out.
        const juce::String from (c.from);
        ASSERT_TRUE (manager().loadPreset (from.isEmpty() ? "factory:Default" : keyOfName (from)).ok());
        // Through the buttons, as the user steps.
        clickButton (c.direction > 0 ? bar().nextButton() : bar().previousButton());
        // From "Charlie", the third of three, +1 lands on position 0, "Alpha"; from "Alpha", -1
        // lands on "Charlie". A start outside the list enters at the end that the direction comes
        // from.
        EXPECT_EQ (manager().currentName(), juce::String (c.expected)) << c.from << " " << c.direction;
        EXPECT_EQ (bar().title(), juce::String (c.expected));
    }
    // One message per click, seven in total. The loadPreset() calls that set up the rows go
    // straight to the manager and add none.
    EXPECT_EQ (statuses.size(), static_cast<int> (std::size (cases)));
}

TEST_F (PresetBarTest, AnEmptyFavouritesScopeStepsThroughTheWholeLibrary)
{
    addUserPreset ("Last One", "Vocals");
    view().scope = Scope::favourites;
    // The fallback to the whole library applies while no favourite exists, so this precondition
    // must hold before the first step.
    ASSERT_TRUE (manager().favourites().isEmpty());

    const auto all = manager().filteredIndices ({}, {}, Scope::all);
    // Two lookups: i is a position in the filtered list, and the value stored there is an index
    // into entries(). Mixing them up would give a wrong name whenever the two orders differ.
    const auto nameAt = [&] (size_t i) { return manager().entries()[static_cast<size_t> (all[i])].info.name; };

    // The step counts below rely on "Default" being both current and at position 0: +1 reaches
    // position 1, -1 returns to 0, and the next -1 wraps to the last entry, the user preset added
    // above.
    ASSERT_EQ (manager().currentName(), "Default");
    EXPECT_TRUE (bar().step (+1).ok());
    EXPECT_EQ (manager().currentName(), nameAt (1));
    EXPECT_TRUE (bar().step (-1).ok());
    EXPECT_TRUE (bar().step (-1).ok()); // from "Default", the first, back round to the last
    EXPECT_EQ (manager().currentName(), "Last One");

    // With a favourite the scope is no longer empty and stepping stays inside it.
    manager().setFavourite ("factory:Broadcast", true);
    // "Last One" is current but no favourite, so +1 enters the favourites at their first entry.
    EXPECT_TRUE (bar().step (+1).ok());
    EXPECT_EQ (manager().currentName(), "Broadcast");
    // With a single entry the step wraps onto itself: it still succeeds and the name stays the
    // same.
    EXPECT_TRUE (bar().step (+1).ok());
    EXPECT_EQ (manager().currentName(), "Broadcast");
}

TEST_F (PresetBarTest, AnEmptyLibraryReportsThroughTheStatusCallback)
{
    // Another product's manager with no factory presets and no files.
    ScratchFolder empty;
    // Uses the fixture's processor and parameters, but gets an empty factory list and an empty
    // folder, so there is nothing to step to.
    tvn::presets::PresetManager bare (processor, processor.parameterState(),
                                      tvn::presets::ProductInfo::forProduct ("Lirra"), {}, productFilterHooks(),
                                      empty.get());
    PresetFilter v;
    // Declared after the manager and the filter it is built on, so it is destroyed before them.
    QuillmerePresetBar emptyBar (bare, v);
    juce::String status;
    emptyBar.onStatus = [&] (const juce::String& message) { status = message; };

    // The failure is reported twice, as the returned code and as the status text. With no current
    // preset the title falls back to "Custom".
    const auto result = emptyBar.step (+1);
    EXPECT_EQ (result.code, ResultCode::notFound);
    EXPECT_EQ (status, "No presets to step through.");
    EXPECT_EQ (emptyBar.title(), "Custom");
}

TEST_F (PresetBarTest, TitleAndTagFollowTheCurrentPreset)
{
    const auto user = addUserPreset ("My Take", "Vocals");

    // The rows run in order and the last one depends on those before it: it deletes "My Take",
    // which must still be the current preset from the "user" rows for the title to become
    // "Custom".
    struct Case
    {
        const char* load; // a key, or empty to leave no current preset
        bool moveKnob;
        const char* title;
        const char* tag;
    };
    // The tag follows a precedence: a modified preset shows MODIFIED whatever its origin, a user
    // preset shows USER instead of its category "Vocals", and a factory preset shows its category
    // in capitals. "Default" has an empty tag until it is modified.
    const Case cases[] = {
        { "factory:Default", false, "Default", "" },
        { "factory:Podcast Voice", false, "Podcast Voice", "PODCAST & SPOKEN" },
        { "factory:Podcast Voice", true, "Podcast Voice *", "MODIFIED" },
        { "factory:Default", true, "Default *", "MODIFIED" },
        { "user", false, "My Take", "USER" },
        { "user", true, "My Take *", "MODIFIED" },
        { "", false, "Custom", "CUSTOM" },
    };
    for (const auto& c : cases)
    {
        const juce::String load (c.load);
        if (load.isEmpty())
            ASSERT_TRUE (manager().deletePreset (user).ok()); // deleting the current preset leaves none
        else
            ASSERT_TRUE (manager().loadPreset (load == "user" ? user : load).ok());
        // The move is relative to the value just loaded, so it differs from the preset whatever
        // threshold that preset stores. The next row's load puts the knob back.
        if (c.moveKnob)
            setParameterValue (processor.parameterState(), "cpThresh", plainValue (processor, "cpThresh") - 6.0f);

        bar().refresh();
        EXPECT_EQ (bar().title(), juce::String (c.title)) << c.load;
        EXPECT_EQ (bar().tag(), juce::String (c.tag)) << c.load;
        EXPECT_EQ (bar().isModified(), c.moveKnob) << c.load;
    }

    // Moving the knob back clears the mark.
    ASSERT_TRUE (manager().loadPreset ("factory:Broadcast").ok());
    // Read after the load, so it is the preset's own value. Returning to it clears the star
    // because the state is judged by the values and not by whether the knob was ever touched.
    const auto original = plainValue (processor, "cpThresh");
    setParameterValue (processor.parameterState(), "cpThresh", original - 3.0f);
    bar().refresh();
    EXPECT_EQ (bar().title(), "Broadcast *");
    setParameterValue (processor.parameterState(), "cpThresh", original);
    bar().refresh();
    EXPECT_EQ (bar().title(), "Broadcast");
    EXPECT_EQ (bar().tag(), "PODCAST & SPOKEN");
}

TEST_F (PresetBarTest, RepaintsOnlyWhenWhatItShowsChanged)
{
    EXPECT_EQ (bar().refreshIntervalMs(), 100);
    // The first refresh settles whatever is still outstanding from the setup, so the count taken
    // next is a steady baseline.
    bar().refresh();
    const int before = bar().repaintCount();
    bar().refresh();
    bar().refresh();
    EXPECT_EQ (bar().repaintCount(), before);

    // Title and tag both change here ("Default" to "Default *", no tag to MODIFIED), yet the count
    // may rise by just one. The refresh after that finds nothing new.
    setParameterValue (processor.parameterState(), "eqLowGain", 3.0f);
    bar().refresh();
    EXPECT_EQ (bar().repaintCount(), before + 1);
    bar().refresh();
    EXPECT_EQ (bar().repaintCount(), before + 1);
}

TEST_F (PresetBarTest, TheNameAreaOpensAndClosesTheBrowser)
{
    // The row is laid out as 18 for the left button, a gap of 2, 146 for the name (20 to 166), a
    // gap of 2, and 18 for the right button (168 to 186). The tag line starts below the height of
    // 26.
    const auto geo = bar().geometry();
    EXPECT_EQ (geo.previousButton(), juce::Rectangle<float> (0, 0, 18, 26));
    EXPECT_EQ (geo.nextButton(), juce::Rectangle<float> (168, 0, 18, 26));
    EXPECT_EQ (geo.nameArea(), juce::Rectangle<float> (20, 0, 146, 26));
    EXPECT_EQ (bar().previousButton().getBounds(), juce::Rectangle<int> (0, 0, 18, 26));
    EXPECT_EQ (bar().previousButton().getTooltip(), "Previous preset");
    EXPECT_EQ (bar().nextButton().getTooltip(), "Next preset");
    EXPECT_EQ (bar().getTitle(), "Presets");

    // The name area spans y 0 to 26, so y 12 hovers it and y 34 does not, although both points lie
    // on the bar.
    bar().mouseMove (lirra::test::mouseEventAt (bar(), { 80.0f, 12.0f }, 0, {}));
    EXPECT_TRUE (bar().isHovered());
    EXPECT_EQ (bar().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    bar().mouseMove (lirra::test::mouseEventAt (bar(), { 80.0f, 34.0f }, 0, {})); // the tag line
    EXPECT_FALSE (bar().isHovered());
    bar().mouseExit (lirra::test::mouseEventAt (bar(), { 80.0f, 50.0f }, 0, {}));

    // The same click toggles: the first one shows the browser and starts its polling, the second
    // one further down hides it and stops the polling.
    lirra::test::clickAt (bar(), { 80.0f, 12.0f });
    EXPECT_TRUE (browser().isVisible());
    EXPECT_TRUE (browser().isPolling());

    // Closing refreshes the bar at once, without waiting for its poll.
    setParameterValue (processor.parameterState(), "cpThresh", -4.0f);
    lirra::test::clickAt (bar(), { 80.0f, 12.0f });
    EXPECT_FALSE (browser().isVisible());
    EXPECT_FALSE (browser().isPolling());
    EXPECT_EQ (bar().title(), "Default *");

    // The tag line below the name does not open anything.
    lirra::test::clickAt (bar(), { 80.0f, 34.0f });
    EXPECT_FALSE (browser().isVisible());
}

TEST_F (PresetBarTest, PaintsTheNameStarAndTagInTheirColours)
{
    using namespace palette;
    const auto base = background;
    ASSERT_TRUE (manager().loadPreset ("factory:Podcast Voice").ok());
    bar().refresh();

    for (float scale : { 1.0f, 2.0f })
    {
        auto image = lirra::test::renderComponent (bar(), scale, base);
        // The panel is drawn at alpha 235 of 255, so some background shows through. The expected
        // pixel is therefore the blend and not the panel colour itself.
        const auto fill = lirra::test::over (base, withAlphaByte (panel, 235));
        // x 24 lies inside the name area but left of the title text, so plain fill is sampled
        // here. Sample points are given in unscaled units, with the scale passed alongside.
        EXPECT_LE (lirra::test::colourDistance (lirra::test::colourAt (image, 24.0f, 13.0f, scale), fill), 2);
        EXPECT_LE (lirra::test::colourDistance (lirra::test::colourAt (image, 90.0f, 0.2f, scale), lirra::test::over (fill, outline)), 40);
        const auto title = lirra::test::strongestInk (image, fill, { 30.0f, 5.0f, 60.0f, 16.0f }, scale);
        EXPECT_LE (lirra::test::colourDistance (title, text), 30) << scale;
        // The tag sits below the filled area, which ends at y 26, so its ink is measured against
        // the bare background, while the title is measured against the fill.
        const auto tag = lirra::test::strongestInk (image, base, { 20.0f, 27.0f, 146.0f, 15.0f }, scale);
        EXPECT_LE (lirra::test::colourDistance (tag, muted), 30) << scale;
    }

    setParameterValue (processor.parameterState(), "cpThresh", plainValue (processor, "cpThresh") - 6.0f);
    bar().refresh();
    // Hover is set before rendering because it changes the outline: the edge is then expected in
    // the accent at alpha 204, which is 80 percent, over the fill.
    bar().mouseMove (lirra::test::mouseEventAt (bar(), { 80.0f, 12.0f }, 0, {}));
    auto image = lirra::test::renderComponent (bar(), 2.0f, base);
    const auto fill = lirra::test::over (base, withAlphaByte (panel, 235));
    const auto edge = lirra::test::colourAt (image, 90.0f, 0.2f, 2.0f);
    EXPECT_LE (lirra::test::colourDistance (edge, lirra::test::over (fill, withAlphaByte (accent, 204))), 40);
    const auto tag = lirra::test::strongestInk (image, base, { 20.0f, 27.0f, 146.0f, 15.0f }, 2.0f);
    EXPECT_LE (lirra::test::colourDistance (tag, accent), 30);

    // The "*" follows the name in the accent: some accent ink right of the title's text.
    const auto titleInk = lirra::test::inkBounds (image, fill, 60, juce::Rectangle<int> (60, 6, 230, 40));
    // The strip probed next is derived from these bounds, so an empty result has to stop the test
    // here.
    ASSERT_FALSE (titleInk.isEmpty());
    // The bounds are in image pixels at scale 2, hence the division. With a right edge at pixel
    // 200 the strip runs from x 95 to 100, where the star ends the title.
    const auto starInk = lirra::test::strongestInk (image, fill,
                                                    { titleInk.getRight() / 2.0f - 5.0f, 3.0f, 5.0f, 20.0f }, 2.0f);
    EXPECT_LE (lirra::test::colourDistance (starInk, accent), 40);
}

TEST_F (PresetBarTest, AFilterThatLimitsTheArrowsIsShownAndAClickOnItClearsIt)
{
    addUserPreset ("Rap Lead", "Vocals");
    addUserPreset ("Rap Double", "Vocals");
    juce::StringArray statuses;
    bar().onStatus = [&] (const juce::String& message) { statuses.add (message); };

    struct Case
    {
        const char* search;
        const char* category;
        Scope scope;
        const char* mark;
    };
    // The mark lists the active parts in capitals, joined by commas, with the scope last. A search
    // of blanks counts as no search, and Scope::all adds nothing.
    const Case cases[] = {
        { "", "", Scope::all, "" },
        { "rap", "", Scope::all, "FILTER: RAP" },
        { "  ", "", Scope::all, "" },
        { "", "Vocals", Scope::user, "FILTER: VOCALS, USER" },
        { "", "", Scope::favourites, "FILTER: FAVOURITES" },
    };
    for (const auto& c : cases)
    {
        // All three fields are set in each row, so no filter carries over from the row before.
        view().search = c.search;
        view().category = c.category;
        view().scope = c.scope;
        bar().refresh();
        EXPECT_EQ (bar().filterMark(), juce::String (c.mark)) << c.search << c.category;
        EXPECT_EQ (bar().filterArea().isEmpty(), juce::String (c.mark).isEmpty()) << c.search << c.category;
    }

    // Searching "rap", the arrows stay among the presets it finds; the mark is drawn in the light accent.
    view() = {};
    view().search = "rap";
    bar().refresh();
    // Kept as a copy because the click further down clears the filter, after which filterArea() is
    // empty and has no usable centre.
    const auto mark = bar().filterArea();
    ASSERT_FALSE (mark.isEmpty());
    EXPECT_GE (mark.getY(), bar().geometry().nameArea().getBottom()) << "below the name, which opens the browser";
    const auto image = lirra::test::renderComponent (bar(), 2.0f, palette::background);
    EXPECT_LE (lirra::test::colourDistance (lirra::test::strongestInk (image, palette::background, mark, 2.0f), palette::accentLight),
               40);
    // The first step starts from "Default", which does not match, and enters the list. Two saved
    // presets match for certain, so three steps also cover moving on inside the list.
    for (int i = 0; i < 3; ++i)
    {
        clickButton (bar().nextButton());
        EXPECT_TRUE (manager().currentName().containsIgnoreCase ("rap")) << manager().currentName();
    }

    // A click on the mark clears the filter: nothing opens, the arrows reach every preset.
    bool opened = false;
    // Replaces the bar's open handler with a flag, which shows whether the click on the mark was
    // also taken as a click on the name.
    bar().onOpen = [&] { opened = true; };
    statuses.clear();
    lirra::test::clickAt (bar(), mark.getCentre());
    EXPECT_FALSE (opened);
    EXPECT_TRUE (view().search.isEmpty());
    EXPECT_TRUE (bar().filterMark().isEmpty());
    EXPECT_TRUE (bar().filterArea().isEmpty());
    // The messages from the three steps were cleared above, so the one counted here comes from
    // clearing the filter.
    ASSERT_EQ (statuses.size(), 1);
    EXPECT_TRUE (statuses[0].startsWith ("Filter cleared"));
    juce::StringArray reached;
    // Collects distinct names over 45 steps. More than 40 of them can be reached only if the
    // arrows have left the few "rap" matches and walk the full library.
    for (int i = 0; i < 45; ++i)
    {
        clickButton (bar().nextButton());
        reached.addIfNotAlreadyThere (manager().currentName());
    }
    EXPECT_GT (reached.size(), 40);
}
