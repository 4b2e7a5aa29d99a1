#include "HalvorandProcessor.h"
#include "SamplePath.h"
#include "VornalisHalvorandAudioProcessor.h"

HalvorandProcessor::HalvorandProcessor() = default;

HalvorandProcessor::~HalvorandProcessor() = default;

void HalvorandProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);

    samplerEngine.synth.setCurrentPlaybackSampleRate (spec.sampleRate);
    samplerEngine.keyboardState.reset();
}

void HalvorandProcessor::reset()
{
    juce::VDQProcessorBase::reset();
}

void HalvorandProcessor::process (float**, float**, int, int, int)
{
    // The effect stages join here as they are built.
}

void HalvorandProcessor::setSample (juce::String path)
{
    samplerEngine.loadSample (resolveSamplePath (path, VornalisHalvorandAudioProcessor::getSampleRootFolder()).getFullPathName());
}
