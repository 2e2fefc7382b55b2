#include "quillkit/DisplayFont.h"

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

// The embedded serif in its four styles. The typefaces (and the glyphs they cache)
// are released when the framework shuts down, as its own typeface cache is; a
// plug-in whose module outlives a shutdown loads them again on next use.
class EmbeddedFaces : private juce::DeletedAtShutdown
{
public:
    EmbeddedFaces()
    {
        for (int style = 0; style < 4; ++style)
            faces[style] = loadEmbedded (style);
    }

    ~EmbeddedFaces() override { clearSingletonInstance(); }

    juce::Typeface::Ptr face (int styleFlags) const { return faces[styleFlags & 3]; }

    JUCE_DECLARE_SINGLETON (EmbeddedFaces, false)

private:
    juce::Typeface::Ptr faces[4];
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedFaces)

// The installed face chosen once per process; empty when the embedded serif serves.
const juce::String& chosenInstalledFace()
{
    static const juce::String name = chooseTypefaceName (juce::Font::findAllTypefaceNames());
    return name;
}

const juce::String& embeddedFaceName()
{
    static const juce::String name = loadEmbedded (plainStyle)->getName();
    return name;
}
} // namespace

juce::String chooseTypefaceName (const juce::StringArray& installedNames)
{
    for (auto* face : preferredFaces)
        if (installedNames.contains (face, true))
            return face;
    return {};
}

juce::Typeface::Ptr embeddedTypeface (int styleFlags)
{
    return EmbeddedFaces::getInstance()->face (styleFlags);
}

juce::String displayTypefaceName()
{
    const auto& installed = chosenInstalledFace();
    return installed.isNotEmpty() ? installed : embeddedFaceName();
}

juce::Typeface::Ptr displayTypeface (int styleFlags)
{
    const auto& installed = chosenInstalledFace();
    if (installed.isEmpty())
        return embeddedTypeface (styleFlags);
    // Straight to the platform, not through a look and feel that may itself ask here.
    return juce::Font::getDefaultTypefaceForFont (juce::Font (installed, 14.0f, styleFlags & 3));
}

juce::Font displayFont (float height, int styleFlags)
{
    const auto& installed = chosenInstalledFace();
    if (installed.isNotEmpty())
        return juce::Font (installed, height, styleFlags & 3);
    return juce::Font (embeddedTypeface (styleFlags)).withHeight (height);
}

juce::Font displayFont (float height, int styleFlags, float kerning)
{
    return displayFont (height, styleFlags).withExtraKerningFactor (kerning);
}
} // namespace tvn::quill
