#include "VornalisHalvorandAudioProcessor.h"
#include "PlaybackPosition.h"
#include "ProductStateKeys.h"
#include "SamplePath.h"

#include "framework/core/VDQDataFolders.h"

VornalisHalvorandAudioProcessor::VornalisHalvorandAudioProcessor()
{
    parameters.state = juce::ValueTree (juce::Identifier (getPresetIdentifier()));
    engine.onSampleRendered = [this] (juce::AudioBuffer<float> rendered) { onSampleRendered (rendered); };
    presetManager->setFileExtension ("vornalis");
    presetManager->setDefaultPresetName ("Init");

    // Last, once the parameters exist: a missing factory preset leaves their defaults.
    presetManager->loadPreset (presetManager->getFactoryPresetsFolder().getChildFile ("808 - Halves.vornalis"), false);
}

VornalisHalvorandAudioProcessor::~VornalisHalvorandAudioProcessor() = default;

juce::String VornalisHalvorandAudioProcessor::getPresetIdentifier()
{
    return "vornalis_brolk";
}

void VornalisHalvorandAudioProcessor::loadAdditionalState (juce::ValueTree additionalData)
{
    VDQAudioProcessorBase::loadAdditionalState (additionalData);
    applySampleFromState (additionalData);
}

void VornalisHalvorandAudioProcessor::presetLoaded (juce::String presetPath, juce::ValueTree additionalData)
{
    VDQAudioProcessorBase::presetLoaded (presetPath, additionalData);
    applySampleFromState (additionalData);
}

//==============================================================================
void VornalisHalvorandAudioProcessor::setSamplePath (juce::String path)
{
    engine.setSample (path);
    getAdditionalData (parameters.state).setProperty (ProductStateKeys::samplePath, path, nullptr);
}

void VornalisHalvorandAudioProcessor::applySampleFromState (juce::ValueTree additionalData)
{
    if (! additionalData.hasProperty (ProductStateKeys::samplePath))
        return;

    const auto path = additionalData.getProperty (ProductStateKeys::samplePath).toString();

    // Presets and projects come from anywhere: a relative path is one below the sample
    // folders, never a way out of them.
    if (! juce::File::isAbsolutePath (path)
        && ! resolveSamplePath (path, getSampleRootFolder()).isAChildOf (getSampleRootFolder()))
        return;

    setSamplePath (path);
}

juce::File VornalisHalvorandAudioProcessor::getSampleRootFolder()
{
    return VDQ::DataFolders::getCommonFolder (makerName, productName).getChildFile ("Samples");
}

juce::String VornalisHalvorandAudioProcessor::importSampleToUserFolder (juce::String path)
{
    // Relative paths name factory samples.
    if (! juce::File::isAbsolutePath (path))
        return path;

    const juce::File source (path);
    const auto root = getSampleRootFolder();
    const auto userFolder = root.getChildFile ("User");

    if (source.isAChildOf (root.getChildFile ("Factory")) || source.isAChildOf (userFolder))
        return path;

    if (! source.existsAsFile() || ! userFolder.createDirectory())
        return {};

    auto target = userFolder.getChildFile (source.getFileName());

    if (target.existsAsFile())
    {
        if (target.hasIdenticalContentTo (source))
            return target.getFullPathName();

        target = userFolder.getNonexistentChildFile (source.getFileNameWithoutExtension(), source.getFileExtension(), true);
    }

    return source.copyFileTo (target) ? target.getFullPathName() : juce::String();
}

void VornalisHalvorandAudioProcessor::playPreviewNote()
{
    engine.getSamplerEngine().keyboardState.noteOn (1, 60, 1.0f);
}

juce::AudioBuffer<float> VornalisHalvorandAudioProcessor::getRenderedSample() const
{
    return engine.getSamplerEngine().getRendered()->buffer;
}

float VornalisHalvorandAudioProcessor::getPlaybackPosition()
{
    auto& sampler = engine.getSamplerEngine();
    const auto length = sampler.getRendered()->buffer.getNumSamples();

    // getVoice takes the synthesiser's lock; the voices live as long as the synthesiser.
    if (auto* voice = dynamic_cast<const halvorand::PlaybackPositionSource*> (sampler.synth.getVoice (0)))
        return halvorand::playbackFraction (voice->getReadPosition(), length);

    return 0.0f;
}

juce::StringArray VornalisHalvorandAudioProcessor::getFilterTypeNames()
{
    return { "LP12", "LP24", "HP12", "HP24", "BP12", "BP24" };
}

//==============================================================================
void VornalisHalvorandAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    VDQAudioProcessorBase::prepareToPlay (sampleRate, samplesPerBlock);

    engine.prepare (juce::dsp::ProcessSpec { sampleRate, (juce::uint32) juce::jmax (1, samplesPerBlock), 2 });

    for (auto& filter : outputMeterFilters)
    {
        filter.coefficients = juce::dsp::IIR::Coefficients<float>::makeBandPass (getSampleRate() > 0.0 ? getSampleRate() : sampleRate,
                                                                                  60.0f, 4.0f);
        filter.reset();
    }
}

void VornalisHalvorandAudioProcessor::releaseResources() {}

void VornalisHalvorandAudioProcessor::reset()
{
    engine.reset();

    for (auto& filter : outputMeterFilters)
        filter.reset();
}

void VornalisHalvorandAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    inputPeakLeft = numChannels > 0 ? buffer.getMagnitude (0, 0, numSamples) : 0.0f;
    inputPeakRight = numChannels == 2 ? buffer.getMagnitude (1, 0, numSamples) : 0.0f;

    // Output channels without an input channel hold whatever the host left there: clear them
    // before the voices add into the buffer.
    for (auto channel = getTotalNumInputChannels(); channel < juce::jmin (numChannels, getTotalNumOutputChannels()); ++channel)
        buffer.clear (channel, 0, numSamples);

    auto& sampler = engine.getSamplerEngine();
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
    sampler.keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
    sampler.synth.renderNextBlock (buffer, midi, 0, numSamples);
    midi.clear();

    runEngine (buffer);
    measureOutputPeaks (buffer);
}

void VornalisHalvorandAudioProcessor::runEngine (juce::AudioBuffer<float>& buffer)
{
    // The stages are prepared for a maximum block size; a host that sends more gets the
    // block run in pieces of that size.
    const auto channels = juce::jmin (buffer.getNumChannels(), getTotalNumOutputChannels());
    const auto maximum = juce::jmax (1, engine.getMaximumBlockSize());
    std::array<float*, 8> pointers {};

    if (channels <= 0 || channels > (int) pointers.size())
        return;

    for (int offset = 0; offset < buffer.getNumSamples(); offset += maximum)
    {
        const auto length = juce::jmin (maximum, buffer.getNumSamples() - offset);

        for (int c = 0; c < channels; ++c)
            pointers[(size_t) c] = buffer.getWritePointer (c, offset);

        engine.processBlock (pointers.data(), pointers.data(), length, channels, channels);
    }
}

void VornalisHalvorandAudioProcessor::measureOutputPeaks (const juce::AudioBuffer<float>& buffer)
{
    auto peakThrough = [&buffer] (juce::dsp::IIR::Filter<float>& filter, int channel)
    {
        auto peak = 0.0f;
        const auto* data = buffer.getReadPointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            peak = juce::jmax (peak, std::abs (filter.processSample (data[i])));

        return peak;
    };

    outputPeakLeft = buffer.getNumChannels() > 0 ? peakThrough (outputMeterFilters[0], 0) : 0.0f;
    outputPeakRight = buffer.getNumChannels() == 2 ? peakThrough (outputMeterFilters[1], 1) : 0.0f;
}

juce::AudioProcessorEditor* VornalisHalvorandAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VornalisHalvorandAudioProcessor();
}
