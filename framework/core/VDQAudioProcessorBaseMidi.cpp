#include "VDQAudioProcessorBase.h"
#include "VDQAudioProcessorBaseCommands.h"
#include "VDQStateKeys.h"

// The MIDI mappings: learning them, applying them to incoming MIDI on the audio thread, and
// the message thread's side of what that step queues.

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

/** What one run of the MIDI step reads: the mappings as the audio thread sees them, and the
    armed learn request until a message claims it. Both views end with the step, after every
    use of what they show (and of the texts shared with it). */
struct VDQAudioProcessorBase::MidiStep
{
    explicit MidiStep (const VDQAudioProcessorBase& processor) noexcept
        : mappingsView (*processor.midiMappingsModel),
          learnView (processor.midiLearnRequest),
          queue (*processor.messageThreadCommands),
          learning (learnView.get())
    {
        if (const auto* list = mappingsView.get())
        {
            first = list->data();
            last = list->data() + list->size();
        }
    }

    // clang-format off
    const juce::VDQMidiMapping* begin() const noexcept  { return first; }
    const juce::VDQMidiMapping* end() const noexcept    { return last; }
    // clang-format on

    /** The last mapping in the list with that signal and number (it wins over earlier ones);
        null when there is none. */
    const juce::VDQMidiMapping* lastMappingOf (int signal, int number) const noexcept
    {
        for (auto* it = last; it != first;)
        {
            --it;

            if (it->signal == signal && it->number == number)
                return it;
        }

        return nullptr;
    }

    /** Claims the armed request for this message, when the queue has room for what it learns;
        either way the rest of the buffer is not learning. */
    const MidiLearnRequest* claim() noexcept
    {
        const auto* request = queue.hasFreeSlot() ? learnView.take() : nullptr;
        learning = nullptr;
        return request;
    }

    const juce::VDQMidiMappingsModel::AudioThreadView mappingsView;
    VDQ::AudioThreadHandOver<MidiLearnRequest>::ScopedRead learnView;
    const MessageThreadCommands& queue;
    const juce::VDQMidiMapping* first = nullptr;
    const juce::VDQMidiMapping* last = nullptr;

    /** The armed request while this buffer is learning; null otherwise. */
    const MidiLearnRequest* learning;
};

void VDQAudioProcessorBase::processMidiMappings (juce::MidiBuffer& midi)
{
    MidiStep step (*this);

    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 1)
            continue;

        const auto status = (int) metadata.data[0];
        const auto data1 = metadata.numBytes > 1 ? (int) metadata.data[1] : 0;
        const auto data2 = metadata.numBytes > 2 ? (int) metadata.data[2] : 0;
        const auto kind = status & 0xf0;

        if (kind == 0x90 && data2 > 0)
            noteOn (step, data1, data2);
        else if (kind == 0x80 || kind == 0x90)
            noteOff (step, data1);
        else if (kind == 0xb0)
            controllerMoved (step, data1, data2);
        else if (kind == 0xc0)
            programChanged (step, data1);
    }
}

void VDQAudioProcessorBase::noteOn (MidiStep& step, int noteNumber, int velocity) noexcept
{
    if (step.learning != nullptr)
    {
        if (const auto* request = step.claim())
            learnFrom (*request, juce::VDQMidiMapping::noteSignal, noteNumber, velocity);

        return;
    }

    for (const auto& mapping : step)
    {
        if (mapping.signal != juce::VDQMidiMapping::noteSignal || mapping.number != noteNumber)
            continue;

        if (mapping.type == juce::VDQMidiMapping::parameterType)
            applyToParameter (mapping, mapping.customValue != -1 ? (float) mapping.customValue : (float) velocity / 126.0f);
        else if (mapping.type == juce::VDQMidiMapping::liveCommandType)
            runLiveCommand (mapping);
        else if (mapping.type == juce::VDQMidiMapping::presetType)
            messageThreadCommands->push ([&mapping] (PendingCommand& command) {
                command.kind = PendingCommand::loadPreset;
                command.mapping = mapping;
            });
    }
}

void VDQAudioProcessorBase::noteOff (const MidiStep& step, int noteNumber) noexcept
{
    if (step.learning != nullptr)
        return;

    for (const auto& mapping : step)
        if (mapping.signal == juce::VDQMidiMapping::noteSignal && mapping.number == noteNumber
            && mapping.type == juce::VDQMidiMapping::parameterType && mapping.isMomentary)
            applyToParameter (mapping, 0.0f);
}

void VDQAudioProcessorBase::controllerMoved (MidiStep& step, int controllerNumber, int value) noexcept
{
    if (step.learning != nullptr)
    {
        if (const auto* request = step.claim())
            learnFrom (*request, juce::VDQMidiMapping::controllerSignal, controllerNumber, -1);

        return;
    }

    const auto* mapping = step.lastMappingOf (juce::VDQMidiMapping::controllerSignal, controllerNumber);

    if (mapping == nullptr)
        return;

    if (mapping->type == juce::VDQMidiMapping::parameterType)
        applyToParameter (*mapping, mapping->customValue != -1 ? (float) mapping->customValue : (float) value / 126.0f);
    else if (mapping->type == juce::VDQMidiMapping::liveCommandType)
        runLiveCommand (*mapping);
}

void VDQAudioProcessorBase::programChanged (MidiStep& step, int programNumber) noexcept
{
    if (step.learning != nullptr)
    {
        // Only a live command is learned from a program change; anything else waits on.
        if (step.learning->templateMapping.type == juce::VDQMidiMapping::liveCommandType)
            if (const auto* request = step.claim())
                learnFrom (*request, juce::VDQMidiMapping::programChangeSignal, programNumber, -1);

        return;
    }

    const auto* mapping = step.lastMappingOf (juce::VDQMidiMapping::programChangeSignal, programNumber);

    if (mapping != nullptr && mapping->type == juce::VDQMidiMapping::liveCommandType)
        runLiveCommand (*mapping);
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
