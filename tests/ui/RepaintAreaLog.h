#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace lirra::test
{
// Stands in for a view's image cache: records every area a repaint hands it (the
// framework passes repaints of visible components to the cache first). Made with
// new: the view owns it from then on.
struct RepaintAreaLog : juce::CachedComponentImage
{
    explicit RepaintAreaLog (juce::Component& view) : owner (view) { view.setCachedComponentImage (this); }

    void paint (juce::Graphics& g) override { owner.paint (g); }
    bool invalidateAll() override
    {
        areas.push_back (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

    // The areas since the last call.
    std::vector<juce::Rectangle<int>> take() { return std::exchange (areas, {}); }
    // The same as one region, for a clip.
    juce::RectangleList<int> takeRegion()
    {
        juce::RectangleList<int> region;
        for (const auto& area : take())
            region.add (area);
        return region;
    }

    juce::Component& owner;
    std::vector<juce::Rectangle<int>> areas;
};
} // namespace lirra::test
