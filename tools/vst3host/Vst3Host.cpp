/*
 * Loads a VST3 bundle through JUCE's VST3 format, renders one note through the instance block by
 * block, and measures the pitch of the result. loadBundle builds on scanBundle, and playNote
 * prepares and releases the instance itself. The two X helpers reach Xlib only at run time through
 * dlopen and dlsym, with void pointers in place of Xlib's types. Each does nothing when the
 * library or one of its symbols cannot be found.
 */
#include "Vst3Host.h"

#include <cmath>

#include <dlfcn.h>

namespace brolk::host
{

juce::OwnedArray<juce::PluginDescription> scanBundle (const juce::File& bundle, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VST3PluginFormat format;

    if (! bundle.exists())
    {
        // Each failure writes its reason to error; on success error is left as the caller passed
        // it, so callers should test the returned array, not the string.
        error = "No plug-in at " + bundle.getFullPathName();
        return found;
    }

    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
        error = "The module at " + bundle.getFullPathName() + " holds no VST3 class";

    return found;
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, double sampleRate,
                                                       int blockSize, juce::String& error)
{
    const auto found = scanBundle (bundle, error);

    if (found.isEmpty())
        return {};

    juce::AudioPluginFormatManager manager;
    manager.addFormat (new juce::VST3PluginFormat());

    // Only the first class found is instantiated; createPluginInstance reports its own failure
    // through error and returns null.
    return manager.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
}

void installHostXErrorHandler()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto* setHandler = reinterpret_cast<SetErrorHandler> (dlsym (xlib, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}

void mapWindow (void* window, bool shouldBeMapped)
{
    using OpenDisplay = void* (*) (const char*);
    using WindowRequest = int (*) (void*, unsigned long);
    using CloseDisplay = int (*) (void*);

    auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY);

    if (xlib == nullptr)
        return;

    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (xlib, "XOpenDisplay"));
    const auto request = reinterpret_cast<WindowRequest> (dlsym (xlib, shouldBeMapped ? "XMapWindow" : "XUnmapWindow"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (xlib, "XCloseDisplay"));

    if (openDisplay != nullptr && request != nullptr && closeDisplay != nullptr)
    {
        if (auto* display = openDisplay (nullptr))
        {
            // X window ids are integers, so the handle passes through a pointer-sized integer into
            // the unsigned long Xlib takes.
            request (display, (unsigned long) (juce::pointer_sized_uint) window);
            closeDisplay (display); // sends the request on its way
        }
    }

    dlclose (xlib);
}

RenderResult playNote (juce::AudioPluginInstance& instance, int note, double sampleRate,
                       int blockSize, double seconds, double noteOffSeconds)
{
    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);

    // The block must hold the larger of the two channel counts, because processBlock uses one
    // buffer for both input and output; only the output channels are kept.
    const auto channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    const auto totalSamples = (int) std::ceil (seconds * sampleRate);
    // For 2 s at 48000 Hz with no release time, totalSamples is 96000 and the note-off falls at
    // sample 48000; a release time at or past the end is never sent.
    const auto noteOffAt = noteOffSeconds < 0.0 ? totalSamples / 2 : (int) std::round (noteOffSeconds * sampleRate);

    RenderResult result;
    result.audio.setSize (instance.getTotalNumOutputChannels(), totalSamples);
    result.audio.clear();

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (int position = 0; position < totalSamples; position += blockSize)
    {
        const auto length = juce::jmin (blockSize, totalSamples - position);
        // Only the last, shorter block changes size; avoidReallocating keeps the memory, and the
        // content is cleared anyway because the plug-in gets silence as its input.
        block.setSize (channels, length, false, false, true);
        block.clear();
        midi.clear();

        if (position == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

        // The note-off goes into the one block that contains its sample, at its offset within that
        // block.
        if (noteOffAt >= position && noteOffAt < position + length)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), noteOffAt - position);

        instance.processBlock (block, midi);

        for (int c = 0; c < result.audio.getNumChannels(); ++c)
        {
            const auto* data = block.getReadPointer (c);

            // The finite flag and the peak cover only the output channels and only the samples
            // rendered in this block.
            for (int i = 0; i < length; ++i)
                if (! std::isfinite (data[i]))
                    result.finite = false;

            result.audio.copyFrom (c, position, block, c, 0, length);
            result.peak = juce::jmax (result.peak, block.getMagnitude (c, 0, length));
        }
    }

    instance.releaseResources();
    return result;
}

double measureFrequency (const float* samples, int numSamples, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = 1; i < numSamples; ++i)
    {
        // A rising crossing is a step from a negative sample to zero or above, and its point is
        // interpolated linearly: -0.2 then 0.6 at samples 9 and 10 gives 9 + 0.2 / 0.8 = 9.25.
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            const auto position = (double) (i - 1) + (double) samples[i - 1] / ((double) samples[i - 1] - (double) samples[i]);

            if (crossings == 0)
                first = position;

            last = position;
            ++crossings;
        }
    }

    // Fewer than three crossings give 0, and so does a zero span.
    if (crossings < 3 || last <= first)
        return 0.0;

    // Counts whole periods between the first and last crossing, so partial periods at either end
    // are left out: four crossings spanning 300 samples at 48000 Hz give 3 x 48000 / 300 = 480 Hz.
    return (double) (crossings - 1) * sampleRate / (last - first);
}

} // namespace brolk::host
