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
    float peak = 0.0f;  // largest absolute sample of any channel
    bool finite = true; // no NaN or infinity anywhere
    juce::AudioBuffer<float> audio;
};

/** Plays one note for the given time and returns what came out. The note is released after
    noteOffSeconds, or after half of the time when that is negative. */
RenderResult playNote (juce::AudioPluginInstance& instance, int note, double sampleRate,
                       int blockSize, double seconds, double noteOffSeconds = -1.0);

/** What a DAW does first: its own Xlib error handler, which ignores the error. JUCE installs
    one only in its own applications, so without this Xlib's default handler would end the
    process on the first harmless error of an X server without a window manager (a window
    property that no window manager has created). Call it before opening an editor. */
void installHostXErrorHandler();

/** Maps or unmaps an X window (a ComponentPeer's native handle, or any window id) at once, as a
    host shows or hides its window around a plug-in's editor, or the editor's own window, and
    keeps the view. It talks to the X server on a connection of its own: what the host's JUCE
    asks for waits in JUCE's queue until JUCE next talks to the server. */
void mapWindow (void* window, bool shouldBeMapped);

/** Frequency of a steady tone from its rising zero crossings (interpolated between samples);
    0 when the stretch holds fewer than three. Precise to a fraction of a cent over a few
    dozen periods of a clean tone. */
double measureFrequency (const float* samples, int numSamples, double sampleRate);

} // namespace brolk::host
