#pragma once

#include "SampleFile.h"

namespace halvorand
{

/** Whether the file is read as FLAC: its extension is one that JUCE's FLAC format claims. */
bool isFlacFile (const juce::File& file);

/**
    Where the FLAC stream in the file begins: past any ID3v2 tags before it (each a header of 10
    bytes, the size it gives and, when its flags say so, a footer of 10), where "fLaC" must
    stand. -1 when it does not stand exactly there. The one rule for the chunk walk and the
    decoder: libFLAC itself looks further, stepping over stray bytes before the stream and even
    starting at a frame's sync code without any "fLaC", so a file that it would read from
    elsewhere than the walk looked is refused instead. Reads through the stream's positions.
*/
juce::int64 flacStreamStart (juce::InputStream& file);

/**
    The frames of a FLAC file, decoded once, front to back, by libFLAC over a view of the file
    that begins where flacStreamStart says. The decode stops at the stream's real end or as soon
    as the frames that STREAMINFO claims are in, whichever comes first: a file that delivers
    more than it claims plays its claim, one that delivers less is as long as what it delivers
    (however many silent frames a few bytes hold past the claim, none of them is decoded). A claim too long
    for the memory bound is refused before any frame is decoded; a file that claims nothing (an
    encoder that streamed) is held to the bound as its frames arrive. Samples of b bits become
    floats divided by 2^(b-1), as JUCE's FLAC reader gives them.

    Refused, with the reason in refusal: no FLAC stream where flacStreamStart looks, no
    STREAMINFO or one that gives no rate, a stream whose frames change their channel count or
    rate, a read that fails, no frame at all, more than the memory bound at engineSampleRate (0:
    the file's own rate). Keeps the first two channels; leaves the samples as decoded. Any
    thread.
*/
std::optional<SampleFile> decodeFlacFile (juce::InputStream& file, double engineSampleRate, juce::String& refusal);

/** The refusal of a FLAC file whose stream does not begin where flacStreamStart looks. */
extern const char* const notAFlacStream;

} // namespace halvorand
