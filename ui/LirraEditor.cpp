#include "ui/LirraEditor.h"

#include "plugin/LirraProcessor.h"

namespace lirra
{
LirraEditor::LirraEditor (LirraProcessor& owner)
    : tvn::quill::QuillmereEditor (owner, "Lirra", "Intelligent Vocal Dynamics & Tone", "1.0.0")
{
    header().setDividers ({ 804.0f, 938.0f });
    header().setTitleWidth (552.0f);
    setSize (canvasWidth, canvasHeight);
}

LirraEditor::~LirraEditor() = default;

void LirraEditor::layoutContent()
{
}
} // namespace lirra
