/*
 * Runs the noise stage as a thin container: prepare, reset and every block go straight to its one
 * ErosionProcessor, after the base is prepared and reset.
 */
#include "NoiseProcessor.h"

namespace halvorand
{

NoiseProcessor::NoiseProcessor() = default;

NoiseProcessor::~NoiseProcessor() = default;

void NoiseProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);
    erosion.prepare (spec);
}

void NoiseProcessor::reset()
{
    juce::VDQProcessorBase::reset();
    erosion.reset();
}

void NoiseProcessor::process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    erosion.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
}

} // namespace halvorand
