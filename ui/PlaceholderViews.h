/*
 * Lets the editor be built and laid out before its real views exist. A shared base paints a titled
 * frame, and each derived struct passes its title and offers the callbacks and setters its caller
 * uses, mostly with empty bodies.
 */
#pragma once

#include "ui/ViewComponent.h"
#include "widgets/Drawing.h"

#include <functional>

namespace lirra
{
class LirraProcessor;
}

namespace lirra::ui
{
// Stand-ins, with the calls the editor makes, for views still being built; each
// holds its place and bounds and draws a frame with its name.
class PlaceholderView : public ViewComponent
{
public:
    explicit PlaceholderView (const juce::String& viewName) : name (viewName) {}

    void paint (juce::Graphics& g) override
    {
        tvn::quill::drawPanelFrame (g, getLocalBounds().toFloat(), 1.0f);
        // The title sits in a strip 13 high at the top left, 16 in from the sides and 6 down.
        tvn::quill::drawViewTitle (g, name, getLocalBounds().toFloat().reduced (16.0f, 6.0f).withHeight (13.0f),
                                   juce::Justification::centredLeft, 0.7f);
    }

private:
    juce::String name;
};

struct EqGraphPlaceholder : PlaceholderView
{
    // The processor reference is left unnamed and not kept; it only gives the constructor its
    // signature, for which the forward declaration above is enough.
    explicit EqGraphPlaceholder (LirraProcessor&) : PlaceholderView ("Smart EQ") {}
    std::function<void (int)> onBandSelected;
    // Only stores the band: the frame doesn't show it, so no repaint is needed.
    void setHighlightedBand (int band) { highlighted = band; }
    int highlightedBand() const noexcept { return highlighted; }
    void holdDynamicActivity (float, float) noexcept {}
    int highlighted = 2;
};

struct CompCurvePlaceholder : PlaceholderView
{
    explicit CompCurvePlaceholder (LirraProcessor&) : PlaceholderView ("Curve") {}
    void setLiveInputLevel (float) noexcept {}
};

struct CompHistoryPlaceholder : PlaceholderView
{
    explicit CompHistoryPlaceholder (LirraProcessor&) : PlaceholderView ("Dynamic envelope") {}
    void push (float, float, float) noexcept {}
};

struct LearnBarPlaceholder : PlaceholderView
{
    explicit LearnBarPlaceholder (LirraProcessor&) : PlaceholderView ("Learn") {}
    std::function<void()> onOpen;
};

struct LearnPanelPlaceholder : PlaceholderView
{
    explicit LearnPanelPlaceholder (LirraProcessor&) : PlaceholderView ("Learn") {}
};
} // namespace lirra::ui
