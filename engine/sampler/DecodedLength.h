#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace halvorand
{

/**
    A reader of the frames a FLAC file really delivers, made over the reader's stream; null for
    other formats or a stream not laid out as FLAC is. JUCE's FLAC reader takes the total that
    the file's STREAMINFO claims for the sample's length and fills whatever the frames do not
    deliver with silence: a 29 KB file that claims 18 million frames took the memory of 18
    million (480 MiB with their renderings) and played one second of sound. A bound from the
    file's size cannot tell such a file from an honest one, as FLAC holds a block of up to 65535
    silent frames in a dozen bytes. Given a total of 0 (an encoder that streamed), JUCE's reader
    decodes the file once and counts the frames it delivers: the reader made again with the
    total hidden knows what the file holds, and the sample is that long, at most as long as it
    claims. The file is decoded twice, at some hundreds of times real time; only a claim that
    fits the bound is decoded to be counted.
*/
std::unique_ptr<juce::AudioFormatReader> readerOfTheDecodedFrames (juce::AudioFormatReader& reader);

} // namespace halvorand
