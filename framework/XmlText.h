#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace tvn
{
// Whether outside text (a state block, a preset or favourites file) may be handed to
// JUCE's XML reader. The reader misbehaves on two kinds of text the product never
// writes, so these are refused:
// - invalid UTF-8 (a lead byte at the very end, a broken sequence): it steps over
//   the end of the text and reads past its buffer; overlong forms, surrogates and
//   values above U+10FFFF are refused too, since the text they make does not write
//   back as it was read;
// - a processing instruction ("<?") other than the leading XML declaration: one
//   inside an element followed by text makes it loop for ever.
bool isValidXmlText (const void* data, std::size_t size);

// The file's text for the XML reader: UTF-8 (with or without a byte-order mark) or
// UTF-16 with a byte-order mark, passing isValidXmlText. False when the file cannot
// be read or its text is refused; `text` is then empty.
bool loadXmlText (const juce::File& file, juce::String& text);

// juce::ValueTree::fromXml for outside XML, without the attributes JUCE would read
// wrongly. An attribute named "base64:..." is read as binary data after allocating
// the size its text announces (a negative or huge one throws or takes gigabytes);
// the product never stores binary properties. A repeated attribute name (malformed
// XML that the reader accepts) would be kept twice; the first one, the one JUCE's
// getters see, is kept.
juce::ValueTree readValueTree (const juce::XmlElement& xml);
} // namespace tvn
