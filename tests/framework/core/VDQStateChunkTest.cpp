/*
 * Tests the host state chunk: a four-byte magic, a little-endian 32-bit length, the XML text on
 * one line and a trailing zero, as StateChunk::write produces and StateChunk::read accepts.
 * chunkOf builds a chunk through write, while bytes and header assemble raw chunks by hand so that
 * read can be handed malformed ones. A table of such chunks fixes which ones read must take, and
 * further tests cover the XML size limit and random bytes, which must all read as null.
 */
#include "framework/core/VDQStateChunk.h"
#include "support/TestNames.h"
#include "framework/core/VDQXmlReading.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock chunkOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    VDQ::StateChunk::write (*juce::parseXML (xmlText), block);
    return block;
}

// Each int is cut to its low byte, so characters and small numbers can be mixed in one list.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
    {
        const auto byte = (juce::uint8) v;
        block.append (&byte, 1);
    }
    return block;
}

// Magic and length are stored little-endian whatever the host's byte order. The text goes in
// without its terminating zero, so a row that needs one must append it itself.
juce::MemoryBlock header (juce::uint32 magic, juce::uint32 length, const char* text)
{
    juce::MemoryBlock block;
    const auto m = juce::ByteOrder::swapIfBigEndian (magic);
    const auto n = juce::ByteOrder::swapIfBigEndian (length);
    block.append (&m, 4);
    block.append (&n, 4);
    block.append (text, strlen (text));
    return block;
}
} // namespace

TEST (VDQStateChunk, IsJucesBinaryXmlWithMagicLengthSingleLineTextAndATrailingZero)
{
    const auto block = chunkOf ("<vornalis_brolk a=\"1\"><PARAM id=\"x\" value=\"0.5\"/></vornalis_brolk>");
    const auto* data = static_cast<const char*> (block.getData());
    const auto size = (int) block.getSize();

    // Nine is the eight-byte header plus the trailing zero, which is why the length field must
    // equal size - 9.
    ASSERT_GT (size, 9);
    EXPECT_EQ (juce::String (data, 4), "VC2!");
    EXPECT_EQ ((int) juce::ByteOrder::littleEndianInt (data + 4), size - 9);
    EXPECT_EQ (data[size - 1], '\0');

    // Reads from just past the header up to the trailing zero; in the one-line format the
    // declaration is followed by a space, not a newline.
    const juce::String text (juce::CharPointer_UTF8 (data + 8));
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                     "<vornalis_brolk a=\"1\"><PARAM id=\"x\" value=\"0.5\"/></vornalis_brolk>");

    const auto xml = VDQ::StateChunk::read (data, size);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("vornalis_brolk"));
}

struct ChunkCase
{
    const char* name;
    juce::MemoryBlock chunk;
    bool parses;
};

class StateChunkReading : public ::testing::TestWithParam<ChunkCase>
{};

// The rows show read accepting a length longer or shorter than the text and bytes after a zero,
// while refusing a short chunk, a wrong magic, a zero length, a length with its top bit set and
// text that is not complete XML.
TEST_P (StateChunkReading, TakesOnlyWellFormedChunks)
{
    const auto& c = GetParam();
    const auto xml = VDQ::StateChunk::read (c.chunk.getData(), (int) c.chunk.getSize());
    EXPECT_EQ (xml != nullptr, c.parses);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, StateChunkReading,
    ::testing::Values (
        ChunkCase { "Empty", {}, false },
        ChunkCase { "HeaderOnly", header (0x21324356, 0, ""), false },
        ChunkCase { "SevenBytes", bytes ({ 'V', 'C', '2', '!', 1, 0, 0 }), false },
        ChunkCase { "WrongMagic", header (0x21324357, 4, "<a/>"), false },
        ChunkCase { "LengthZero", header (0x21324356, 0, "<a/>"), false },
        ChunkCase { "LengthWithTopBitSet", header (0x21324356, 0x80000004, "<a/>"), false },
        ChunkCase { "NotXml", header (0x21324356, 5, "hello"), false },
        ChunkCase { "TruncatedXml", header (0x21324356, 40, "<a><b x=\"1\"/><c"), false },
        ChunkCase { "BrokenUtf8AtTheEnd", header (0x21324356, 6, "<a/>\xe2\x82"), false },
        ChunkCase { "LengthBeyondTheChunk", header (0x21324356, 4000, "<a x=\"1\"/>"), true },
        ChunkCase { "LengthShorterThanTheText", header (0x21324356, 4, "<a/>garbage"), true },
        ChunkCase { "StopsAtTheFirstZero", [] { auto b = header (0x21324356, 12, "<a/>"); b.append ("\0\xff\xfe\xfd\xfc\xfb\xfa", 8); return b; }(), true },
        ChunkCase { "Written", chunkOf ("<vornalis_brolk/>"), true }),
    brolk::test::RowName());
// clang-format on

TEST (VDQStateChunk, ATextBeyondTheXmlSizeLimitIsRefused)
{
    // The text is all ASCII, so its characters equal its bytes: 3 for the opening tag, limit - 7
    // blanks and 4 for the closing tag make exactly limit.
    const auto limit = (int) VDQ::XmlLimits::maximumBytes;
    const auto atTheLimit = "<a>" + juce::String::repeatedString (" ", limit - 7) + "</a>";
    ASSERT_EQ (atTheLimit.length(), limit);

    // In both chunks the length field matches the text exactly, so only the size limit tells them
    // apart.
    const auto fits = header (0x21324356, (juce::uint32) limit, atTheLimit.toRawUTF8());
    EXPECT_NE (VDQ::StateChunk::read (fits.getData(), (int) fits.getSize()), nullptr);

    const auto tooLong = header (0x21324356, (juce::uint32) limit + 1, (atTheLimit + " ").toRawUTF8());
    EXPECT_EQ (VDQ::StateChunk::read (tooLong.getData(), (int) tooLong.getSize()), nullptr);
}

TEST (VDQStateChunk, RandomBytesNeverCrashTheReader)
{
    // A fixed seed makes every run draw the same chunks, so the round number printed on failure
    // can be reproduced.
    juce::Random random (0x5eed);

    for (int round = 0; round < 2000; ++round)
    {
        // Sizes run from 1 to 64 bytes, so some chunks are shorter than the eight-byte header and
        // never get a valid one.
        juce::MemoryBlock block ((size_t) random.nextInt (64) + 1);
        random.fillBitsRandomly (block.getData(), block.getSize());

        // Half of them get a valid header so the reader gets past its first checks.
        if (round % 2 == 0 && block.getSize() > 8)
        {
            const auto magic = juce::ByteOrder::swapIfBigEndian (VDQ::StateChunk::magic);
            // Lengths from 0 to 127, so many point past the end of the chunk.
            const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) random.nextInt (128));
            block.copyFrom (&magic, 0, 4);
            block.copyFrom (&length, 4, 4);
        }

        // Seeded, so the outcome is fixed: none of these bodies is XML. The reads themselves
        // stay inside the chunk (checked by the address-sanitizer build).
        EXPECT_EQ (VDQ::StateChunk::read (block.getData(), (int) block.getSize()), nullptr) << round;
    }
}
