#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Musical test material for the sound tests: the committed 808, a sweep and a stereo loop.
namespace brolk::test
{

/** The factory's default 808 (mono), at the given rate (resampled when it is not 44.1 kHz). */
juce::AudioBuffer<float> the808 (double sampleRate);

/** A sine sweep rising exponentially from one frequency to another over the buffer. */
juce::AudioBuffer<float> sweep (int channels, int samples, double fromHertz, double toHertz, double sampleRate,
                                float amplitude = 0.5f);

/**
    A stereo drum loop at 120 bpm: the 808 in the middle on beats one and three, noise hats on
    the off-beats panned hard left and right in turn, and a pad whose left and right voices are
    a fifth apart and slightly detuned. Repeats every two seconds.
*/
juce::AudioBuffer<float> stereoLoop (double sampleRate, double seconds);

/** Largest difference between neighbouring samples of a channel in [start, start + length):
    a click shows as a jump well above what the material itself has. */
float largestStep (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int length = -1);

/** RMS of (left - right) over a stretch, the side signal of a stereo buffer. */
float sideRms (const juce::AudioBuffer<float>& buffer, int start = 0, int length = -1);

/** RMS of (left + right) / 2 over a stretch, the mid signal of a stereo buffer. */
float midRms (const juce::AudioBuffer<float>& buffer, int start = 0, int length = -1);

} // namespace brolk::test
