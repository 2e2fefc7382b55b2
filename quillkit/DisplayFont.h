#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tvn::quill
{
// Style flags of displayFont, as the framework's font styles.
enum FontStyle : int
{
    plainStyle = 0,
    boldStyle = 1,
    italicStyle = 2
};

// A font of the editor's one serif typeface at the given height and style.
juce::Font displayFont (float height, int styleFlags = plainStyle);

// The same with extra letter spacing, as a fraction of the height.
juce::Font displayFont (float height, int styleFlags, float kerning);

// The preferred installed serif face among the given typeface names, compared
// without regard to case; empty when none is installed, which selects the
// embedded serif.
juce::String chooseTypefaceName (const juce::StringArray& installedNames);

// The typeface name every text of the editor uses, chosen once per process.
juce::String displayTypefaceName();

// The embedded serif for a style; never null.
juce::Typeface::Ptr embeddedTypeface (int styleFlags);

// The typeface of the display face in a style: the installed face when one was
// chosen, otherwise the embedded serif. Never null.
juce::Typeface::Ptr displayTypeface (int styleFlags);
} // namespace tvn::quill
