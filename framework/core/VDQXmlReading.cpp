#include "VDQXmlReading.h"
#include "VDQFileChecks.h"

#include <cstring>

namespace VDQ
{
namespace
{
bool endsWithRootClosing (const juce::String& text, const juce::XmlElement& root)
{
    const auto trimmed = text.trimEnd();

    if (root.getNumChildElements() == 0 && root.getAllSubText().isEmpty() && trimmed.endsWith ("/>"))
        return true;

    if (! trimmed.endsWithChar ('>'))
        return false;

    const auto closing = trimmed.fromLastOccurrenceOf ("</", false, false).dropLastCharacters (1).trimEnd();
    return closing == root.getTagName();
}

/**
        Walks the text as a strict subset of XML (what JUCE's writer produces, plus comments,
        CDATA, and processing instructions before the root) without recursion, counting how
        deep elements nest.

        JUCE's parser reads everything it accepts the same way, so a text that passes nests no
        deeper in the parser than here. Where JUCE is lenient in a way that could make the two
        readings part (an entity it does not know makes it jump to the next ';' anywhere in the
        text; a gap after '<'; other whitespace), this refuses.
    */
class StructureCheck
{
public:
    StructureCheck (const char* text, size_t length) : p (text), end (text + length) {}

    bool passes()
    {
        if (! skipMisc() || ! at ("<"))
            return false;

        int depth = 0;

        for (;;)
        {
            // A start tag.
            ++p;

            if (! name() || ++depth > XmlLimits::maximumDepth)
                return false;

            for (;;)
            {
                skipWhitespace();

                if (at ("/>"))
                {
                    p += 2;
                    --depth;
                    break;
                }

                if (at (">"))
                {
                    ++p;
                    break;
                }

                if (! name())
                    return false;

                skipWhitespace();

                if (! at ("="))
                    return false;

                ++p;
                skipWhitespace();

                if (! quotedValue())
                    return false;
            }

            // The content of the innermost open element, up to its next child.
            for (;;)
            {
                if (depth == 0)
                {
                    skipWhitespace();
                    return p == end;
                }

                if (! text())
                    return false;

                if (at ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (at ("<![CDATA["))
                {
                    if (! skipPast ("]]>"))
                        return false;
                }
                else if (at ("<?"))
                {
                    // JUCE's parser loops for ever on a processing instruction followed by
                    // text inside an element; our formats have them only before the root.
                    return false;
                }
                else if (at ("</"))
                {
                    p += 2;

                    if (! name())
                        return false;

                    skipWhitespace();

                    if (! at (">"))
                        return false;

                    ++p;
                    --depth;
                }
                else if (at ("<!"))
                {
                    return false; // a markup declaration
                }
                else
                {
                    break; // a child's start tag
                }
            }
        }
    }

private:
    bool at (const char* token) const noexcept
    {
        const auto length = std::strlen (token);
        return (size_t) (end - p) >= length && std::memcmp (p, token, length) == 0;
    }

    static bool isWhitespace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static bool isNameCharacter (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

    void skipWhitespace() noexcept
    {
        while (p < end && isWhitespace (*p))
            ++p;
    }

    bool skipPast (const char* terminator) noexcept
    {
        const auto length = std::strlen (terminator);

        for (; p < end; ++p)
        {
            if (at (terminator))
            {
                p += length;
                return true;
            }
        }

        return false;
    }

    /** Whitespace, comments and processing instructions (the XML declaration among them). */
    bool skipMisc() noexcept
    {
        for (;;)
        {
            skipWhitespace();

            if (at ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (at ("<?"))
            {
                if (! skipPast ("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    bool name() noexcept
    {
        const auto* start = p;

        while (p < end && isNameCharacter (*p))
            ++p;

        return p != start;
    }

    /** Only the predefined entities and character references that name a Unicode character. */
    bool entity() noexcept
    {
        ++p; // '&'

        for (const auto* predefined : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (at (predefined))
            {
                p += std::strlen (predefined);
                return true;
            }
        }

        if (! at ("#"))
            return false;

        ++p;
        const auto hexadecimal = at ("x") || at ("X");

        if (hexadecimal)
            ++p;

        juce::uint64 code = 0;
        int digits = 0;

        for (; p < end && *p != ';'; ++p)
        {
            const auto value = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p);

            if (value < 0 || (! hexadecimal && value > 9) || ++digits > (hexadecimal ? 8 : 12))
                return false;

            code = code * (hexadecimal ? 16u : 10u) + (juce::uint64) value;
        }

        if (p == end || digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        ++p; // ';'
        return true;
    }

    bool quotedValue() noexcept
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const auto quote = *p++;

        while (p < end && *p != quote)
        {
            if (*p == '&')
            {
                if (! entity())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        if (p == end)
            return false;

        ++p;
        return true;
    }

    /** Character data up to the next '<'; false when the text ends first. */
    bool text() noexcept
    {
        while (p < end && *p != '<')
        {
            if (*p == '&')
            {
                if (! entity())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        return p < end;
    }

    const char* p;
    const char* const end;
};
} // namespace

bool isAcceptableXmlText (const juce::String& text)
{
    const auto length = text.getNumBytesAsUTF8();

    if ((juce::int64) length > XmlLimits::maximumBytes)
        return false;

    return StructureCheck (text.toRawUTF8(), length).passes();
}

std::unique_ptr<juce::XmlElement> parseCompleteXml (const juce::String& text)
{
    if (! isAcceptableXmlText (text))
        return {};

    auto xml = juce::parseXML (text);

    if (xml == nullptr || ! endsWithRootClosing (text, *xml))
        return {};

    return xml;
}

std::unique_ptr<juce::XmlElement> parseCompleteXml (const juce::File& file)
{
    const auto content = readRegularFile (file, XmlLimits::maximumBytes);

    if (! content.has_value())
        return {};

    // As File::loadFileAsString reads it: UTF-8, or UTF-16 with a byte order mark.
    return parseCompleteXml (juce::String::createStringFromData (content->getData(), (int) content->getSize()));
}

} // namespace VDQ
