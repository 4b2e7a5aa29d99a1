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
    Reads a whole audio file (WAV, AIFF, FLAC, Ogg Vorbis). Anything that cannot be played is
    refused with an empty result: a missing or unreadable file, no channels, no frames, no
    valid rate, more than an hour or more frames than a buffer can index, or uncompressed
    data that the file is too short to hold. Only the first two channels are kept.
*/
std::optional<SampleFile> readSampleFile (const juce::File& file);

/** The extensions of the files that readSampleFile reads, without dots and separated by
    semicolons ("wav;bwf;aiff;aif;flac;ogg"), as juce::File::hasFileExtension takes them (it
    ignores case). */
juce::String getSampleFileExtensions();

/**
    The file's samples at the engine's rate as two channels (a mono file on both). The whole
    sample is kept: its length scales with the ratio of the rates. Empty when the file's
    samples or the rate cannot give a playable buffer.
*/
juce::AudioBuffer<float> resampleToRate (const SampleFile& file, double engineSampleRate);

} // namespace halvorand
