#include "TestMaterial.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace brolk::test
{

namespace
{
juce::AudioBuffer<float> read808()
{
    const auto file = juce::File (BROLK_RESOURCES_DIR).getChildFile ("factory/Samples/Factory/808s - Long/Vornalis - 808 Halves (C).wav");
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    jassert (reader != nullptr);

    juce::AudioBuffer<float> buffer (1, reader != nullptr ? (int) reader->lengthInSamples : 0);

    if (reader != nullptr)
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);

    return buffer;
}

float rmsOf (const juce::AudioBuffer<float>& buffer, int start, int length, float sideSign)
{
    if (length < 0)
        length = buffer.getNumSamples() - start;

    double sum = 0.0;

    for (int i = start; i < start + length; ++i)
    {
        const auto value = sideSign < 0.0f ? (double) buffer.getSample (0, i) - (double) buffer.getSample (1, i)
                                           : ((double) buffer.getSample (0, i) + (double) buffer.getSample (1, i)) * 0.5;
        sum += value * value;
    }

    return length > 0 ? (float) std::sqrt (sum / length) : 0.0f;
}
} // namespace

juce::AudioBuffer<float> the808 (double sampleRate)
{
    static const auto original = read808();
    constexpr double fileRate = 44100.0;

    if (sampleRate == fileRate)
        return original;

    const auto ratio = fileRate / sampleRate;
    juce::AudioBuffer<float> resampled (1, (int) std::floor (original.getNumSamples() / ratio) - 4);
    juce::LagrangeInterpolator interpolator;
    interpolator.process (ratio, original.getReadPointer (0), resampled.getWritePointer (0), resampled.getNumSamples());
    return resampled;
}

juce::AudioBuffer<float> sweep (int channels, int samples, double fromHertz, double toHertz, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    const auto seconds = samples / sampleRate;
    const auto k = std::log (toHertz / fromHertz);

    for (int i = 0; i < samples; ++i)
    {
        // The phase of an exponential sweep: 2 pi f0 T / k (e^(k t / T) - 1).
        const auto t = i / sampleRate;
        const auto phase = juce::MathConstants<double>::twoPi * fromHertz * seconds / k * (std::exp (k * t / seconds) - 1.0);

        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, amplitude * (float) std::sin (phase));
    }

    return buffer;
}

juce::AudioBuffer<float> stereoLoop (double sampleRate, double seconds)
{
    const auto samples = (int) std::round (seconds * sampleRate);
    const auto bar = (int) std::round (2.0 * sampleRate); // two beats of 0.5 s, then repeat: 120 bpm
    const auto kick = the808 (sampleRate);

    juce::AudioBuffer<float> loop (2, samples);
    loop.clear();
    juce::Random random (808);

    for (int start = 0; start < samples; start += bar)
    {
        // The 808 on beats one and three, in the middle.
        for (const auto beat : { 0, 2 })
        {
            const auto at = start + beat * bar / 4;

            for (int i = 0; i < kick.getNumSamples() / 3 && at + i < samples; ++i)
                for (int c = 0; c < 2; ++c)
                    loop.addSample (c, at + i, 0.5f * kick.getSample (0, i));
        }

        // Hats on the off-beats, left and right in turn.
        for (int hat = 0; hat < 8; ++hat)
        {
            const auto at = start + hat * bar / 8 + bar / 16;
            const auto channel = hat % 2;
            const auto length = (int) (0.03 * sampleRate);

            for (int i = 0; i < length && at + i < samples; ++i)
            {
                const auto envelope = std::exp (-6.0f * (float) i / (float) length);
                const auto value = 0.2f * envelope * (random.nextFloat() * 2.0f - 1.0f);
                loop.addSample (channel, at + i, value);
                loop.addSample (1 - channel, at + i, 0.2f * value);
            }
        }
    }

    // The pad: a fifth apart and slightly detuned between the channels.
    for (int i = 0; i < samples; ++i)
    {
        const auto t = i / sampleRate;
        loop.addSample (0, i, 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * t));
        loop.addSample (1, i, 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 330.7 * t));
    }

    return loop;
}

float largestStep (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    if (length < 0)
        length = buffer.getNumSamples() - start;

    float largest = 0.0f;

    for (int i = juce::jmax (1, start); i < start + length; ++i)
        largest = juce::jmax (largest, std::abs (buffer.getSample (channel, i) - buffer.getSample (channel, i - 1)));

    return largest;
}

float sideRms (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    return rmsOf (buffer, start, length, -1.0f);
}

float midRms (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    return rmsOf (buffer, start, length, 1.0f);
}

} // namespace brolk::test
