#include "HalvorandProcessor.h"
#include "SamplePath.h"
#include "VornalisHalvorandAudioProcessor.h"

HalvorandProcessor::HalvorandProcessor()
{
    samplerEngine.onSampleRendered = [this] (juce::AudioBuffer<float> rendered)
    {
        if (onSampleRendered != nullptr)
            onSampleRendered (rendered);
    };

    setSample (defaultSamplePath);
}

HalvorandProcessor::~HalvorandProcessor() = default;

void HalvorandProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);

    samplerEngine.synth.setCurrentPlaybackSampleRate (spec.sampleRate);
    samplerEngine.keyboardState.reset();
    samplerEngine.setSampleRate (spec.sampleRate);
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
