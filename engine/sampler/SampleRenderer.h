#pragma once

#include "RenderedSample.h"

namespace halvorand
{

/**
    Cuts the region out of the full (resampled, two-channel) sample and shapes it: the linear
    fade-in and fade-out, then either the raised-cosine crossfade of the loop or a 10 ms
    raised-cosine fade at a cut end. A pure function of its inputs; it allocates the result.
*/
RenderedSample renderSample (const juce::AudioBuffer<float>& fullBuffer, const SampleRegion& region, double sampleRate);

} // namespace halvorand
