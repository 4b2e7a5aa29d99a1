#pragma once

#include "RawSampleFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// FLAC and Ogg Vorbis files made in memory with JUCE's writers, and the changes a test makes to
// them byte by byte: a stray byte or an ID3 tag before a FLAC stream, a claim, frames appended,
// a byte of an Ogg setup header changed with its page's checksum made right again, streams
// chained.
namespace brolk::test
{

/** The content as JUCE's FLAC writer writes it, in samples of 16 bits. */
juce::MemoryBlock flacOf (const juce::AudioBuffer<float>& content, double sampleRate);

/** The content as JUCE's Ogg Vorbis writer writes it, at its lowest quality. Each file is one
    logical stream with a serial number of its own (JUCE picks it at random). */
juce::MemoryBlock oggVorbisOf (const juce::AudioBuffer<float>& content, double sampleRate);

/** A chained Ogg file: the streams one after another, as `cat first.ogg second.ogg` makes it. */
juce::MemoryBlock chained (const juce::MemoryBlock& first, const juce::MemoryBlock& second);

/** Where the third header of an Ogg Vorbis file's first stream, the setup header, lies: from its
    packet type and "vorbis" to the end of the header pages. Empty when there is none. */
juce::Range<juce::int64> oggSetupHeader (const juce::MemoryBlock& ogg);

/** The Ogg file with the byte at index (counted from the setup header's start) set to the value
    given, and the checksum of the page that holds it made right again (Ogg's CRC-32: polynomial
    0x04c11db7, most significant bit first, over the page with its checksum field zeroed), so
    that the page reaches the decoder. */
juce::MemoryBlock withSetupHeaderByte (const juce::MemoryBlock& ogg, int index, juce::uint8 value);

/** Sets the frames that the last page of an Ogg file claims (its granule position), with the
    page's checksum to match. False when the file does not end with a whole page. */
bool claimOggFrames (juce::MemoryBlock& ogg, juce::uint64 frames);

/** Sets the frames that a FLAC stream's STREAMINFO claims (0: none, as an encoder that
    streamed writes). False when "fLaC" and STREAMINFO are not at the start. */
bool claimFlacFrames (juce::MemoryBlock& flac, juce::uint64 frames);

/** Appends `count` frames of silence, 65,535 samples to each, numbered on from the sample given
    (variable-blocksize numbering, with their CRC-8 and CRC-16): with a constant subframe of 16
    bits per channel, FLAC holds each mono frame in 16 to 19 bytes (the coded number grows). */
void appendSilentFlacFrames (juce::MemoryBlock& flac, int channels, juce::uint64 firstSample, int count);

/** The FLAC file after one zero byte, where libFLAC steps over it to find the stream. */
juce::MemoryBlock afterAStrayByte (const juce::MemoryBlock& flac);

/** The FLAC file after an ID3v2.4 tag (a title) that carries a footer, as its flags say.
    (libFLAC 1.4.2 steps over the tag, not over its footer, and finds no stream.) */
juce::MemoryBlock afterAnId3TagWithAFooter (const juce::MemoryBlock& flac);

/** The FLAC file after an ID3v2.4 tag whose flags say that a footer follows, where none does.
    (libFLAC ignores the flag and finds the stream.) */
juce::MemoryBlock afterAnId3TagMissingItsFooter (const juce::MemoryBlock& flac);

/** FLAC and Ogg Vorbis files that JUCE 7.0.5's readers and libvorbis 1.3.7 crashed, stalled or
    misread on, beside whole ones that play. Written from the 808 declared at twice its rate, as
    writeChunkCaseFile writes them: a file that plays plays it an octave up. */
std::vector<ChunkCase> codecCases();

} // namespace brolk::test
