/*
 * Shows a canvas of fixed design size in a window of another size by putting a scale transform on
 * the canvas. setCanvasSize and setUserScale set the window's size; resized reads that size back
 * and derives the transform and the stored scale from it. The constructor leaves the canvas empty,
 * so a derived editor has to call setCanvasSize, and only then setUserScaleRange, whose limits are
 * worked out from the canvas size.
 */
#include "quillkit/QuillmereEditor.h"

#include "quillkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace tvn::quill
{
QuillmereEditor::QuillmereEditor (juce::AudioProcessor& owner, const juce::String& title,
                                  const juce::String& subtitle, const juce::String& versionText)
    : juce::AudioProcessorEditor (owner)
{
    headerBar.setTitleText (title);
    headerBar.setSubtitle (subtitle);
    headerBar.setDividers ({ 659.0f });
    headerBar.setTitleWidth (433.0f);
    footerBar.setVersionText (versionText);

    setLookAndFeel (&look);
    setOpaque (true);
    setResizable (false, false);
    addAndMakeVisible (surface);
    surface.addAndMakeVisible (backdrop);
    surface.addAndMakeVisible (headerBar);
    surface.addAndMakeVisible (footerBar);
}

QuillmereEditor::~QuillmereEditor()
{
    // Every child lets go of the look before it is destroyed.
    setLookAndFeel (nullptr);
}

void QuillmereEditor::setCanvasSize (int width, int height)
{
    // At least 1 by 1, so the divisions by the canvas size never meet a zero.
    surface.setSize (std::max (1, width), std::max (1, height));
    layoutCanvas();
    setSize (juce::roundToInt (static_cast<float> (surface.getWidth()) * scaleNow),
             juce::roundToInt (static_cast<float> (surface.getHeight()) * scaleNow));
    // setSize runs resized only when the window's size changes; a new canvas in an unchanged
    // window still needs its transform.
    resized();
}

void QuillmereEditor::layoutCanvas()
{
    const auto width = surface.getWidth(), height = surface.getHeight();
    backdrop.setBounds (0, 0, width, height);
    headerBar.setBounds (0, 0, width, QuillmereHeader::height);
    footerBar.setBounds (28, height - 29, std::max (0, width - 56), 22);
    layoutContent();
}

void QuillmereEditor::setUserScaleRange (float minimum, float maximum)
{
    // Keeps 0 < minimumScale <= maximumScale, which std::clamp in clampUserScale relies on. Equal
    // ends make the window fixed.
    minimumScale = std::isfinite (minimum) && minimum > 0.0f ? minimum : 1.0f;
    maximumScale = std::isfinite (maximum) ? std::max (minimumScale, maximum) : minimumScale;

    const auto width = static_cast<float> (surface.getWidth()), height = static_cast<float> (surface.getHeight());
    const bool resizable = minimumScale < maximumScale;
    setResizable (resizable, resizable);
    setResizeLimits (juce::roundToInt (width * minimumScale), juce::roundToInt (height * minimumScale),
                     juce::roundToInt (width * maximumScale), juce::roundToInt (height * maximumScale));
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio (static_cast<double> (width) / static_cast<double> (height));
}

float QuillmereEditor::clampUserScale (float scale) const noexcept
{
    // A non-finite scale counts as 1 and is still held to the range: with 1.5 to 2 it gives 1.5.
    return std::isfinite (scale) ? std::clamp (scale, minimumScale, maximumScale) : std::clamp (1.0f, minimumScale, maximumScale);
}

void QuillmereEditor::setUserScale (float scale)
{
    const auto target = clampUserScale (scale);
    // The scale is not stored here; resized takes it from the rounded window. A 333 wide canvas at
    // 1.25 gets 416 pixels, so userScale reports about 1.249.
    setSize (juce::roundToInt (static_cast<float> (surface.getWidth()) * target),
             juce::roundToInt (static_cast<float> (surface.getHeight()) * target));
}

void QuillmereEditor::resized()
{
    const auto designWidth = static_cast<float> (surface.getWidth());
    const auto designHeight = static_cast<float> (surface.getHeight());
    if (designWidth <= 0.0f || designHeight <= 0.0f || getWidth() <= 0 || getHeight() <= 0)
        return;

    // Within the aspect constraint the two axes differ by a rounded pixel at most:
    // each then fills the window exactly. A host that ignores the constraint gets the
    // canvas undistorted, at the smaller of the two scales.
    auto sx = static_cast<float> (getWidth()) / designWidth;
    auto sy = static_cast<float> (getHeight()) / designHeight;
    // For an 800 by 400 canvas, a 1000 by 501 window keeps 1.25 and 1.2525, but 1000 by 600 gives
    // 1.25 on both axes and leaves 100 rows for paint to fill.
    if (std::abs (sx - sy) > 0.01f * std::min (sx, sy))
        sx = sy = std::min (sx, sy);
    surface.setTransform (sx == 1.0f && sy == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (sx, sy));

    if (std::abs (sx - scaleNow) > 1.0e-4f)
    {
        // Stored before the callback, so userScale already returns the new value inside
        // userScaleChanged.
        scaleNow = sx;
        userScaleChanged (scaleNow);
    }
}

void QuillmereEditor::paint (juce::Graphics& g)
{
    // The pixels the scaled canvas covers whole; any beyond them get the window's colour.
    const auto scale = surface.getTransform();
    const auto width = static_cast<float> (surface.getWidth()), height = static_cast<float> (surface.getHeight());
    // Rounded down, so a pixel the canvas covers only in part counts as margin and gets filled.
    const auto right = static_cast<int> (std::floor (width * scale.mat00 + scale.mat02));
    const auto bottom = static_cast<int> (std::floor (height * scale.mat11 + scale.mat12));
    const auto bounds = getLocalBounds();
    if (right >= bounds.getRight() && bottom >= bounds.getBottom())
        return;

    g.setColour (palette::background);
    // The right strip takes the full height and the bottom strip stops where it begins, so they
    // don't overlap.
    g.fillRect (bounds.withLeft (std::max (0, right)));
    g.fillRect (bounds.withTop (std::max (0, bottom)).withRight (std::max (0, right)));
}

float QuillmereEditor::clampScale (float scale) noexcept
{
    return std::isfinite (scale) ? std::clamp (scale, 1.0f, 4.0f) : 1.0f;
}

void QuillmereEditor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (clampScale (newScale));

    if (auto* wrapper = getParentComponent())
    {
        // These bounds include the host scale transform: an editor of 1000 by 500 at the origin
        // with factor 1.5 needs a 1500 by 750 wrapper.
        const auto scaled = getBoundsInParent();
        if (wrapper->getWidth() != scaled.getRight() || wrapper->getHeight() != scaled.getBottom())
            wrapper->setSize (scaled.getRight(), scaled.getBottom());
    }
}
} // namespace tvn::quill
