/*
 * Turns one paint pass of a component tree into a list of measured texts. A software renderer
 * subclass notes each glyph's place, size, colour and clip without putting it on the image, and
 * auditTexts() then walks those notes in paint order, joining neighbouring glyphs into runs. While
 * a run is open it is the last element of the result, and its contrast samples gather in one
 * shared list that is reduced to a single figure when the run closes. Glyph geometry stays in
 * device pixels until it is divided by the scale for the result and for the component lookup.
 */
#include "ui/TextAudit.h"

#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <typeinfo>

namespace lirra::test
{
namespace
{
// Alpha is ignored, so a translucent colour has to be blended with its background before it comes
// here.
float luminance (juce::Colour c)
{
    auto channel = [] (juce::uint8 v) {
        const auto s = v / 255.0;
        // The curve is linear near black and a power above it: 10 / 255 = 0.0392 takes the linear
        // branch, 11 / 255 = 0.0431 the power one.
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return static_cast<float> (0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen())
                               + 0.0722 * channel (c.getBlue()));
}

juce::String className (const juce::Component& c)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. On failure
    // it returns null with a non-zero status, and the raw type name is used.
    std::unique_ptr<char, void (*) (void*)> name (abi::__cxa_demangle (typeid (c).name(), nullptr, nullptr, &status),
                                                   std::free);
    juce::String text = status == 0 ? juce::String (name.get()) : juce::String (typeid (c).name());
    // "lirra::ui::LevelMeter" becomes "LevelMeter"; a name without "::" is kept whole.
    text = text.fromLastOccurrenceOf ("::", false, false);
    if (c.getName().isNotEmpty())
        text << " '" << c.getName() << "'";
    else if (c.getTitle().isNotEmpty())
        text << " '" << c.getTitle() << "'";
    return text;
}

// The deepest visible component under a point of the root, whether or not it
// takes mouse clicks.
const juce::Component* viewAt (const juce::Component& root, juce::Point<float> p)
{
    const juce::Component* found = &root;
    // Each pass goes down one level and the search ends when no child of the current component
    // contains the point. A child reaching outside its parent is therefore not found there.
    for (bool descended = true; descended;)
    {
        descended = false;
        const auto& children = found->getChildren();
        // Later children are painted on top, so going backwards finds the frontmost one first.
        for (int i = children.size(); --i >= 0;)
        {
            const auto* child = children[i];
            if (child->isVisible() && root.getLocalArea (child, child->getLocalBounds()).toFloat().contains (p))
            {
                found = child;
                descended = true;
                break;
            }
        }
    }
    return found;
}

struct Glyph
{
    juce::juce_wchar character = 0;
    juce::Rectangle<float> device;  // the glyph's outline bounds, device pixels
    // All in device pixels except the two ratios, horizontalScale and kerning. advanceEnd starts
    // as an estimate and is replaced by the outline's right edge once an inked glyph has been
    // handled.
    float height = 0, baseline = 0, horizontalScale = 1, advanceEnd = 0, kerning = 0;
    juce::Colour colour;
    juce::Rectangle<int> clip;
};

class Recorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    // The base class is not called, which is what keeps the text's own pixels out of the image.
    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        auto& state = *stack;
        if (state.clip == nullptr)
            return;
        const auto& font = state.font;
        // Outlines have a font height of 1, so the font size is applied first, then the glyph's
        // own transform, then the context's.
        const auto full = state.transform.getTransformWith (
            juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                .followedBy (transform));
        auto* typeface = font.getTypefacePtr().get();
        juce::Path outline;
        typeface->getOutlineForGlyph (glyphNumber, outline);

        Glyph glyph;
        glyph.character = characterOf (*typeface, glyphNumber);
        const auto origin = juce::Point<float>().transformedBy (full);
        glyph.device = outline.isEmpty() ? juce::Rectangle<float> (origin.x, origin.y, 0, 0)
                                         : outline.getBoundsTransformed (full);
        glyph.baseline = origin.y;
        // The length of the transformed unit y vector is the font height even under rotation: a 12
        // px font painted at scale 2 gives 24.
        glyph.height = std::hypot (full.mat01, full.mat11);
        glyph.horizontalScale = std::hypot (full.mat00, full.mat10) / std::max (1.0e-6f, glyph.height);
        glyph.advanceEnd = origin.x + glyph.height * 0.6f;
        glyph.clip = state.clip->getClipBounds();
        glyph.kerning = font.getExtraKerningFactor();
        const auto& fill = state.fillType;
        // The contrast needs one colour per glyph, so a gradient is represented by its midpoint
        // and any other fill by white at the fill's opacity.
        if (fill.isColour())
            glyph.colour = fill.colour;
        else if (fill.isGradient())
            glyph.colour = fill.gradient->getColourAtPosition (0.5).withMultipliedAlpha (fill.getOpacity());
        else
            glyph.colour = juce::Colours::white.withAlpha (fill.getOpacity());
        glyphs.push_back (glyph);
    }

    std::vector<Glyph> glyphs;

private:
    // Fonts map characters to glyphs, not back, so a reverse table is built on first use of each
    // typeface. A glyph outside the listed characters reads as '?'.
    juce::juce_wchar characterOf (juce::Typeface& typeface, int glyphNumber)
    {
        auto& map = maps[&typeface];
        if (map.empty())
        {
            juce::String all;
            for (juce::juce_wchar c = 32; c < 127; ++c)
                all += juce::String::charToString (c);
            all += juce::String (juce::CharPointer_UTF8 ("\xc2\xb7\xe2\x80\x93\xe2\x80\x94\xc3\x97\xc2\xb0\xc2\xb5\xe2\x80\xa6\xe2\x86\x92\xe2\x96\xb2\xe2\x96\xbc\xe2\x97\x8f"));
            juce::Array<int> numbers;
            juce::Array<float> offsets;
            typeface.getGlyphPositions (all, numbers, offsets);
            // emplace keeps the first entry, so when two characters share a glyph the earlier one
            // in the list is reported.
            for (int i = 0; i < std::min (numbers.size(), all.length()); ++i)
                map.emplace (numbers[i], all[i]);
        }
        const auto found = map.find (glyphNumber);
        return found != map.end() ? found->second : juce::juce_wchar ('?');
    }

    std::map<juce::Typeface*, std::map<int, juce::juce_wchar>> maps;
};
} // namespace

float contrastRatio (juce::Colour a, juce::Colour b)
{
    // The order of the arguments does not matter. White on black gives 1.05 / 0.05 = 21, equal
    // colours give 1.
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

std::vector<DrawnText> auditTexts (juce::Component& root, float scale)
{
    const auto w = std::max (1, juce::roundToInt (root.getWidth() * scale));
    const auto h = std::max (1, juce::roundToInt (root.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    Recorder recorder (image);
    {
        juce::Graphics g (recorder);
        // An opaque base means every pixel read later has a defined colour, even where the root
        // paints nothing.
        g.fillAll (juce::Colours::black);
        g.addTransform (juce::AffineTransform::scale (scale));
        root.paintEntireComponent (g, true);
    }

    std::vector<DrawnText> texts;
    std::vector<float> contrasts;
    // Closes the open run. With 200 sorted samples it takes index 20, so a few stray pixels don't
    // decide the result; below 10 samples it takes the minimum. Clearing the list keeps samples
    // out of the next run.
    auto finish = [&] {
        if (texts.empty() || contrasts.empty())
            return;
        std::sort (contrasts.begin(), contrasts.end());
        texts.back().contrast = contrasts[contrasts.size() / 10];
        contrasts.clear();
    };

    const Glyph* previous = nullptr;
    const juce::Component* previousView = nullptr;
    for (auto& glyph : recorder.glyphs)
    {
        const auto visible = glyph.device.getSmallestIntegerContainer().getIntersection (glyph.clip).getIntersection (image.getBounds());
        const bool blank = glyph.device.isEmpty();
        if (! blank && visible.isEmpty())
            continue;  // clipped away

        // A blank has no outline to take a centre from, so a point 0.3 of the height right of its
        // origin and above the baseline stands in. The division brings it to the root's logical
        // coordinates.
        const auto centre = (blank ? juce::Rectangle<float> (glyph.advanceEnd - glyph.height * 0.3f, glyph.baseline - glyph.height * 0.3f, 1, 1)
                                   : glyph.device) .getCentre() / scale;
        const auto* view = viewAt (root, centre);
        // At a height of 20 px the next glyph may start up to 30 px after the previous end, and at
        // most 2.5 px left of the previous start. Text on the same line further away becomes a run
        // of its own.
        const bool joins = previous != nullptr && view == previousView && glyph.colour == previous->colour
                           && std::abs (glyph.height - previous->height) < 0.01f
                           && std::abs (glyph.baseline - previous->baseline) < 0.5f
                           && glyph.device.getX() < previous->advanceEnd + glyph.height * 1.5f
                           && glyph.device.getX() + 0.5f >= previous->device.getX() - glyph.height * 0.1f;
        if (! joins)
        {
            finish();
            if (blank)
            {
                // Without this the next glyph could join the run that was just closed.
                previous = nullptr;
                continue;  // a space starts nothing
            }
            DrawnText text;
            text.view = className (*view);
            text.enabled = view->isEnabled();
            text.height = glyph.height / scale;
            text.horizontalScale = glyph.horizontalScale;
            text.colour = glyph.colour;
            text.bounds = glyph.device / scale;
            texts.push_back (text);
        }
        auto& text = texts.back();
        // Spaces are not drawn: a gap wider than the letter spacing and a fifth of
        // the height is one.
        if (joins && ! blank && previous->character != ' '
            && glyph.device.getX() > previous->advanceEnd + glyph.height * (glyph.kerning + 0.2f))
            text.text += " ";
        text.text += juce::String::charToString (glyph.character);
        if (! blank)
        {
            text.bounds = text.bounds.getUnion (glyph.device / scale);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
            for (int y = visible.getY(); y < visible.getBottom(); ++y)
                for (int x = visible.getX(); x < visible.getRight(); ++x)
                {
                    const auto behind = pixels.getPixelColour (x, y);
                    // A translucent colour is judged as it would look: half-transparent white over
                    // black gives about 5.3, not 21.
                    contrasts.push_back (contrastRatio (behind.overlaidWith (glyph.colour), behind));
                }
        }
        // Has to be stored before the next pass, whose gap tests measure from it.
        if (! blank)
            glyph.advanceEnd = glyph.device.getRight();
        previous = &glyph;
        previousView = view;
    }
    // No later glyph closes the last run, so it is closed here.
    finish();
    // Blanks that joined the end of a run are still in its text.
    for (auto& text : texts)
        text.text = text.text.trim();
    return texts;
}

juce::String describe (const std::vector<DrawnText>& texts)
{
    juce::String out;
    for (const auto& t : texts)
        out << "  \"" << t.text << "\"  " << juce::String (t.height, 1) << " px  " << juce::String (t.contrast, 2)
            << ":1  in " << t.view << " at " << t.bounds.getSmallestIntegerContainer().toString() << "\n";
    return out;
}
} // namespace lirra::test
