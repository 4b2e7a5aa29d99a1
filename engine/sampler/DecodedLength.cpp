#include "DecodedLength.h"

#include <cstring>

namespace halvorand
{
namespace
{
/** The FLAC stream as its reader sees it, with the total of frames in its STREAMINFO block read
    as 0, the total an encoder writes when it does not know the length. Reads through the
    stream given, which outlives it. */
class FlacWithoutItsTotal final : public juce::InputStream
{
public:
    FlacWithoutItsTotal (juce::InputStream& flac, juce::int64 totalPosition) noexcept
        : source (flac), total (totalPosition, totalPosition + 5) {}

    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    bool isExhausted() override { return source.isExhausted(); }
    juce::int64 getPosition() override { return source.getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source.setPosition (newPosition); }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const auto start = source.getPosition();
        const auto got = source.read (destBuffer, maxBytesToRead);
        auto* bytes = static_cast<juce::uint8*> (destBuffer);

        // The total is the low 4 bits of its first byte and the 4 bytes after it.
        for (auto position = juce::jmax (start, total.getStart()); position < juce::jmin (start + got, total.getEnd()); ++position)
            bytes[position - start] &= position == total.getStart() ? 0xf0 : 0x00;

        return got;
    }

private:
    juce::InputStream& source;
    const juce::Range<juce::int64> total;
};

/** Where the total of frames lies in a FLAC stream: in its first metadata block, STREAMINFO,
    after the "fLaC" marker and any ID3v2 tags before it (which libFLAC skips); -1 when the
    stream is not laid out so. */
juce::int64 flacTotalPosition (juce::InputStream& flac)
{
    juce::int64 position = 0;

    // A few tags at most; a file of nothing but tags is no FLAC.
    for (int tags = 0; tags <= 8; ++tags)
    {
        juce::uint8 header[10] {};

        if (! flac.setPosition (position) || flac.read (header, 10) != 10)
            return -1;

        if (std::memcmp (header, "fLaC", 4) == 0)
        {
            // STREAMINFO's header: its type (0) and its length, 34 bytes; the total begins 13
            // bytes into the block.
            const auto isStreamInfo = (header[4] & 0x7f) == 0 && header[5] == 0 && header[6] == 0 && header[7] == 34;
            return isStreamInfo ? position + 8 + 13 : -1;
        }

        if (std::memcmp (header, "ID3", 3) != 0 || ((header[6] | header[7] | header[8] | header[9]) & 0x80) != 0)
            return -1;

        // The tag's size in 7-bit bytes, after its 10-byte header, and a footer of 10 when flagged.
        const auto size = ((juce::int64) header[6] << 21) | ((juce::int64) header[7] << 14) | ((juce::int64) header[8] << 7) | header[9];
        position += 10 + size + ((header[5] & 0x10) != 0 ? 10 : 0);
    }

    return -1;
}

/** The reader's stream, noting when a read comes back empty: the reader asked for more where
    the file had ended. */
class EndWatch final : public juce::InputStream
{
public:
    explicit EndWatch (juce::InputStream& stream) noexcept : source (stream) {}

    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    bool isExhausted() override { return source.isExhausted(); }
    juce::int64 getPosition() override { return source.getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source.setPosition (newPosition); }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const auto got = source.read (destBuffer, maxBytesToRead);
        askedPastTheEnd = askedPastTheEnd || (got <= 0 && maxBytesToRead > 0);
        return got;
    }

    bool askedPastTheEnd = false;

private:
    juce::InputStream& source;
};

/** The frames up to the last that is not silent in any channel. */
int soundingLength (const juce::AudioBuffer<float>& frames, int length)
{
    for (auto end = length; end > 0; --end)
        for (int channel = 0; channel < frames.getNumChannels(); ++channel)
            if (frames.getSample (channel, end - 1) != 0.0f)
                return end;

    return 0;
}

/** JUCE's FLAC reader counts the frames it decodes when the total is 0. */
std::unique_ptr<juce::AudioFormatReader> flacReaderOfTheDecodedFrames (juce::AudioFormatReader& reader)
{
    const auto totalPosition = flacTotalPosition (*reader.input);

    if (totalPosition < 0 || ! reader.input->setPosition (0))
        return {};

    std::unique_ptr<juce::AudioFormatReader> decoded (
        juce::FlacAudioFormat().createReaderFor (new FlacWithoutItsTotal (*reader.input, totalPosition), true));

    if (decoded != nullptr)
        decoded->lengthInSamples = juce::jmin (decoded->lengthInSamples, reader.lengthInSamples);

    return decoded;
}

/** JUCE's Ogg Vorbis reader takes the granule position of the file's last page for the length,
    and decodes into a reservoir of 4096 frames from where it is asked to read, filling what
    the decoder no longer delivers with silence. Read piece by piece, in step with the
    reservoir, the decoder asks the stream for more past the file's end in the piece where the
    frames end, as it does in the last piece of an honest file; in an earlier piece the file
    claimed more than it holds, and its sound ends there (a silent end within that piece is
    taken for the fill, which is never longer than 4096 frames). */
std::unique_ptr<juce::AudioFormatReader> oggReaderOfTheDecodedFrames (juce::AudioFormatReader& reader)
{
    if (! reader.input->setPosition (0))
        return {};

    auto* watch = new EndWatch (*reader.input);
    std::unique_ptr<juce::AudioFormatReader> decoded (juce::OggVorbisAudioFormat().createReaderFor (watch, true));

    if (decoded == nullptr)
        return {};

    constexpr int reservoir = 4096;
    const auto claimed = juce::jmin (decoded->lengthInSamples, reader.lengthInSamples);
    juce::AudioBuffer<float> piece ((int) juce::jmin (2u, decoded->numChannels), reservoir);

    for (juce::int64 start = 0; start < claimed; start += reservoir)
    {
        const auto length = (int) juce::jmin ((juce::int64) reservoir, claimed - start);
        watch->askedPastTheEnd = false;

        if (! decoded->read (&piece, 0, length, start, true, true))
            return {};

        if (watch->askedPastTheEnd && start + reservoir < claimed)
        {
            decoded->lengthInSamples = start + soundingLength (piece, length);
            return decoded;
        }
    }

    decoded->lengthInSamples = claimed;
    return decoded;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> readerOfTheDecodedFrames (juce::AudioFormatReader& reader)
{
    if (reader.input == nullptr)
        return {};

    if (reader.getFormatName() == juce::FlacAudioFormat().getFormatName())
        return flacReaderOfTheDecodedFrames (reader);

    if (reader.getFormatName() == juce::OggVorbisAudioFormat().getFormatName())
        return oggReaderOfTheDecodedFrames (reader);

    return {};
}

} // namespace halvorand
