#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace halvorand
{

/**
    A reader of the frames that a FLAC or Ogg Vorbis file really delivers, made over the
    reader's stream (which it reads through, so the reader given must outlive it); null for
    other formats, whose claims are checked against the file's size (WAV and AIFF), or a stream
    not laid out as its format is. Its lengthInSamples is what the file delivers, at most what
    it claims.

    JUCE's readers of these formats take the length that the file's header claims (FLAC's
    STREAMINFO total, the granule position of an Ogg file's last page) and fill whatever the
    decoder does not deliver with silence: a 29 KB FLAC that claims 18 million frames took the
    memory of 18 million and played a second of sound. A bound from the file's size cannot tell
    such a file from an honest one, as FLAC holds a block of up to 65535 silent frames in a
    dozen bytes. So the file is decoded once to count what it delivers, then read: given a total
    of 0 (an encoder that streamed), JUCE's FLAC reader decodes the file and counts the frames
    itself, and the reader is made again with the total hidden; an Ogg file is decoded piece by
    piece until its decoder asks for more past the file's end. Only a claim that fits the bound
    is decoded so (the caller refuses a longer one first), which takes a fraction of a second at
    the decoders' speed of some hundreds of times real time.
*/
std::unique_ptr<juce::AudioFormatReader> readerOfTheDecodedFrames (juce::AudioFormatReader& reader);

} // namespace halvorand
