#include "VDQAudioProcessorBase.h"
#include "VDQNumberText.h"
#include "VDQStateChunk.h"
#include "VDQStateKeys.h"

#include <cmath>

// The host state: the chunk the host saves and restores, and the additional data that the
// framework keeps beside the parameters.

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

    writeMidiMappingsToState (additional);
    saveAdditionalState (additional);

    if (const auto xml = copy.createXml())
        VDQ::StateChunk::write (*xml, destData);

    if (liveSetsEnabled)
        liveModel->save();

    if (midiMappingsEnabled && ! mappingsStoredInState)
        midiMappingsModel->save();
}

void VDQAudioProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = VDQ::StateChunk::read (data, sizeInBytes);

    if (xml == nullptr)
        return;

    const auto presetBefore = presetManager->getCurrentPresetFile();
    {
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

    // A state that names another preset has made it current: the views that show the current
    // preset (an open editor's bars and browser) hear of it as of a load, on this thread and,
    // as after a load, outside the state lock.
    if (! presetManager->isCurrentPreset (presetBefore))
        presetManager->notifyCurrentPresetChanged();
}

void VDQAudioProcessorBase::dropUnusableValues (juce::ValueTree newState)
{
    // A value that is not a finite number ("nan", "inf", "1e99", "level") would reach the
    // parameter and the engine as it is; without it the parameter tree falls back to the
    // parameter's default. A usable value is kept as a number, so that JUCE's own reader never
    // sees the text. The tree takes a parameter's value from any child that carries its id,
    // whatever the child's tag, so every such child is checked.
    for (auto child : newState)
    {
        if (! child.hasProperty (VDQStateKeys::idAttribute) || ! child.hasProperty (valueKey))
            continue;

        const auto number = VDQ::readNumber (child.getProperty (valueKey).toString());

        // An element that repeats the attribute gives a tree with the property twice: the
        // first is the one read, and every copy goes, so that none stays unchecked behind it.
        while (child.hasProperty (valueKey))
            child.removeProperty (valueKey, nullptr);

        if (number.has_value() && std::isfinite ((float) *number))
            child.setProperty (valueKey, *number, nullptr);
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

    if (midiMappingsEnabled)
    {
        if (mappingsStoredInState)
            midiMappingsModel->fromValueTree (additionalData.getChildWithName (VDQStateKeys::midiTag));
        else
            midiMappingsModel->loadFromFile (absoluteFileOrNone (additionalData.getProperty (VDQStateKeys::lastMidiMappingsFile).toString()));
    }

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

void VDQAudioProcessorBase::stateAboutToLoad (juce::ValueTree) {}

void VDQAudioProcessorBase::writeMidiMappingsToState (juce::ValueTree additionalData)
{
    if (! midiMappingsEnabled || ! mappingsStoredInState)
        return;

    auto midi = midiMappingsModel->toValueTree();
    auto mappings = midi.getChild (0);
    midi.removeChild (mappings, nullptr);

    additionalData.removeChild (additionalData.getChildWithName (VDQStateKeys::midiTag), nullptr);

    juce::ValueTree holder (VDQStateKeys::midiTag);
    holder.appendChild (mappings, nullptr);
    additionalData.appendChild (holder, nullptr);
}
