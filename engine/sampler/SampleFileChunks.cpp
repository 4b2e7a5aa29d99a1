#include "SampleFileChunks.h"
#include "FlacSampleFile.h"

#include <cstring>
#include <limits>

// The walk below follows JUCE's WAV and AIFF readers rule by rule (where they begin and stop,
// how they step from chunk to chunk, what they read of a format chunk), and writes the file
// that they then read from those rules: readers that walk otherwise could read something else
// of it than the walk meant, or stop elsewhere in the file than the walk did.
static_assert (JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 5,
               "The sample files' chunk walk follows JUCE 7.0.5's WAV and AIFF readers: compare the constructors of "
               "WavAudioFormatReader and AiffAudioFormatReader in this JUCE with WavRules and AiffRules, then change this check.");

namespace halvorand
{

const char* const audioRunsPastTheEnd = "The sample file is cut short: its audio runs past the end of the file.";
const char* const endsBeforeItsAudio = "The sample file is cut short: it ends before its audio.";
const char* const holdsNoAudio = "The sample file holds no audio.";
const char* const claimsMoreAudioThanItHolds = "The sample file is damaged: it claims more audio than its audio chunk holds.";
const char* const audioStartsPastItsChunk = "The sample file is damaged: its audio starts past the end of its audio chunk.";
const char* const tooManyChunks = "The sample file is made of more chunks than any sample has.";
const char* const cutWhileItWasRead = "The sample file was cut short while it was read.";

namespace
{
/** Reads the file at given positions through a buffer, so that a walk over many small chunks
    reads the file in a few pieces; a read that the file cannot fill fails. The file's size is
    what it was when the walk began. */
class FileBytes
{
public:
    explicit FileBytes (juce::InputStream& in) : size (juce::jmax ((juce::int64) 0, in.getTotalLength())), stream (in) {}

    bool read (juce::int64 position, void* destination, int count)
    {
        jassert (count <= (int) sizeof (buffer));

        if (position < 0 || count < 0 || count > size - position)
            return false;

        if (position < bufferStart || position + count > bufferStart + buffered)
            fill (position);

        if (position + count > bufferStart + buffered)
            return false;

        std::memcpy (destination, buffer + (position - bufferStart), (size_t) count);
        return true;
    }

    /** Whether the file holds that many bytes from the position on. */
    bool holds (juce::int64 position, juce::int64 count) const { return count <= size - position; }

    const juce::int64 size;

private:
    void fill (juce::int64 position)
    {
        bufferStart = position;
        buffered = 0;

        if (stream.setPosition (position))
            buffered = juce::jmax (0, stream.read (buffer, (int) juce::jmin ((juce::int64) sizeof (buffer), size - position)));
    }

    juce::InputStream& stream;
    char buffer[4096];
    juce::int64 bufferStart = 0;
    int buffered = 0;
};

bool is (const char* id, const char* name)
{
    return std::memcmp (id, name, 4) == 0;
}

/** Whether the ID is one of those in the list, written "bext|smpl|...". */
bool isOneOf (const char* id, const char* ids)
{
    for (;; ids += 5)
    {
        if (is (id, ids))
            return true;

        if (ids[4] != '|')
            return false;
    }
}

/** The file's header as its reader takes it: its form ("RIFF", "RF64", "AIFF" or "AIFC"),
    where its chunks begin and where they end. */
struct Form
{
    char type[4];
    juce::int64 firstChunk = 12, end = 0;

    /** RF64: the audio chunk's length from "ds64"; the reader takes it when it is positive. */
    juce::int64 rf64AudioLength = 0;
};

/** What the reader does after a format chunk. */
enum class AfterFormat
{
    goesOn,
    stops,
    handsTheFileToItsOggReader
};

/** What the walk has met, as the readers' rules ask about it. */
struct Found
{
    bool version = false, format = false, audio = false;
};

/**
    JUCE 7.0.5's WAV reader (WavAudioFormatReader's constructor), for RIFF and RF64. It walks
    the chunks after "WAVE" (after "ds64" in RF64) while the position lies before the end that
    the header gives and inside the file, and stops at a chunk that it does not know whose size
    is 0. The last audio chunk is the audio.
*/
struct WavRules
{
    static constexpr auto bigEndian = false;
    static constexpr auto formatId = "fmt ";
    static constexpr auto audioId = "data";

    /** The audio chunk's fields before its samples. */
    static constexpr auto audioFieldBytes = 0;

    /** The chunks that the reader parses as metadata: it walks past them whatever they hold. */
    static constexpr auto metadataIds = "bext|smpl|inst|INST|cue |axml|iXML|LIST|acid|Trkn";

    /** The bytes of a format chunk that the reader reads: its 16 bytes of fields, and those of
        WAVE_FORMAT_EXTENSIBLE (40) when the chunk's length holds them. */
    static int formatBytes (const char* format, juce::int64 length)
    {
        return juce::ByteOrder::littleEndianShort (format) == 0xfffe && length >= 40 ? 40 : 16;
    }

    /** The reader hands a file whose format tag says Ogg Vorbis to its Ogg Vorbis reader. */
    static AfterFormat afterFormat (const char* format, juce::int64)
    {
        const auto tag = juce::ByteOrder::littleEndianShort (format);
        const auto isOggVorbis = tag == 0x674f || tag == 0x6750 || tag == 0x6751 || tag == 0x676f || tag == 0x6770 || tag == 0x6771;
        return isOggVorbis ? AfterFormat::handsTheFileToItsOggReader : AfterFormat::goesOn;
    }

    /** A WAV claims no length of its own: its frames are those of its audio chunk. */
    static juce::int64 claimedAudioBytes (const char*) { return 0; }

    /** The samples begin with the audio chunk's body. */
    static juce::int64 samplesOffset (const char*) { return 0; }

    /** A WAV has no version chunk. */
    static bool isVersion (const char*) { return false; }
    static bool knowsVersion (const char*) { return true; }

    static bool stopsAtUnknownChunk (juce::int64 length, const Found&) { return length == 0; }
};

/**
    JUCE 7.0.5's AIFF reader (AiffAudioFormatReader's constructor), for AIFF and AIFC. It walks
    the chunks after the form type while the position lies before the end that the FORM header
    gives (a signed size), stops after a version or a common chunk that it cannot read, and at a
    chunk that it does not know once it has the version, the common chunk and the sound data.
*/
struct AiffRules
{
    static constexpr auto bigEndian = true;
    static constexpr auto formatId = "COMM";
    static constexpr auto audioId = "SSND";

    /** The sound chunk's offset of its samples (after these fields) and its block size. */
    static constexpr auto audioFieldBytes = 8;

    static constexpr auto metadataIds = "MARK|COMT|INST|basc|cate";

    /** The common chunk's 18 bytes of fields, and its compression type when it is longer. */
    static int formatBytes (const char*, juce::int64 length) { return length > 18 ? 22 : 18; }

    /** The reader stops at a rate it cannot read (from 2 Hz to below 2^30 Hz) and at a
        compression it does not know. */
    static AfterFormat afterFormat (const char* common, juce::int64 length)
    {
        const auto* rate = reinterpret_cast<const juce::uint8*> (common + 8);

        if (rate[0] != 0x40 || rate[1] > 0x1c)
            return AfterFormat::stops;

        return length <= 18 || isOneOf (common + 18, "NONE|twos|sowt|fl32|FL32") ? AfterFormat::goesOn : AfterFormat::stops;
    }

    /** The bytes of the frames that a common chunk claims, as the reader counts them: frames
        of (channels x bits) / 8 bytes, its fields widened from 16 bits with their sign and
        multiplied in 32. 0 when the reader takes none. */
    static juce::int64 claimedAudioBytes (const char* common)
    {
        const auto channels = (juce::uint32) (juce::int16) juce::ByteOrder::bigEndianShort (common);
        const auto frames = (juce::int32) juce::ByteOrder::bigEndianInt (common + 2);
        const auto bits = (juce::uint32) (juce::int16) juce::ByteOrder::bigEndianShort (common + 6);
        const auto bytesPerFrame = (int) ((channels * bits) >> 3);
        return frames > 0 && bytesPerFrame > 0 ? (juce::int64) frames * bytesPerFrame : 0;
    }

    static juce::int64 samplesOffset (const char* sound) { return (juce::int32) juce::ByteOrder::bigEndianInt (sound); }

    static bool isVersion (const char* id) { return is (id, "FVER"); }

    static bool knowsVersion (const char* version)
    {
        const auto v = juce::ByteOrder::bigEndianInt (version);
        return v == 0 || v == 0xa2805140;
    }

    static bool stopsAtUnknownChunk (juce::int64, const Found& found) { return found.version && found.format && found.audio; }
};

/** The canonical file, as the walk writes it: the format chunks in their order, and the last
    audio chunk's header and fields at its place among them. */
class CanonicalWriter
{
public:
    explicit CanonicalWriter (bool bigEndianSizes) : bigEndian (bigEndianSizes) {}

    void addFormat (const char* id, const char* fields, int count)
    {
        formats.write (id, 4);
        bigEndian ? formats.writeIntBigEndian (count) : formats.writeInt (count);
        formats.write (fields, (size_t) count);
    }

    void setAudio (const char* header, const char* fields, int fieldBytes, juce::Range<juce::int64> samples)
    {
        audioHeader.reset();
        audioHeader.write (header, 8);
        audioHeader.write (fields, (size_t) fieldBytes);
        audio = samples;
        formatsBeforeAudio = formats.getDataSize();
    }

    CanonicalSampleFile write (const Form& form) const
    {
        // The format chunks are of even lengths; the audio chunk's body is padded to one.
        const auto* all = static_cast<const char*> (formats.getData());
        const auto pad = (size_t) (audio.getLength() & 1);
        const auto chunksLength = (juce::int64) (formats.getDataSize() + audioHeader.getDataSize() + pad) + audio.getLength();

        juce::MemoryOutputStream head, tail;
        writeFormHeader (head, form, chunksLength);
        head.write (all, formatsBeforeAudio);
        head.write (audioHeader.getData(), audioHeader.getDataSize());
        tail.writeRepeatedByte (0, pad);
        tail.write (all + formatsBeforeAudio, formats.getDataSize() - formatsBeforeAudio);
        return { head.getMemoryBlock(), audio, tail.getMemoryBlock() };
    }

private:
    /** The form's header with a size that covers the chunks: a RIFF's in 32 bits, an RF64's in
        "ds64" with the audio chunk's length the file gave, an AIFF's in 31 (the reader reads it
        signed), and an AIFC's with the version chunk that its specification asks for. */
    static void writeFormHeader (juce::MemoryOutputStream& out, const Form& form, juce::int64 chunksLength)
    {
        if (is (form.type, "RIFF"))
        {
            out.write ("RIFF", 4);
            out.writeInt ((int) (juce::uint32) juce::jmin (4 + chunksLength, (juce::int64) std::numeric_limits<juce::uint32>::max()));
            out.write ("WAVE", 4);
        }
        else if (is (form.type, "RF64"))
        {
            out.write ("RF64", 4);
            out.writeInt (-1);
            out.write ("WAVE", 4);
            out.write ("ds64", 4);
            out.writeInt (28);
            out.writeInt64 (4 + 36 + chunksLength);
            out.writeInt64 (form.rf64AudioLength);
            out.writeInt64 (0); // frames: the reader takes them from the audio
            out.writeInt (0);   // no table
        }
        else
        {
            const auto aifc = is (form.type, "AIFC");
            out.write ("FORM", 4);
            out.writeIntBigEndian ((int) juce::jmin (4 + (aifc ? 12 : 0) + chunksLength, (juce::int64) std::numeric_limits<juce::int32>::max()));
            out.write (form.type, 4);

            if (aifc)
            {
                out.write ("FVER", 4);
                out.writeIntBigEndian (4);
                out.writeIntBigEndian ((int) 0xa2805140);
            }
        }
    }

    const bool bigEndian;
    juce::MemoryOutputStream formats, audioHeader;
    size_t formatsBeforeAudio = 0;
    juce::Range<juce::int64> audio;
};

SampleFileChunks refused (const char* reason)
{
    SampleFileChunks result;
    result.refusal = reason;
    return result;
}

/**
    The one walk over a WAV or AIFF file's chunks, by the rules of its reader: each chunk at its
    header's position plus 8 and its length, the next at the following even position (the WAV
    reader steps over the pad byte of an odd length, the AIFF reader rounds the end up, and from
    the even position where every walk begins these are one rule). It writes the canonical file
    as it goes, and reads at most maximumSampleFileChunks headers.

    A chunk that the file does not hold whole is the end of an interrupted copy: the file is
    refused when it is the audio chunk or comes before it, and read as ending there after it.
*/
template <typename Rules>
SampleFileChunks walk (FileBytes& file, const Form& form)
{
    CanonicalWriter canonical (Rules::bigEndian);
    Found found;
    juce::int64 claimedBytes = 0, audioBytes = 0;
    auto stopped = false;

    for (auto position = form.firstChunk, chunks = (juce::int64) 0; position < form.end && position < file.size && ! stopped; ++chunks)
    {
        if (chunks == maximumSampleFileChunks)
            return refused (tooManyChunks);

        char header[8] {};
        const auto whole = file.read (position, header, 8);
        const auto isAudio = whole && is (header, Rules::audioId);
        const auto size = Rules::bigEndian ? juce::ByteOrder::bigEndianInt (header + 4) : juce::ByteOrder::littleEndianInt (header + 4);
        const auto length = isAudio && form.rf64AudioLength > 0 ? form.rf64AudioLength : (juce::int64) size;
        const auto body = position + 8;

        // A header cut short at the very end (the reader finds no chunk in it), or a body.
        if (! whole || ! file.holds (body, length))
        {
            if (isAudio)
                return refused (audioRunsPastTheEnd);

            if (! found.audio)
                return refused (endsBeforeItsAudio);

            break;
        }

        if (isAudio)
        {
            // The samples begin after the chunk's fields, and as far after them as an AIFF's
            // offset says: inside the chunk.
            char fields[8] {};
            const auto samplesStart = length >= Rules::audioFieldBytes && file.read (body, fields, Rules::audioFieldBytes)
                                          ? Rules::audioFieldBytes + Rules::samplesOffset (fields)
                                          : -1;

            if (samplesStart < Rules::audioFieldBytes || samplesStart > length)
                return refused (audioStartsPastItsChunk);

            canonical.setAudio (header, fields, Rules::audioFieldBytes, { body + Rules::audioFieldBytes, body + length });
            audioBytes = length - samplesStart;
            found.audio = true;
        }
        else if (is (header, Rules::formatId))
        {
            // The file's bytes from the body on, as many as the reader may read of them: past the
            // chunk's end when the chunk is shorter than its fields.
            char format[40] {};
            file.read (body, format, (int) juce::jmin ((juce::int64) sizeof (format), file.size - body));
            const auto count = Rules::formatBytes (format, length);

            if (! file.holds (body, count))
            {
                if (! found.audio)
                    return refused (endsBeforeItsAudio);

                break;
            }

            canonical.addFormat (Rules::formatId, format, count);
            claimedBytes = Rules::claimedAudioBytes (format);
            found.format = true;

            const auto after = Rules::afterFormat (format, length);

            if (after == AfterFormat::handsTheFileToItsOggReader)
            {
                SampleFileChunks result;
                result.isOggVorbisInWav = true;
                return result;
            }

            stopped = after == AfterFormat::stops;
        }
        else if (Rules::isVersion (header))
        {
            char version[4] {};
            file.read (body, version, 4);
            found.version = true;
            stopped = ! Rules::knowsVersion (version);
        }
        else if (! isOneOf (header, Rules::metadataIds))
        {
            stopped = Rules::stopsAtUnknownChunk (length, found);
        }

        // The reader reads the frames that the format claims from the last audio chunk.
        if (found.audio && claimedBytes > audioBytes)
            return refused (claimsMoreAudioThanItHolds);

        position = body + length + (length & 1);
    }

    // Without audio: the form claims more than the file holds and the file ended before its
    // audio, or the reader finds none.
    if (! found.audio)
        return refused (! stopped && form.end > file.size ? endsBeforeItsAudio : holdsNoAudio);

    SampleFileChunks result;
    result.canonical = canonical.write (form);
    return result;
}

/** RIFF and RF64: the chunks after "WAVE", or after "ds64" in RF64, up to the end that the
    RIFF header or "ds64" gives. */
SampleFileChunks examineWav (FileBytes& file, const char* header)
{
    Form form;
    std::memcpy (form.type, header, 4);
    form.end = 8 + (juce::int64) juce::ByteOrder::littleEndianInt (header + 4);

    if (is (header, "RF64"))
    {
        char ds64[8 + 16];
        form.end = 0; // the reader walks nothing without "ds64"

        if (file.read (12, ds64, 8) && is (ds64, "ds64") && juce::ByteOrder::littleEndianInt (ds64 + 4) >= 28)
        {
            const auto length = (juce::int64) juce::ByteOrder::littleEndianInt (ds64 + 4);

            if (! file.holds (20, length) || ! file.read (20, ds64 + 8, 16))
            {
                SampleFileChunks result;
                result.refusal = endsBeforeItsAudio;
                return result;
            }

            // As the reader computes it, in unsigned 64 bits; a negative size is an end far away.
            const auto riffSize = (juce::int64) juce::ByteOrder::littleEndianInt64 (ds64 + 8);
            form.end = riffSize >= 0 && riffSize < std::numeric_limits<juce::int64>::max() - 8 ? riffSize + 8 : std::numeric_limits<juce::int64>::max();
            form.rf64AudioLength = (juce::int64) juce::ByteOrder::littleEndianInt64 (ds64 + 16);
            form.firstChunk = 20 + length + (length & 1);
        }
    }

    return walk<WavRules> (file, form);
}

/** AIFF and AIFC: the chunks after the form type, up to the end that the FORM header gives. */
SampleFileChunks examineAiff (FileBytes& file, const char* header)
{
    if (! is (header + 8, "AIFF") && ! is (header + 8, "AIFC"))
        return {};

    Form form;
    std::memcpy (form.type, header + 8, 4);
    form.end = 8 + (juce::int64) (juce::int32) juce::ByteOrder::bigEndianInt (header + 4);
    return walk<AiffRules> (file, form);
}

/**
    FLAC, walked as its decoder reads it: from where the stream begins (flacStreamStart: past
    any ID3v2 tags, "fLaC"), metadata blocks (a header of 4 bytes: a last-block flag, a type and
    a 24-bit size) up to the one flagged last; the audio frames follow. libFLAC allocates a seek
    table at the size its block claims (up to 22 MiB) and skips other blocks by reading them. A
    file without "fLaC" there has nothing to say here (a FLAC file so laid out is refused by its
    decoder).
*/
SampleFileChunks examineFlac (FileBytes& file, juce::int64 streamStart)
{
    SampleFileChunks result;
    auto position = streamStart;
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
} // namespace

SampleFileChunks examineSampleFileChunks (juce::InputStream& stream)
{
    FileBytes file (stream);
    char header[12];

    if (! file.read (0, header, 12))
        return examineFlac (file, flacStreamStart (stream));

    if (is (header, "RIFF") || is (header, "RF64"))
        return is (header + 8, "WAVE") ? examineWav (file, header) : SampleFileChunks();

    if (is (header, "FORM"))
        return examineAiff (file, header);

    return examineFlac (file, flacStreamStart (stream));
}

//==============================================================================
SampleFileView::SampleFileView (std::unique_ptr<juce::InputStream> source, CanonicalSampleFile walked)
    : file (std::move (source)), canonical (std::move (walked)),
      length ((juce::int64) canonical.head.getSize() + canonical.audio.getLength() + (juce::int64) canonical.tail.getSize())
{
}

bool SampleFileView::setPosition (juce::int64 newPosition)
{
    position = juce::jlimit ((juce::int64) 0, length, newPosition);
    return true;
}

int SampleFileView::read (void* destination, int maximumBytes)
{
    auto* out = static_cast<char*> (destination);
    const auto count = (int) juce::jlimit ((juce::int64) 0, (juce::int64) juce::jmax (0, maximumBytes), length - position);
    const auto headEnd = (juce::int64) canonical.head.getSize();
    const auto audioEnd = headEnd + canonical.audio.getLength();

    for (int done = 0; done < count;)
    {
        const auto at = position + done;
        const auto left = (juce::int64) (count - done);
        int piece;

        if (at < headEnd)
        {
            piece = (int) juce::jmin (left, headEnd - at);
            std::memcpy (out + done, canonical.head.begin() + at, (size_t) piece);
        }
        else if (at < audioEnd)
        {
            piece = (int) juce::jmin (left, audioEnd - at);
            readAudio (at - headEnd, out + done, piece);
        }
        else
        {
            piece = (int) left;
            std::memcpy (out + done, canonical.tail.begin() + (at - audioEnd), (size_t) piece);
        }

        done += piece;
    }

    position += count;
    return count;
}

void SampleFileView::readAudio (juce::int64 offset, char* destination, int count)
{
    const auto got = file->setPosition (canonical.audio.getStart() + offset) ? juce::jmax (0, file->read (destination, count)) : 0;

    if (got < count)
    {
        std::memset (destination + got, 0, (size_t) (count - got));
        cameBackShort = true;
    }
}

} // namespace halvorand
