#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace halvorand
{

/** An audio file's samples as read, with the rate they were recorded at. */
struct SampleFile
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
};

/**
    What the instrument may hold of one sample: the file as read, the sample at the engine's
    rate and its rendering, with room for the rendering that replaces it (heldSampleBytes).
    A longer sample is refused with a reason rather than left to exhaust the machine's memory
    (on Linux the out-of-memory killer ends the host, there is no exception to catch).
*/
constexpr juce::int64 maximumHeldSampleBytes = (juce::int64) 512 * 1024 * 1024;

/** The bytes held for a file of that many frames and channels (the first two are kept) at
    the engine's rate: the file as read, the full sample at the engine rate, the current
    rendering and the one that replaces it. */
juce::int64 heldSampleBytes (juce::int64 frames, int channels, double fileSampleRate, double engineSampleRate);

/** The refusal for a sample whose held copies would pass maximumHeldSampleBytes; empty when
    they would not. */
juce::String tooLongRefusal (juce::int64 frames, int channels, double fileSampleRate, double engineSampleRate);

/** The refusal of a file that holds no audio the instrument can play. */
extern const char* const unreadableSample;

/** The most channels a sample file may have (the instrument keeps the first two). JUCE's WAV
    and AIFF readers read the data in pieces of 5760 bytes, each a whole number of frames: a
    frame wider than that (1441 channels of 32 bits) fits none, and the read goes round for good
    without advancing. No recording that a sample is cut from has more than a few dozen channels
    (a seventh-order ambisonic one has 64); 256 channels of at most 32 bits make a frame of 1 KiB. */
constexpr int maximumSampleChannels = 256;

/** Samples as loud as this (+24 dBFS) are the most the engine plays of any file: a
    floating-point file can carry NaN, infinities or huge values, which would poison every stage
    after the voices. Those samples are set to 0 (not finite) or clamped, as the file is read and
    again at the engine's rate (resampleToRate), where a resampler rings above a clamped peak. */
constexpr float largestSampleMagnitude = 16.0f;

/**
    Reads a whole audio file (WAV, AIFF, FLAC, Ogg Vorbis; see getSampleFileExtensions). The
    file is opened once and read through what was opened (openSampleFile: a file below the
    shared samples folders only when no link leads it out of them). Anything that cannot be
    played is refused with an empty result and a short reason: not a regular file once opened
    (a FIFO or a device would block or never end), a link out of the shared samples folders, a
    WAV or AIFF whose chunks do not hold its audio whole, claim more than it holds or are more
    than any sample has (the readers read a canonical file written from one walk of its chunks:
    see SampleFileChunks.h), one cut short while it was read, no reader, no channels or more
    than maximumSampleChannels, WAV or AIFF samples of fewer than 8 or more than 32 bits, no
    frames, no valid rate, more frames than a buffer can index, copies that would pass
    maximumHeldSampleBytes at the engine rate (0: at the file's own rate), uncompressed data
    that the file is too short to hold, or a read that failed (an I/O error, which every reader
    would take for the file's end: see VDQ::RegularFileInputStream). FLAC and Ogg Vorbis files
    (told by their extensions; a WAV whose format is Ogg Vorbis too) are decoded by their
    codecs, once, front to back, and refused as decodeFlacFile and decodeOggVorbisFile say. Only
    the first two channels are kept; samples that are not finite become 0 and larger ones are
    clamped to largestSampleMagnitude.
*/
std::optional<SampleFile> readSampleFile (const juce::File& file, double engineSampleRate, juce::String& refusal);
std::optional<SampleFile> readSampleFile (const juce::File& file);

/** The extensions of the files that readSampleFile reads, without dots and separated by
    semicolons ("wav;bwf;aiff;aif;flac;ogg"; on Windows the Windows Media formats' too), as
    juce::File::hasFileExtension takes them (it ignores case). The one list of sample files:
    the path resolvers, the selector's arrows and file chooser and the waveform views' drop
    target take what it names and nothing else. Any thread. */
juce::String getSampleFileExtensions();

/**
    The file's samples at the engine's rate as two channels (a mono file on both): what the
    engine plays, within largestSampleMagnitude. The whole sample is kept: its length scales
    with the ratio of the rates. Empty when the file's samples or the rate cannot give a
    playable buffer.
*/
juce::AudioBuffer<float> resampleToRate (const SampleFile& file, double engineSampleRate);

} // namespace halvorand
