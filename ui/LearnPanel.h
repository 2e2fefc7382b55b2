#pragma once

#include "learn/LearnStatus.h"
#include "learn/Recommendation.h"
#include "ui/ActionButton.h"
#include "ui/LearnPanelTarget.h"
#include "ui/LearnSource.h"
#include "ui/LearnSpectrumView.h"
#include "ui/Paragraph.h"
#include "ui/ProposalItem.h"
#include "ui/ReferenceFileChooser.h"
#include "ui/SegmentPicker.h"
#include "ui/ViewComponent.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace lirra::ui
{
// The Learn page: the capture length, the live capture, the measurement summary
// with the proposals (ticked or left out in Adjust mode), the applied
// corrections, and the buttons that drive Learn. Follows the Learn
// status of its source on its own timer; works on its own copy of the engine's result.
class LearnPanel : public ViewComponent, private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 100;

    // What the panel shows: the four Learn states, ResultReady split by outcome.
    enum class View
    {
        Ready,
        Busy,
        Proposals,  // ResultReady with an ok result
        Failed,     // ResultReady otherwise
        Applied
    };

    // Every position of the panel, from its size.
    struct Geometry
    {
        float width = 0.0f, height = 0.0f;

        static constexpr float leftX = 22.0f, leftWidth = 330.0f, rightX = 378.0f;
        static constexpr float headingY = 18.0f, headingHeight = 16.0f;
        static constexpr float textTop = headingY + headingHeight + 8.0f;
        static constexpr float itemsTop = headingY + headingHeight + 6.0f;
        static constexpr float itemHeight = 54.0f;
        static constexpr float lowerBlockOffset = 228.0f;

        float rightWidth() const noexcept { return std::max (width - rightX - 22.0f, 0.0f); }
        juce::Rectangle<float> heading() const noexcept { return { leftX, headingY, leftWidth, headingHeight }; }
        juce::Rectangle<float> rightHeading() const noexcept { return { rightX, headingY, rightWidth(), headingHeight }; }
        juce::Rectangle<float> left (float offset, float h) const noexcept { return { leftX, textTop + offset, leftWidth, h }; }
        juce::Rectangle<float> right (float h) const noexcept { return { rightX, textTop, rightWidth(), h }; }

        // Busy: the large figure, the voice and level line, the text under them.
        juce::Rectangle<float> figure() const noexcept { return left (0.0f, 44.0f); }
        juce::Rectangle<float> figureLine() const noexcept { return left (50.0f, 14.0f); }
        juce::Rectangle<float> busyText() const noexcept { return left (72.0f, 90.0f); }

        int bottomRowY() const noexcept { return juce::roundToInt (height) - 48; }
        juce::Rectangle<int> learnButton() const noexcept { return { 22, bottomRowY(), 110, 30 }; }
        juce::Rectangle<int> stopButton() const noexcept { return learnButton(); }
        juce::Rectangle<int> cancelButton() const noexcept { return { 144, bottomRowY(), 110, 30 }; }
        // Apply, Adjust and Discard (0, 1, 2): up to 120 wide, 10 apart, from x = 378.
        juce::Rectangle<int> resultButton (int index) const noexcept
        {
            const auto w = std::clamp ((width - rightX - 22.0f - 20.0f) / 3.0f, 0.0f, 120.0f);
            return juce::Rectangle<float> (rightX + static_cast<float> (index) * (w + 10.0f),
                                           static_cast<float> (bottomRowY()), w, 30.0f).toNearestInt();
        }
        juce::Rectangle<int> removeButton() const noexcept { return { juce::roundToInt (width) - 192, bottomRowY(), 170, 30 }; }
        juce::Rectangle<int> pickerAbove() const noexcept { return { 22, 208, 300, 26 }; }
        juce::Rectangle<int> pickerBelow() const noexcept { return { 144, juce::roundToInt (height) - 46, 300, 26 }; }
        // The loudness target: under the length when Ready, bottom left beside the proposals.
        juce::Rectangle<int> targetAbove() const noexcept { return { 22, 244, LearnPanelTarget::width, LearnPanelTarget::height }; }
        // With a result: the Text / Picture switch over the summary, or the spectrum in its place.
        juce::Rectangle<int> resultSwitch() const noexcept { return { 22, 40, 180, 22 }; }
        juce::Rectangle<float> summary() const noexcept { return left (30.0f, 190.0f); }
        juce::Rectangle<int> picture() const noexcept { return summary().toNearestInt(); }
        // The reference line (the name, and a refusal of up to two lines under it) and its buttons,
        // under the loudness target when Ready, in the same place after a failed analysis.
        juce::Rectangle<float> referenceLine() const noexcept { return { leftX, 292.0f, leftWidth, 37.0f }; }
        juce::Rectangle<int> loadReferenceButton() const noexcept { return { 22, 332, 150, 24 }; }
        juce::Rectangle<int> clearReferenceButton() const noexcept { return { 182, 332, 80, 24 }; }
        juce::Rectangle<int> targetBelow() const noexcept
        {
            return { 22, bottomRowY() + 30 - LearnPanelTarget::height, LearnPanelTarget::width, LearnPanelTarget::height };
        }

        // The list boxes of the right column: up to 54 high each, shrunk so that
        // the list ends above the bottom row of buttons.
        std::vector<juce::Rectangle<float>> itemBoxes (int count) const;
    };

    // Everything the panel paints, built by refresh from its source.
    struct Content
    {
        juce::String heading, rightHeading;
        juce::String figure, figureLine;  // Busy only
        std::vector<Paragraph> paragraphs;
        std::vector<ProposalItem> items;
        bool checkBoxes = false;
        Paragraph reference;  // empty where the view has no reference line
        bool picture = false;  // the result's spectrum in place of the summary

        bool operator== (const Content& o) const
        {
            return heading == o.heading && rightHeading == o.rightHeading && figure == o.figure
                   && figureLine == o.figureLine && paragraphs == o.paragraphs && items == o.items
                   && checkBoxes == o.checkBoxes && reference == o.reference && picture == o.picture;
        }
        bool operator!= (const Content& o) const { return ! operator== (o); }
    };

    // Length choices and the "learnSeconds" values they store.
    static constexpr double lengthChoices[] = { 10.0, 20.0, 30.0, 0.0 };
    // The choice shown for a stored length.
    static int pickerIndexFor (double seconds) noexcept;

    static const char* const readyText;
    static const char* const measuresText;
    static const char* const waitingText;
    static const char* const listeningText;
    static const char* const failedSuffix;
    static const char* const intensityText;
    static const char* const builtInReferenceName;
    static const char* const measuringReferenceText;

    explicit LearnPanel (LearnSource& source);
    ~LearnPanel() override;

    // Follows the Learn status: replaces the working copy when the engine has a
    // new result, sets the children, rebuilds the content and repaints when it changed.
    void refresh();

    learn::LearnStatus status() const noexcept { return shownStatus; }
    View view() const noexcept { return shownView; }
    bool isAdjusting() const noexcept { return adjustMode; }
    const learn::Recommendation* workingCopy() const noexcept { return working.get(); }
    const Content& content() const noexcept { return shown; }
    const std::vector<juce::Rectangle<float>>& itemBoxes() const noexcept { return boxes; }
    int pickerIndex() const noexcept { return shownPickerIndex; }
    Geometry geometry() const noexcept { return { static_cast<float> (getWidth()), static_cast<float> (getHeight()) }; }

    SegmentPicker& lengthPicker() noexcept { return picker; }
    LearnPanelTarget& loudnessTarget() noexcept { return target; }
    SegmentPicker& resultSwitch() noexcept { return textOrPicture; }
    LearnSpectrumView& spectrumView() noexcept { return spectrum; }
    bool showsPicture() const noexcept { return shown.picture; }
    ActionButton& applyButton() noexcept { return apply; }
    ActionButton& adjustButton() noexcept { return adjust; }
    ActionButton& discardButton() noexcept { return discard; }
    ActionButton& removeButton() noexcept { return remove; }
    ActionButton& stopButton() noexcept { return stop; }
    ActionButton& cancelButton() noexcept { return cancel; }
    ActionButton& learnButton() noexcept { return learn; }
    ActionButton& loadReferenceButton() noexcept { return loadReference; }
    ActionButton& clearReferenceButton() noexcept { return clearReference; }

    // Where Load reference... asks for the file; the system dialog unless replaced.
    void setReferenceChooser (std::unique_ptr<ReferenceFileChooser> chooser);
    // Why the last file was refused as a reference; empty after a good load or Clear.
    const juce::String& referenceRefusal() const noexcept { return refusal; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    void timerCallback() override { refresh(); }
    void lengthChosen (int index);
    void resultShownAs (int index);
    void applyClicked();
    void adjustClicked();
    void discardClicked();
    void removeClicked();
    void loadReferenceClicked();
    void clearReferenceClicked();
    void followReferenceLoad();

    void placeChildren();
    Content buildContent() const;

    LearnSource& source;
    SegmentPicker picker { { "10 s", "20 s", "30 s", "Until stop" } };
    LearnPanelTarget target;
    SegmentPicker textOrPicture { { "Text", "Picture" } };
    LearnSpectrumView spectrum;
    bool pictureMode = false;
    bool pictureAvailable = false;  // set by placeChildren
    ActionButton apply { "Apply" }, adjust { "Adjust" }, discard { "Discard" }, remove { "Remove correction" },
        stop { "Stop" }, cancel { "Cancel" }, learn { "Learn" }, loadReference { "Load reference..." },
        clearReference { "Clear" };
    std::unique_ptr<ReferenceFileChooser> referenceChooser;
    juce::String refusal;
    bool referenceLoading = false;

    std::shared_ptr<const learn::Recommendation> resultKey;
    std::shared_ptr<const learn::Recommendation> analysisKey;  // the engine's own result behind resultKey
    std::unique_ptr<learn::Recommendation> working;
    bool adjustMode = false;
    int shownPickerIndex = -1;
    learn::LearnStatus shownStatus = learn::LearnStatus::Ready;
    View shownView = View::Ready;
    std::vector<juce::Rectangle<float>> boxes;
    Content shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnPanel)
};
} // namespace lirra::ui
