#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

// The maker's colour palette and the colour arithmetic every view uses.
namespace tvn::quill::palette
{
inline const juce::Colour background { 0xff171416 };
inline const juce::Colour panel { 0xff211d20 };
inline const juce::Colour knobFace { 0xff252124 };
inline const juce::Colour divider { 0xff3a3134 };
inline const juce::Colour track { 0xff484043 };
inline const juce::Colour outline { 0xff594a4c };
inline const juce::Colour muted { 0xff807779 };
inline const juce::Colour textDim { 0xffa69a99 };
inline const juce::Colour text { 0xfff0e3d8 };
inline const juce::Colour accent { 0xffc98280 };
inline const juce::Colour accentLight { 0xffdfa09a };
inline const juce::Colour accentDeep { 0xff9a5a5a };
// What the smart correction runs, where it differs from the manual setting.
inline const juce::Colour smart { 0xff8fc1b5 };
} // namespace tvn::quill::palette

namespace tvn::quill
{
// Alpha byte for an opacity factor: round(255 f), clamped to 0..255.
inline juce::uint8 alphaByte (float factor) noexcept
{
    return static_cast<juce::uint8> (std::clamp (static_cast<int> (std::lround (255.0f * factor)), 0, 255));
}

// The colour's RGB with alpha byte n.
inline juce::Colour withAlphaByte (juce::Colour c, int alpha) noexcept
{
    return c.withAlpha (static_cast<juce::uint8> (std::clamp (alpha, 0, 255)));
}

// The colour's RGB with the alpha byte of an opacity factor.
inline juce::Colour withAlphaFactor (juce::Colour c, float factor) noexcept
{
    return c.withAlpha (alphaByte (factor));
}

// Each channel moved toward white: ch becomes 255 - (255 - ch) * f.
inline juce::Colour lightened (juce::Colour c, float f) noexcept
{
    auto ch = [f] (juce::uint8 v)
    { return static_cast<juce::uint8> (std::clamp (static_cast<int> (std::lround (255.0f - (255.0f - v) * f)), 0, 255)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

// Each channel scaled toward black: ch becomes ch * f.
inline juce::Colour darkened (juce::Colour c, float f) noexcept
{
    auto ch = [f] (juce::uint8 v)
    { return static_cast<juce::uint8> (std::clamp (static_cast<int> (std::lround (v * f)), 0, 255)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

// The colour's alpha multiplied by a factor, rounded and capped at 255.
inline juce::Colour alphaScaled (juce::Colour c, float factor) noexcept
{
    return c.withAlpha (static_cast<juce::uint8> (std::clamp (static_cast<int> (std::lround (c.getAlpha() * factor)), 0, 255)));
}
} // namespace tvn::quill
