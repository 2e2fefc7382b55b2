#include "quillkit/QuillmerePresetBrowser.h"

// Escape leaves a dialog or closes the browser; Enter while browsing closes it.
namespace tvn::quill
{
bool QuillmerePresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (currentMode == BrowserMode::browse)
            closeBrowser();
        else
            setMode (BrowserMode::browse);
        return true;
    }
    if (key == juce::KeyPress::returnKey && currentMode == BrowserMode::browse)
    {
        closeBrowser();
        return true;
    }
    return false;
}
} // namespace tvn::quill
