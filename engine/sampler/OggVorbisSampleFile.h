#pragma once

#include "SampleFile.h"

namespace halvorand
{

/** Whether the file is read as Ogg Vorbis: its extension is one that JUCE's Ogg Vorbis format
    claims. */
bool isOggVorbisFile (const juce::File& file);

/**
    The frames of an Ogg Vorbis file, decoded once, front to back, by libvorbisfile (the library
    that JUCE's reader wraps, giving the same samples) reading the file as a stream: it never
    seeks. The stream is read from its position 0: an Ogg file, or a WAV file whose format says
    Ogg Vorbis, which JUCE's WAV reader hands to its Ogg reader whole (libvorbisfile steps over
    what comes before the first page).

    The decode stops and refuses at the first error the decoder reports, and the decoder is then
    only cleared, never read again: libvorbis 1.3.7 leaves a half-made decoder behind a setup
    header it could not build, and any later read or seek of it divides by zero (the host died
    of SIGFPE under JUCE's reader, which seeks wherever a read starts elsewhere than the decoder
    stands). A gap in the pages (OV_HOLE) is no error; the decoder goes on after it. A chained
    file plays its streams one after another while they have the first one's channel count and
    rate, and is refused at a stream that differs (JUCE's reader copied the first stream's
    channel count out of every later stream's buffers).

    The length is what the decoder delivers: the last page's position trims the last packet, as
    for JUCE's reader, but a file that claims more than it holds is as long as what it holds.
    The frames are held to the memory bound as they arrive (an Ogg file's length is known only
    at its end). Refused, with the reason in refusal: not Ogg Vorbis, a damaged stream, streams
    that differ, no frame, more than the memory bound at engineSampleRate (0: the file's own
    rate). Keeps the first two channels; leaves the samples as decoded. Any thread.
*/
std::optional<SampleFile> decodeOggVorbisFile (juce::InputStream& file, double engineSampleRate, juce::String& refusal);

/** The refusal of an Ogg Vorbis stream that its decoder stopped on. */
extern const char* const damagedOggVorbis;

} // namespace halvorand
