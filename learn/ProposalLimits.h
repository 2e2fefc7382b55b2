#pragma once

namespace lirra::learn
{
// Shared by the built-in rules and the rules against a reference recording.

// The Q of every proposed shelf (Butterworth).
inline constexpr float shelfQ = 0.7071f;

// No proposal changes less than this at 100 % intensity: it could not be heard.
inline constexpr float minimumEffectDb = 0.5f;
} // namespace lirra::learn
