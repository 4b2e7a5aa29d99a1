#include "SampleFileChunks.h"
#include "FlacSampleFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace halvorand
{

const char* const audioRunsPastTheEnd = "The sample file is cut short: its audio runs past the end of the file.";
const char* const endsBeforeItsAudio = "The sample file is cut short: it ends before its audio.";

namespace
{
/** Reads the file at given positions; a read that the file cannot fill fails. */
class FileBytes
{
public:
    explicit FileBytes (juce::InputStream& in) : stream (in), size (juce::jmax ((juce::int64) 0, in.getTotalLength())) {}

    bool read (juce::int64 position, void* destination, int count)
    {
        return position >= 0 && count <= size - position && stream.setPosition (position) && stream.read (destination, count) == count;
    }

    /** Whether the file holds that many bytes from the position on. */
    bool holds (juce::int64 position, juce::int64 count) const { return count <= size - position; }

    juce::InputStream& stream;
    const juce::int64 size;
};

bool is (const char* id, const char* name)
{
    return std::memcmp (id, name, 4) == 0;
}

bool isOneOf (const char* id, std::initializer_list<const char*> names)
{
    return std::any_of (names.begin(), names.end(), [id] (const char* name) { return is (id, name); });
}

/** The chunks that JUCE's WAV reader parses for metadata (juce_WavAudioFormat.cpp). */
bool isWavMetadata (const char* id)
{
    return isOneOf (id, { "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" });
}

/** The chunks that JUCE's AIFF reader parses for metadata (juce_AiffAudioFormat.cpp). */
bool isAiffMetadata (const char* id)
{
    return isOneOf (id, { "MARK", "COMT", "INST", "basc", "cate" });
}

juce::uint32 littleEndian32 (const char* bytes)
{
    return juce::ByteOrder::littleEndianInt (bytes);
}

juce::uint32 bigEndian32 (const char* bytes)
{
    return juce::ByteOrder::bigEndianInt (bytes);
}

/** The WAV format tags for which JUCE's WAV reader hands the file to its Ogg Vorbis reader. */
bool isOggVorbisInWav (juce::uint16 formatTag)
{
    return formatTag == 0x674f || formatTag == 0x6750 || formatTag == 0x6751 || formatTag == 0x676f || formatTag == 0x6770 || formatTag == 0x6771;
}

/** Where a walk over a chunk that the file does not hold whole ends: the audio was found
    before it (the broken tail is stepped over; a chunk of metadata is hidden, so that it is not
    parsed), or the file ends before its audio. */
void brokenChunk (SampleFileChunks& result, bool audioFound, bool isMetadata, juce::int64 position)
{
    if (! audioFound)
        result.refusal = endsBeforeItsAudio;
    else if (isMetadata)
        result.hiddenIds.push_back (position);
}

/**
    RIFF and RF64, walked as JUCE 7.0.5's WAV reader walks them: from the first chunk after
    "WAVE" (after "ds64" in RF64) while the position lies before the end that the RIFF header
    gives and inside the file, each chunk at its header's position plus 8, its size and a pad
    byte when the size is odd (in RF64 the data chunk's size is the one in "ds64" when that is
    positive). The reader stops at an unknown chunk of size 0, and hands a file whose format is
    Ogg Vorbis to its Ogg reader. A missing pad byte at the very end does not matter.
*/
SampleFileChunks examineWav (FileBytes& file, const char* header)
{
    SampleFileChunks result;
    const auto rf64 = is (header, "RF64");
    auto end = 8 + (juce::int64) littleEndian32 (header + 4);
    juce::int64 position = 12;
    juce::int64 rf64DataLength = 0;

    if (rf64)
    {
        char ds64[8 + 16];

        if (! file.read (12, ds64, 8) || ! is (ds64, "ds64"))
            return result; // the reader walks nothing

        const auto length = (juce::int64) littleEndian32 (ds64 + 4);

        if (length < 28)
            return result;

        if (! file.holds (20, length) || ! file.read (20, ds64 + 8, 16))
        {
            result.refusal = endsBeforeItsAudio;
            return result;
        }

        // As the reader computes it, in unsigned 64 bits; a negative size is an end far away.
        const auto riffSize = (juce::int64) juce::ByteOrder::littleEndianInt64 (ds64 + 8);
        end = riffSize >= 0 && riffSize < std::numeric_limits<juce::int64>::max() - 8 ? riffSize + 8 : std::numeric_limits<juce::int64>::max();
        rf64DataLength = (juce::int64) juce::ByteOrder::littleEndianInt64 (ds64 + 16);
        position = 20 + length + (length & 1);
    }

    auto formatFound = false, audioFound = false;

    while (position < end && position < file.size)
    {
        char chunk[8];

        if (! file.read (position, chunk, 8))
        {
            // A header cut short at the very end: the reader finds no chunk in it.
            brokenChunk (result, audioFound, false, position);
            return result;
        }

        const auto length = (juce::int64) littleEndian32 (chunk + 4);
        const auto isData = is (chunk, "data");
        const auto contentLength = isData && rf64 && rf64DataLength > 0 ? rf64DataLength : length;
        const auto bodyStart = position + 8;

        if (! file.holds (bodyStart, contentLength))
        {
            if (isData)
                result.refusal = audioRunsPastTheEnd;
            else
                brokenChunk (result, audioFound, isWavMetadata (chunk), position);

            return result;
        }

        if (isData)
        {
            audioFound = formatFound;
        }
        else if (is (chunk, "fmt "))
        {
            formatFound = true;
            char formatTag[2] {};

            if (file.read (bodyStart, formatTag, 2) && isOggVorbisInWav (juce::ByteOrder::littleEndianShort (formatTag)))
                return result;
        }
        else if (isWavMetadata (chunk))
        {
            // Unknown, a chunk of size 0 would end the reader's walk; with nothing in it, its
            // parser has nothing to believe.
            if (length > 0)
                result.hiddenIds.push_back (position);
        }
        else if (length == 0)
        {
            return result; // the reader stops at an unknown chunk of size 0
        }

        position = bodyStart + contentLength + (contentLength & 1);
    }

    // The RIFF chunk itself claims more than the file holds, and no audio came before its end.
    if (! audioFound && end > file.size)
        result.refusal = endsBeforeItsAudio;

    return result;
}

/**
    AIFF and AIFC, walked as JUCE 7.0.5's AIFF reader walks them: from the first chunk after the
    form type while the position lies before the end that the FORM header gives (a signed size),
    each chunk at its header's position plus 8 and its size, rounded up to an even position. The
    reader stops at a version it does not know, and at an unknown chunk once it has the version,
    the common chunk and the sound data.
*/
SampleFileChunks examineAiff (FileBytes& file, const char* header)
{
    SampleFileChunks result;

    if (! is (header + 8, "AIFF") && ! is (header + 8, "AIFC"))
        return result;

    const auto end = 8 + (juce::int64) (juce::int32) bigEndian32 (header + 4);
    juce::int64 position = 12;
    auto versionFound = false, commonFound = false, dataFound = false, audioFound = false;

    while (position < end && position < file.size)
    {
        char chunk[8];

        if (! file.read (position, chunk, 8))
        {
            brokenChunk (result, audioFound, false, position);
            return result;
        }

        const auto length = (juce::int64) bigEndian32 (chunk + 4);
        const auto isData = is (chunk, "SSND");
        const auto bodyStart = position + 8;

        if (! file.holds (bodyStart, length))
        {
            if (isData)
                result.refusal = audioRunsPastTheEnd;
            else
                brokenChunk (result, audioFound, isAiffMetadata (chunk), position);

            return result;
        }

        if (isData)
        {
            dataFound = true;
            audioFound = commonFound;
        }
        else if (is (chunk, "FVER"))
        {
            versionFound = true;
            char version[4] {};
            file.read (bodyStart, version, 4);

            if (const auto v = bigEndian32 (version); v != 0 && v != 0xa2805140)
                return result;
        }
        else if (is (chunk, "COMM"))
        {
            commonFound = true;
        }
        else if (isAiffMetadata (chunk))
        {
            result.hiddenIds.push_back (position);
        }
        else if (versionFound && commonFound && dataFound)
        {
            return result;
        }

        position = bodyStart + length;
        position += position & 1;
    }

    if (! audioFound && end > file.size)
        result.refusal = endsBeforeItsAudio;

    return result;
}

/**
    FLAC, walked as its decoder reads it: from where the stream begins (flacStreamStart: past
    any ID3v2 tags, "fLaC"), metadata blocks (a header of 4 bytes: a last-block flag, a type and
    a 24-bit size) up to the one flagged last; the audio frames follow. libFLAC allocates a seek
    table at the size its block claims (up to 22 MiB) and skips other blocks by reading them. A
    file without "fLaC" there has nothing to say here (a FLAC file so laid out is refused by its
    decoder).
*/
SampleFileChunks examineFlac (FileBytes& file)
{
    SampleFileChunks result;
    auto position = flacStreamStart (file.stream);
    char bytes[4];

    if (position < 0)
        return result;

    for (position += 4;;)
    {
        if (! file.read (position, bytes, 4))
        {
            result.refusal = endsBeforeItsAudio;
            return result;
        }

        const auto length = (juce::int64) (((juce::uint8) bytes[1] << 16) | ((juce::uint8) bytes[2] << 8) | (juce::uint8) bytes[3]);

        if (! file.holds (position + 4, length))
        {
            result.refusal = endsBeforeItsAudio;
            return result;
        }

        position += 4 + length;

        if ((bytes[0] & 0x80) != 0)
            return result;
    }
}

/** The file, with the chunk IDs at the positions given reading "JUNK". */
class HiddenChunksInputStream final : public juce::InputStream
{
public:
    HiddenChunksInputStream (std::unique_ptr<juce::InputStream> s, std::vector<juce::int64> ids)
        : source (std::move (s)), hiddenIds (std::move (ids)) {}

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

    int read (void* destination, int maximumBytes) override
    {
        const auto start = source->getPosition();
        const auto got = source->read (destination, maximumBytes);
        auto* bytes = static_cast<char*> (destination);

        // The IDs that overlap what was read.
        for (auto id = std::lower_bound (hiddenIds.begin(), hiddenIds.end(), start - 3); id != hiddenIds.end() && *id < start + got; ++id)
            for (int i = 0; i < 4; ++i)
                if (const auto at = *id + i - start; at >= 0 && at < got)
                    bytes[at] = "JUNK"[i];

        return got;
    }

private:
    const std::unique_ptr<juce::InputStream> source;
    const std::vector<juce::int64> hiddenIds;
};
} // namespace

SampleFileChunks examineSampleFileChunks (juce::InputStream& stream)
{
    FileBytes file (stream);
    char header[12];

    if (! file.read (0, header, 12))
        return examineFlac (file);

    if (is (header, "RIFF") || is (header, "RF64"))
        return is (header + 8, "WAVE") ? examineWav (file, header) : SampleFileChunks();

    if (is (header, "FORM"))
        return examineAiff (file, header);

    return examineFlac (file);
}

std::unique_ptr<juce::InputStream> hideChunks (std::unique_ptr<juce::InputStream> source, std::vector<juce::int64> hiddenIds)
{
    if (hiddenIds.empty() || source == nullptr)
        return source;

    return std::make_unique<HiddenChunksInputStream> (std::move (source), std::move (hiddenIds));
}

} // namespace halvorand
