#pragma once

#include "pluginframework/presets/PresetManager.h"
#include "quillkit/PresetFilter.h"
#include "quillkit/QuillmereTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>

namespace tvn::quill
{
// The compact preset bar: the current preset's name (with a "*" while modified) and a
// tag under it, previous and next buttons that step through what the browser lists,
// and a click on the name that opens the browser. It polls the manager every 100 ms.
class QuillmerePresetBar : public juce::Component,
                           private juce::Timer
{
public:
    // Where everything lies, for painting, hit-testing and tests.
    struct Geometry
    {
        float width = 0.0f, height = 0.0f;

        static constexpr float buttonWidth = 18.0f;
        static constexpr float gap = 2.0f;
        static constexpr float tagTop = 26.0f;

        float rowHeight() const noexcept { return std::min (height, 26.0f); }
        juce::Rectangle<float> previousButton() const noexcept { return { 0.0f, 0.0f, buttonWidth, rowHeight() }; }
        juce::Rectangle<float> nextButton() const noexcept
        {
            return { std::max (0.0f, width - buttonWidth), 0.0f, buttonWidth, rowHeight() };
        }
        juce::Rectangle<float> nameArea() const noexcept
        {
            return { buttonWidth + gap, 0.0f, std::max (0.0f, width - 2.0f * (buttonWidth + gap)), rowHeight() };
        }
        // Centre of the small downward chevron near the right end of the name area.
        juce::Point<float> chevronCentre() const noexcept
        {
            return { nameArea().getRight() - 11.0f, nameArea().getCentreY() };
        }
        // The title starts 10 px into the name area and stops short of the chevron.
        juce::Rectangle<float> titleArea() const noexcept
        {
            const auto area = nameArea();
            return { area.getX() + 10.0f, area.getY(), std::max (0.0f, chevronCentre().x - 8.0f - area.getX() - 10.0f),
                     area.getHeight() };
        }
        bool showsTag() const noexcept { return height > 32.0f; }
        juce::Rectangle<float> tagArea() const noexcept
        {
            const auto area = nameArea();
            return { area.getX(), tagTop, std::max (0.0f, area.getWidth() - 4.0f), std::max (0.0f, height - tagTop) };
        }
    };

    QuillmerePresetBar (tvn::presets::PresetManager& manager, PresetFilter& view);
    ~QuillmerePresetBar() override;

    // Called when the name area is clicked.
    std::function<void()> onOpen;
    // Receives the message of every step.
    std::function<void (const juce::String&)> onStatus;

    // Reads the current preset; repaints only when the title, tag or modified flag changed.
    void refresh();

    // Loads the previous (-1) or next (+1) preset of the browser's list, wrapping
    // around; the whole library when that list is empty.
    tvn::presets::PresetResult step (int direction);

    const juce::String& title() const noexcept { return shownTitle; }
    const juce::String& tag() const noexcept { return shownTag; }
    // While the browser's filter limits what the arrows step through, the tag row
    // says so on the left ("FILTER: RAP" and a cross); a click there clears it.
    // Empty while nothing is filtered.
    const juce::String& filterMark() const noexcept { return shownFilter; }
    static juce::String filterText (const PresetFilter& view);
    juce::Rectangle<float> filterArea() const;
    void clearFilter();
    bool isModified() const noexcept { return shownModified; }
    bool isHovered() const noexcept { return hovered; }
    int repaintCount() const noexcept { return repaints; }
    int refreshIntervalMs() const noexcept { return getTimerInterval(); }

    QuillmereTextButton& previousButton() noexcept { return previous; }
    QuillmereTextButton& nextButton() noexcept { return next; }

    Geometry geometry() const noexcept { return { static_cast<float> (getWidth()), static_cast<float> (getHeight()) }; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void timerCallback() override { refresh(); }
    void setHovered (bool shouldBeHovered);
    void requestRepaint();

    tvn::presets::PresetManager& manager;
    PresetFilter& view;
    QuillmereTextButton previous { {}, 9.5f };
    QuillmereTextButton next { {}, 9.5f };
    juce::String shownName;   // the title without its " *"
    juce::String shownTitle;
    juce::String shownTag;
    juce::String shownFilter;
    bool shownModified = false;
    bool hovered = false;
    int repaints = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmerePresetBar)
};
} // namespace tvn::quill
