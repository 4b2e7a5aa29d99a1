#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

// Seeded test signals, level measurement and a WAV fixture writer shared by the tests.
namespace brolk::test
{

juce::AudioBuffer<float> sine (int channels, int samples, double frequency, double sampleRate, float amplitude = 1.0f);
juce::AudioBuffer<float> noise (int channels, int samples, juce::int64 seed, float amplitude = 1.0f);
juce::AudioBuffer<float> impulse (int channels, int samples, int position = 0);
juce::AudioBuffer<float> dc (int channels, int samples, float value);
juce::AudioBuffer<float> ramp (int channels, int samples);

float rms (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int length = -1);
float rmsDecibels (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int length = -1);
bool allFinite (const juce::AudioBuffer<float>& buffer);

/** True when both buffers hold the same samples, bit for bit. */
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

/** Writes a WAV file (24-bit) with the buffer's content; returns false when it could not. */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bitDepth = 24);

} // namespace brolk::test
