#include "HalvorandProcessor.h"
#include "engine/sampler/SamplePath.h"
#include "VornalisHalvorandAudioProcessor.h"

HalvorandProcessor::HalvorandProcessor()
{
    push.setPush (0.0f);
    heat.setDrive (0.0f);

    width.setWidth (50.0f);
    width.getStereoizer().setMode (0);
    width.getStereoizer().setTone (50.0f);

    // The noise band-pass of "Noise - Frequency" 2200 Hz and "Noise - Width" 2.1.
    auto& erosion = noise.getErosion();
    erosion.setFrequency (2200.0f);
    erosion.updateFilter();
    erosion.setQ (20.0f - (2.1f - 0.1f) * 19.7f / 2.4f);
    erosion.updateFilter();
    erosion.setDepth (0.0f);

    samplerEngine.onSampleRendered = [this] (juce::AudioBuffer<float> rendered)
    {
        if (onSampleRendered)
            onSampleRendered (std::move (rendered));
    };

    setSample (defaultSamplePath);

    // The voices start from the parameters' defaults.
    const auto setEnvelope = [] (SamplerEngine::EnvelopeSettings& envelope, float attack, float hold, float decay,
                                 float release, float amount)
    {
        envelope.attack = attack;
        envelope.hold = hold;
        envelope.decay = decay;
        envelope.sustain = 0.0f;
        envelope.release = release;
        envelope.velocity = 0.0f;
        envelope.amount = amount;
    };

    setEnvelope (samplerEngine.volumeEnvelope, 0.005f, 0.02f, 3.0f, 0.2f, 100.0f);
    setEnvelope (samplerEngine.pitchEnvelope, 0.005f, 0.0f, 0.02f, 0.01f, 0.0f);
    setEnvelope (samplerEngine.filterEnvelope, 0.1f, 0.02f, 0.5f, 0.1f, 0.0f);
    samplerEngine.applyVoiceSettings();
}

HalvorandProcessor::~HalvorandProcessor() = default;

void HalvorandProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);

    samplerEngine.testSampler.setCurrentPlaybackSampleRate (spec.sampleRate);
    samplerEngine.synth.setCurrentPlaybackSampleRate (spec.sampleRate);
    samplerEngine.keyboardState.reset();

    // The sample is rendered at the engine's rate: a new rate resamples the file already held.
    samplerEngine.setSampleRate (spec.sampleRate);

    outputGain.prepare (spec);
    push.prepare (spec);
    heat.prepare (spec);
    noise.prepare (spec);
    width.prepare (spec);
    filter.prepare (spec);

    scopeBuffer.prepare ((int) spec.maximumBlockSize);
}

void HalvorandProcessor::reset()
{
    juce::VDQProcessorBase::reset();

    outputGain.reset();
    push.reset();
    heat.reset();
    noise.reset();
    width.reset();
    filter.reset();
}

void HalvorandProcessor::process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    heat.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
    push.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
    width.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
    pushScopeSamples (output, numSamples, numOutputChannels);
    noise.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
    outputGain.processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
}

void HalvorandProcessor::pushScopeSamples (float** data, int numSamples, int numDataChannels) noexcept
{
    scopeBuffer.push (data, numSamples, numDataChannels);
}

void HalvorandProcessor::bypassFadeFinished()
{
    scopeBuffer.clear();
}

bool HalvorandProcessor::setSample (juce::String path)
{
    const auto root = VornalisHalvorandAudioProcessor::getSampleRootFolder();

    if (const auto file = resolveSamplePath (path, root); file != juce::File())
        return samplerEngine.loadSample (file.getFullPathName());

    // A safe path to a file that is not there (yet) is still the sample that was asked for:
    // it is recorded, and the sound stays as it was. Anything that exists but may not be
    // opened (a device, a pipe, a path that climbs out) is not even recorded.
    if (const auto named = namedSampleFile (path, root); named != juce::File() && ! named.exists())
    {
        samplerEngine.loadSample (named.getFullPathName());
        return true;
    }

    return false;
}

void HalvorandProcessor::setFilterCutoff (float hertz) noexcept
{
    samplerEngine.cutoff = hertz;
    samplerEngine.applyVoiceSettings();
    samplerEngine.testSampler.setCutoff (hertz);
    filter.setCutoff (hertz);
}
