#pragma once

#include "TestSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>

// Real material and measurements for tests of the sound: the factory 808, a sweep,
// a short drum loop, squares, and tone levels measured at one frequency.
namespace brolk::test
{

/** The factory 808 (stereo, its own samples whatever the rate it is played at). */
inline juce::AudioBuffer<float> factory808()
{
    const auto file = juce::File (BROLK_RESOURCES_DIR).getChildFile ("factory/Samples/Factory/808s - Long/Vornalis - 808 Halves (C).wav");
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    juce::AudioBuffer<float> buffer (2, reader != nullptr ? (int) reader->lengthInSamples : 0);
    buffer.clear();

    if (reader != nullptr)
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);

    return buffer;
}

/** A logarithmic sine sweep between two frequencies, the same on every channel. */
inline juce::AudioBuffer<float> sweep (int channels, int samples, double rate, double from, double to, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    const auto seconds = samples / rate;
    const auto k = std::log (to / from);

    for (int i = 0; i < samples; ++i)
    {
        const auto t = i / rate;
        const auto phase = juce::MathConstants<double>::twoPi * from * seconds / k * (std::exp (t / seconds * k) - 1.0);

        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, amplitude * (float) std::sin (phase));
    }

    return buffer;
}

/** Two bars of a short loop at 120 BPM: the 808 on every beat, a noise hat on every off-beat. */
inline juce::AudioBuffer<float> drumLoop (double rate)
{
    const auto hit = factory808();
    const auto beat = (int) (rate * 0.5);
    juce::AudioBuffer<float> loop (2, beat * 8);
    loop.clear();

    const auto hat = noise (2, (int) (rate * 0.03), 7, 0.3f);

    for (int b = 0; b < 8; ++b)
    {
        for (int c = 0; c < 2; ++c)
        {
            loop.addFrom (c, b * beat, hit, c, 0, juce::jmin (beat, hit.getNumSamples()));

            for (int i = 0; i < hat.getNumSamples(); ++i)
            {
                const auto decay = 1.0f - (float) i / (float) hat.getNumSamples();
                loop.addSample (c, b * beat + beat / 2 + i, hat.getSample (c, i) * decay);
            }
        }
    }

    return loop;
}

/** A square wave between -peak and +peak. */
inline juce::AudioBuffer<float> square (int channels, int samples, double frequency, double rate, float peak)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, std::fmod (i * frequency / rate, 1.0) < 0.5 ? peak : -peak);

    return buffer;
}

/** Amplitude of the component at one frequency (Goertzel over the stretch, Hann window). */
inline double toneAmplitude (const juce::AudioBuffer<float>& buffer, int channel, int start, int length, double frequency, double rate)
{
    const auto w = juce::MathConstants<double>::twoPi * frequency / rate;
    const auto coefficient = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0, windowSum = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (length - 1));
        const auto s0 = window * buffer.getSample (channel, start + i) + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        windowSum += window;
    }

    const auto power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt (juce::jmax (0.0, power)) / windowSum;
}

/** Largest absolute sample of every channel in a stretch. */
inline float peakOf (const juce::AudioBuffer<float>& buffer, int start = 0, int length = -1)
{
    if (length < 0)
        length = buffer.getNumSamples() - start;

    auto peak = 0.0f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = juce::jmax (peak, buffer.getMagnitude (c, start, length));

    return peak;
}

/** Runs a processing block in place over the buffer in blocks of the given lengths (cycled).
    Allocates nothing, so that it may run under an allocation counter. */
template <typename Block>
void runInBlocks (Block& block, juce::AudioBuffer<float>& buffer, std::initializer_list<int> lengths)
{
    auto** channels = const_cast<float**> (buffer.getArrayOfWritePointers());
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 8);
    float* piece[8] {};
    auto next = lengths.begin();

    for (int offset = 0; offset < buffer.getNumSamples();)
    {
        const auto length = juce::jmin (*next, buffer.getNumSamples() - offset);
        next = std::next (next) == lengths.end() ? lengths.begin() : std::next (next);

        for (int c = 0; c < numChannels; ++c)
            piece[c] = channels[c] + offset;

        block.processBlock (piece, piece, length, numChannels, numChannels);
        offset += length;
    }
}

} // namespace brolk::test
