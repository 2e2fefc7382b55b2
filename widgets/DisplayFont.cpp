/*
 * Settles once per process which typeface the display text uses, then serves it as typefaces or
 * ready-sized fonts. The first call into chosenFace matches the installed names against the
 * preference list and loads the four embedded styles; later calls read that same result. An empty
 * name means that no preferred face is installed, and the accessors then fall back to the embedded
 * set. Style flags are masked with 3 before indexing, so the index stays in 0..3.
 */
#include "widgets/DisplayFont.h"

#include "QuillFonts.h"

namespace tvn::quill
{
namespace
{
// Installed faces in order of preference; the embedded serif stands in when none is there.
const char* const preferredFaces[] = { "Palatino Linotype", "Book Antiqua", "Georgia", "Constantia",
                                       "Times New Roman" };

struct ChosenFace
{
    juce::String name;  // empty: the embedded serif
    juce::Typeface::Ptr embedded[4];
};

juce::Typeface::Ptr loadEmbedded (int styleFlags)
{
    const bool bold = (styleFlags & boldStyle) != 0;
    const bool italic = (styleFlags & italicStyle) != 0;
    if (bold && italic)
        return juce::Typeface::createSystemTypefaceFor (QuillFonts::texgyrepagellabolditalic_otf,
                                                        QuillFonts::texgyrepagellabolditalic_otfSize);
    if (bold)
        return juce::Typeface::createSystemTypefaceFor (QuillFonts::texgyrepagellabold_otf,
                                                        QuillFonts::texgyrepagellabold_otfSize);
    if (italic)
        return juce::Typeface::createSystemTypefaceFor (QuillFonts::texgyrepagellaitalic_otf,
                                                        QuillFonts::texgyrepagellaitalic_otfSize);
    return juce::Typeface::createSystemTypefaceFor (QuillFonts::texgyrepagellaregular_otf,
                                                    QuillFonts::texgyrepagellaregular_otfSize);
}

const ChosenFace& chosenFace()
{
    static const ChosenFace face = []
    {
        ChosenFace f;
        f.name = chooseTypefaceName (juce::Font::findAllTypefaceNames());
        // Loaded even when an installed face was found, because embeddedTypeface returns these
        // regardless of the name.
        for (int style = 0; style < 4; ++style)
            f.embedded[style] = loadEmbedded (style);
        return f;
    }();
    return face;
}
} // namespace

juce::String chooseTypefaceName (const juce::StringArray& installedNames)
{
    // The table's order decides, not the installed list's: with Constantia and Georgia both
    // present, Georgia is returned. Case is ignored in the match.
    for (auto* face : preferredFaces)
        if (installedNames.contains (face, true))
            return face;
    return {};
}

juce::Typeface::Ptr embeddedTypeface (int styleFlags)
{
    return chosenFace().embedded[styleFlags & 3];
}

juce::String displayTypefaceName()
{
    const auto& face = chosenFace();
    return face.name.isNotEmpty() ? face.name : face.embedded[0]->getName();
}

juce::Typeface::Ptr displayTypeface (int styleFlags)
{
    const auto& face = chosenFace();
    if (face.name.isEmpty())
        return face.embedded[styleFlags & 3];
    // Straight to the platform, not through a look and feel that may itself ask here.
    return juce::Font::getDefaultTypefaceForFont (juce::Font (face.name, 14.0f, styleFlags & 3));
}

juce::Font displayFont (float height, int styleFlags)
{
    const auto& face = chosenFace();
    if (face.name.isNotEmpty())
        return juce::Font (face.name, height, styleFlags & 3);
    // A font made from a typeface starts at a default height, so the wanted one is applied
    // afterwards.
    return juce::Font (face.embedded[styleFlags & 3]).withHeight (height);
}

juce::Font displayFont (float height, int styleFlags, float kerning)
{
    // The factor is a share of the font height: 0.3 at height 9.5 adds 2.85 units after each
    // glyph.
    return displayFont (height, styleFlags).withExtraKerningFactor (kerning);
}
} // namespace tvn::quill
