#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// Float-parameter factories shared by the maker's plug-ins. Every float parameter
// carries its own value text and text reading, so hosts and editors show the same
// strings.
namespace tvn::params::formatted
{
using ValueToText = std::function<juce::String (float)>;
using TextToValue = std::function<float (const juce::String&)>;

// Attributes built from a value-to-text and a text-to-value function. The maximum
// string length that JUCE passes to the text function is ignored.
juce::AudioParameterFloatAttributes withText (ValueToText toText, TextToValue fromText);

// Range 0 .. end, interval 0.1, linear; text "50 %".
std::unique_ptr<juce::AudioParameterFloat> percent (const char* id, const juce::String& name,
                                                    float end, float defaultValue);

// Interval 0.1, linear; text "+3.5 dB", "0.0 dB", "-12.0 dB".
std::unique_ptr<juce::AudioParameterFloat> decibels (const char* id, const juce::String& name,
                                                     float start, float end, float defaultValue);

// Value texts.
juce::String decibelText (float x);
juce::String percentText (float x);

// Keeps only '+', '-', '.' and digits, wherever they stand, and reads the rest as a
// number; an empty or unreadable remainder reads as 0.
float genericReading (const juce::String& text);

// Fixed-point text with the given number of decimals ("%.*f").
juce::String fixed (float x, int decimals);

// The skew that puts `centre` at the middle of the normalised range.
float skewForCentre (float start, float end, float centre);
} // namespace tvn::params::formatted
