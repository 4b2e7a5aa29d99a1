#include "VDQStateChunk.h"
#include "VDQXmlReading.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace VDQ
{

void StateChunk::write (const juce::XmlElement& xml, juce::MemoryBlock& destData)
{
    juce::AudioProcessor::copyXmlToBinary (xml, destData);
}

std::unique_ptr<juce::XmlElement> StateChunk::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declaredLength <= 0)
        return {};

    // A length beyond the chunk uses the bytes that are there. JUCE's own reader converts the
    // whole declared range, and its UTF-8 decoder can step past the end on a broken multi-byte
    // sequence; stopping at the first zero byte and checking the encoding keeps every read
    // inside the chunk without changing what a valid chunk yields.
    // A text beyond the XML reader's limit is refused before it is even copied.
    const auto* text = static_cast<const char*> (data) + headerSize;
    const auto available = std::min ({ (juce::int64) declaredLength, (juce::int64) sizeInBytes - headerSize, XmlLimits::maximumBytes + 1 });
    const auto* end = text + available;
    const auto length = (int) (std::find (text, end, '\0') - text);

    if (length == 0 || (juce::int64) length > XmlLimits::maximumBytes || ! juce::CharPointer_UTF8::isValidString (text, length))
        return {};

    return parseCompleteXml (juce::String::fromUTF8 (text, length));
}

} // namespace VDQ
