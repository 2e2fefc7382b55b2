#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace lirra::ui
{
// One entry of the Learn panel's lists: a proposal, or an applied correction.
// Title, setting line and reason stacked in a box with a divider under it; in
// Adjust mode a check box column at the left. Left-out entries are drawn faded.
struct ProposalItem
{
    juce::String title, detail, reason;
    bool included = true;

    // Where each part sits in an item box (x, y, w, h).
    struct Geometry
    {
        juce::Rectangle<float> box;
        bool checkBox = false;

        float innerTop() const noexcept { return box.getY() + 4.0f; }
        float innerHeight() const noexcept { return std::max (box.getHeight() - 8.0f, 0.0f); }
        float columnWidth() const noexcept { return checkBox ? std::min (22.0f, box.getWidth()) : 0.0f; }
        juce::Rectangle<float> divider() const noexcept { return { box.getX(), box.getBottom() - 1.0f, box.getWidth(), 0.6f }; }
        juce::Rectangle<float> square() const noexcept
        {
            return { box.getX() + (columnWidth() - 12.0f) / 2.0f, innerTop() + (innerHeight() - 12.0f) / 2.0f, 12.0f, 12.0f };
        }
        juce::Rectangle<float> mark() const noexcept { return square().reduced (2.5f); }
        float textX() const noexcept { return box.getX() + columnWidth(); }
        float textWidth() const noexcept { return std::max (box.getWidth() - columnWidth(), 0.0f); }
        float titleHeight() const noexcept { return std::min (17.0f, innerHeight()); }
        float detailHeight() const noexcept { return std::min (14.0f, innerHeight() - titleHeight()); }
        juce::Rectangle<float> titleArea() const noexcept { return { textX(), innerTop(), textWidth(), titleHeight() }; }
        juce::Rectangle<float> detailArea() const noexcept
        {
            return { textX(), innerTop() + titleHeight(), textWidth(), detailHeight() };
        }
        juce::Rectangle<int> reasonArea() const noexcept
        {
            const auto top = innerTop() + titleHeight() + detailHeight();
            return juce::Rectangle<float> (textX(), top, textWidth(), innerTop() + innerHeight() - top).toNearestInt();
        }
    };

    // Alpha factor of the texts: 1 included, 0.4 left out.
    float alphaFactor() const noexcept { return included ? 1.0f : 0.4f; }

    void paint (juce::Graphics& g, juce::Rectangle<float> box, bool withCheckBox) const;

    bool operator== (const ProposalItem& o) const noexcept
    {
        return included == o.included && title == o.title && detail == o.detail && reason == o.reason;
    }
    bool operator!= (const ProposalItem& o) const noexcept { return ! operator== (o); }
};
} // namespace lirra::ui
