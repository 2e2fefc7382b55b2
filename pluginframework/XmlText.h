#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>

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
// - elements nested deeper than maxXmlDepth: the reader descends once per level
//   on the stack, so a few tens of thousands of levels overflow it. No text the
//   product writes comes near the limit;
// - a document type declaration and entity references other than the five named
//   ones and numeric ones: the product writes none, and they are what would let
//   the text hide its structure from the depth count (or pull in other files).
bool isValidXmlText (const void* data, std::size_t size);

inline constexpr int maxXmlDepth = 64;

enum class XmlTextCheck
{
    valid,
    malformed,
    tooDeep
};

// isValidXmlText, saying why a text is refused.
XmlTextCheck checkXmlText (const void* data, std::size_t size);

enum class XmlLoad
{
    ok,
    missing,
    notRegular,
    tooLarge,
    unreadable,
    malformed,
    tooDeep
};

// The file's text for the XML reader: UTF-8 (with or without a byte-order mark) or
// UTF-16 with a byte-order mark, passing isValidXmlText. The file is read by
// readRegularFile up to `limit` bytes; on any result but ok `text` is empty.
XmlLoad loadXmlText (const juce::File& file, std::int64_t limit, juce::String& text);

// juce::ValueTree::fromXml for outside XML, without the attributes JUCE would read
// wrongly. An attribute named "base64:..." is read as binary data after allocating
// the size its text announces (a negative or huge one throws or takes gigabytes);
// the product never stores binary properties. A repeated attribute name (malformed
// XML that the reader accepts) would be kept twice; the first one, the one JUCE's
// getters see, is kept.
juce::ValueTree readValueTree (const juce::XmlElement& xml);
} // namespace tvn
