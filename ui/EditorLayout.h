#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lirra::ui::layout
{
// Where every control of the editor lies on its 1024 x 600 canvas.
using Box = juce::Rectangle<int>;

inline constexpr int canvasWidth = 1024;
inline constexpr int canvasHeight = 600;

// Header row and the row under it.
inline const Box presetBar { 604, 38, 186, 42 };
inline const Box presetBrowser { 14, 82, 996, 484 };
inline const Box abPicker { 816, 39, 58, 24 };
inline const Box copyButton { 878, 39, 48, 24 };
inline const Box bypass { 946, 39, 50, 24 };
inline const Box levelMatch { 946, 64, 50, 14 };  // under Bypass
inline const Box undoButtons { 500, 39, 96, 24 };
inline const Box chainStrip { 28, 84, 552, 60 };
inline const Box learnBar { 592, 84, 404, 58 };

// Input panel.
inline const Box inputScope { 28, 152, 560, 408 };
inline const Box inputMeter { 602, 152, 26, 408 };
inline const Box inputKnob { 650, 156, 150, 150 };
inline const Box inputHpfKnob { 830, 156, 150, 150 };
inline const Box polarityToggle { 665, 318, 120, 24 };
inline const Box inputHpfToggle { 845, 318, 120, 24 };
inline const Box monitorCaption { 650, 364, 346, 16 };
inline const Box monitorSelector { 650, 384, 346, 26 };
inline const Box routingCaption { 650, 428, 346, 16 };
inline const Box routingSelector { 650, 448, 346, 26 };
inline const Box peakCaption { 650, 500, 346, 20 };

// EQ panel. The selected band's toggle, then its knobs from left to right.
inline const Box eqGraph { 28, 150, 968, 262 };
inline const Box bandPicker { 28, 418, 640, 24 };
inline const Box bandCaption { 680, 418, 316, 24 };
inline const Box bandToggle { 28, 480, 76, 24 };
inline Box bandKnob (int i) { return { 120 + 112 * i, 446, 104, 100 }; }
// A dynamic band's smart tag, under its Range knob.
inline Box dynamicTag (const Box& rangeKnob) { return { rangeKnob.getX() - 30, 546, 164, 12 }; }

// De-ess panel.
inline const Box deEssModeSelector { 28, 152, 420, 26 };
inline const Box deEssScope { 28, 188, 560, 236 };
inline const Box deEssBandView { 28, 432, 560, 128 };
inline const Box deEssGrCaption { 592, 152, 32, 14 };
inline const Box deEssGrValue { 588, 167, 40, 14 };  // the present reduction in dB
inline const Box deEssMeter { 602, 184, 12, 376 };
inline Box deEssKnob (int i) { return { 624 + 124 * (i % 3), 166 + 196 * (i / 3), 124, 150 }; }
inline Box deEssTag (const Box& reductionKnob) { return { reductionKnob.getX() - 20, reductionKnob.getBottom() + 2, 164, 12 }; }

// Compress panel.
inline const Box compModeSelector { 28, 152, 420, 26 };
inline const Box autoMakeupToggle { 466, 153, 120, 24 };
inline const Box compCurve { 28, 188, 300, 372 };
inline const Box compHistory { 338, 188, 290, 372 };
inline const Box compGrCaption { 634, 152, 32, 14 };
inline const Box compGrValue { 629, 167, 39, 14 };
inline const Box compMeter { 644, 184, 12, 376 };
inline Box compKnob (int i) { return { 668 + 110 * (i % 3), 150 + 136 * (i / 3), 110, 116 }; }
// Threshold and ratio stand side by side: each tag keeps to its knob's column,
// centred under it, so the two texts never touch.
inline Box compTag (const Box& knob) { return { knob.getX() + 1, knob.getBottom() + 1, knob.getWidth() - 2, 12 }; }
inline const Box autoMakeupCaption { 888, 440, 108, 100 };

// Output panel.
inline const Box outputMeter { 60, 160, 36, 392 };
inline const Box outputKnob { 106, 152, 116, 120 };
inline const Box intensityKnob { 224, 152, 116, 120 };
inline const Box loudnessView { 106, 282, 234, 278 };
inline const Box statusView { 350, 152, 646, 408 };

// Learn panel.
inline const Box learnPanel { 28, 150, 968, 410 };
} // namespace lirra::ui::layout
