#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <initializer_list>

// Ogg Vorbis and FLAC files made with the codec libraries themselves, which write what JUCE's
// writers do not (a chain of streams, a seek table, any block size) and the same bytes every
// time (JUCE's Ogg writer takes a random serial number). The fuzz seeds are made with them, and
// the tests of the fuzzer's checksum repair change their files. Each returns an empty block when
// the library refuses the settings.
namespace brolk::fuzz
{

/** An Ogg Vorbis file of the streams given, one after the other (a chained file when there are
    several), with serial numbers 1, 2, ... and a title each, at a quality from -0.1 to 1. The
    audio pages hold about a kilobyte each (an encoder's are four), so that even a short file has
    several. */
juce::MemoryBlock oggVorbisFile (std::initializer_list<juce::AudioBuffer<float>> streams, long sampleRate, float quality);

/** A FLAC file of the samples given (clipped to -1..1) at libFLAC's compression level 5 with the
    block size given; with a seek table of a point every block, a comment and padding when asked,
    which the encoder fills in at the end through a seek back, as it does in a file. */
juce::MemoryBlock flacFile (const juce::AudioBuffer<float>& content, unsigned int sampleRate, unsigned int bitsPerSample, unsigned int blockSize,
                            bool withSeekTable = false);

/** An ID3v2 tag with a title and an artist, as taggers put one before a FLAC file: version 3,
    or version 4 with a footer after it. */
juce::MemoryBlock id3v2Tag (int version, bool withFooter);

} // namespace brolk::fuzz
