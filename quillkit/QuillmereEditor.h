#pragma once

#include "quillkit/QuillmereBackground.h"
#include "quillkit/QuillmereFooter.h"
#include "quillkit/QuillmereHeader.h"
#include "quillkit/QuillmereLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tvn::quill
{
// The maker's editor window: the look and feel (inherited by every child), the
// painted background, the header and the footer. A product editor derives from it,
// adds its controls to the canvas and places them in layoutContent.
//
// Everything lives on the canvas, a child of fixed design size in whose coordinates
// all geometry is given. The window shows the canvas scaled as a whole: by the
// user's chosen size (a transform on the canvas, so resizing never lays anything
// out again) and by the host's display scale (the editor's own transform).
class QuillmereEditor : public juce::AudioProcessorEditor
{
public:
    QuillmereEditor (juce::AudioProcessor& owner, const juce::String& title, const juce::String& subtitle,
                     const juce::String& versionText);
    ~QuillmereEditor() override;

    // The surface every child is added to; its size is the design size.
    juce::Component& canvas() noexcept { return surface; }

    // Gives the canvas its design size, places background, header and footer on it,
    // runs layoutContent, and sizes the window to the canvas at the current scale.
    void setCanvasSize (int width, int height);

    // Lets the user resize the window between the two scales of the canvas, with the
    // canvas' aspect ratio fixed; a scale outside the range is clamped.
    void setUserScaleRange (float minimum, float maximum);
    float minimumUserScale() const noexcept { return minimumScale; }
    float maximumUserScale() const noexcept { return maximumScale; }
    // Clamped to the range (1 for a value that is not finite).
    float clampUserScale (float scale) const noexcept;

    // The window's size as a factor of the design size.
    float userScale() const noexcept { return scaleNow; }
    // Resizes the window to the canvas at the scale (clamped).
    void setUserScale (float scale);

    // Scales the canvas to the window's size; layoutContent does not run again.
    void resized() override;

    // The editor is opaque: a window or wrapper around it does not fill its own
    // background under the canvas on every repaint (the framework cannot clip a
    // scaled child out of its parent's paint). Only a margin the canvas leaves, in
    // a window sized off the canvas' proportions, is filled here.
    void paint (juce::Graphics& g) override;

    // The host's display scale, clamped to 1..4. The host's wrapper window (the
    // parent, when there is one) is resized to the scaled editor.
    void setScaleFactor (float newScale) override;

    static float clampScale (float scale) noexcept;

    QuillmereLookAndFeel& lookAndFeel() noexcept { return look; }
    QuillmereBackground& background() noexcept { return backdrop; }
    QuillmereHeader& header() noexcept { return headerBar; }
    QuillmereFooter& footer() noexcept { return footerBar; }

protected:
    // Places the product editor's own controls on the canvas.
    virtual void layoutContent() = 0;

    // Called after a resize of the window changed the user scale.
    virtual void userScaleChanged (float /*newScale*/) {}

private:
    void layoutCanvas();

    QuillmereLookAndFeel look;
    juce::Component surface;
    QuillmereBackground backdrop { 7 };
    QuillmereHeader headerBar;
    QuillmereFooter footerBar;
    float minimumScale = 1.0f, maximumScale = 1.0f;
    float scaleNow = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereEditor)
};
} // namespace tvn::quill
