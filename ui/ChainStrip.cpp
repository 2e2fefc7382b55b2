/*
 * Lays out, draws and hit-tests the slots of the signal chain. Geometry is rebuilt from the
 * component's size at each use, so painting, mouse handling and partial repaints work from the
 * same positions. setSlot() invalidates no more than the slot that changed, and paint() tests the
 * clip region to skip what lies outside the invalidated area. A press only reports a slot index
 * through onToggle or onSelect; what is shown changes when the owner calls setSlot() or
 * setHighlightedSlot().
 */
#include "ui/ChainStrip.h"

#include "widgets/DisplayFont.h"
#include "widgets/Drawing.h"
#include "widgets/Palette.h"

#include <algorithm>

namespace lirra::ui
{
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaByte;
using tvn::quill::withAlphaFactor;

// A 22-pixel click target around the 8-pixel dot. In a slot 100 wide at x 0 it spans x 76 to 98
// and the dot 83 to 91, both centred on x 87 and y 13, so moving one means moving the other.
juce::Rectangle<float> ChainStrip::Geometry::powerDotBox (int i) const noexcept
{
    const auto right = slotX (i) + slotWidth();
    return { right - 24.0f, 2.0f, 22.0f, 22.0f };
}

float ChainStrip::Geometry::textWidth() const noexcept
{
    // Takes another 16 pixels off the detail width to keep the title clear of the dot: in a slot
    // 100 wide the title ends at x 72 and the dot's glow starts at 78. The clamps stop narrow
    // slots from giving a negative width.
    return std::max (0.0f, std::max (0.0f, slotWidth() - 24.0f) - 16.0f);
}

juce::Rectangle<float> ChainStrip::Geometry::activityTrack (int i) const noexcept
{
    return { slotX (i) + 12.0f, height - 6.0f, slotWidth() - 24.0f, 2.0f };
}

juce::Rectangle<float> ChainStrip::Geometry::activityBar (int i, float activity) const noexcept
{
    const auto track = activityTrack (i);
    // Clamped so that a value above 1 cannot run past the track. NaN would pass through the clamp,
    // but paint() asks for a bar only when activity >= 0, which NaN fails.
    return track.withWidth (track.getWidth() * std::clamp (activity, 0.0f, 1.0f));
}

int ChainStrip::Geometry::slotAt (juce::Point<float> p) const noexcept
{
    if (! hasSlots())
        return -1;
    // At a strip width of 588 each slot is 100 wide and slot 1 spans x 122 to 222, so x 110 falls
    // in a gap and gives -1.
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
    // Both activities must be at least 0 for the small repaint, because a bar that appears or goes
    // also adds or removes its track.
    const auto onlyActivity = newSlot.title == stored.title && newSlot.detail == stored.detail
                              && newSlot.offDetail == stored.offDetail && newSlot.on == stored.on
                              && newSlot.activity >= 0.0f && stored.activity >= 0.0f;
    // Stored before the size check, so records set while the strip has no size are there for the
    // first paint.
    stored = newSlot;
    if (! geo.hasSlots())
        return;
    // Rounds outwards, so edge pixels that are only partly covered are repainted too.
    requestRepaint ((onlyActivity ? geo.activityTrack (index) : geo.slotBounds (index)).getSmallestIntegerContainer());
}

const ChainSlot& ChainStrip::slot (int index) const noexcept
{
    // Out-of-range indices are clamped, -1 to slot 0 and 9 to slot 4, so the reference is valid
    // for any index. It points into the strip's own storage and shows later setSlot() calls.
    return slots[static_cast<size_t> (std::clamp (index, 0, slotCount - 1))];
}

void ChainStrip::setHighlightedSlot (int index)
{
    if (index == highlighted)
        return;
    // Not range-checked: an index outside 0 to 4 matches no slot in paint(), which is how the
    // highlight is cleared.
    highlighted = index;
    requestRepaint();
}

void ChainStrip::setHoveredSlot (int index)
{
    // Mouse moves arrive here continuously, so this test avoids a repaint while the pointer stays
    // within one slot.
    if (index == hovered)
        return;
    hovered = index;
    requestRepaint();
}

namespace
{
const float detailHeight = 9.0f;

juce::Font detailFont (float height)
{
    return tvn::quill::displayFont (height, tvn::quill::plainStyle, 0.12f);
}

// The height a line is drawn at when fitted to the width.
float fittedHeight (const juce::String& line, float width)
{
    // Shrinks in proportion to the overflow: a line measuring 120 at height 9 in a width of 100
    // gives 7.5, which layoutDetail still accepts as a single line.
    const auto w = tvn::quill::measureLine (line, detailFont (detailHeight));
    return w > width && w > 0.0f ? detailHeight * width / w : detailHeight;
}
} // namespace

ChainStrip::DetailLayout ChainStrip::layoutDetail (const juce::String& detail, float width)
{
    DetailLayout layout { { detail }, fittedHeight (detail, width) };
    if (layout.fontHeight >= smallestReadableDetail)
        return layout;

    // Split at the separator nearest the middle; keep the one line if that reads no better.
    int bestSplit = -1;
    int bestLength = 0;
    // Tried in order of preference: the plus sign is considered only when no slash gave a split.
    for (const auto* separator : { "  /  ", " + " })
    {
        // "+2.0 DB  /  INV  /  HPF 80 HZ" has 29 characters and separators at 7 and 15; 15 is
        // nearer the middle, 14, so the lines become "+2.0 DB  /  INV" and "HPF 80 HZ". On a tie
        // the earlier separator stays. A match at 0 is not used, as it would leave the first line
        // empty.
        for (int at = detail.indexOf (separator); at > 0; at = detail.indexOf (at + 1, separator))
            if (bestSplit < 0 || std::abs (at - detail.length() / 2) < std::abs (bestSplit - detail.length() / 2))
            {
                bestSplit = at;
                // The length also identifies the separator further down, where 3 means the plus
                // sign; another separator of that length would be treated the same way.
                bestLength = juce::String (separator).length();
            }
        if (bestSplit > 0)
            break;
    }
    if (bestSplit <= 0)
        return layout;

    const auto first = detail.substring (0, bestSplit).trim();
    // A " + " separator stays with the second line; "  /  " is dropped.
    const auto second = detail.substring (bestSplit + (bestLength == 3 ? 1 : bestLength)).trim();
    // Both lines are drawn at one height, so the one that needs more shrinking decides it.
    const auto height = std::min (fittedHeight (first, width), fittedHeight (second, width));
    if (height <= layout.fontHeight)
        return layout;
    return { { first, second }, height };
}

void ChainStrip::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto h = geo.height;
    const auto sw = geo.slotWidth();
    if (! geo.hasSlots())
        return;

    const auto titleFont = tvn::quill::displayFont (12.5f, tvn::quill::plainStyle, 0.3f);

    for (int i = 0; i < slotCount; ++i)
    {
        // A slot with the arrow after it; parts outside the area being painted are skipped.
        if (! g.clipRegionIntersects (juce::Rectangle<float> (geo.slotX (i), 0.0f, sw + 22.0f, h).getSmallestIntegerContainer()))
            continue;
        const auto needs = [&g] (juce::Rectangle<float> box) { return g.clipRegionIntersects (box.getSmallestIntegerContainer()); };

        const auto& s = slots[static_cast<size_t> (i)];
        const auto x0 = geo.slotX (i);
        const auto isHighlighted = i == highlighted;
        const auto isHovered = i == hovered;
        const juce::Rectangle<float> r (x0 + 0.5f, 0.5f, sw - 1.0f, h - 1.0f);

        g.setColour (isHighlighted ? withAlphaByte (palette::accent, 33)
                                   : withAlphaFactor (juce::Colours::black, isHovered ? 0.18f : 0.26f));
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

        if (needs (geo.titleBox (i)))
        {
            g.setColour (withAlphaFactor (s.on ? palette::text : palette::muted, isHighlighted ? 0.95f : 0.82f));
            tvn::quill::drawFittedLine (g, s.title, geo.titleBox (i), titleFont, juce::Justification::centredLeft);
        }

        // Tests the boxes of both layouts together, since the choice between one line and two is
        // known only after measuring. When only the bar is being repainted and lies below the
        // text, this skips the measuring as well.
        if (needs (geo.detailLineBox (i, 0).getUnion (geo.detailLineBox (i, 1)).getUnion (geo.detailBox (i))))
        {
            g.setColour (s.on ? palette::textDim : withAlphaByte (palette::muted, 178));
            // Upper-cased before the layout, because capitals have different widths and the
            // measured text must be the drawn text.
            const auto detail = layoutDetail ((s.on ? s.detail : s.offDetail).toUpperCase(), geo.detailWidth());
            if (detail.lines.size() == 1)
                tvn::quill::drawFittedLine (g, detail.lines[0], geo.detailBox (i), detailFont (detailHeight),
                                            juce::Justification::centredLeft);
            else
                for (int line = 0; line < detail.lines.size(); ++line)
                    tvn::quill::drawFittedLine (g, detail.lines[line], geo.detailLineBox (i, line),
                                                detailFont (detail.fontHeight), juce::Justification::centredLeft);
        }

        const auto px = geo.dotX (i);
        if (s.on)
        {
            g.setColour (withAlphaByte (palette::accent, 64));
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
            g.setColour (s.activity > 0.97f ? palette::accentLight : palette::accent);
            g.fillRect (geo.activityBar (i, s.activity));
        }

        if (i < slotCount - 1)
        {
            const auto mid = h / 2.0f;
            g.setColour (palette::outline);
            // Line and arrowhead run from 6 to 21 pixels into the 22-pixel gap, so they stay off
            // the next slot and within the area tested at the top of the loop.
            g.drawLine (x0 + sw + 6.0f, mid, x0 + sw + 20.0f, mid, 1.0f);
            juce::Path arrow;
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
        // Tested before the slot because the dot's box lies over it; in the other order a press on
        // the dot would select instead of toggle. Each branch returns, so one press makes at most
        // one callback.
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
    setHoveredSlot (geometry().slotAt (e.position));
}

void ChainStrip::mouseExit (const juce::MouseEvent&)
{
    setHoveredSlot (-1);
}
} // namespace lirra::ui
