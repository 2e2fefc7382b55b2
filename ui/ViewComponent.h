#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lirra::ui
{
// Base of the small views: every repaint a view asks for goes through
// requestRepaint, which counts it, so tests can prove a view repaints only when
// its content changed.
class ViewComponent : public juce::Component
{
public:
    int repaintCount() const noexcept { return repaints; }

protected:
    void requestRepaint()
    {
        ++repaints;
        repaint();
    }

    // The same for the part of the view whose content changed.
    void requestRepaint (juce::Rectangle<int> area)
    {
        ++repaints;
        repaint (area);
    }

private:
    int repaints = 0;
};
} // namespace lirra::ui
