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

void dropBinaryAndRepeatedAttributes (juce::XmlElement& element)
{
    juce::StringArray names, values;
    const int count = element.getNumAttributes();
    for (int i = 0; i < count; ++i)
    {
        const auto& name = element.getAttributeName (i);
        if (name.startsWith ("base64:") || names.contains (name))
            continue;
        names.add (name);
        values.add (element.getAttributeValue (i));
    }

    if (names.size() != count)
    {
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
    return juce::CharPointer_UTF8::isValidString (text, static_cast<int> (length))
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
