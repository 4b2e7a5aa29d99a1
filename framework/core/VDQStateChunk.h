#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace VDQ
{

/**
    The host state chunk: JUCE's binary XML wrapper. Little-endian magic 0x21324356 ("VC2!"),
    a uint32 length n, n bytes of single-line UTF-8 XML, one zero byte.

    Hosts hand back whatever their project file holds, so reading trusts nothing: the header is
    checked, the text is taken only from the bytes that are there (up to its first zero byte),
    may not pass the XML reader's size limit and must be valid UTF-8 before the parser sees it
    (which then applies the rest of parseCompleteXml's checks). Anything else gives no XML.
*/
struct StateChunk
{
    static constexpr juce::uint32 magic = 0x21324356;
    static constexpr int headerSize = 8;

    static void write (const juce::XmlElement& xml, juce::MemoryBlock& destData);
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);
};

} // namespace VDQ
