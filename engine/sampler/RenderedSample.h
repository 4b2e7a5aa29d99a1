#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace halvorand
{

/** The part of the sample that is played and how it is shaped, as fractions (0..1). */
struct SampleRegion
{
    float start = 0.0f;   // of the full length
    double length = 1.0;  // of the full length
    double fadeIn = 0.0;  // depth of the linear fade-in over the region
    double fadeOut = 0.0; // of the region's length
    double loop = 0.0;    // crossfade amount; looping is on above 0
};

/**
    One finished rendering of the sample: the two-channel buffer that the voices play and the
    index a looping voice jumps back to. Both are published together and never change
    afterwards, so a voice always pairs a buffer with its own loop start.
*/
struct RenderedSample
{
    using Ptr = std::shared_ptr<const RenderedSample>;

    juce::AudioBuffer<float> buffer { 2, 0 };
    int loopStart = 0;
    SampleRegion region; // the settings this rendering was made with
};

} // namespace halvorand
