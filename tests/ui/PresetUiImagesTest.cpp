/*
 * Renders the preset bar, the browser and the whole host canvas into PNG files for people to look
 * at. It fills the scratch library with a varied set of presets, then walks through one long
 * session of loading, editing, filtering and dialogs, saving a picture at each stop. The stops
 * build on each other, so moving one changes what later pictures show. Checks are limited to the
 * files being written and the steps being reached; no pixel is compared.
 */
#include "ui/PresetUiTesting.h"

using namespace lirra::testing;
using namespace tvn::quill;

namespace
{
class PresetUiImages : public PresetUiTest
{
protected:
    void save (juce::Component& component, const juce::String& name)
    {
        for (float scale : { 1.0f, 2.0f })
            EXPECT_TRUE (lirra::test::savePng (lirra::test::renderComponent (component, scale, palette::background),
                                               lirra::test::testImageFolder().getChildFile ("presets").getChildFile (
                                                   name + (scale > 1.0f ? "@2x.png" : ".png"))));
    }

    // A library as a singer keeps it: a dozen user presets over a few categories.
    void fillLibrary()
    {
        struct Preset
        {
            const char* name;
            const char* category;
            const char* description;
            float threshold;
        };
        // Includes the awkward cases for the layout: empty descriptions, a preset without a
        // category and a name far too long for its row.
        const Preset presets[] = {
            { "Verse Whisper", "Vocals", "Soft verse take, close to the microphone, breathy top kept.", -28.0f },
            { "Chorus Lift", "Vocals", "Brighter and denser for the big chorus.", -24.0f },
            { "Bridge Intimate", "Vocals", "", -30.0f },
            { "Live Room SM7", "Vocals", "For the dynamic microphone in the live room.", -22.0f },
            { "Ad-libs Wide", "Backing", "Loose ad-libs, tamed esses.", -26.0f },
            { "Stack Low Harmony", "Backing", "", -32.0f },
            { "Stack High Harmony", "Backing", "Thin the body, keep the air.", -31.0f },
            { "Episode Host", "Spoken Word", "Weekly show host at the desk microphone.", -20.0f },
            { "Guest Over Phone", "Spoken Word", "Band-limited guest line, lifted presence.", -18.0f },
            { "Audiobook Chapter Narration With A Very Long Name For The Row", "Spoken Word", "", -25.0f },
            { "Demo Scratch", "", "", -16.0f },
            { "Final Mix Lead 2", "Vocals", "Printed on the final mix, second revision.", -23.0f },
        };
        for (const auto& p : presets)
            addUserPreset (p.name, p.category, { { "cpThresh", p.threshold } }, p.description);

        // Works because addUserPreset rescans after each file, so the keys can already be looked
        // up.
        for (const auto* name : { "Verse Whisper", "Chorus Lift", "Episode Host" })
            manager().setFavourite (keyOfName (name), true);
        manager().setFavourite ("factory:Broadcast", true);
    }
};
} // namespace

// Renders the bar and the open browser into PNG files for looking at them.
TEST_F (PresetUiImages, BarAndBrowserAreWrittenToPng)
{
    fillLibrary();

    ASSERT_TRUE (manager().loadPreset ("factory:Podcast Voice").ok());
    bar().refresh();
    save (bar(), "bar-factory");

    ASSERT_TRUE (manager().loadPreset (keyOfName ("Chorus Lift")).ok());
    // Moves away from the stored -24, so the bar has a modified preset to show.
    setParameterValue (processor.parameterState(), "cpThresh", -19.0f);
    bar().refresh();
    bar().mouseMove (lirra::test::mouseEventAt (bar(), { 80.0f, 12.0f }, 0, {}));
    save (bar(), "bar-modified-hover");
    // The point at y 60 is below the bar, which is 42 high. Without the exit the hover would
    // remain in later pictures.
    bar().mouseExit (lirra::test::mouseEventAt (bar(), { 80.0f, 60.0f }, 0, {}));

    // Leaves the modified preset for another, so the restore is offered.
    ASSERT_TRUE (manager().loadPreset (keyOfName ("Verse Whisper")).ok());
    ui().toggleBrowser();
    bar().refresh();
    save (*host, "editor-browser-all");

    click (Button::user);
    pressRow ("Episode Host");
    save (browser(), "browser-user");

    click (Button::all);
    // One row further down than the index, since row 0 is "All".
    browser().categoryListBox().selectRow (browser().categoryNames().indexOf ("Spoken Word") + 1);
    pressRow ("Audiobook Chapter Narration With A Very Long Name For The Row");
    save (browser(), "browser-category");

    click (Button::favourites);
    // Set after the scope click and just before the picture, so that no later action can replace
    // the message.
    browser().setStatus ("The file is damaged or not a preset (the text is not well-formed).", true);
    save (browser(), "browser-favourites-error");

    click (Button::all);
    // Back to "All" first: "Chorus Lift" is in "Vocals", and under "Spoken Word" pressRow would
    // not find it.
    browser().categoryListBox().selectRow (0);
    pressRow ("Chorus Lift");
    click (Button::saveAs);
    save (browser(), "browser-save-as");
    // Matches "Verse Whisper" apart from case, so confirming leads to the overwrite question
    // instead of a new file.
    type (browser().nameField(), "verse whisper");
    click (Button::confirm);
    ASSERT_EQ (browser().mode(), Mode::overwrite);
    save (browser(), "browser-overwrite");
    click (Button::cancel);

    // Just the question is pictured; the cancel below keeps the preset.
    click (Button::remove);
    save (browser(), "browser-delete");
    click (Button::cancel);

    // A factory preset's detail.
    pressRow ("Default");
    save (browser(), "browser-factory-default");
}
