#include "VDQAudioProcessorBase.h"
#include "VDQStateKeys.h"
#include "VDQXmlReading.h"

// The preset interface that the preset model calls, and the live model's scenes, which load
// presets.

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

void VDQAudioProcessorBase::presetStateAboutToLoad (juce::ValueTree) {}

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

    if (midiMappingsEnabled && mappingsStoredInState)
        midiMappingsModel->fromValueTree (additionalData.getChildWithName (VDQStateKeys::midiTag));

    currentPresetPath = presetPath;
    presetManager->setCurrentPresetModified (false);
}

void VDQAudioProcessorBase::sceneSelected (int sceneIndex, int groupIndex)
{
    if (! juce::LiveModel::isValidGroup (groupIndex) || ! juce::LiveModel::isValidScene (sceneIndex))
        return;

    const auto file = absoluteFileOrNone (liveModel->getScenePresetPath (groupIndex, sceneIndex));

    if (file != juce::File())
        presetManager->loadPreset (file, false);
}
