/*
 * Paints one list entry from the areas its Geometry works out: divider, optional check box, then
 * title, detail and reason from top to bottom. In a low box the lower texts lose their height
 * first and are skipped at zero: a box 30 high leaves 22 inside, so the title gets 17, the detail
 * 5 and the reason nothing.
 */
#include "ui/ProposalItem.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

namespace lirra::ui
{
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaFactor;

void ProposalItem::paint (juce::Graphics& g, juce::Rectangle<float> box, bool withCheckBox) const
{
    const Geometry geo { box, withCheckBox };

    g.setColour (palette::divider);
    g.fillRect (geo.divider());

    if (withCheckBox)
    {
        g.setColour (palette::outline);
        g.drawRoundedRectangle (geo.square(), 2.0f, 1.0f);
        // The outline is drawn either way; only the filled mark tells an included entry from a
        // left-out one.
        if (included)
        {
            g.setColour (palette::accentLight);
            g.fillRoundedRectangle (geo.mark(), 1.5f);
        }
    }

    // Fades the three texts but not the divider or check box, which keep full strength.
    const auto f = alphaFactor();
    const auto left = juce::Justification::centredLeft;

    if (geo.titleHeight() > 0.0f)
    {
        g.setColour (withAlphaFactor (palette::text, f * 0.95f));
        tvn::quill::drawFittedLine (g, title, geo.titleArea(), tvn::quill::displayFont (13.0f, tvn::quill::plainStyle, 0.02f),
                                    left);
    }
    if (geo.detailHeight() > 0.0f)
    {
        g.setColour (withAlphaFactor (palette::accentLight, f * 0.9f));
        tvn::quill::drawFittedLine (g, detail.toUpperCase(), geo.detailArea(),
                                    tvn::quill::displayFont (tvn::quill::minimumTextHeight, tvn::quill::plainStyle, 0.12f), left);
    }
    if (const auto area = geo.reasonArea(); ! area.isEmpty())
    {
        g.setColour (withAlphaFactor (palette::textDim, f * 0.9f));
        g.setFont (tvn::quill::displayFont (10.5f));
        g.drawFittedText (reason, area, left, 1, 0.8f);
    }
}
} // namespace lirra::ui
