#pragma once

#include "widgets/QuillmereEditor.h"

namespace lirra
{
class LirraProcessor;

// The plug-in window: a fixed 1024 x 600 canvas, scaled as a whole by the host.
class LirraEditor : public tvn::quill::QuillmereEditor
{
public:
    static constexpr int canvasWidth = 1024;
    static constexpr int canvasHeight = 600;

    explicit LirraEditor (LirraProcessor& processor);
    ~LirraEditor() override;

private:
    void layoutContent() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LirraEditor)
};
} // namespace lirra
