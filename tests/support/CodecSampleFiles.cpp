#include "CodecSampleFiles.h"

#include <cstring>

namespace brolk::test
{
namespace
{
juce::MemoryBlock writtenWith (juce::AudioFormat& format, const juce::AudioBuffer<float>& content, double sampleRate)
{
    juce::MemoryBlock bytes;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), sampleRate,
                                                                                 (unsigned int) content.getNumChannels(), 16, {}, 0));

        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (content, 0, content.getNumSamples()))
            return {};
    }
    return bytes;
}

juce::uint8* bytesOf (juce::MemoryBlock& block)
{
    return static_cast<juce::uint8*> (block.getData());
}

const juce::uint8* bytesOf (const juce::MemoryBlock& block)
{
    return static_cast<const juce::uint8*> (block.getData());
}

//==============================================================================
// Ogg pages: "OggS", version, type, granule position (8 bytes), serial number, page number,
// checksum (at 22), the number of segments (at 26), their sizes, and the body.

struct OggPage
{
    size_t start = 0, size = 0;
};

std::vector<OggPage> oggPages (const juce::MemoryBlock& ogg)
{
    std::vector<OggPage> pages;
    const auto* data = bytesOf (ogg);

    for (size_t start = 0; start + 27 <= ogg.getSize() && std::memcmp (data + start, "OggS", 4) == 0;)
    {
        const size_t segments = data[start + 26];
        auto size = 27 + segments;

        for (size_t i = 0; i < segments && start + 27 + i < ogg.getSize(); ++i)
            size += data[start + 27 + i];

        if (start + size > ogg.getSize())
            break;

        pages.push_back ({ start, size });
        start += size;
    }

    return pages;
}

juce::int64 granuleOf (const juce::MemoryBlock& ogg, const OggPage& page)
{
    return (juce::int64) juce::ByteOrder::littleEndianInt64 (bytesOf (ogg) + page.start + 6);
}

void setOggChecksum (juce::MemoryBlock& ogg, const OggPage& page)
{
    auto* data = bytesOf (ogg) + page.start;
    std::memset (data + 22, 0, 4);
    juce::uint32 crc = 0;

    for (size_t i = 0; i < page.size; ++i)
    {
        crc ^= (juce::uint32) data[i] << 24;

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }

    for (int i = 0; i < 4; ++i)
        data[22 + i] = (juce::uint8) (crc >> (8 * i));
}

//==============================================================================
// FLAC frames, as the format lays them out: a header (sync code, block size and rate codes,
// channels and sample size, the coded frame or sample number, the block size, a CRC-8),
// a subframe per channel and a CRC-16 of the whole frame.

juce::uint8 crc8 (const juce::uint8* data, size_t size)
{
    juce::uint8 crc = 0;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];

        for (int bit = 0; bit < 8; ++bit)
            crc = (juce::uint8) ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }

    return crc;
}

juce::uint16 crc16 (const juce::uint8* data, size_t size)
{
    juce::uint16 crc = 0;

    for (size_t i = 0; i < size; ++i)
    {
        crc = (juce::uint16) (crc ^ (data[i] << 8));

        for (int bit = 0; bit < 8; ++bit)
            crc = (juce::uint16) ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
    }

    return crc;
}

/** A number of up to 36 bits as FLAC codes it, in the manner of UTF-8. */
void appendCodedNumber (std::vector<juce::uint8>& out, juce::uint64 value)
{
    if (value < 0x80)
    {
        out.push_back ((juce::uint8) value);
        return;
    }

    auto continuations = 1;

    while (continuations < 6 && value >= (juce::uint64) 1 << (6 - continuations + 6 * continuations))
        ++continuations;

    const auto lead = (juce::uint8) (0xff00 >> (continuations + 1));
    out.push_back ((juce::uint8) (lead | (value >> (6 * continuations))));

    for (int i = continuations - 1; i >= 0; --i)
        out.push_back ((juce::uint8) (0x80 | ((value >> (6 * i)) & 0x3f)));
}

/** Where STREAMINFO's bytes begin, after "fLaC" and the block's header. */
constexpr size_t streamInfoStart = 8;

/** An ID3v2.4 tag whose flags say that a footer follows, with its footer or without. */
juce::MemoryBlock id3TagFlaggingAFooter (bool withTheFooter)
{
    // A title frame: its ID, its size in 7-bit bytes, no flags, UTF-8 and the text.
    const char title[] = "An 808 with a tag";
    juce::MemoryOutputStream frame;
    frame.write ("TIT2", 4);
    frame.writeIntBigEndian ((int) sizeof (title));
    frame.writeShort (0);
    frame.writeByte (3);
    frame.write (title, sizeof (title) - 1);

    const auto size = (juce::uint32) frame.getDataSize();
    const juce::uint8 sizeBytes[] { (juce::uint8) ((size >> 21) & 0x7f), (juce::uint8) ((size >> 14) & 0x7f), (juce::uint8) ((size >> 7) & 0x7f),
                                    (juce::uint8) (size & 0x7f) };

    juce::MemoryOutputStream tag;
    tag.write ("ID3\x04\x00\x10", 6); // version 2.4, the footer flag
    tag.write (sizeBytes, 4);
    tag << frame.getMemoryBlock();

    if (withTheFooter)
    {
        tag.write ("3DI\x04\x00\x10", 6);
        tag.write (sizeBytes, 4);
    }

    return tag.getMemoryBlock();
}

//==============================================================================
// The rows of codecCases: the 808 (content) declared at twice its rate (sampleRate).

juce::MemoryBlock oggVorbis (const juce::AudioBuffer<float>& content, double sampleRate)
{
    return oggVorbisOf (content, sampleRate);
}

// One byte of the setup header changed (its page's checksum made right): libvorbis 1.3.7 could
// not build a decoder from it and left one half made, which JUCE's reader read or seeked again
// and divided by zero (SIGFPE).
juce::MemoryBlock oggVorbisWhoseSetupHeaderIsDamaged (const juce::AudioBuffer<float>& content, double sampleRate)
{
    return withSetupHeaderByte (oggVorbisOf (content, sampleRate), 322, 0x00);
}

// JUCE's reader copied the eight channels of the first stream out of the mono one's buffers.
juce::MemoryBlock chainedOggVorbisOfEightChannelsThenMono (const juce::AudioBuffer<float>& content, double sampleRate)
{
    juce::AudioBuffer<float> eight (8, content.getNumSamples());

    for (int channel = 0; channel < 8; ++channel)
        eight.copyFrom (channel, 0, content, 0, 0, content.getNumSamples());

    return chained (oggVorbisOf (eight, sampleRate), oggVorbisOf (content, sampleRate));
}

juce::MemoryBlock chainedOggVorbisOfTwoMonoStreams (const juce::AudioBuffer<float>& content, double sampleRate)
{
    const auto half = content.getNumSamples() / 2;
    const juce::AudioBuffer<float> first (const_cast<float* const*> (content.getArrayOfReadPointers()), 1, half);
    const juce::AudioBuffer<float> second (const_cast<float* const*> (content.getArrayOfReadPointers()), 1, half, content.getNumSamples() - half);
    return chained (oggVorbisOf (first, sampleRate), oggVorbisOf (second, sampleRate));
}

juce::MemoryBlock flac (const juce::AudioBuffer<float>& content, double sampleRate)
{
    return flacOf (content, sampleRate);
}

juce::MemoryBlock flacAfterAStrayByte (const juce::AudioBuffer<float>& content, double sampleRate)
{
    return afterAStrayByte (flacOf (content, sampleRate));
}

juce::MemoryBlock flacAfterAnId3TagWithAFooter (const juce::AudioBuffer<float>& content, double sampleRate)
{
    return afterAnId3TagWithAFooter (flacOf (content, sampleRate));
}

juce::MemoryBlock flacAfterAnId3TagMissingItsFooter (const juce::AudioBuffer<float>& content, double sampleRate)
{
    return afterAnId3TagMissingItsFooter (flacOf (content, sampleRate));
}

// About 1 MB that claims the 808 and holds some 12 hours of silence after it: counting its
// frames by decoding them all held a restore for seconds.
juce::MemoryBlock flacThatClaimsItsSoundAndHoldsHoursOfSilenceMore (const juce::AudioBuffer<float>& content, double sampleRate)
{
    auto bytes = flacOf (content, sampleRate);
    appendSilentFlacFrames (bytes, content.getNumChannels(), (juce::uint64) content.getNumSamples(), 60000);
    return bytes;
}
} // namespace

juce::MemoryBlock flacOf (const juce::AudioBuffer<float>& content, double sampleRate)
{
    juce::FlacAudioFormat format;
    return writtenWith (format, content, sampleRate);
}

juce::MemoryBlock oggVorbisOf (const juce::AudioBuffer<float>& content, double sampleRate)
{
    juce::OggVorbisAudioFormat format;
    return writtenWith (format, content, sampleRate);
}

juce::MemoryBlock chained (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
{
    auto bytes = first;
    bytes.append (second.getData(), second.getSize());
    return bytes;
}

juce::Range<juce::int64> oggSetupHeader (const juce::MemoryBlock& ogg)
{
    const auto pages = oggPages (ogg);
    const auto* data = bytesOf (ogg);

    // The headers end with the last page whose granule position is 0; the first page holds the
    // identification header alone.
    size_t end = 0;

    for (const auto& page : pages)
        if (granuleOf (ogg, page) == 0)
            end = page.start + page.size;

    for (size_t i = pages.size() > 1 ? pages[1].start : end; i + 7 <= end; ++i)
        if (std::memcmp (data + i, "\x05vorbis", 7) == 0)
            return { (juce::int64) i, (juce::int64) end };

    return {};
}

juce::MemoryBlock withSetupHeaderByte (const juce::MemoryBlock& ogg, int index, juce::uint8 value)
{
    auto bytes = ogg;
    const auto position = (size_t) (oggSetupHeader (ogg).getStart() + index);

    for (const auto& page : oggPages (ogg))
    {
        if (position >= page.start + 27 && position < page.start + page.size)
        {
            bytesOf (bytes)[position] = value;
            setOggChecksum (bytes, page);
        }
    }

    return bytes;
}

bool claimOggFrames (juce::MemoryBlock& ogg, juce::uint64 frames)
{
    const auto pages = oggPages (ogg);

    if (pages.empty() || pages.back().start + pages.back().size != ogg.getSize())
        return false;

    for (int i = 0; i < 8; ++i)
        bytesOf (ogg)[pages.back().start + 6 + (size_t) i] = (juce::uint8) (frames >> (8 * i));

    setOggChecksum (ogg, pages.back());
    return true;
}

bool claimFlacFrames (juce::MemoryBlock& flac, juce::uint64 frames)
{
    if (flac.getSize() < streamInfoStart + 34 || std::memcmp (flac.getData(), "fLaC", 4) != 0)
        return false;

    // The total is the low 4 bits of STREAMINFO's 14th byte and the 4 bytes after it.
    auto* streamInfo = bytesOf (flac) + streamInfoStart;
    streamInfo[13] = (juce::uint8) ((streamInfo[13] & 0xf0) | ((frames >> 32) & 0x0f));

    for (int i = 0; i < 4; ++i)
        streamInfo[14 + i] = (juce::uint8) (frames >> (24 - 8 * i));

    return true;
}

void appendSilentFlacFrames (juce::MemoryBlock& flac, int channels, juce::uint64 firstSample, int count)
{
    constexpr juce::uint32 blockSize = 65535;
    std::vector<juce::uint8> frame, frames;

    for (int i = 0; i < count; ++i)
    {
        // The sync code with the flag of variable block sizes; a block size of 16 bits after the
        // number, STREAMINFO's rate; independent channels, STREAMINFO's sample size.
        frame.clear();
        frame.push_back (0xff);
        frame.push_back (0xf9);
        frame.push_back (0x70);
        frame.push_back ((juce::uint8) ((channels - 1) << 4));
        appendCodedNumber (frame, firstSample + (juce::uint64) i * blockSize);
        frame.push_back ((juce::uint8) ((blockSize - 1) >> 8));
        frame.push_back ((juce::uint8) ((blockSize - 1) & 0xff));
        frame.push_back (crc8 (frame.data(), frame.size()));

        for (int channel = 0; channel < channels; ++channel)
        {
            frame.push_back (0x00); // a constant subframe
            frame.push_back (0x00); // of the value 0, in 16 bits
            frame.push_back (0x00);
        }

        const auto crc = crc16 (frame.data(), frame.size());
        frame.push_back ((juce::uint8) (crc >> 8));
        frame.push_back ((juce::uint8) (crc & 0xff));
        frames.insert (frames.end(), frame.begin(), frame.end());
    }

    // Appended once: a MemoryBlock grows to the exact size at each append, which copies the
    // whole file every time under AddressSanitizer's realloc.
    flac.append (frames.data(), frames.size());
}

juce::MemoryBlock afterAStrayByte (const juce::MemoryBlock& flac)
{
    juce::MemoryBlock bytes (1, true);
    bytes.append (flac.getData(), flac.getSize());
    return bytes;
}

juce::MemoryBlock afterAnId3TagWithAFooter (const juce::MemoryBlock& flac)
{
    auto bytes = id3TagFlaggingAFooter (true);
    bytes.append (flac.getData(), flac.getSize());
    return bytes;
}

juce::MemoryBlock afterAnId3TagMissingItsFooter (const juce::MemoryBlock& flac)
{
    auto bytes = id3TagFlaggingAFooter (false);
    bytes.append (flac.getData(), flac.getSize());
    return bytes;
}

std::vector<ChunkCase> codecCases()
{
    constexpr auto damaged = "The sample file is damaged: its Ogg Vorbis stream cannot be decoded.";
    constexpr auto changesShape = "The sample file changes its channel count or rate part way through.";
    constexpr auto notFlac = "The sample file does not begin with a FLAC stream.";

    // clang-format off
    return {
        { "OggVorbis",                                        "plain.ogg",      oggVorbis,                                        "" },
        { "OggVorbisWhoseSetupHeaderIsDamaged",               "setup.ogg",      oggVorbisWhoseSetupHeaderIsDamaged,               damaged },
        { "ChainedOggVorbisOfEightChannelsThenMono",          "eight mono.ogg", chainedOggVorbisOfEightChannelsThenMono,          changesShape },
        { "ChainedOggVorbisOfTwoMonoStreams",                 "two mono.ogg",   chainedOggVorbisOfTwoMonoStreams,                 "" },
        { "Flac",                                             "plain.flac",     flac,                                             "" },
        { "FlacAfterAStrayByte",                              "stray.flac",     flacAfterAStrayByte,                              notFlac },
        { "FlacAfterAnId3TagWithAFooter",                     "tagged.flac",    flacAfterAnId3TagWithAFooter,                     "" },
        { "FlacAfterAnId3TagMissingItsFooter",                "footless.flac",  flacAfterAnId3TagMissingItsFooter,                notFlac },
        { "FlacThatClaimsItsSoundAndHoldsHoursOfSilenceMore", "silence.flac",   flacThatClaimsItsSoundAndHoldsHoursOfSilenceMore, "" },
    };
    // clang-format on
}

} // namespace brolk::test
