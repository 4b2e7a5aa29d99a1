#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace halvorand
{

/**
    What a sample file's chunks say before a reader is made for it, and what the reader is to
    see of them.

    JUCE 7.0.5's WAV and AIFF readers parse, while they are made, every chunk of metadata they
    know (cue points and their labels, loops, broadcast and XML descriptions, Apple loop tags),
    and believe the sizes written in the file: a label list that runs past the end walks for
    good without advancing, an instrument chunk that claims 4 GB is allocated at its claimed
    size, an XML description is parsed with entities and any depth, an Apple tag is read past
    its block. The instrument uses none of that metadata. So the file is walked here chunk by
    chunk as the reader walks it, and the reader is then shown every such chunk under an ID it
    does not know ("JUNK"): it steps over those by their sizes without reading them, the same
    steps as before, and reads only the format and the audio.

    A chunk that claims to run past the end of the file is what an interrupted copy or
    download leaves. When the audio has been found whole before it, the file plays and the
    broken tail is stepped over; when the audio itself runs past the end, or the file ends
    before its audio, it is refused with that reason. FLAC metadata blocks come before the
    audio, from where the stream begins (flacStreamStart): one that runs past the end (where
    libFLAC would allocate a seek table of the size it claims) means the file is refused. Ogg
    pages carry their own lengths and hold the bytes they claim; an Ogg file is left to its
    decoder.
*/
struct SampleFileChunks
{
    /** Why the file may not be read; empty when it may. */
    juce::String refusal;

    /** The positions, in ascending order, of the chunk IDs that the reader is to see as "JUNK". */
    std::vector<juce::int64> hiddenIds;
};

/** The chunks of the file in the stream (WAV, RF64, AIFF, AIFC or FLAC, told by its first
    bytes; anything else has nothing to say). Reads through the stream's positions; the stream's
    length is the file's. Any thread. */
SampleFileChunks examineSampleFileChunks (juce::InputStream& file);

/** The file as its reader is to see it: the source, with the four bytes at each of hiddenIds
    reading "JUNK". Takes the source over. */
std::unique_ptr<juce::InputStream> hideChunks (std::unique_ptr<juce::InputStream> source, std::vector<juce::int64> hiddenIds);

/** The refusals that examineSampleFileChunks gives. */
extern const char* const audioRunsPastTheEnd;
extern const char* const endsBeforeItsAudio;

} // namespace halvorand
