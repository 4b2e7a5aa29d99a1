#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace halvorand
{

/**
    A WAV or AIFF file as its reader is to see it: a file of its format chunks and its audio
    chunk alone, written from what the walk read of them (head), then the audio chunk's body as
    it lies in the file (audio), then what the file had after it that the reader reads (tail:
    the pad byte of an odd-sized chunk, a format chunk that came after the audio).
*/
struct CanonicalSampleFile
{
    juce::MemoryBlock head;
    juce::Range<juce::int64> audio; // in the file
    juce::MemoryBlock tail;
};

/**
    What a sample file's chunks say before a reader is made for it, and what the reader is to
    see of them.

    JUCE 7.0.5's WAV and AIFF readers parse, while they are made, every chunk of metadata they
    know (cue points and their labels, loops, broadcast and XML descriptions, Apple loop tags),
    and believe the sizes written in the file: a label list that runs past the end walks for
    good without advancing, an instrument chunk that claims 4 GB is allocated at its claimed
    size, an XML description is parsed with entities and any depth, an Apple tag is read past
    its block. The instrument uses none of that metadata. So the file is walked here once, chunk
    by chunk as the reader walks it, and the reader then reads a canonical file written from the
    walk: the format chunks as the walk read them and the audio chunk, whose audio alone is read
    from the file, within the range the walk found. The reader never reads the file's chunk
    headers itself, so a file that changes after its walk (a sample editor saving in place, a
    sync tool, another user in the shared User folder) can change only audio bytes, and a read
    of them that the file no longer fills refuses the sample (SampleFileView).

    A chunk that claims to run past the end of the file is what an interrupted copy or
    download leaves. When the audio has been found whole before it, the file plays and the
    broken tail is not read; when the audio itself runs past the end, or the file ends before
    its audio, it is refused with that reason. An AIFF whose common chunk claims more frames
    than its sound chunk holds, or whose audio starts past the end of its sound chunk, is
    refused too, as is a file of more chunks than any sample holds (maximumSampleFileChunks).
    A WAV whose format is Ogg Vorbis is the Ogg decoder's to read, never JUCE's WAV reader's.
    FLAC metadata blocks come before the audio, from where the stream begins (flacStreamStart):
    one that runs past the end (where libFLAC would allocate a seek table of the size it
    claims) means the file is refused. Ogg pages carry their own lengths and hold the bytes
    they claim; an Ogg file is left to its decoder.
*/
struct SampleFileChunks
{
    /** Why the file may not be read; empty when it may. */
    juce::String refusal;

    /** A WAV (RIFF or RF64) or AIFF (AIFF or AIFC) file that may be read, as its reader is to
        see it; none for other files. */
    std::optional<CanonicalSampleFile> canonical;

    /** A WAV whose format tag says Ogg Vorbis: JUCE's WAV reader would hand the whole file to
        its Ogg Vorbis reader. It has no canonical file. */
    bool isOggVorbisInWav = false;
};

/**
    The most chunks that a WAV or AIFF sample file may have. A file carries one chunk for each
    kind of metadata that it holds: cue points, their labels, loops and regions are entries
    inside one chunk each, so the samples of recorders, editors and samplers carry from two to a
    few dozen chunks. A bound a hundred times that still ends the walk of a file made of tiny
    chunks within some thousands of headers, where a 100 MB file of one-byte chunks made JUCE's
    reader walk ten million.
*/
constexpr int maximumSampleFileChunks = 4096;

/** The chunks of the file in the stream (WAV, RF64, AIFF, AIFC or FLAC, told by its first
    bytes; anything else has nothing to say), walked once: the chunk headers are read through a
    buffer, and the walk keeps the stream's length as it was when the walk began. Any thread. */
SampleFileChunks examineSampleFileChunks (juce::InputStream& file);

/**
    The canonical file that a walk wrote, read as a stream: its head and tail from memory, its
    audio from the file, always as long as the walk found it. A read of the audio that the file
    no longer fills (it was cut or failed after its walk) reads zeros there and is noted:
    whatever was read of such a file is not the sample. Reads on the thread that reads the
    reader.
*/
class SampleFileView final : public juce::InputStream
{
public:
    SampleFileView (std::unique_ptr<juce::InputStream> file, CanonicalSampleFile canonical);

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    int read (void* destination, int maximumBytes) override;

    /** Whether a read of the audio came back short of the range the walk found. */
    bool audioCameBackShort() const noexcept { return cameBackShort; }

private:
    void readAudio (juce::int64 offset, char* destination, int count);

    const std::unique_ptr<juce::InputStream> file;
    const CanonicalSampleFile canonical;
    const juce::int64 length;
    juce::int64 position = 0;
    bool cameBackShort = false;
};

/** The refusals that examineSampleFileChunks gives, and that of a file cut after its walk. */
extern const char* const audioRunsPastTheEnd;
extern const char* const endsBeforeItsAudio;
extern const char* const holdsNoAudio;
extern const char* const claimsMoreAudioThanItHolds;
extern const char* const audioStartsPastItsChunk;
extern const char* const tooManyChunks;
extern const char* const cutWhileItWasRead;

} // namespace halvorand
