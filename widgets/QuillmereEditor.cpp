/*
 * Sets up the window shared by the product editors: it fills in the header and footer texts,
 * installs the look and feel, and stacks the background below the bars. Each resize places these
 * three and then calls layoutContent for the derived editor.
 */
#include "widgets/QuillmereEditor.h"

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
    setResizable (false, false);
    addAndMakeVisible (backdrop);
    addAndMakeVisible (headerBar);
    addAndMakeVisible (footerBar);
}

QuillmereEditor::~QuillmereEditor()
{
    // Every child lets go of the look before it is destroyed.
    setLookAndFeel (nullptr);
}

void QuillmereEditor::resized()
{
    backdrop.setBounds (getLocalBounds());
    headerBar.setBounds (0, 0, getWidth(), QuillmereHeader::height);
    footerBar.setBounds (28, getHeight() - 29, std::max (0, getWidth() - 56), 22);
    layoutContent();
}

float QuillmereEditor::clampScale (float scale) noexcept
{
    // NaN and infinities become 1, since clamping alone would let NaN through.
    return std::isfinite (scale) ? std::clamp (scale, 1.0f, 4.0f) : 1.0f;
}

void QuillmereEditor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (clampScale (newScale));

    if (auto* wrapper = getParentComponent())
    {
        // These bounds include the scale transform, so they must be read after the base class
        // applies it. The size check avoids a needless resize of the wrapper.
        const auto scaled = getBoundsInParent();
        if (wrapper->getWidth() != scaled.getRight() || wrapper->getHeight() != scaled.getBottom())
            wrapper->setSize (scaled.getRight(), scaled.getBottom());
    }
}
} // namespace tvn::quill
