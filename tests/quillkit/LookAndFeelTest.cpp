/*
 * Checks the look and feel in three ways: the colours it registers, the sizes and layouts it
 * returns, and the pixels it paints. The painted checks render a control, or a canvas that calls
 * one drawing method directly, and compare samples with palette colours composited in the order of
 * the layers. Creating a look also makes it the framework's default and destroying it gives that
 * role back, so the scopes and the order of the declarations matter in these tests.
 */
#include "support/GuiTesting.h"
#include "quillkit/WidgetTesting.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

using namespace tvn::quill;
using lirra::test::colourAt;
using lirra::test::colourDistance;
using lirra::test::over;
using lirra::test::renderComponent;

TEST (LookAndFeel, RegistersThePaletteAsTheFrameworkColours)
{
    QuillmereLookAndFeel look;
    using namespace palette;
    // The alphas are bytes out of 255: 140 is about 0.55, 89 about 0.35, 235 about 0.92 and 56
    // about 0.22.
    const std::pair<int, juce::Colour> expected[] = {
        { juce::ResizableWindow::backgroundColourId, background },
        { juce::Slider::textBoxTextColourId, text },
        { juce::Slider::textBoxBackgroundColourId, background.withAlpha ((juce::uint8) 140) },
        { juce::Slider::textBoxOutlineColourId, outline },
        { juce::Slider::textBoxHighlightColourId, accent.withAlpha ((juce::uint8) 89) },
        { juce::Slider::rotarySliderFillColourId, accent },
        { juce::Slider::rotarySliderOutlineColourId, track },
        { juce::Slider::thumbColourId, text },
        { juce::TextEditor::backgroundColourId, background },
        { juce::TextEditor::textColourId, text },
        { juce::TextEditor::highlightColourId, accent.withAlpha ((juce::uint8) 89) },
        { juce::TextEditor::highlightedTextColourId, text },
        { juce::TextEditor::outlineColourId, outline },
        { juce::TextEditor::focusedOutlineColourId, accent },
        { juce::CaretComponent::caretColourId, accentLight },
        { juce::ComboBox::backgroundColourId, panel.withAlpha ((juce::uint8) 235) },
        { juce::ComboBox::outlineColourId, outline },
        { juce::ComboBox::textColourId, text },
        { juce::ComboBox::arrowColourId, textDim },
        { juce::ComboBox::focusedOutlineColourId, accent },
        { juce::PopupMenu::backgroundColourId, panel },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::headerTextColourId, muted },
        { juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha ((juce::uint8) 56) },
        { juce::PopupMenu::highlightedTextColourId, text },
        { juce::Label::textColourId, textDim },
        { juce::TooltipWindow::backgroundColourId, panel },
        { juce::TooltipWindow::textColourId, text },
        { juce::TooltipWindow::outlineColourId, outline },
    };
    // The full ARGB value is compared, so a wrong alpha fails as well. The id is printed in hex,
    // the form in which JUCE's headers define it.
    for (const auto& [id, colour] : expected)
        EXPECT_EQ (look.findColour (id).getARGB(), colour.getARGB()) << juce::String::toHexString (id);
}

TEST (LookAndFeel, FrameworkTextsWithoutATypefaceUseTheDisplayFace)
{
    const auto name = displayTypefaceName();
    {
        // The block ends this look's life before the last two checks, which need a state without
        // one.
        QuillmereLookAndFeel look;
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &look);

        // Text editors, labels and tooltips name only the framework's placeholder faces.
        juce::TextEditor editor;
        juce::Label label;
        EXPECT_EQ (editor.getFont().getTypefacePtr()->getName(), name);
        EXPECT_EQ (label.getFont().getTypefacePtr()->getName(), name);
        // Made without a typeface name, as the framework does for its own texts; the look has to
        // map it to the display face.
        const juce::Font tooltipFont (13.0f, juce::Font::bold);
        EXPECT_EQ (tooltipFont.getTypefacePtr()->getName(), name);
        EXPECT_TRUE (tooltipFont.getTypefacePtr()->getStyle().containsIgnoreCase ("bold"));
        // The serif placeholder is a different name from the default one, so it is tried
        // separately, together with the italic style.
        EXPECT_EQ (juce::Font (juce::Font::getDefaultSerifFontName(), 12.0f, juce::Font::italic)
                       .getTypefacePtr()->getStyle().containsIgnoreCase ("italic"),
                   true);

        // A second look (a field's) takes over and hands back to the first.
        {
            // Looks nest: the newest is the default, and when it goes the one before it takes over
            // again.
            FieldLook field;
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &field);
        }
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &look);
        EXPECT_EQ (juce::Font (14.0f).getTypefacePtr()->getName(), name);
    }

    // With no look alive the framework's own default returns.
    EXPECT_EQ (dynamic_cast<QuillmereLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    // A font made now must resolve without the look, so no typeface may linger from the time when
    // it was the default.
    EXPECT_NE (juce::Font (14.0f).getTypefacePtr()->getName(), name);
}

TEST (LookAndFeel, TextFieldsAndTheirFieldLook)
{
    QuillmereLookAndFeel look;
    // Declared after the first look, so it is destroyed before it and the default is handed back
    // in order.
    FieldLook fieldLook;
    juce::TextEditor field;
    field.setSize (120, 28);
    const auto base = palette::panel;

    for (float scale : { 1.0f, 2.0f })
    {
        field.setLookAndFeel (&look);
        // Not const, because the same variable takes the second look's render further down.
        auto image = renderComponent (field, scale, base);
        // Sampled in the middle of the empty field, where only the fill can be.
        EXPECT_LE (colourDistance (colourAt (image, 60.0f, 14.0f, scale), palette::background), 1) << scale;
        // Without the keyboard focus the outline is the quiet one in both looks: the
        // accent marks only the focused field (two fields of a dialog never both).
        EXPECT_LE (colourDistance (colourAt (image, 60.0f, 0.2f, scale), palette::outline), 2) << scale;

        field.setLookAndFeel (&fieldLook);
        image = renderComponent (field, scale, base);
        // The field look's fill is darker than the plain one, which is what tells the two looks
        // apart here.
        EXPECT_LE (colourDistance (colourAt (image, 60.0f, 14.0f, scale), darkened (palette::background, 0.8333333f)),
                   1)
            << scale;
        // Taken on the left edge, where the first look was sampled at the top. At both scales 0.2
        // falls into the outermost pixel.
        EXPECT_LE (colourDistance (colourAt (image, 0.2f, 14.0f, scale), palette::outline), 2) << scale;
    }
    field.setLookAndFeel (nullptr);
}

namespace
{
struct Canvas : juce::Component
{
    // Replaced between renders, so one canvas can show menu items, a section header and a
    // separator in turn.
    std::function<void (juce::Graphics&)> painter;
    void paint (juce::Graphics& g) override { painter (g); }
};
} // namespace

TEST (LookAndFeel, ComboBoxesDrawTheirFrameChevronAndSerifText)
{
    QuillmereLookAndFeel look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.addItem ("Natural", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setSize (160, 26);
    const auto base = palette::background;
    // The fill is not opaque, so what lies behind the box shows through slightly and is part of
    // the expected colour.
    const auto fill = over (base, palette::panel.withAlpha ((juce::uint8) 235));

    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = renderComponent (box, scale, base);
        EXPECT_LE (colourDistance (colourAt (image, 6.0f, 13.0f, scale), fill), 1) << scale;
        // At the outermost row the fill counts with about half its alpha, 117 instead of 235, and
        // the outline is laid over that.
        EXPECT_LE (colourDistance (colourAt (image, 80.0f, 0.25f, scale),
                                   over (over (base, palette::panel.withAlpha ((juce::uint8) 117)), palette::outline)),
                   3)
            << scale;
        // The chevron's tip at (width - 20, height / 2 + 2.5).
        const auto tip = lirra::test::strongestInk (image, fill, { 138.0f, 13.0f, 4.0f, 3.0f }, scale);
        // For this box of 160 x 26 the tip is at (140, 15.5), inside the sampled area of x 138 to
        // 142 and y 13 to 16. Ink is measured against the fill, as that is what surrounds the
        // chevron.
        EXPECT_LE (colourDistance (tip, palette::textDim), 40) << scale;
        const auto text = lirra::test::strongestInk (image, fill, { 12.0f, 4.0f, 60.0f, 18.0f }, scale);
        EXPECT_LE (colourDistance (text, palette::text), 40) << scale;
        lirra::test::savePng (image, lirra::test::testImageFolder().getChildFile ("combo-" + juce::String (scale)
                                                                                  + "x.png"));
    }

    // The combo box keeps its text in a child label of its own, which has to be found by type.
    juce::Label* label = nullptr;
    for (auto* child : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;
    ASSERT_NE (label, nullptr);
    // The label is 160 - 40 = 120 wide and ends at x 132, which keeps the text clear of the
    // chevron around x 140. One pixel is left free above and below.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (12, 1, 120, 24));
    EXPECT_EQ (label->getFont().getHeight(), 14.0f);
    EXPECT_EQ (label->getFont().getTypefacePtr()->getName(), displayTypefaceName());
    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, PopupMenuItemsAndHeaders)
{
    QuillmereLookAndFeel look;
    Canvas canvas;
    canvas.setSize (200, 24);
    const auto base = palette::panel;
    const juce::Rectangle<int> area (0, 0, 200, 24);

    struct Case
    {
        const char* name;
        bool active, highlighted, ticked;
        juce::Colour fill, text;
    };
    // The highlight is painted with alpha 46, not the 56 registered for
    // highlightedBackgroundColourId, so changing the registered colour alone would not satisfy
    // this test.
    const auto lit = over (base, palette::accent.withAlpha ((juce::uint8) 46));
    // The inactive item is passed as highlighted too: it must keep the plain fill, and its text
    // drops to alpha 102, or 0.4. A ticked item changes its text colour as well as gaining a mark.
    const Case cases[] = {
        { "plain", true, false, false, base, palette::text },
        { "highlighted", true, true, false, lit, palette::text },
        { "ticked", true, false, true, base, palette::accentLight },
        { "inactive", false, true, false, base, over (base, palette::text.withAlpha ((juce::uint8) 102)) },
    };
    for (const auto& c : cases)
    {
        canvas.painter = [&] (juce::Graphics& g)
        {
            // The panel colour is painted first because the expected colours assume it behind the
            // item.
            g.fillAll (base);
            look.drawPopupMenuItem (g, area, false, c.active, c.highlighted, c.ticked, false, "Breathy Lead", {},
                                    nullptr, nullptr);
        };
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = renderComponent (canvas, scale);
            // Near the corner, clear of both the tick mark and the text.
            EXPECT_LE (colourDistance (colourAt (image, 4.0f, 3.0f, scale), c.fill), 1) << c.name << scale;
            // Starts at x 20, to the right of the tick mark at x 9, so the mark's accent colour
            // cannot pass for text.
            const auto ink = lirra::test::strongestInk (image, c.fill, { 20.0f, 2.0f, 120.0f, 20.0f }, scale);
            EXPECT_LE (colourDistance (ink, c.text), 24) << c.name << scale;
            // The mark's place is sampled for the other items too, where it must show nothing but
            // the fill.
            if (c.ticked)
                EXPECT_LE (colourDistance (colourAt (image, 9.0f, 12.0f, scale), palette::accent), 2) << scale;
            else
                EXPECT_LE (colourDistance (colourAt (image, 9.0f, 12.0f, scale), c.fill), 1) << c.name << scale;
        }
    }

    // Section headers in the quiet text colour, in upper case.
    canvas.painter = [&] (juce::Graphics& g)
    {
        g.fillAll (base);
        look.drawPopupMenuSectionHeader (g, area, "Vocal");
    };
    const auto header = renderComponent (canvas, 2.0f);
    // The expected alpha goes through legibleAlpha as well, so the check follows that helper if
    // its result changes.
    EXPECT_LE (colourDistance (lirra::test::strongestInk (header, base, { 14.0f, 4.0f, 60.0f, 20.0f }, 2.0f),
                               over (base, withAlphaFactor (palette::textDim, legibleAlpha (0.5f)))),
               16);

    // Separators: a crisp divider row, inset 10 on each side.
    canvas.setSize (200, 10);
    canvas.painter = [&] (juce::Graphics& g)
    {
        g.fillAll (base);
        look.drawPopupMenuItem (g, { 0, 0, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    };
    const auto separator = renderComponent (canvas, 1.0f);
    // Compared exactly, without a tolerance: the line has to fill its pixel row completely, as a
    // blurred one would mix with the panel colour.
    EXPECT_EQ (colourAt (separator, 100.0f, 5.0f), palette::divider);
    // With the inset of 10 the line runs from x 10 to 190, so x 5 and x 195 still show the panel.
    EXPECT_EQ (colourAt (separator, 5.0f, 5.0f), base);
    EXPECT_EQ (colourAt (separator, 195.0f, 5.0f), base);
}

TEST (LookAndFeel, IdealPopupMenuItemSizes)
{
    QuillmereLookAndFeel look;
    const juce::String text = "Warm Intimate";
    // The cast drops the fraction of the width, so the expected sizes are whole pixels.
    const auto widthAt = [&] (float fontHeight) { return static_cast<int> (displayFont (fontHeight).getStringWidthFloat (text)); };
    struct Case
    {
        bool separator;
        int standard, width, height;
    };
    // Separators ignore the text: 66 wide, and 10 high or a tenth of the standard height, 30
    // giving 3. Items are as wide as the text plus twice the height plus 16, taken before the
    // height is raised to 24, hence the 20 and 13 in the sums. The popup font is 15 high unless
    // the standard height divided by 1.3 is less: 26 / 1.3 = 20 keeps it, 13 / 1.3 = 10 shrinks
    // it.
    const Case cases[] = {
        { true, 0, 66, 10 },
        { true, 30, 66, 3 },
        { false, 0, widthAt (15.0f) + 2 * 20 + 16, 24 },   // 15 x 1.3 rounds to 20, raised to 24
        { false, 26, widthAt (15.0f) + 2 * 26 + 16, 26 },  // the popup font fits: kept
        { false, 13, widthAt (10.0f) + 2 * 13 + 16, 24 },  // the font shrinks to 13 / 1.3
    };
    for (const auto& c : cases)
    {
        // Both sizes are written through references, and zero matches no expected result.
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize (text, c.separator, c.standard, w, h);
        EXPECT_EQ (w, c.width) << c.separator << " " << c.standard;
        EXPECT_EQ (h, c.height) << c.separator << " " << c.standard;
    }
}

TEST (LookAndFeel, RotarySlidersGetTheValueBoxAndTheirLayout)
{
    QuillmereLookAndFeel look;
    juce::Slider rotary (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    for (auto* slider : { &rotary, &linear })
        slider->setLookAndFeel (&look);

    // Returns the slider's first label child, which is its value box, or null if there is none.
    const auto box = [] (juce::Slider& s) -> juce::Label*
    {
        for (auto* child : s.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    };
    EXPECT_NE (dynamic_cast<QuillmereParameterDisplay*> (box (rotary)), nullptr);
    // Only rotary sliders get the special box; a linear one keeps an ordinary label.
    EXPECT_EQ (dynamic_cast<QuillmereParameterDisplay*> (box (linear)), nullptr);

    // The text box sits at the bottom, centred, limited to the slider's width.
    rotary.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 68, 17);
    struct Case
    {
        int width, height;
        juce::Rectangle<int> dial, text;
    };
    // The dial gets what the box leaves, 83 - 17 = 66, and the box starts at (104 - 68) / 2 = 18.
    // A slider 50 wide narrows the box to 50. At a height of 10 the dial shrinks to 0 instead of
    // going negative, while the box keeps its 17 rows and starts at (10 - 17) / 2 = -3 in whole
    // numbers.
    for (const auto& c : { Case { 104, 83, { 0, 0, 104, 66 }, { 18, 66, 68, 17 } },
                           Case { 50, 83, { 0, 0, 50, 66 }, { 0, 66, 50, 17 } },
                           Case { 104, 10, { 0, 0, 104, 0 }, { 18, -3, 68, 17 } } })
    {
        // The layout is computed from the slider's current size, so the size has to be set first.
        rotary.setSize (c.width, c.height);
        const auto layout = look.getSliderLayout (rotary);
        EXPECT_EQ (layout.sliderBounds, c.dial) << c.width << " x " << c.height;
        EXPECT_EQ (layout.textBoxBounds, c.text) << c.width << " x " << c.height;
    }
    for (auto* slider : { &rotary, &linear })
        slider->setLookAndFeel (nullptr);
}

TEST (LookAndFeel, TheFrameworksOwnWindowsTakeThePalette)
{
    // The file browser that stands in for a missing platform dialog, and alert windows.
    QuillmereLookAndFeel look;
    struct Case
    {
        const char* what;
        int id;
        juce::Colour expected;
    };
    // Windows, lists and buttons share the knob's face colour, while a text field keeps the darker
    // background. A scheme-wide change that overwrote the colours set per control would fail in
    // the last two rows.
    const Case cases[] = {
        { "alert window", juce::AlertWindow::backgroundColourId, palette::knobFace },
        { "alert text", juce::AlertWindow::textColourId, palette::text },
        { "dialog title", juce::FileChooserDialogBox::titleTextColourId, palette::text },
        { "file list", juce::ListBox::backgroundColourId, palette::knobFace },
        { "file list text", juce::DirectoryContentsDisplayComponent::textColourId, palette::text },
        { "file selected", juce::DirectoryContentsDisplayComponent::highlightColourId, darkened (palette::accentDeep, 0.8f) },
        { "button", juce::TextButton::buttonColourId, palette::knobFace },
        // What is registered control by control stays.
        { "text field", juce::TextEditor::backgroundColourId, palette::background },
        { "label", juce::Label::textColourId, palette::textDim },
    };
    // For an id that was never registered JUCE returns black, so a lost entry shows up as a
    // mismatch, with the colour found printed beside its name.
    for (const auto& c : cases)
        EXPECT_EQ (look.findColour (c.id), c.expected) << c.what << " " << look.findColour (c.id).toDisplayString (true);
}
