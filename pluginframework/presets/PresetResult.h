#pragma once

#include <juce_core/juce_core.h>

namespace tvn::presets
{
enum class ResultCode : int
{
    success = 0,
    invalidInput = 1,   // invalid input, or the file cannot be read
    nameExists = 2,     // a user preset of that name exists
    readOnly = 3,       // factory presets cannot be changed
    notFound = 4,       // the preset or its file no longer exists
    writeFailed = 5     // a file cannot be written or deleted
};

// The outcome of every preset operation; the editor shows the message in its status line.
struct PresetResult
{
    ResultCode code = ResultCode::success;
    juce::String message;
    juce::String key;

    bool ok() const noexcept { return code == ResultCode::success; }

    static PresetResult success (juce::String text, juce::String presetKey)
    {
        return { ResultCode::success, std::move (text), std::move (presetKey) };
    }

    static PresetResult failure (ResultCode failureCode, juce::String text)
    {
        return { failureCode, std::move (text), {} };
    }
};
} // namespace tvn::presets
