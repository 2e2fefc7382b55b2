#include "pluginframework/XmlText.h"

#include "pluginframework/FileReading.h"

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

// Walks the text as the framework's reader does, counting how deep its elements
// nest, without building anything. Where the reader would stop (text ending
// inside a comment, a tag or a quoted value) the walk stops too and leaves the
// error to the reader; anything it cannot follow exactly is refused.
class NestingScan
{
public:
    NestingScan (const char* textToScan, std::size_t size) : text (textToScan), end (size) {}

    XmlTextCheck run()
    {
        int depth = 0;
        while (i < end)
        {
            if (text[i] == '&')
            {
                if (! skipEntity())
                    return XmlTextCheck::malformed;
                continue;
            }
            if (text[i] != '<')
            {
                ++i;
                continue;
            }

            if (at ("<!--"))
            {
                if (! skipPast ("-->", 4))
                    return XmlTextCheck::valid;
            }
            else if (at ("<?"))
            {
                if (! skipPast ("?>", 2))
                    return XmlTextCheck::valid;
            }
            else if (at ("<![CDATA["))
            {
                if (! skipPast ("]]>", 9))
                    return XmlTextCheck::valid;
            }
            else if (at ("<!"))
                return XmlTextCheck::malformed; // a document type or other declaration
            else if (at ("</"))
            {
                depth = depth > 0 ? depth - 1 : 0;
                if (! skipPast (">", 2))
                    return XmlTextCheck::valid;
            }
            else
            {
                ++i;
                const auto tag = startTag();
                if (tag == Tag::malformed)
                    return XmlTextCheck::malformed;
                if (tag == Tag::endOfText)
                    return XmlTextCheck::valid;
                if (tag == Tag::open && ++depth > maxXmlDepth)
                    return XmlTextCheck::tooDeep;
            }
        }
        return XmlTextCheck::valid;
    }

private:
    enum class Tag
    {
        open,
        empty,
        malformed,
        endOfText
    };

    bool at (const char* s) const
    {
        const auto n = std::strlen (s);
        return end - i >= n && std::memcmp (text + i, s, n) == 0;
    }

    bool atIgnoringCase (const char* s) const
    {
        const auto n = std::strlen (s);
        if (end - i < n)
            return false;
        for (std::size_t k = 0; k < n; ++k)
            if (juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (text[i + k])) != static_cast<juce::juce_wchar> (s[k]))
                return false;
        return true;
    }

    // Moves past the next `marker` at least `from` characters on; false when there is none.
    bool skipPast (const char* marker, std::size_t from)
    {
        const auto n = std::strlen (marker);
        for (std::size_t j = i + from; j + n <= end; ++j)
            if (std::memcmp (text + j, marker, n) == 0)
            {
                i = j + n;
                return true;
            }
        i = end;
        return false;
    }

    // The reader's white space, which takes comments and processing instructions too.
    // False when the text ends meanwhile.
    bool skipSpace()
    {
        for (;;)
        {
            while (i < end && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13)))
                ++i;
            if (i >= end)
                return false;
            if (at ("<!--"))
            {
                if (! skipPast ("-->", 4))
                    return false;
            }
            else if (at ("<?"))
            {
                if (! skipPast ("?>", 2))
                    return false;
            }
            else
                return true;
        }
    }

    // Letters, digits, '_', '-', ':', '.' and, to be safe, every byte of a non-ASCII character.
    static bool isNameCharacter (char c)
    {
        const auto u = static_cast<unsigned char> (c);
        return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
            || u == '_' || u == '-' || u == ':' || u == '.';
    }

    bool skipName()
    {
        const auto start = i;
        while (i < end && isNameCharacter (text[i]))
            ++i;
        return i > start;
    }

    // One of the named five or a numeric reference, ended by ';'.
    bool skipEntity()
    {
        ++i;
        for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (atIgnoringCase (named))
            {
                i += std::strlen (named);
                return true;
            }

        if (i >= end || text[i] != '#')
            return false;
        ++i;
        const bool hex = i < end && (text[i] == 'x' || text[i] == 'X');
        if (hex)
            ++i;
        const auto start = i;
        while (i < end && (hex ? juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (text[i])) >= 0
                               : (text[i] >= '0' && text[i] <= '9')))
            ++i;
        const auto digits = i - start;
        if (digits == 0 || digits > (hex ? 8u : 12u) || i >= end || text[i] != ';')
            return false;
        ++i;
        return true;
    }

    // From just after '<' to just after the tag's '>'.
    Tag startTag()
    {
        if (! skipSpace())
            return Tag::endOfText;
        if (! skipName())
            return Tag::malformed;

        for (;;)
        {
            if (! skipSpace())
                return Tag::endOfText;
            if (at ("/>"))
            {
                i += 2;
                return Tag::empty;
            }
            if (text[i] == '>')
            {
                ++i;
                return Tag::open;
            }
            if (! skipName())
                return Tag::malformed;
            if (! skipSpace())
                return Tag::endOfText;
            if (text[i] != '=')
                return Tag::malformed;
            ++i;
            if (! skipSpace())
                return Tag::endOfText;
            const char quote = text[i];
            if (quote != '"' && quote != '\'')
                return Tag::malformed;
            ++i;
            for (;;)
            {
                if (i >= end)
                    return Tag::endOfText;
                if (text[i] == quote)
                {
                    ++i;
                    break;
                }
                if (text[i] == '&')
                {
                    if (! skipEntity())
                        return Tag::malformed;
                }
                else
                    ++i;
            }
        }
    }

    const char* text;
    std::size_t end;
    std::size_t i = 0;
};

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

XmlTextCheck checkXmlText (const void* data, std::size_t size)
{
    if (size == 0)
        return XmlTextCheck::valid;
    if (data == nullptr || size > static_cast<std::size_t> (INT_MAX))
        return XmlTextCheck::malformed;

    const auto* text = static_cast<const char*> (data);
    const auto length = textLength (text, size);
    if (! isWellFormedUtf8 (text, length) || ! hasOnlyLeadingDeclaration (text, length)
        || hasUnterminatedHexReference (text, length))
        return XmlTextCheck::malformed;
    return NestingScan (text, length).run();
}

bool isValidXmlText (const void* data, std::size_t size)
{
    return checkXmlText (data, size) == XmlTextCheck::valid;
}

XmlLoad loadXmlText (const juce::File& file, std::int64_t limit, juce::String& text)
{
    text = {};
    juce::MemoryBlock bytes;
    switch (readRegularFile (file, juce::jmin<std::int64_t> (limit, INT_MAX), bytes))
    {
        case FileRead::ok:         break;
        case FileRead::missing:    return XmlLoad::missing;
        case FileRead::notRegular: return XmlLoad::notRegular;
        case FileRead::tooLarge:   return XmlLoad::tooLarge;
        case FileRead::unreadable: return XmlLoad::unreadable;
    }

    const auto* start = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    const auto refusal = [] (XmlTextCheck check) { return check == XmlTextCheck::tooDeep ? XmlLoad::tooDeep : XmlLoad::malformed; };
    const bool utf16 = size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (start)
                                     || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (start));
    if (utf16)
    {
        // Converted unit by unit into well-formed UTF-8, which is then checked as such.
        text = juce::String::createStringFromData (start, static_cast<int> (size));
        const auto* utf8 = text.toRawUTF8();
        const auto check = checkXmlText (utf8, std::strlen (utf8));
        if (check == XmlTextCheck::valid)
            return XmlLoad::ok;
        text = {};
        return refusal (check);
    }

    const std::size_t bom = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (start) ? 3 : 0;
    if (const auto check = checkXmlText (start + bom, size - bom); check != XmlTextCheck::valid)
        return refusal (check);

    text = juce::String::createStringFromData (start, static_cast<int> (size));
    return XmlLoad::ok;
}

juce::ValueTree readValueTree (const juce::XmlElement& xml)
{
    juce::XmlElement copy (xml);
    dropBinaryAndRepeatedAttributes (copy);
    return juce::ValueTree::fromXml (copy);
}
} // namespace tvn
