#include "VDQAudioProcessorBase.h"
#include "VDQStateChunk.h"
#include "VDQStateKeys.h"
#include "VDQXmlReading.h"

VDQAudioProcessorBase::BusesProperties VDQAudioProcessorBase::defaultBuses()
{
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
    presetManager->setCurrentPresetFile (presetManager->getDefaultPresetFile());

    midiMappingsModel = std::make_unique<juce::VDQMidiMappingsModel> (productName, makerName);
    if (! midiMappingsModel->hasListener (this))
        midiMappingsModel->addListener (this);

    liveModel = std::make_unique<juce::LiveModel> (juce::String(), productName, makerName);
    if (! liveModel->hasListener (this))
        liveModel->addListener (this);
}

VDQAudioProcessorBase::~VDQAudioProcessorBase()
{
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

    for (auto channel = numInputs; channel < numOutputs; ++channel)
        if (channel < buffer.getNumChannels())
            buffer.clear (channel, 0, buffer.getNumSamples());

    if (numOutputs == 2 && numInputs == 1 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

bool VDQAudioProcessorBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    const auto input = layouts.getMainInputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return input == output
           || (input == juce::AudioChannelSet::mono() && output == juce::AudioChannelSet::stereo());
}

//==============================================================================
juce::ValueTree VDQAudioProcessorBase::getAdditionalData (juce::ValueTree state)
{
    for (auto child : state)
        if (child.getProperty (VDQStateKeys::idAttribute).toString() == VDQStateKeys::additionalData)
            return child;

    juce::ValueTree additional (VDQStateKeys::paramTag);
    additional.setProperty (VDQStateKeys::idAttribute, VDQStateKeys::additionalData, nullptr);
    state.appendChild (additional, nullptr);
    return additional;
}

void VDQAudioProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState flushes values that parameters received since the tree's last update, so a
    // save right after a change (or with no message loop running) holds the current values.
    auto copy = parameters.copyState();
    auto additional = getAdditionalData (copy);

    additional.setProperty (VDQStateKeys::scene, liveModel->getSelectedScene(), nullptr);
    additional.setProperty (VDQStateKeys::sceneGroup, liveModel->getSelectedGroup(), nullptr);
    additional.setProperty (VDQStateKeys::guiLastView, lastGuiView, nullptr);
    additional.setProperty (VDQStateKeys::inputMode, inputMode, nullptr);
    additional.setProperty (VDQStateKeys::presetChanged,
                            presetManager->isCurrentPresetModified() ? VDQStateKeys::changed : VDQStateKeys::notChanged,
                            nullptr);
    additional.setProperty (VDQStateKeys::lastLiveSetFile, liveModel->getCurrentFile().getFullPathName(), nullptr);
    additional.setProperty (VDQStateKeys::lastMidiMappingsFile, midiMappingsModel->getCurrentFile().getFullPathName(), nullptr);

    saveAdditionalState (additional);

    if (const auto xml = copy.createXml())
        VDQ::StateChunk::write (*xml, destData);
}

void VDQAudioProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = VDQ::StateChunk::read (data, sizeInBytes);

    if (xml == nullptr)
        return;

    if (parameters.state.isValid() && xml->hasTagName (parameters.state.getType().toString()))
    {
        const auto newState = juce::ValueTree::fromXml (*xml);
        stateAboutToLoad (newState);
        parameters.replaceState (newState);
    }

    // A foreign root tag restores no parameter but still re-applies the additional data.
    loadAdditionalState (getAdditionalData (parameters.state));
}

void VDQAudioProcessorBase::saveAdditionalState (juce::ValueTree&) {}

void VDQAudioProcessorBase::loadAdditionalState (juce::ValueTree additionalData)
{
    restorePresetPath (additionalData);

    liveModel->loadFromFile (absoluteFileOrNone (additionalData.getProperty (VDQStateKeys::lastLiveSetFile).toString()));
    liveModel->selectScene ((int) additionalData.getProperty (VDQStateKeys::sceneGroup, 0),
                            (int) additionalData.getProperty (VDQStateKeys::scene, 0),
                            false);

    lastGuiView = (int) additionalData.getProperty (VDQStateKeys::guiLastView, 0);
    setInputMode ((int) additionalData.getProperty (VDQStateKeys::inputMode, 0));
    presetManager->setCurrentPresetModified (additionalData.getProperty (VDQStateKeys::presetChanged).toString()
                                             == VDQStateKeys::changed);
}

void VDQAudioProcessorBase::restorePresetPath (juce::ValueTree additionalData)
{
    // A project file is not trusted to name the file that a later overwrite or rename will
    // write to: only a preset of this processor becomes the current preset. Anything else
    // keeps the current one, and the state is brought back in line with it.
    const auto file = absoluteFileOrNone (additionalData.getProperty (VDQStateKeys::presetPath).toString());

    if (presetManager->isValidPresetFile (file))
    {
        currentPresetPath = file.getFullPathName();
        presetManager->setCurrentPresetFile (file);
        return;
    }

    if (currentPresetPath.isNotEmpty())
        additionalData.setProperty (VDQStateKeys::presetPath, currentPresetPath, nullptr);
    else
        additionalData.removeProperty (VDQStateKeys::presetPath, nullptr);
}

juce::File VDQAudioProcessorBase::absoluteFileOrNone (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

void VDQAudioProcessorBase::presetStateAboutToLoad (juce::ValueTree) {}
void VDQAudioProcessorBase::stateAboutToLoad (juce::ValueTree) {}

void VDQAudioProcessorBase::presetLoaded (juce::String presetPath, juce::ValueTree additionalData)
{
    additionalData.setProperty (VDQStateKeys::presetPath, presetPath, nullptr);
    additionalData.setProperty (VDQStateKeys::presetChanged, VDQStateKeys::notChanged, nullptr);
    currentPresetPath = presetPath;
    presetManager->setCurrentPresetModified (false);
}

//==============================================================================
void VDQAudioProcessorBase::parameterChanged (const juce::String&, float)
{
    presetManager->setCurrentPresetModified (true);
}

void VDQAudioProcessorBase::sceneSelected (int, int) {}

//==============================================================================
bool VDQAudioProcessorBase::loadPresetFromFile (juce::File file, bool keepParameters)
{
    if (! keepParameters)
    {
        // The caller checked the file, but it may have changed since: a file that no longer
        // holds a preset of this processor changes nothing.
        const auto xml = VDQ::parseCompleteXml (file);

        if (xml == nullptr || ! xml->hasTagName (getPresetIdentifier()))
            return false;

        const auto newState = juce::ValueTree::fromXml (*xml);
        presetStateAboutToLoad (newState);
        parameters.replaceState (newState);
    }

    presetLoaded (file.getFullPathName(), getAdditionalData (parameters.state));
    return true;
}

std::unique_ptr<juce::XmlElement> VDQAudioProcessorBase::createPresetXml()
{
    getAdditionalData (parameters.state);

    // As for the host state, the copy flushes pending parameter values first.
    auto xml = parameters.copyState().createXml();

    if (xml == nullptr)
        return nullptr;

    for (auto* child : xml->getChildIterator())
    {
        if (child->getStringAttribute (VDQStateKeys::idAttribute.toString()) != VDQStateKeys::additionalData)
            continue;

        // What belongs to a session (the loaded file, the view, the live set) stays out of presets.
        for (const auto& key : { VDQStateKeys::presetPath, VDQStateKeys::presetChanged, VDQStateKeys::guiLastView,
                                 VDQStateKeys::inputMode, VDQStateKeys::sceneGroup, VDQStateKeys::scene,
                                 VDQStateKeys::lastLiveSetFile, VDQStateKeys::lastMidiMappingsFile })
            child->removeAttribute (key);

        child->setAttribute (VDQStateKeys::presetVersion, VDQStateKeys::currentPresetVersion);
        break;
    }

    return xml;
}
