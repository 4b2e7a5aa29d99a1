#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// WAV and AIFF files written byte by byte, so that a test can state in a header what JUCE's
// writers never write: thousands of channels, or samples wider than 32 bits.
namespace brolk::test
{

struct SampleFileLayout
{
    enum class Container
    {
        wav,
        aiff,
        aifc // with a version chunk and a compression type: "NONE", "sowt" or "fl32"
    };

    Container container = Container::wav;
    int channels = 2;
    int bitsPerSample = 16;
    bool floatingPoint = false; // IEEE floats of 32 bits (an AIFC's "fl32"; not in an AIFF)
    bool littleEndian = false;  // AIFC: "sowt"
};

/** Writes the content's frames in the layout given, at the rate given: channel c of the file
    carries channel c of the content (its last channel for the channels beyond). Integers of 8,
    16, 24 and 32 bits and floats of 32 carry the values; samples of any other size are written
    as zero bytes, (channels x bits) / 8 of them to a frame, as the readers count them. */
juce::File writeSampleFile (const juce::File& file, const SampleFileLayout& layout, const juce::AudioBuffer<float>& content,
                            double sampleRate);

/** A file that the instrument is given by the user (a restored project, the editor's chooser
    or arrows): what it plays, or why it refuses it. */
struct ChannelCountCase
{
    const char* name;
    const char* fileName;
    SampleFileLayout layout;
    const char* refusal; // empty: the file plays
};

/** Files of one to a few channels, which play, and files whose frames are wider than the 5760
    bytes that JUCE 7.0.5's WAV and AIFF readers read at a time, which are refused. */
std::vector<ChannelCountCase> channelCountCases();

/** The case's file in the folder given: the 808 (read from the file given) declared at twice
    its rate, so that it plays an octave up and a note tells it from the 808 itself. A file that
    is refused holds one frame of it, a few kilobytes. */
juce::File writeChannelCountFile (const ChannelCountCase& c, const juce::File& the808, const juce::File& folder);

/** A file that carries chunks besides its format and audio (cue points and their labels, an
    instrument, an XML description), whole, or cut short as an interrupted copy or download
    leaves it, or claiming more than it holds. */
struct ChunkCase
{
    const char* name;
    const char* fileName;
    juce::MemoryBlock (*bytes) (const juce::AudioBuffer<float>& content, double sampleRate);
    const char* refusal; // empty: the file plays
};

/** WAV and AIFF files whose chunks JUCE 7.0.5's readers parse while they are made: those that
    the readers walked for good, allocated at a size that a chunk merely claims, or parsed to a
    stack overflow, beside whole ones that play. */
std::vector<ChunkCase> chunkCases();

/** The case's file in the folder given, from the 808 (read from the file given) declared at
    twice its rate, as writeChannelCountFile writes it: a file that plays plays it an octave up. */
juce::File writeChunkCaseFile (const ChunkCase& c, const juce::File& the808, const juce::File& folder);

/** A file whose copy stopped right after its audio, to which a tool that resumes the copy in
    place (a sync tool, a sample editor saving) appends what came after it: the header of the
    RIFF or FORM counts the chunks that are still to come. It plays as it is. */
struct AppendedTail
{
    const char* name;
    const char* fileName;
    juce::MemoryBlock (*bytes) (const juce::AudioBuffer<float>& content, double sampleRate);
    juce::MemoryBlock (*tail)();
};

/** A list of cue labels (whose size says 1000 bytes and whose first label ends the file, as
    JUCE 7.0.5's WAV reader then walks for good), and instrument chunks that claim 4 GB (which
    its WAV and AIFF readers allocate), each appended to a file that ends after its audio; and
    the list appended to a WAV with 2000 small chunks of padding after its audio, which takes
    a walk long enough for another program to append the list while the file is walked. */
std::vector<AppendedTail> appendedTails();

/** The file of the case before its tail, from the 808 (read from the file given) declared at
    twice its rate, in the folder given. */
juce::File writeAppendedTailFile (const AppendedTail& c, const juce::File& the808, const juce::File& folder);

} // namespace brolk::test
