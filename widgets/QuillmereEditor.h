#pragma once

#include "widgets/QuillmereBackground.h"
#include "widgets/QuillmereFooter.h"
#include "widgets/QuillmereHeader.h"
#include "widgets/QuillmereLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tvn::quill
{
// The maker's editor window: the look and feel (inherited by every child), the
// painted background, the header and the footer. A product editor derives from it,
// adds its controls and places them in layoutContent.
class QuillmereEditor : public juce::AudioProcessorEditor
{
public:
    QuillmereEditor (juce::AudioProcessor& owner, const juce::String& title, const juce::String& subtitle,
                     const juce::String& versionText);
    ~QuillmereEditor() override;

    // Places background, header and footer, then the product's content.
    void resized() override;

    // The host's display scale, clamped to 1..4. The host's wrapper window (the
    // parent, when there is one) is resized to the scaled editor.
    void setScaleFactor (float newScale) override;

    static float clampScale (float scale) noexcept;

    QuillmereLookAndFeel& lookAndFeel() noexcept { return look; }
    QuillmereBackground& background() noexcept { return backdrop; }
    QuillmereHeader& header() noexcept { return headerBar; }
    QuillmereFooter& footer() noexcept { return footerBar; }

protected:
    // Places the product editor's own controls; called on every resize.
    virtual void layoutContent() = 0;

private:
    QuillmereLookAndFeel look;
    QuillmereBackground backdrop { 7 };
    QuillmereHeader headerBar;
    QuillmereFooter footerBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereEditor)
};
} // namespace tvn::quill
