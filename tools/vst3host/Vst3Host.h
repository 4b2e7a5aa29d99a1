#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A minimal VST3 host: what the install check and the host-level tests need to load the
    built module exactly as a DAW does. */
namespace brolk::host
{

/** The class descriptions a host finds when it scans the bundle. */
juce::OwnedArray<juce::PluginDescription> scanBundle (const juce::File& bundle, juce::String& error);

/** Creates an instance of the bundle's first class, prepared for the given rate and block size. */
std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, double sampleRate,
                                                       int blockSize, juce::String& error);

struct RenderResult
{
    float peak = 0.0f;       // largest absolute sample of any channel
    bool finite = true;      // no NaN or infinity anywhere
    juce::AudioBuffer<float> audio;
};

/** Plays one note for the given time (note-off after half of it) and returns what came out. */
RenderResult playNote (juce::AudioPluginInstance& instance, int note, double sampleRate,
                       int blockSize, double seconds);

/** Fundamental frequency of a stretch of a channel, by autocorrelation; 0 when none is found. */
double estimatePitch (const float* samples, int numSamples, double sampleRate,
                      double minimumHz = 20.0, double maximumHz = 2000.0);

} // namespace brolk::host
