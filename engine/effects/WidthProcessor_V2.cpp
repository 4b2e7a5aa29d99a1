/*
 * Maps one width value onto two blocks: at or above 50 the stereoizer is enabled with an amount
 * rising from 0, below 50 the narrower is enabled instead, and both blocks are handed every block
 * of audio.
 */
#include "WidthProcessor_V2.h"

#include <cmath>

namespace halvorand
{

WidthProcessor_V2::WidthProcessor_V2()
{
    // Starts at the middle: stereoizer enabled at amount 0, narrower switched off.
    setWidth (50.0f);
}

WidthProcessor_V2::~WidthProcessor_V2() = default;

void WidthProcessor_V2::setWidth (float newWidth) noexcept
{
    if (! std::isfinite (newWidth))
        return;

    width.store (newWidth);

    const auto widen = newWidth >= 50.0f;
    widening.store (widen);
    stereoizer.setEnabled (widen);
    narrower.setEnabled (! widen);

    // At width 75 the stereoizer gets (75 - 50) x 2 = 50; at width 25 the narrower gets 1 - 50 /
    // 100 = 0.5.
    if (widen)
        stereoizer.setAmount ((newWidth - 50.0f) * 100.0f / 50.0f);
    else
        narrower.setAmount (1.0f - (newWidth * 100.0f / 50.0f) / 100.0f);
}

void WidthProcessor_V2::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);
    stereoizer.prepare (spec);
    narrower.prepare (spec);
}

void WidthProcessor_V2::reset()
{
    juce::VDQProcessorBase::reset();
    stereoizer.reset();
    narrower.reset();
}

void WidthProcessor_V2::process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    // The block that is switched off does nothing once its fade has ended.
    stereoizer.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
    narrower.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
}

} // namespace halvorand
