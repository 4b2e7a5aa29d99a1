#include "VDQAudioProcessorBase.h"
#include "VDQNumberText.h"
#include "VDQStateChunk.h"
#include "VDQStateKeys.h"
#include "VDQXmlReading.h"

#include <array>
#include <cmath>

//==============================================================================
/** Work that the audio thread hands to the message thread. */
struct VDQAudioProcessorBase::PendingCommand
{
    enum Kind
    {
        addLearnedMapping,
        loadPreset,
        selectScene
    };

    Kind kind = loadPreset;
    juce::VDQMidiMapping mapping;
    bool replaceExistingMappings = false;
    int group = 0;
    int scene = 0;
};

/**
    A queue from the audio thread (the single writer) to the message thread. The slots exist
    from construction; the audio thread only copies into them (copying a juce::String shares
    its text, and the slot's previous text was moved out, so nothing is allocated or freed
    there) and posts no message: JUCE's ways to post one (AsyncUpdater, callAsync) take the
    message queue's lock on Linux. A timer on the message thread empties the queue instead. It
    starts once the MIDI step can have work for it (learning is armed, or the mappings were
    changed or loaded) and runs from then on, so an instance whose mappings stay unused never
    wakes for it.
*/
class VDQAudioProcessorBase::MessageThreadCommands : private juce::Timer
{
public:
    explicit MessageThreadCommands (VDQAudioProcessorBase& processorToUse) : processor (processorToUse) {}

    ~MessageThreadCommands() override { stopTimer(); }

    bool hasFreeSlot() const noexcept { return fifo.getFreeSpace() > 0; }

    /** Audio thread. Returns false (dropping the command) when every slot is taken. */
    template <typename Fill>
    bool push (Fill&& fill) noexcept
    {
        const auto scope = fifo.write (1);

        if (scope.blockSize1 + scope.blockSize2 != 1)
            return false;

        fill (slots[(size_t) (scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2)]);
        return true;
    }

    /** Starts the timer that empties the queue, unless it runs already. */
    void startEmptying()
    {
        if (! isTimerRunning())
            startTimer (intervalMilliseconds);
    }

    /** Message thread: runs every queued command in order. */
    void runAll()
    {
        for (;;)
        {
            PendingCommand command;

            {
                const auto scope = fifo.read (1);

                if (scope.blockSize1 + scope.blockSize2 != 1)
                    return;

                // Moving out leaves the slot's text empty for the audio thread's next copy.
                auto& slot = slots[(size_t) (scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2)];
                command = PendingCommand (std::move (slot));
            }

            processor.runPendingCommand (command);
        }
    }

private:
    void timerCallback() override { runAll(); }

    static constexpr int numSlots = 64;

    // A learned mapping shows in the editor, whose tick looks every 33 ms, within about one tick.
    static constexpr int intervalMilliseconds = 20;

    VDQAudioProcessorBase& processor;
    juce::AbstractFifo fifo { numSlots };
    std::array<PendingCommand, (size_t) numSlots> slots;
};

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

    messageThreadCommands = std::make_unique<MessageThreadCommands> (*this);
}

VDQAudioProcessorBase::~VDQAudioProcessorBase()
{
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

    if (midiMappingsEnabled && mappingsStoredInState)
        midiMappingsModel->fromValueTree (additionalData.getChildWithName (VDQStateKeys::midiTag));

    currentPresetPath = presetPath;
    presetManager->setCurrentPresetModified (false);
}

//==============================================================================
void VDQAudioProcessorBase::parameterChanged (const juce::String&, float)
{
    presetManager->setCurrentPresetModified (true);
}

void VDQAudioProcessorBase::sceneSelected (int sceneIndex, int groupIndex)
{
    if (! juce::LiveModel::isValidGroup (groupIndex) || ! juce::LiveModel::isValidScene (sceneIndex))
        return;

    const auto file = absoluteFileOrNone (liveModel->getScenePresetPath (groupIndex, sceneIndex));

    if (file != juce::File())
        presetManager->loadPreset (file, false);
}

void VDQAudioProcessorBase::mappingsChanged()
{
    messageThreadCommands->startEmptying();

    // Nothing to do (and the live tree left alone) unless the mappings travel in the state.
    if (! midiMappingsEnabled || ! mappingsStoredInState)
        return;

    // A host may restore or save the state on its own thread meanwhile.
    const juce::ScopedLock sl (stateLock);
    writeMidiMappingsToState (getAdditionalData (parameters.state));
}

void VDQAudioProcessorBase::mappingsLoaded()
{
    messageThreadCommands->startEmptying();
}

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

//==============================================================================
void VDQAudioProcessorBase::startMidiLearn (juce::VDQMidiMapping templateMapping, MidiLearnOptions options)
{
    midiLearnTemplate = templateMapping;
    midiLearnRequest.publish (std::make_unique<MidiLearnRequest> (MidiLearnRequest { std::move (templateMapping), options }));
    midiLearnArmed = true;
    messageThreadCommands->startEmptying();
}

void VDQAudioProcessorBase::cancelMidiLearn()
{
    midiLearnRequest.withdraw();
    midiLearnArmed = false;
}

void VDQAudioProcessorBase::runQueuedMidiCommands()
{
    messageThreadCommands->runAll();
}

void VDQAudioProcessorBase::processMidiMappings (juce::MidiBuffer& midi)
{
    // Both views end after every use of what they show (and of the texts shared with it).
    const juce::VDQMidiMappingsModel::AudioThreadView mappingsView (*midiMappingsModel);
    VDQ::AudioThreadHandOver<MidiLearnRequest>::ScopedRead learnView (midiLearnRequest);

    const auto* list = mappingsView.get();
    const juce::VDQMidiMapping* const first = list != nullptr ? list->data() : nullptr;
    const juce::VDQMidiMapping* const last = list != nullptr ? list->data() + list->size() : nullptr;
    const MidiLearnRequest* learning = learnView.get();

    // Claims the armed request for this message; after that, the rest of the buffer is not learning.
    const auto claim = [&]() -> const MidiLearnRequest* {
        const auto* request = messageThreadCommands->hasFreeSlot() ? learnView.take() : nullptr;
        learning = nullptr;
        return request;
    };

    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 1)
            continue;

        const auto status = (int) metadata.data[0];
        const auto data1 = metadata.numBytes > 1 ? (int) metadata.data[1] : 0;
        const auto data2 = metadata.numBytes > 2 ? (int) metadata.data[2] : 0;
        const auto kind = status & 0xf0;

        if (kind == 0x90 && data2 > 0)
        {
            if (learning != nullptr)
            {
                if (const auto* request = claim())
                    learnFrom (*request, juce::VDQMidiMapping::noteSignal, data1, data2);

                continue;
            }

            for (auto* it = first; it != last; ++it)
            {
                const auto& mapping = *it;

                if (mapping.signal != juce::VDQMidiMapping::noteSignal || mapping.number != data1)
                    continue;

                if (mapping.type == juce::VDQMidiMapping::parameterType)
                    applyToParameter (mapping, mapping.customValue != -1 ? (float) mapping.customValue : (float) data2 / 126.0f);
                else if (mapping.type == juce::VDQMidiMapping::liveCommandType)
                    runLiveCommand (mapping);
                else if (mapping.type == juce::VDQMidiMapping::presetType)
                    messageThreadCommands->push ([&mapping] (PendingCommand& command) {
                        command.kind = PendingCommand::loadPreset;
                        command.mapping = mapping;
                    });
            }
        }
        else if (kind == 0x80 || kind == 0x90)
        {
            if (learning != nullptr)
                continue;

            for (auto* it = first; it != last; ++it)
                if (it->signal == juce::VDQMidiMapping::noteSignal && it->number == data1
                    && it->type == juce::VDQMidiMapping::parameterType && it->isMomentary)
                    applyToParameter (*it, 0.0f);
        }
        else if (kind == 0xb0)
        {
            if (learning != nullptr)
            {
                if (const auto* request = claim())
                    learnFrom (*request, juce::VDQMidiMapping::controllerSignal, data1, -1);

                continue;
            }

            // The last mapping of the controller wins.
            for (auto* it = last; it != first;)
            {
                --it;

                if (it->signal != juce::VDQMidiMapping::controllerSignal || it->number != data1)
                    continue;

                if (it->type == juce::VDQMidiMapping::parameterType)
                    applyToParameter (*it, it->customValue != -1 ? (float) it->customValue : (float) data2 / 126.0f);
                else if (it->type == juce::VDQMidiMapping::liveCommandType)
                    runLiveCommand (*it);

                break;
            }
        }
        else if (kind == 0xc0)
        {
            if (learning != nullptr)
            {
                // Only a live command is learned from a program change; anything else waits on.
                if (learning->templateMapping.type == juce::VDQMidiMapping::liveCommandType)
                    if (const auto* request = claim())
                        learnFrom (*request, juce::VDQMidiMapping::programChangeSignal, data1, -1);

                continue;
            }

            for (auto* it = last; it != first;)
            {
                --it;

                if (it->signal != juce::VDQMidiMapping::programChangeSignal || it->number != data1)
                    continue;

                if (it->type == juce::VDQMidiMapping::liveCommandType)
                    runLiveCommand (*it);

                break;
            }
        }
    }
}

void VDQAudioProcessorBase::applyToParameter (const juce::VDQMidiMapping& mapping, float normalisedValue) noexcept
{
    // A velocity or controller value of 127 (127 / 126) or a custom value above 1 gives the maximum.
    if (auto* parameter = parameters.getParameter (mapping.data1))
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalisedValue));
}

void VDQAudioProcessorBase::learnFrom (const MidiLearnRequest& request, int signal, int number, int velocity) noexcept
{
    messageThreadCommands->push ([&] (PendingCommand& command) {
        command.kind = PendingCommand::addLearnedMapping;
        command.mapping = request.templateMapping;
        command.replaceExistingMappings = request.options.replaceExistingMappings;

        if (signal == juce::VDQMidiMapping::noteSignal)
        {
            if (request.options.learnedNoteSetsCustomValue1)
                command.mapping.customValue = 1;

            command.mapping.value = velocity;
        }

        command.mapping.signal = signal;
        command.mapping.number = number;
    });
}

void VDQAudioProcessorBase::runLiveCommand (const juce::VDQMidiMapping& mapping) noexcept
{
    auto& live = *liveModel;

    if (mapping.data1 == VDQStateKeys::liveScene)
    {
        const auto group = live.shownGroup.load();
        messageThreadCommands->push ([&] (PendingCommand& command) {
            command.kind = PendingCommand::selectScene;
            command.group = group;
            command.scene = mapping.customValue;
        });
        return;
    }

    int step = 0;

    if (mapping.data1 == VDQStateKeys::livePrevGroup)
        step = -1;
    else if (mapping.data1 == VDQStateKeys::liveNextGroup)
        step = 1;
    else
        return;

    const auto group = juce::jlimit (0, juce::LiveModel::numGroups - 1, live.shownGroup.load() + step);
    live.shownGroup = group;
    live.shownScene = group == live.selectedGroup.load() ? live.selectedScene.load() : -1;
}

void VDQAudioProcessorBase::runPendingCommand (PendingCommand& command)
{
    switch (command.kind)
    {
        case PendingCommand::addLearnedMapping:
        {
            auto& model = *midiMappingsModel;

            if (command.replaceExistingMappings && command.mapping.type == juce::VDQMidiMapping::parameterType)
                model.removeMappingsForParameter (command.mapping.data1);

            model.addMapping (command.mapping, false);

            // The template shows what was learned; the flag clears only once the template is
            // complete, and stays set when learning has been armed again meanwhile.
            midiLearnTemplate = command.mapping;
            midiLearnRequest.releaseRetired();
            midiLearnArmed = midiLearnRequest.getPublished() != nullptr;
            break;
        }

        case PendingCommand::loadPreset:
        {
            const auto file = absoluteFileOrNone (command.mapping.data1);

            if (file != juce::File())
                presetManager->loadPreset (file, false);

            break;
        }

        case PendingCommand::selectScene:
            liveModel->selectScene (command.group, command.scene, true);
            break;
    }
}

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
