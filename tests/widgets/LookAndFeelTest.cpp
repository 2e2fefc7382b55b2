/*
 * Checks that the look and feel hands its palette and typeface to JUCE, and that text fields are
 * painted with the expected colours. Constructing a look makes it JUCE's default and destroying it
 * gives the default back, so the scopes in the typeface test are part of what is tested. The
 * painting test sets its looks on the field directly and compares single pixels at two scales.
 */
#include "support/GuiTesting.h"
#include "widgets/WidgetTesting.h"
#include "widgets/Widgets.h"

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
    // Alpha is part of each expected value: 89 of 255 is about 35 % opaque, 140 about 55 %, 235
    // about 92 % and 56 about 22 %.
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
    // Compares the packed ARGB values, so a wrong alpha fails just as a wrong hue does. The id is
    // printed in hex because the table carries no names to tell a failing row by.
    for (const auto& [id, colour] : expected)
        EXPECT_EQ (look.findColour (id).getARGB(), colour.getARGB()) << juce::String::toHexString (id);
}

TEST (LookAndFeel, FrameworkTextsWithoutATypefaceUseTheDisplayFace)
{
    // Kept outside the block below, since the last check needs the name after the looks are gone.
    const auto name = displayTypefaceName();
    {
        // The inner block sets the lifetime of this look: its destructor has to run before the
        // final checks.
        QuillmereLookAndFeel look;
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &look);

        // Text editors, labels and tooltips name only the framework's placeholder faces.
        juce::TextEditor editor;
        juce::Label label;
        // The editor and the label are given no font of their own, so the typeface found here
        // comes from the default look.
        EXPECT_EQ (editor.getFont().getTypefacePtr()->getName(), name);
        EXPECT_EQ (label.getFont().getTypefacePtr()->getName(), name);
        // Swapping the typeface must not lose the style: a bold request still has to come back as
        // a bold face.
        const juce::Font tooltipFont (13.0f, juce::Font::bold);
        EXPECT_EQ (tooltipFont.getTypefacePtr()->getName(), name);
        EXPECT_TRUE (tooltipFont.getTypefacePtr()->getStyle().containsIgnoreCase ("bold"));
        // For the serif placeholder the style alone is checked, not the name of the face.
        EXPECT_EQ (juce::Font (juce::Font::getDefaultSerifFontName(), 12.0f, juce::Font::italic)
                       .getTypefacePtr()->getStyle().containsIgnoreCase ("italic"),
                   true);

        // A second look (a field's) takes over and hands back to the first.
        {
            // Takes over as the default while it lives; the closing brace below destroys it, and
            // the check after that expects the outer look back, not JUCE's own.
            FieldLook field;
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &field);
        }
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &look);
        // Resolves a font again after the handover, so a default that was restored in name but no
        // longer supplies the face would be caught.
        EXPECT_EQ (juce::Font (14.0f).getTypefacePtr()->getName(), name);
    }

    // With no look alive the framework's own default returns.
    EXPECT_EQ (dynamic_cast<QuillmereLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    // The same request as inside the block must now give another face, which shows that no
    // typeface of the destroyed look is still handed out.
    EXPECT_NE (juce::Font (14.0f).getTypefacePtr()->getName(), name);
}

TEST (LookAndFeel, TextFieldsAndTheirFieldLook)
{
    QuillmereLookAndFeel look;
    FieldLook fieldLook;
    juce::TextEditor field;
    // The size fixes the sample points: (60, 14) is the centre, (60, 0.2) lies on the top edge and
    // (0.2, 14) on the left edge. They are in component units, and colourAt() gets the scale.
    field.setSize (120, 28);
    const auto base = palette::panel;

    for (float scale : { 1.0f, 2.0f })
    {
        // Set again on each pass, because the pass before ended with the other look on the field.
        field.setLookAndFeel (&look);
        auto image = renderComponent (field, scale, base);
        EXPECT_LE (colourDistance (colourAt (image, 60.0f, 14.0f, scale), palette::background), 1) << scale;
        // The edge may be off by 2 where the flat fill may be off by 1.
        EXPECT_LE (colourDistance (colourAt (image, 60.0f, 0.2f, scale), palette::accent), 2) << scale;

        // The same field is rendered again, so a difference between the two images comes from the
        // look alone.
        field.setLookAndFeel (&fieldLook);
        image = renderComponent (field, scale, base);
        EXPECT_LE (colourDistance (colourAt (image, 60.0f, 14.0f, scale), darkened (palette::background, 0.8333333f)),
                   1)
            << scale;
        // Without the keyboard focus the field's outline is the quiet one.
        EXPECT_LE (colourDistance (colourAt (image, 0.2f, 14.0f, scale), palette::outline), 2) << scale;
    }
    // A component does not own its look, so the field lets go of it before the looks leave scope.
    field.setLookAndFeel (nullptr);
}
