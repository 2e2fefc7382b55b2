#include "framework/XmlText.h"

#include <climits>
#include <cstring>

namespace tvn
{
namespace
{
// The text ends at its first zero byte, for JUCE's reader too.
std::size_t textLength (const char* text, std::size_t size)
{
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, size));
    return zero != nullptr ? static_cast<std::size_t> (zero - text) : size;
}

// No "<?" but an XML declaration at the start (after white space).
bool hasOnlyLeadingDeclaration (const char* text, std::size_t size)
{
    std::size_t i = 0;
    while (i < size && juce::CharacterFunctions::isWhitespace (text[i]))
        ++i;

    if (i + 1 < size && text[i] == '<' && text[i + 1] == '?')
    {
        const char* end = nullptr;
        for (std::size_t j = i + 2; j + 1 < size; ++j)
            if (text[j] == '?' && text[j + 1] == '>')
            {
                end = text + j + 2;
                break;
            }
        if (end == nullptr)
            return true; // an unterminated declaration is refused by the reader itself
        i = static_cast<std::size_t> (end - text);
    }

    for (; i + 1 < size; ++i)
        if (text[i] == '<' && text[i + 1] == '?')
            return false;
    return true;
}

// A hexadecimal character reference whose digits run to the end of the text: the
// reader steps over the terminating zero after the digits.
bool hasUnterminatedHexReference (const char* text, std::size_t size)
{
    for (std::size_t i = 0; i + 2 < size; ++i)
    {
        if (text[i] != '&' || text[i + 1] != '#' || (text[i + 2] != 'x' && text[i + 2] != 'X'))
            continue;
        std::size_t j = i + 3;
        while (j < size && juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (text[j])) >= 0)
            ++j;
        if (j == size)
            return true;
    }
    return false;
}

// Well-formed UTF-8 as the standard defines it. JUCE's own check accepts overlong
// forms (C0 or C1 leads, E0 80 ..), which its strings then count and write back
// differently, so a restored state did not save the bytes it was read from; also
// refused are surrogates and values above U+10FFFF.
bool isWellFormedUtf8 (const char* text, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    for (std::size_t i = 0; i < size;)
    {
        const unsigned c = bytes[i];
        std::size_t extra = 0;
        unsigned low = 0x80, high = 0xbf; // allowed range of the first continuation byte

        if (c < 0x80)
            extra = 0;
        else if (c >= 0xc2 && c <= 0xdf)
            extra = 1;
        else if (c >= 0xe0 && c <= 0xef)
        {
            extra = 2;
            low = c == 0xe0 ? 0xa0 : 0x80;
            high = c == 0xed ? 0x9f : 0xbf;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            extra = 3;
            low = c == 0xf0 ? 0x90 : 0x80;
            high = c == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;

        if (size - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            const unsigned next = bytes[i + k];
            if (next < (k == 1 ? low : 0x80u) || next > (k == 1 ? high : 0xbfu))
                return false;
        }
        i += extra + 1;
    }
    return true;
}

bool isDroppedAttribute (const juce::XmlElement& element, int index)
{
    const auto& name = element.getAttributeName (index);
    if (name.startsWith ("base64:"))
        return true;
    for (int j = 0; j < index; ++j)
        if (element.getAttributeName (j) == name)
            return true;
    return false;
}

void dropBinaryAndRepeatedAttributes (juce::XmlElement& element)
{
    const int count = element.getNumAttributes();
    int first = 0;
    while (first < count && ! isDroppedAttribute (element, first))
        ++first;

    // Rebuilt only when something goes, which the product's own texts never need.
    if (first < count)
    {
        juce::StringArray names, values;
        for (int i = 0; i < count; ++i)
        {
            if (isDroppedAttribute (element, i))
                continue;
            names.add (element.getAttributeName (i));
            values.add (element.getAttributeValue (i));
        }
        element.removeAllAttributes();
        for (int i = 0; i < names.size(); ++i)
            element.setAttribute (names[i], values[i]);
    }

    for (auto* child : element.getChildIterator())
        dropBinaryAndRepeatedAttributes (*child);
}
} // namespace

bool isValidXmlText (const void* data, std::size_t size)
{
    if (size == 0)
        return true;
    if (data == nullptr || size > static_cast<std::size_t> (INT_MAX))
        return false;

    const auto* text = static_cast<const char*> (data);
    const auto length = textLength (text, size);
    return isWellFormedUtf8 (text, length)
        && hasOnlyLeadingDeclaration (text, length)
        && ! hasUnterminatedHexReference (text, length);
}

bool loadXmlText (const juce::File& file, juce::String& text)
{
    text = {};
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || bytes.getSize() > static_cast<std::size_t> (INT_MAX))
        return false;

    const auto* start = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    const bool utf16 = size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (start)
                                     || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (start));
    if (utf16)
    {
        // Converted unit by unit into well-formed UTF-8, which is then checked as such.
        text = juce::String::createStringFromData (start, static_cast<int> (size));
        const auto* utf8 = text.toRawUTF8();
        if (isValidXmlText (utf8, std::strlen (utf8)))
            return true;
        text = {};
        return false;
    }

    const std::size_t bom = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (start) ? 3 : 0;
    if (! isValidXmlText (start + bom, size - bom))
        return false;

    text = juce::String::createStringFromData (start, static_cast<int> (size));
    return true;
}

juce::ValueTree readValueTree (const juce::XmlElement& xml)
{
    juce::XmlElement copy (xml);
    dropBinaryAndRepeatedAttributes (copy);
    return juce::ValueTree::fromXml (copy);
}
} // namespace tvn
