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

// The frame of a graph or panel: a faint dark fill and a hairline outline.
void drawPanelFrame (juce::Graphics& g, juce::Rectangle<float> area, float opacity);

// A view's small upper-case title.
void drawViewTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification justification, float opacity);

// A curve stroked with two soft glows under it.
void strokeGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float opacity);
} // namespace tvn::quill
