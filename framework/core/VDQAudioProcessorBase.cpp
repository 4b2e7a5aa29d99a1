/*
 * Sets up the processor's default stereo buses, creates the preset, MIDI-mapping and live models
 * with the product and maker names, and registers itself as listener of the last two. Destruction
 * tears these down in the reverse order. It also answers JUCE's layout and bypass questions and
 * marks the current preset modified on any parameter change.
 */
#include "VDQAudioProcessorBase.h"
#include "VDQAudioProcessorBaseCommands.h"

// The processor itself: its buses, the models it owns and JUCE's questions it answers. The
// host state, the presets and live scenes, and the MIDI mappings each have a source of their
// own (VDQAudioProcessorBaseState.cpp, VDQAudioProcessorBasePresets.cpp,
// VDQAudioProcessorBaseMidi.cpp).

VDQAudioProcessorBase::BusesProperties VDQAudioProcessorBase::defaultBuses()
{
    // Stereo in and out by default; isBusesLayoutSupported also accepts mono in, stereo out.
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

VDQAudioProcessorBase::VDQAudioProcessorBase()
    : VDQAudioProcessorBase (defaultBuses())
{
}

VDQAudioProcessorBase::VDQAudioProcessorBase (const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      parameters (*this, &undoManager)
{
    presetManager = std::make_unique<juce::PresetManagerModel> (*this, productName, makerName);
    // The default preset file becomes current without loading it, so a later overwrite targets it
    // only if it is a valid preset.
    presetManager->setCurrentPresetFile (presetManager->getDefaultPresetFile());

    midiMappingsModel = std::make_unique<juce::VDQMidiMappingsModel> (productName, makerName);
    // The hasListener checks keep the processor from being registered twice.
    if (! midiMappingsModel->hasListener (this))
        midiMappingsModel->addListener (this);

    liveModel = std::make_unique<juce::LiveModel> (juce::String(), productName, makerName);
    if (! liveModel->hasListener (this))
        liveModel->addListener (this);

    messageThreadCommands = std::make_unique<MessageThreadCommands> (*this);
}

VDQAudioProcessorBase::~VDQAudioProcessorBase()
{
    // Destroyed first, the reverse of construction, while the models still exist.
    messageThreadCommands.reset();

    liveModel->removeListener (this);
    midiMappingsModel->removeListener (this);

    liveModel.reset();
    midiMappingsModel.reset();
    presetManager.reset();
}

const juce::String VDQAudioProcessorBase::getName() const
{
    return productName;
}

void VDQAudioProcessorBase::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;
    currentBlockSize = samplesPerBlock;
}

void VDQAudioProcessorBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();

    // Outputs beyond the inputs are cleared; with 1 input and 2 outputs, channel 1 is cleared
    // here.
    for (auto channel = numInputs; channel < numOutputs; ++channel)
        if (channel < buffer.getNumChannels())
            buffer.clear (channel, 0, buffer.getNumSamples());

    // Mono in, stereo out: channel 0 is copied into channel 1 so the bypassed signal is heard on
    // both sides.
    if (numOutputs == 2 && numInputs == 1 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

bool VDQAudioProcessorBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    const auto input = layouts.getMainInputChannelSet();

    // Mono to stereo passes, stereo to mono fails, and any layout wider than stereo fails.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return input == output
           || (input == juce::AudioChannelSet::mono() && output == juce::AudioChannelSet::stereo());
}

void VDQAudioProcessorBase::parameterChanged (const juce::String&, float)
{
    // Any parameter's change counts as an edit; loadPreset and overwriteCurrentPreset clear the
    // flag again.
    presetManager->setCurrentPresetModified (true);
}

juce::File VDQAudioProcessorBase::absoluteFileOrNone (const juce::String& path)
{
    // A relative path gives File() rather than a file resolved against the working folder.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
