#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvn::quill
{
namespace detail
{
// Where a rotary knob draws its parts, for a slider area and a position in 0..1.
// Angles are radians clockwise from straight up.
struct RotaryGeometry
{
    RotaryGeometry (juce::Rectangle<float> area, float position, float startAngle, float endAngle);

    // The point at a radius from the centre along an angle.
    juce::Point<float> pointAt (float radius, float angle) const;

    float size;        // the shorter side
    juce::Point<float> centre;
    float arcRadius;   // track and value arc
    float trackWidth;
    float knobRadius;  // the body
    float startAngle, endAngle, angle;
};
} // namespace detail

// The maker's look: the palette registered as the framework's colours, and the
// framework controls (rotary sliders, combo boxes, popup menus, text fields) drawn
// in the serif style.
//
// Every framework text that names no typeface of its own (text editors, labels,
// tooltips, list rows) resolves to the display typeface through this look's
// typeface lookup. The framework consults only the process's default look and feel
// for that, so each live instance makes itself the default and hands it back to
// the previous live one when it goes.
class QuillmereLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuillmereLookAndFeel();
    ~QuillmereLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    juce::Font getLabelFont (juce::Label& label) override;

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    // Tooltips: the text wrapped at a readable width on the panel colour, framed.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
    static juce::TextLayout tooltipLayout (const juce::String& text, juce::Colour colour);

    // The grip of a window the user may resize.
    void drawCornerResizer (juce::Graphics& g, int width, int height, bool isMouseOver, bool isMouseDragging) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QuillmereLookAndFeel)
};
} // namespace tvn::quill
