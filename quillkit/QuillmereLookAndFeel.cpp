/*
 * Gives the framework's controls the palette, the display font and their own shapes. Constructing
 * a look registers its colours and makes it the process-wide default; destroying it passes that
 * role to the newest look still alive. Several methods work in pairs that must agree on sizes:
 * drawComboBox with positionComboBoxText, drawPopupMenuItem with getIdealPopupMenuItemSize, and
 * getTooltipBounds with drawTooltip. createSliderTextBox likewise makes the label type that
 * getLabelFont later recognises.
 */
#include "quillkit/QuillmereLookAndFeel.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/KnobMarks.h"
#include "quillkit/Palette.h"
#include "quillkit/QuillmereParameterDisplay.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tvn::quill
{
namespace detail
{
// Live looks, oldest first; the newest is the process's default look and feel.
// Message thread only.
std::vector<QuillmereLookAndFeel*>& liveLooks()
{
    // Holds plain pointers and owns nothing: the constructor adds a look and the destructor takes
    // it out, so no entry outlives its object.
    static std::vector<QuillmereLookAndFeel*> looks;
    return looks;
}

void makeDefault (juce::LookAndFeel* look)
{
    // A null look brings back the framework's own default. The switch comes before the cache is
    // cleared, so typefaces looked up afterwards are resolved through the new look.
    juce::LookAndFeel::setDefaultLookAndFeel (look);
    // Typefaces already resolved for the placeholder names are resolved again.
    juce::Typeface::clearTypefaceCache();
}

juce::Path arc (float cx, float cy, float radius, float from, float to)
{
    // Angles are in radians, clockwise from twelve o'clock. The last argument starts a new
    // sub-path, so the arc isn't joined to the path's origin by a line.
    juce::Path p;
    p.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    return p;
}

// Members are initialised in the order the class declares them, and later ones read earlier ones,
// so size, arcRadius and trackWidth must be declared before what uses them. A 60 by 60 area gives
// an arc radius of 27.5, a track width of 2.04 and a knob radius of 27.5 - 1.02 - 3.6 = 22.88.
// Tiny areas give radii of zero or less, which drawRotarySlider checks for.
RotaryGeometry::RotaryGeometry (juce::Rectangle<float> area, float position, float start, float end)
    : size (std::min (area.getWidth(), area.getHeight())),
      centre (area.getCentre()),
      arcRadius (size / 2.0f - 2.5f),
      trackWidth (std::max (0.034f * size, 2.0f)),
      knobRadius (arcRadius - trackWidth / 2.0f - 0.06f * size),
      startAngle (start),
      endAngle (end),
      angle (start + position * (end - start))
{
}

// Uses the same angles as arc: 0 points up, and y is subtracted because it grows downwards. Radius
// 10 at a quarter turn lands 10 to the right of the centre.
juce::Point<float> RotaryGeometry::pointAt (float radius, float a) const
{
    return { centre.x + radius * std::sin (a), centre.y - radius * std::cos (a) };
}
} // namespace detail

QuillmereLookAndFeel::QuillmereLookAndFeel()
{
    using namespace palette;
    // The framework's own windows (the file browser that stands in where the platform
    // has no file dialog, alert windows) take the palette instead of the stock
    // grey-blue; the colours registered below then override it control by control.
    setColourScheme ({ background, knobFace, panel, outline, text, accentDeep, text,
                       darkened (accentDeep, 0.8f), text });
    struct Entry
    {
        int id;
        juce::Colour colour;
    };
    const Entry registered[] = {
        { juce::ResizableWindow::backgroundColourId, background },
        { juce::Slider::textBoxTextColourId, text },
        { juce::Slider::textBoxBackgroundColourId, withAlphaByte (background, 140) },
        { juce::Slider::textBoxOutlineColourId, outline },
        { juce::Slider::textBoxHighlightColourId, withAlphaByte (accent, 89) },
        { juce::Slider::rotarySliderFillColourId, accent },
        { juce::Slider::rotarySliderOutlineColourId, track },
        { juce::Slider::thumbColourId, text },
        { juce::TextEditor::backgroundColourId, background },
        { juce::TextEditor::textColourId, text },
        { juce::TextEditor::highlightColourId, withAlphaByte (accent, 89) },
        { juce::TextEditor::highlightedTextColourId, text },
        { juce::TextEditor::outlineColourId, outline },
        { juce::TextEditor::focusedOutlineColourId, accent },
        { juce::CaretComponent::caretColourId, accentLight },
        { juce::ComboBox::backgroundColourId, withAlphaByte (panel, 235) },
        { juce::ComboBox::outlineColourId, outline },
        { juce::ComboBox::textColourId, text },
        { juce::ComboBox::arrowColourId, textDim },
        { juce::ComboBox::focusedOutlineColourId, accent },
        { juce::PopupMenu::backgroundColourId, panel },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::headerTextColourId, muted },
        { juce::PopupMenu::highlightedBackgroundColourId, withAlphaByte (accent, 56) },
        { juce::PopupMenu::highlightedTextColourId, text },
        { juce::Label::textColourId, textDim },
        { juce::TooltipWindow::backgroundColourId, panel },
        { juce::TooltipWindow::textColourId, text },
        { juce::TooltipWindow::outlineColourId, outline },
    };
    for (const auto& entry : registered)
        setColour (entry.id, entry.colour);

    // The newest look is at the back of the list, where the destructor looks for a successor.
    detail::liveLooks().push_back (this);
    detail::makeDefault (this);
}

QuillmereLookAndFeel::~QuillmereLookAndFeel()
{
    auto& looks = detail::liveLooks();
    looks.erase (std::remove (looks.begin(), looks.end(), this), looks.end());
    // Acts only if this look is the current default, so destroying an older one changes nothing.
    // With A, B and C alive, removing B leaves C in place, and removing C then hands over to A.
    // After the last one the default is reset, so it never points at a destroyed look.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        detail::makeDefault (looks.empty() ? nullptr : looks.back());
}

juce::Typeface::Ptr QuillmereLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto name = font.getTypefaceName();
    // The framework's sans-serif and serif placeholder names and the display name itself all lead
    // to the display typeface, with bold and italic combined as flags. Any other name, such as the
    // monospaced placeholder, goes to the base class.
    if (name == juce::Font::getDefaultSansSerifFontName() || name == juce::Font::getDefaultSerifFontName()
        || name == displayTypefaceName())
        return displayTypeface ((font.isBold() ? boldStyle : plainStyle) | (font.isItalic() ? italicStyle : plainStyle));
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void QuillmereLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                             float startAngle, float endAngle, juce::Slider& slider)
{
    // Everything below is painted back to front: track, glow, value arc, running mark, shadow,
    // knob face, rims and pointer. Changing the order would cover some parts with others.
    const detail::RotaryGeometry geo ({ static_cast<float> (x), static_cast<float> (y), static_cast<float> (width),
                                        static_cast<float> (height) },
                                      position, startAngle, endAngle);
    const auto s = geo.size;
    const auto cx = geo.centre.x;
    const auto cy = geo.centre.y;
    const auto t = geo.trackWidth;
    const auto k = geo.knobRadius;
    const bool enabled = slider.isEnabled();
    // Reached when the shorter side is 5 or less; there is no room for even the track.
    if (geo.arcRadius <= 0.0f)
        return;

    const juce::PathStrokeType arcStroke (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (palette::track);
    g.strokePath (detail::arc (cx, cy, geo.arcRadius, startAngle, endAngle), arcStroke);

    // A knob whose range runs from below to above 0 fills its arc from the 0 position.
    const auto origin = KnobMarks::origin (slider);
    const auto originAngle = startAngle + origin * (endAngle - startAngle);
    // At the origin there is nothing to fill, and only the track shows.
    if (position != origin)
    {
        // Ordered by angle, so the arc is right on either side of the origin. With a sweep from
        // -2.4 to 2.4 and an origin of 0.5, position 0.25 fills from -1.2 to 0.
        const auto value = detail::arc (cx, cy, geo.arcRadius, std::min (originAngle, geo.angle),
                                        std::max (originAngle, geo.angle));
        const auto c = enabled ? palette::accent : lightened (palette::track, 0.8333333f);
        // A faint stroke 3.2 times as wide makes the glow; it goes down first so that the solid
        // arc stays on top.
        g.setColour (withAlphaByte (c, 46));
        g.strokePath (value, juce::PathStrokeType (3.2f * t, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
        g.setColour (c);
        g.strokePath (value, arcStroke);
    }

    // The running value is a fraction of the sweep, like position, and is turned into an angle in
    // the same way. It is drawn even when the value arc is not.
    if (const auto running = KnobMarks::running (slider))
        KnobMarks::drawRunning (g, geo.centre, geo.arcRadius, t, geo.angle,
                                startAngle + *running * (endAngle - startAngle), enabled);

    // Below a size of about 8 the arc still fits but the knob doesn't, so the drawing ends with
    // the arcs.
    if (k <= 0.0f)
        return;

    // The shadow fades out 1.2 k from a centre 0.07 k below that of the ellipse filled next. That
    // is 1.27 k at the furthest, inside the ellipse's 1.3 k, so no hard edge shows.
    g.setGradientFill (juce::ColourGradient (withAlphaByte (juce::Colours::black, 140), cx, cy + 0.15f * k,
                                             juce::Colours::transparentBlack, cx, cy + 1.35f * k, true));
    g.fillEllipse (cx - 1.3f * k, cy - 1.3f * k + 0.08f * k, 2.6f * k, 2.6f * k);

    g.setGradientFill (juce::ColourGradient (lightened (palette::knobFace, 0.9433963f), cx, cy - k,
                                             darkened (palette::background, 0.86956525f), cx, cy + k, false));
    g.fillEllipse (cx - k, cy - k, 2.0f * k, 2.0f * k);

    // Two one-pixel rings meet at the knob's edge: the light one covers k - 1 to k, the dark one k
    // to k + 1.
    g.setColour (withAlphaByte (juce::Colours::white, 11));
    g.drawEllipse (cx - k + 0.5f, cy - k + 0.5f, 2.0f * k - 1.0f, 2.0f * k - 1.0f, 1.0f);
    g.setColour (withAlphaByte (juce::Colours::black, 89));
    g.drawEllipse (cx - k - 0.5f, cy - k - 0.5f, 2.0f * k + 1.0f, 2.0f * k + 1.0f, 1.0f);

    g.setColour (withAlphaFactor (palette::text, enabled ? 0.95f : 0.4f));
    // The pointer runs from 42 to 86 percent of the knob radius. Its width stays at 1.6 until the
    // size passes about 73.
    g.drawLine ({ geo.pointAt (0.42f * k, geo.angle), geo.pointAt (0.86f * k, geo.angle) }, std::max (0.022f * s, 1.6f));
}

juce::Label* QuillmereLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    if (! slider.isRotary())
        return juce::LookAndFeel_V4::createSliderTextBox (slider);
    // The slider takes ownership of the returned label.
    return new QuillmereParameterDisplay();
}

juce::Slider::SliderLayout QuillmereLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    const auto width = slider.getWidth();
    const auto height = slider.getHeight();
    // Every other text box position is treated alike: the box goes centred under the knob, even if
    // the slider asks for left, right or above.
    if (slider.getTextBoxPosition() == juce::Slider::NoTextBox)
    {
        layout.sliderBounds = { 0, 0, width, height };
        return layout;
    }

    const auto boxWidth = std::min (slider.getTextBoxWidth(), width);
    const auto boxHeight = slider.getTextBoxHeight();
    // An 80 by 100 slider with a 60 by 18 box gets a knob area of 80 by 82 and the box at 10, 82.
    // If the slider is only 10 high, the knob area is empty and the box keeps its 18, sticking out
    // 4 above and 4 below.
    const auto b = std::min (height, boxHeight);
    layout.sliderBounds = { 0, 0, width, std::max (0, height - b) };
    layout.textBoxBounds = { (width - boxWidth) / 2, height - b + (b - boxHeight) / 2, boxWidth, boxHeight };
    return layout;
}

void QuillmereLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                         juce::ComboBox& box)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
    // bounds.
    const juce::Rectangle<float> r (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f));

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (r, 4.0f);

    // Focus on a child such as the text label counts too, and the box stays lit while its menu is
    // open.
    const bool lit = box.hasKeyboardFocus (true) || box.isPopupActive();
    g.setColour (lit ? withAlphaByte (palette::accent, 204) : box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    juce::Path chevron;
    // The arrow spans 15.5 to 24.5 from the right edge. positionComboBoxText ends the label 28
    // from that edge, so on a box 120 wide the text stops at 92 and the arrow starts at 95.5.
    chevron.startNewSubPath (w - 24.5f, h / 2.0f - 2.2f);
    chevron.lineTo (w - 20.0f, h / 2.0f + 2.5f);
    chevron.lineTo (w - 15.5f, h / 2.0f - 2.2f);
    g.setColour (palette::textDim);
    g.strokePath (chevron, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font QuillmereLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return displayFont (14.0f);
}

void QuillmereLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (12, 1, std::max (0, box.getWidth() - 40), std::max (0, box.getHeight() - 2));
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, palette::text);
}

void QuillmereLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (palette::panel);
    g.setColour (palette::outline);
    g.drawRect (0, 0, width, height, 1);
}

juce::Font QuillmereLookAndFeel::getPopupMenuFont()
{
    return displayFont (15.0f);
}

void QuillmereLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& sectionName)
{
    const auto a = area.toFloat();
    g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    drawFittedLine (g, sectionName.toUpperCase(),
                    { a.getX() + 14.0f, a.getY() + 4.0f, std::max (0.0f, a.getWidth() - 14.0f),
                      std::max (0.0f, a.getHeight() - 4.0f) },
                    displayFont (10.5f, plainStyle, 0.3f), juce::Justification::centredLeft);
}

void QuillmereLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool,
                                              const juce::String& text, const juce::String&, const juce::Drawable*,
                                              const juce::Colour*)
{
    const auto a = area.toFloat();
    if (isSeparator)
    {
        g.setColour (palette::divider);
        // On a whole pixel row, so the hairline stays crisp.
        g.fillRect (juce::Rectangle<float> (a.getX() + 10.0f, static_cast<float> (area.getY() + area.getHeight() / 2),
                                            std::max (0.0f, a.getWidth() - 20.0f), 1.0f));
        return;
    }

    // An inactive item gets no highlight, so it doesn't look clickable under the pointer.
    if (isHighlighted && isActive)
    {
        g.setColour (withAlphaByte (palette::accent, 46));
        g.fillRect (juce::Rectangle<float> (a.getX() + 2.0f, a.getY(), std::max (0.0f, a.getWidth() - 4.0f),
                                            a.getHeight()));
    }

    if (isTicked)
    {
        g.setColour (palette::accent);
        // The dot ends 11.5 from the left, inside the 20 units kept free before the text. That
        // margin is there for unticked items too, so all texts line up.
        g.fillEllipse (a.getX() + 9.0f - 2.5f, a.getCentreY() - 2.5f, 5.0f, 5.0f);
        g.setColour (palette::accentLight);
    }
    else
    {
        g.setColour (withAlphaByte (palette::text, isActive ? 255 : 102));
    }

    g.setFont (getPopupMenuFont());
    g.drawFittedText (text, juce::Rectangle<int> (area.getX() + 20, area.getY(), std::max (0, area.getWidth() - 28),
                                                  area.getHeight()),
                      juce::Justification::centredLeft, 1);
}

void QuillmereLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                      int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50 + 16;
        // Separators return before the 24 minimum below: a standard height of 24 gives 2, and no
        // standard height gives 10.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    if (standardMenuItemHeight > 0)
    {
        // Row height is 1.3 times the font height, so a given row height caps the font at that
        // height divided by 1.3. drawPopupMenuItem uses the uncapped font and leaves the fitting
        // to drawFittedText.
        const auto largest = static_cast<float> (standardMenuItemHeight) / 1.3f;
        if (font.getHeight() > largest)
            font = font.withHeight (largest);
        idealHeight = standardMenuItemHeight;
    }
    else
    {
        idealHeight = juce::roundToInt (font.getHeight() * 1.3f);
    }
    // Uses the height before it is raised to 24: a text 100 wide at a standard height of 20 gives
    // 100 + 40 + 16 = 156, and the row then becomes 24 high. The extra must stay above the 28 that
    // drawPopupMenuItem takes off for its margins.
    idealWidth = static_cast<int> (font.getStringWidthFloat (text)) + 2 * idealHeight + 16;
    idealHeight = std::max (idealHeight, 24);
}

juce::Font QuillmereLookAndFeel::getLabelFont (juce::Label& label)
{
    // Only a value box changes its font, for the text field it opens.
    if (dynamic_cast<QuillmereParameterDisplay*> (&label) != nullptr)
        return displayFont (12.5f);
    return label.getFont();
}

void QuillmereLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor&)
{
    g.fillAll (palette::background);
}

void QuillmereLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The accent marks the field that has the keyboard focus, and only that one.
    g.setColour (editor.hasKeyboardFocus (true) ? palette::accent : palette::outline);
    g.drawRect (0, 0, width, height, 1);
}

void QuillmereLookAndFeel::drawCornerResizer (juce::Graphics& g, int width, int height, bool isMouseOver,
                                              bool isMouseDragging)
{
    // Three short diagonal grips in the corner, quiet until the pointer is on them.
    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    g.setColour (isMouseOver || isMouseDragging ? palette::accentLight : withAlphaByte (palette::muted, 153));
    // In a 16 by 16 corner the longest grip runs from 4, 14 to 14, 4 and the shortest from 12, 14
    // to 14, 12.
    for (const auto inset : { 0.25f, 0.5f, 0.75f })
        g.drawLine (w * inset, h - 2.0f, w - 2.0f, h * inset, 1.0f);
}
// Both measuring and drawing go through this function, so the lines break the same way in each.
// The colour has no effect on the size, which is why getTooltipBounds can pass any.
juce::TextLayout QuillmereLookAndFeel::tooltipLayout (const juce::String& text, juce::Colour colour)
{
    constexpr float maxWidth = 300.0f;
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.append (text, displayFont (13.0f, plainStyle, 0.02f), colour);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, maxWidth);
    return layout;
}

juce::Rectangle<int> QuillmereLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                             juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText, juce::Colours::black);
    // Rounded up and padded by 10 at each side and 6 above and below, the same insets drawTooltip
    // uses. A layout of 120.4 by 16.2 gives 141 by 29.
    const auto w = static_cast<int> (std::ceil (layout.getWidth())) + 20;
    const auto h = static_cast<int> (std::ceil (layout.getHeight())) + 12;
    // Below and right of the pointer, kept inside the window.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 16;
    // Past the middle of the area the tip flips to the other side of the pointer on that axis. In
    // an area 800 wide, a tip of 141 with the pointer at 700 starts at 547 and ends 12 short of
    // the pointer.
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 8) : screenPos.y + 18;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void QuillmereLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> r (0.5f, 0.5f, static_cast<float> (width) - 1.0f, static_cast<float> (height) - 1.0f);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
    tooltipLayout (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, { 10.0f, 6.0f, static_cast<float> (width) - 20.0f, static_cast<float> (height) - 12.0f });
}

} // namespace tvn::quill
