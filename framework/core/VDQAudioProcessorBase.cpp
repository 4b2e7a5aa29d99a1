#include "VDQAudioProcessorBase.h"
#include "VDQStateChunk.h"
#include "VDQStateKeys.h"
#include "VDQXmlReading.h"

#include <cmath>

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

juce::var VDQAudioProcessorBase::getAdditionalProperty (const juce::Identifier& key) const
{
    const juce::ScopedLock sl (stateLock);

    for (const auto& child : parameters.state)
        if (child.getProperty (VDQStateKeys::idAttribute).toString() == VDQStateKeys::additionalData)
            return child.getProperty (key);

    return {};
}

void VDQAudioProcessorBase::setAdditionalProperty (const juce::Identifier& key, const juce::var& value)
{
    const juce::ScopedLock sl (stateLock);
    getAdditionalData (parameters.state).setProperty (key, value, nullptr);
}

void VDQAudioProcessorBase::removeAdditionalProperty (const juce::Identifier& key)
{
    const juce::ScopedLock sl (stateLock);
    getAdditionalData (parameters.state).removeProperty (key, nullptr);
}

void VDQAudioProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState flushes values that parameters received since the tree's last update, so a
    // save right after a change (or with no message loop running) holds the current values.
    // The state lock keeps a restore, a preset load or a new sample path on another thread
    // from changing the tree while it is copied.
    juce::ValueTree copy;
    {
        const juce::ScopedLock sl (stateLock);
        copy = parameters.copyState();
    }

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

    const juce::ScopedLock sl (stateLock);

    // The tag is compared exactly: JUCE's hasTagName ignores case, and a state rooted
    // "VORNALIS_BROLK" would rename the live tree, after which every preset saved from it
    // would be refused as foreign.
    if (parameters.state.isValid() && xml->getTagName() == parameters.state.getType().toString())
    {
        const auto newState = juce::ValueTree::fromXml (*xml);
        dropUnusableValues (newState);
        stateAboutToLoad (newState);
        parameters.replaceState (newState);
        setParametersToState();
    }

    // A foreign root tag restores no parameter but still re-applies the additional data.
    loadAdditionalState (getAdditionalData (parameters.state));
}

void VDQAudioProcessorBase::dropUnusableValues (juce::ValueTree newState)
{
    // A value that is not a finite number ("nan", "inf", "1e99") would reach the parameter and
    // the engine as it is; without it the parameter tree falls back to the parameter's default.
    for (auto child : newState)
    {
        if (! child.hasType (VDQStateKeys::paramTag) || ! child.hasProperty (valueKey))
            continue;

        if (! std::isfinite ((float) (double) child.getProperty (valueKey)))
            child.removeProperty (valueKey, nullptr);
    }
}

void VDQAudioProcessorBase::setParametersToState()
{
    // The parameter tree skips a parameter whose stored value means what the parameter holds
    // already (a switch that a host left at a raw 0.05 and a state that says 0), so the host
    // would read back something other than what it saved. Every parameter takes the state's
    // value, snapped to its steps, as a host compares it.
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto child = parameters.state.getChildWithProperty (VDQStateKeys::idAttribute, ranged->paramID);

        if (! child.isValid() || ! child.hasProperty (valueKey))
            continue;

        const auto target = ranged->convertTo0to1 (ranged->convertFrom0to1 (ranged->convertTo0to1 ((float) child.getProperty (valueKey))));

        if (std::isfinite (target) && ranged->getValue() != target)
            ranged->setValueNotifyingHost (target);
    }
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
    const juce::ScopedLock sl (stateLock);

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

juce::String VDQAudioProcessorBase::getCurrentPresetPath() const
{
    const juce::ScopedLock sl (stateLock);
    return currentPresetPath;
}

void VDQAudioProcessorBase::presetLoaded (juce::String presetPath, juce::ValueTree additionalData)
{
    const juce::ScopedLock sl (stateLock);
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
    std::unique_ptr<juce::XmlElement> xml;

    if (! keepParameters)
    {
        // The caller checked the file, but it may have changed since: a file that no longer
        // holds a preset of this processor changes nothing. The tag is compared exactly.
        xml = VDQ::parseCompleteXml (file);

        if (xml == nullptr || xml->getTagName() != getPresetIdentifier())
            return false;
    }

    const juce::ScopedLock sl (stateLock);

    if (xml != nullptr)
    {
        const auto newState = juce::ValueTree::fromXml (*xml);
        dropUnusableValues (newState);
        presetStateAboutToLoad (newState);
        parameters.replaceState (newState);
        setParametersToState();
    }

    presetLoaded (file.getFullPathName(), getAdditionalData (parameters.state));
    return true;
}

std::unique_ptr<juce::XmlElement> VDQAudioProcessorBase::createPresetXml()
{
    juce::ValueTree copy;
    {
        // As for the host state, the copy flushes pending parameter values first.
        const juce::ScopedLock sl (stateLock);
        getAdditionalData (parameters.state);
        copy = parameters.copyState();
    }

    auto xml = copy.createXml();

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
