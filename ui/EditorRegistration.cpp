#include "plugin/LirraProcessor.h"
#include "ui/LirraEditor.h"

// Linked as an object file, never through an archive, into each program that opens the
// product's editor through its processor (the plug-in formats and a few tests): an
// archive member nothing refers to would be dropped, and the registration with it.
namespace lirra
{
namespace
{
juce::AudioProcessorEditor* createLirraEditor (LirraProcessor& processor)
{
    return new LirraEditor (processor);
}

struct EditorRegistration
{
    EditorRegistration() noexcept { LirraProcessor::setEditorFactory (createLirraEditor); }
};

const EditorRegistration registration;
} // namespace
} // namespace lirra
