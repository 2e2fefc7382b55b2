#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing helpers shared by every view of the editor.
namespace tvn::quill
{
// Width of the text laid out as one line, without the extra kerning after its
// last glyph; 0 for an empty text.
float measureLine (const juce::String& text, const juce::Font& font);

// Draws one line of text in the area, shrinking the font so the line fits the
// width. Horizontal justification is honoured; the line is always centred on the
// area's vertical middle.
void drawFittedLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     const juce::Font& font, juce::Justification justification);

// No text of the editor is drawn smaller than this at 100 % (logical pixels).
inline constexpr float minimumTextHeight = 9.0f;

// The alpha factor a secondary text is drawn at for a requested opacity: quieter
// texts stay distinct but never fall below 85 %, so `textDim` over the editor's
// dark fills keeps a contrast of 4.5:1 or more.
float legibleAlpha (float opacity) noexcept;

// The frame of a graph or panel: an opaque base that keeps the artwork out from
// under grids and labels, a faint dark fill and a hairline outline.
void drawPanelFrame (juce::Graphics& g, juce::Rectangle<float> area, float opacity);

// A view's small upper-case title, in `textDim` at legibleAlpha (opacity).
void drawViewTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification justification, float opacity);

// A view's legend: drawn like its title, broken at ", " onto as many lines of the
// area (11 pixels each, from its top) as it needs to stay at the title's size;
// only a legend too long for every line is shrunk.
void drawViewLegend (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, float opacity);

// The dark chip drawn behind a label that sits over live curves.
void fillLabelChip (juce::Graphics& g, juce::Rectangle<float> area);

// A curve stroked with two soft glows under it.
void strokeGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float opacity);
} // namespace tvn::quill
