/*
 * Draws the chain as five boxes and turns clicks on them into callbacks. Geometry derives every
 * box from the component's current size, and painting, repaint areas and hit tests all go through
 * it, so what is drawn and what reacts stay in step. setSlot, setHighlightedSlot and
 * setHoveredSlot change the stored state and request repaints; paint reads that state and fits the
 * texts with layoutTitles and layoutDetail. A click changes nothing here: it reaches the owner
 * through onSelect or onToggle, and the owner answers with new records or a new highlight.
 */
#include "ui/ChainStrip.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <algorithm>
#include <vector>

namespace lirra::ui
{
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaByte;
using tvn::quill::withAlphaFactor;

juce::Rectangle<float> ChainStrip::Geometry::powerDotBox (int i) const noexcept
{
    // The click area is 22 pixels square around the 8-pixel dot. Both are centred 13 pixels from
    // the slot's right edge and 13 from its top, so moving one means moving the other.
    const auto right = slotX (i) + slotWidth();
    return { right - 24.0f, 2.0f, 22.0f, 22.0f };
}

float ChainStrip::Geometry::textWidth() const noexcept
{
    // Up to the power dot's glow, with two pixels to spare.
    return std::max (0.0f, slotWidth() - 36.0f);
}

juce::Rectangle<float> ChainStrip::Geometry::activityTrack (int i) const noexcept
{
    return { slotX (i) + 12.0f, height - 6.0f, slotWidth() - 24.0f, 2.0f };
}

juce::Rectangle<float> ChainStrip::Geometry::activityBar (int i, float activity) const noexcept
{
    // The clamp keeps the bar inside its track: on a 96-pixel track an activity of 0.25 gives 24
    // pixels, and 1.2 gives the full 96.
    const auto track = activityTrack (i);
    return track.withWidth (track.getWidth() * std::clamp (activity, 0.0f, 1.0f));
}

int ChainStrip::Geometry::slotAt (juce::Point<float> p) const noexcept
{
    if (! hasSlots())
        return -1;
    for (int i = 0; i < slotCount; ++i)
        if (slotBounds (i).contains (p))
            return i;
    return -1;
}

ChainStrip::ChainStrip() = default;

void ChainStrip::setSlot (int index, const ChainSlot& newSlot)
{
    if (index < 0 || index >= slotCount)
        return;
    auto& stored = slots[static_cast<size_t> (index)];
    if (! newSlot.looksDifferentFrom (stored))
    {
        stored = newSlot;
        return;
    }

    // While audio plays the activity bars move on every tick: only the slot that
    // changed is repainted, and of it only the bar when nothing else changed.
    const auto geo = geometry();
    const auto onlyActivity = newSlot.title == stored.title && newSlot.detail == stored.detail
                              && newSlot.offDetail == stored.offDetail && newSlot.on == stored.on
                              && newSlot.activity >= 0.0f && stored.activity >= 0.0f;
    // The reference points into the array, so the comparison with the old record has to be
    // finished before this line overwrites it.
    stored = newSlot;
    // Without room for slots there is nothing to repaint, but the record is already stored and
    // appears once the strip has a size.
    if (! geo.hasSlots())
        return;
    requestRepaint ((onlyActivity ? geo.activityTrack (index) : geo.slotBounds (index)).getSmallestIntegerContainer());
}

const ChainSlot& ChainStrip::slot (int index) const noexcept
{
    // Unlike setSlot, which ignores a bad index, this clamps it: -1 reads slot 0 and 7 reads slot
    // 4.
    return slots[static_cast<size_t> (std::clamp (index, 0, slotCount - 1))];
}

void ChainStrip::setHighlightedSlot (int index)
{
    if (index == highlighted)
        return;
    // An index outside 0 to 4, such as -1, matches no slot in paint and so leaves none
    // highlighted.
    highlighted = index;
    requestRepaint();
}

void ChainStrip::setHoveredSlot (int index)
{
    // Every mouse move ends up here, so this test limits repaints to the moments the pointer
    // enters or leaves a slot.
    if (index == hovered)
        return;
    hovered = index;
    requestRepaint();
}

namespace
{
juce::Font detailFont (float height)
{
    return tvn::quill::displayFont (height, tvn::quill::plainStyle, 0.12f);
}

juce::Font titleFont (float height)
{
    return tvn::quill::displayFont (height, tvn::quill::plainStyle, 0.3f);
}

// The height a line is drawn at when fitted to the width.
float fittedHeight (const juce::String& line, float width)
{
    const auto height = ChainStrip::detailHeight;
    const auto w = tvn::quill::measureLine (line, detailFont (height));
    // Scales the height by the ratio of the widths: a line measuring 120 at height 9 gets 6.75 in
    // a width of 90. A line that fits returns exactly detailHeight, which is what lets callers
    // test for a fit with >=. The second condition keeps the division away from zero.
    return w > width && w > 0.0f ? height * width / w : height;
}
} // namespace

ChainStrip::DetailLayout ChainStrip::layoutDetail (const juce::String& detail, float width, int maxLines)
{
    // A detail that fits, or that may not be broken, stays one line; in the second case its height
    // may be below detailHeight.
    if (fittedHeight (detail, width) >= detailHeight || maxLines <= 1)
        return { { detail }, fittedHeight (detail, width) };

    // The pieces between separators, each with the text that joins it to the one before.
    struct Piece
    {
        juce::String joiner, text;
    };
    std::vector<Piece> pieces;
    juce::String rest = detail, joiner;
    while (rest.isNotEmpty())
    {
        int at = -1;
        juce::String found;
        // The earliest separator wins, and on a tie the one listed first. "  /  " must therefore
        // stand before "  ", which matches at the same position and would leave the slash in the
        // next piece. A match at index 0 is passed over, so no piece is cut off empty in front of
        // it.
        for (const auto* separator : { "  /  ", " + ", "  " })
            if (const auto i = rest.indexOf (separator); i > 0 && (at < 0 || i < at))
            {
                at = i;
                found = separator;
            }
        // Without a further separator the whole remainder is the last piece.
        pieces.push_back ({ joiner, (at < 0 ? rest : rest.substring (0, at)).trim() });
        if (at < 0)
            break;
        joiner = found;
        rest = rest.substring (at + found.length());
    }

    juce::StringArray lines;
    for (const auto& piece : pieces)
    {
        // A plus carries meaning, so it moves to the front of the new line, while slashes and
        // double spaces are dropped at a break.
        const auto opening = piece.joiner == " + " ? "+ " + piece.text : piece.text;
        // Lines are filled greedily: a piece joins the current line, with its joiner, while the
        // result still fits at full height. "SHAPED + SMART + DYN" can become "SHAPED + SMART"
        // above "+ DYN".
        if (lines.isEmpty())
            lines.add (opening);
        else if (const auto joined = lines[lines.size() - 1] + piece.joiner + piece.text; fittedHeight (joined, width) >= detailHeight)
            lines.set (lines.size() - 1, joined);
        else
            lines.add (opening);
    }
    while (lines.size() > maxLines)
    {
        // Surplus lines are folded one by one into the last permitted line. With four lines and a
        // maximum of three, the fourth is appended to the third after a space.
        lines.set (maxLines - 1, lines[maxLines - 1] + " " + lines[maxLines]);
        lines.remove (maxLines);
    }
    // All lines share one height, so the widest one decides it.
    float height = detailHeight;
    for (const auto& line : lines)
        height = std::min (height, fittedHeight (line, width));
    return { lines, height };
}

ChainStrip::TitleLayout ChainStrip::layoutTitles (const std::array<juce::String, 5>& titles, float width)
{
    TitleLayout layout { titles, 12.5f };
    const auto fits = [width] (const juce::String& title, float height)
    { return tvn::quill::measureLine (title, titleFont (height)) <= width; };
    // Shortening comes before the search for a height; otherwise one title too wide even at 10
    // would pull all five down to the minimum.
    for (auto& title : layout.titles)
        if (! fits (title, 10.0f))
            title = title.substring (0, 4);
    // Heights 12.5 to 10.5 are tested in half steps. If none suits all titles, the loop ends at
    // 10, for which the titles were shortened above. Halves are exact in a float, so it lands on
    // 10 precisely.
    for (; layout.fontHeight > 10.0f; layout.fontHeight -= 0.5f)
        if (std::all_of (layout.titles.begin(), layout.titles.end(),
                         [&] (const juce::String& t) { return fits (t, layout.fontHeight); }))
            break;
    return layout;
}

void ChainStrip::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto h = geo.height;
    const auto sw = geo.slotWidth();
    if (! geo.hasSlots())
        return;

    // The titles' layout is made again only when a title or the width changed.
    std::array<juce::String, slotCount> titleTexts;
    for (int i = 0; i < slotCount; ++i)
        titleTexts[static_cast<size_t> (i)] = slots[static_cast<size_t> (i)].title;
    // The stored width starts at -1 and textWidth is never negative, so the first paint always
    // makes a layout.
    if (titleTexts != titlesLaidOut || geo.textWidth() != titleWidthLaidOut)
    {
        titlesLaidOut = titleTexts;
        titleWidthLaidOut = geo.textWidth();
        titleLayout = layoutTitles (titleTexts, titleWidthLaidOut);
    }
    const auto& titles = titleLayout;

    for (int i = 0; i < slotCount; ++i)
    {
        // A slot with the arrow after it; parts outside the area being painted are skipped.
        if (! g.clipRegionIntersects (juce::Rectangle<float> (geo.slotX (i), 0.0f, sw + 22.0f, h).getSmallestIntegerContainer()))
            continue;
        // Lets a repaint of the bar alone skip fitting and drawing the texts. In a 60-pixel strip
        // the last detail line ends at 52 and the track starts at 54, so the two areas do not
        // touch.
        const auto needs = [&g] (juce::Rectangle<float> box) { return g.clipRegionIntersects (box.getSmallestIntegerContainer()); };

        const auto& s = slots[static_cast<size_t> (i)];
        const auto x0 = geo.slotX (i);
        const auto isHighlighted = i == highlighted;
        const auto isHovered = i == hovered;
        // The half-pixel inset keeps a one-pixel outline, which is centred on this edge, inside
        // the slot.
        const juce::Rectangle<float> r (x0 + 0.5f, 0.5f, sw - 1.0f, h - 1.0f);

        // On an opaque base, which keeps the artwork out from under the texts.
        g.setColour (palette::background.overlaidWith (isHighlighted ? withAlphaByte (palette::accent, 33)
                                                                     : withAlphaFactor (juce::Colours::black,
                                                                                        isHovered ? 0.18f : 0.26f)));
        g.fillRoundedRectangle (r, 6.0f);

        if (isHighlighted)
        {
            g.setColour (palette::accent);
            g.drawRoundedRectangle (r, 6.0f, 1.2f);
        }
        else
        {
            g.setColour (isHovered ? palette::outline : withAlphaByte (palette::outline, 178));
            g.drawRoundedRectangle (r, 6.0f, 1.0f);
        }

        // Running: the stage is heard. The Input stage always runs (its dot is the
        // high-pass); with the chain bypassed no stage does.
        const bool running = (s.on || s.dotSubject.isNotEmpty()) && ! s.dimmed;
        // Stricter than running: the Input slot with its high-pass off is running but not lit, so
        // its title stays bright while its dot is hollow.
        const bool lit = s.on && ! s.dimmed;
        if (needs (geo.titleBox (i)))
        {
            // A stage that is off keeps a readable title, quieter than the running ones.
            g.setColour (withAlphaFactor (running ? palette::text : palette::textDim, isHighlighted ? 0.95f : 0.82f));
            tvn::quill::drawFittedLine (g, titles.titles[static_cast<size_t> (i)], geo.titleBox (i),
                                        titleFont (titles.fontHeight), juce::Justification::centredLeft);
        }

        // A lone line and broken lines use different boxes, so the test covers the union of both.
        if (needs (geo.detailLineBox (i, 0).getUnion (geo.detailLineBox (i, geo.detailLines() - 1)).getUnion (geo.detailBox (i))))
        {
            const auto quiet = running ? palette::textDim : withAlphaFactor (palette::textDim, tvn::quill::legibleAlpha (0.7f));
            // The detail is put in capitals before it is laid out, and startsWith is
            // case-sensitive, so the subject needs the same treatment.
            const auto subject = s.dotSubject.toUpperCase();
            // The badge takes the last lines; the detail keeps the ones above.
            const auto badge = layoutDetail (s.badge.toUpperCase(), geo.detailWidth(), geo.detailLines());
            // An empty badge can still be laid out as one empty line, so the text itself is tested
            // rather than the line count.
            const auto badgeLines = s.badge.isEmpty() ? 0 : badge.lines.size();
            // The badge is laid out first because its line count sets what is left: one badge line
            // in a three-line slot leaves two. The detail gets at least one line.
            const auto detail = layoutDetail ((s.on ? s.detail : s.offDetail).toUpperCase(), geo.detailWidth(),
                                              std::max (1, geo.detailLines() - badgeLines));
            const auto colourOf = [&] (const juce::String& line)
            {
                // The line naming what the dot switches shares the dot's colour.
                if (subject.isNotEmpty() && line.startsWith (subject))
                    return lit ? palette::accentLight : quiet;
                return quiet;
            };
            // A lone line uses the taller box from 24 to 38. Beside a badge it must keep to its
            // own 10-pixel line, since in a two-line slot the badge already begins at 32.
            if (detail.lines.size() == 1 && badgeLines == 0)
            {
                g.setColour (colourOf (detail.lines[0]));
                tvn::quill::drawFittedLine (g, detail.lines[0], geo.detailBox (i), detailFont (detailHeight),
                                            juce::Justification::centredLeft);
            }
            else
            {
                for (int line = 0; line < detail.lines.size(); ++line)
                {
                    g.setColour (colourOf (detail.lines[line]));
                    tvn::quill::drawFittedLine (g, detail.lines[line], geo.detailLineBox (i, line),
                                                detailFont (detail.fontHeight), juce::Justification::centredLeft);
                }
            }
            if (badgeLines > 0)
            {
                // Counts up from the bottom, so the badge sits just above the bar: one line of
                // three gets index 2, from 42 to 52.
                const auto first = geo.detailLines() - badgeLines;
                const auto area = geo.detailLineBox (i, first).getUnion (geo.detailLineBox (i, geo.detailLines() - 1));
                g.setColour (withAlphaByte (palette::accent, 51));
                g.fillRoundedRectangle (area.expanded (3.0f, 0.0f), 3.0f);
                g.setColour (palette::accentLight);
                for (int line = 0; line < badgeLines; ++line)
                    tvn::quill::drawFittedLine (g, badge.lines[line], geo.detailLineBox (i, first + line),
                                                detailFont (badge.fontHeight), juce::Justification::centredLeft);
            }
        }

        const auto px = geo.dotX (i);
        if (lit)
        {
            g.setColour (withAlphaByte (palette::accent, 64));
            // The glow shares its centre with the dot, 6 pixels right of px and 13 from the top.
            g.fillEllipse (px - 3.0f, 4.0f, 18.0f, 18.0f);
            g.setColour (palette::accentLight);
            g.fillEllipse (geo.dot (i));
        }
        else
        {
            g.setColour (palette::track);
            g.drawEllipse (geo.dot (i), 1.2f);
        }

        if (s.activity >= 0.0f)
        {
            g.setColour (withAlphaByte (palette::track, 153));
            g.fillRect (geo.activityTrack (i));
            // Dimming takes precedence, so a bypassed stage keeps a moving bar but loses the
            // accent colour; above 0.97 the bar turns brighter.
            g.setColour (s.dimmed ? palette::outline : s.activity > 0.97f ? palette::accentLight : palette::accent);
            g.fillRect (geo.activityBar (i, s.activity));
        }

        if (i < slotCount - 1)
        {
            const auto mid = h / 2.0f;
            g.setColour (palette::outline);
            g.drawLine (x0 + sw + 6.0f, mid, x0 + sw + 20.0f, mid, 1.0f);
            juce::Path arrow;
            // The tip ends one pixel short of the next slot, as the gap is 22 wide.
            arrow.addTriangle (x0 + sw + 21.0f, mid, x0 + sw + 16.0f, mid - 3.0f, x0 + sw + 16.0f, mid + 3.0f);
            g.fillPath (arrow);
        }
    }
}

void ChainStrip::mouseDown (const juce::MouseEvent& e)
{
    const auto geo = geometry();
    if (! geo.hasSlots())
        return;
    for (int i = 0; i < slotCount; ++i)
    {
        // The dot's box lies inside the slot, so it has to be tested first, and the return keeps a
        // click on the dot from selecting the slot as well.
        if (geo.powerDotBox (i).contains (e.position))
        {
            if (onToggle != nullptr)
                onToggle (i);
            return;
        }
        if (geo.slotBounds (i).contains (e.position))
        {
            if (onSelect != nullptr)
                onSelect (i);
            return;
        }
    }
}

void ChainStrip::mouseMove (const juce::MouseEvent& e)
{
    // Over a gap slotAt gives -1, which clears the hover.
    setHoveredSlot (geometry().slotAt (e.position));
}

void ChainStrip::mouseExit (const juce::MouseEvent&)
{
    // No further move arrives once the pointer has left, so the hover has to be cleared here.
    setHoveredSlot (-1);
}
} // namespace lirra::ui
