/*
 * Checks how the processor base turns incoming MIDI into parameter changes, learned mappings,
 * live-set commands and preset loads, and how mappings and live sets are stored with the state.
 * processMidiMappings is the audio-thread step: it sets parameters directly and leaves other work,
 * such as adding a learned mapping, loading a preset or selecting a scene, to the message thread.
 * runQueuedMidiCommands followed by the message loop performs that work, so many tests run
 * runMessageThread between playing MIDI and checking. The helpers build mappings, MIDI buffers and
 * state XML, and the table suites cover mapped messages and handed-over work. SwitchableProcessor
 * turns on storage switches that the plain test processor leaves off.
 */
#include "framework/core/VDQStateChunk.h"
#include "framework/core/VDQStateKeys.h"
#include "support/AllocationCounter.h"
#include "support/LockRecorder.h"
#include "support/MessageQueue.h"
#include "support/PresetTestProcessor.h"
#include "support/ScopedDataRoot.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

using juce::VDQMidiMapping;

namespace
{
/** The test processor with the framework's switches that this product leaves off. */
class SwitchableProcessor : public brolk::test::PresetTestProcessor
{
public:
    // The switches are assigned in the body, after the base constructor has run with them off.
    SwitchableProcessor (bool liveSets, bool midiMappings, bool storedInState)
    {
        liveSetsEnabled = liveSets;
        midiMappingsEnabled = midiMappings;
        mappingsStoredInState = storedInState;
    }
};

// Fills every field of a mapping; the builders below fix the type and signal for the common cases.
VDQMidiMapping mapping (int type, int signal, const juce::String& data1, int number, int customValue = -1, bool momentary = false)
{
    VDQMidiMapping m;
    m.type = type;
    m.signal = signal;
    m.data1 = data1;
    m.number = number;
    m.customValue = customValue;
    m.isMomentary = momentary;
    return m;
}

VDQMidiMapping onController (const juce::String& parameterID, int controller, int customValue = -1)
{
    return mapping (VDQMidiMapping::parameterType, VDQMidiMapping::controllerSignal, parameterID, controller, customValue);
}

VDQMidiMapping onNote (const juce::String& parameterID, int note, int customValue = -1, bool momentary = false)
{
    return mapping (VDQMidiMapping::parameterType, VDQMidiMapping::noteSignal, parameterID, note, customValue, momentary);
}

VDQMidiMapping liveCommand (const juce::String& command, int signal, int number, int customValue = -1)
{
    return mapping (VDQMidiMapping::liveCommandType, signal, command, number, customValue);
}

// Signal 0 and number -1 leave the part that MIDI learn fills in from the first usable message;
// the learned signal and number are later read back from the template.
VDQMidiMapping parameterTemplate (const juce::String& parameterID, int customValue = -1)
{
    return mapping (VDQMidiMapping::parameterType, 0, parameterID, -1, customValue);
}

// Puts the messages at sample positions 0, 1, 2 and so on, so they are handled in the order given.
juce::MidiBuffer midiOf (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer buffer;
    int position = 0;
    for (const auto& message : messages)
        buffer.addEvent (message, position++);
    return buffer;
}

// Runs only the audio-thread step; anything it queues for the message thread stays undone until
// runMessageThread.
void play (VDQAudioProcessorBase& processor, std::initializer_list<juce::MidiMessage> messages)
{
    auto midi = midiOf (messages);
    processor.processMidiMappings (midi);
}

/** The message thread's turn after a block: what the MIDI step queued for it (which the
    processor's timer would run), then every message posted so far. */
bool runMessageThread (VDQAudioProcessorBase& processor)
{
    // Runs by hand what the processor's timer would run, so the test does not depend on the timer
    // firing.
    processor.runQueuedMidiCommands();
    return brolk::test::runPendingMessages();
}

/** Runs the message loop, timers included, until the condition holds; false when it did not
    within a few seconds. */
bool runMessagesUntil (const std::function<bool()>& condition)
{
    auto* messageManager = juce::MessageManager::getInstance();

    // At most 500 turns of 10 ms each, about five seconds, before giving up.
    for (int attempt = 0; attempt < 500 && ! condition(); ++attempt)
        messageManager->runDispatchLoopUntil (10);

    return condition();
}

// Reads the normalised 0 to 1 value, the scale on which the mapped MIDI values are checked.
float normalised (VDQAudioProcessorBase& processor, const juce::String& parameterID)
{
    return processor.getParameterTree().getParameter (parameterID)->getValue();
}

juce::String describe (const VDQMidiMapping& m)
{
    // Produces "type/signal/data1/number/customValue", plus "/momentary" when set; for example, a
    // momentary note mapping on paramCutoff, note 60, custom 1 reads
    // "1/3/paramCutoff/60/1/momentary".
    return juce::String (m.type) + "/" + juce::String (m.signal) + "/" + m.data1 + "/" + juce::String (m.number)
           + "/" + juce::String (m.customValue) + (m.isMomentary ? "/momentary" : "");
}

juce::StringArray describeModel (VDQAudioProcessorBase& processor)
{
    juce::StringArray result;
    for (const auto& m : processor.getMidiMappingsModel().getMappings())
        result.add (describe (m));
    return result;
}

juce::File writePreset (const juce::File& file, float level)
{
    // A separate processor with paramLevel set produces the preset XML, so writing a preset never
    // touches the processor under test.
    brolk::test::PresetTestProcessor source;
    source.setValue ("paramLevel", level);
    auto xml = source.createPresetXml();
    // The parent folder is created first, since the XML write does not create it.
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (xml->writeTo (file));
    return file;
}

std::unique_ptr<juce::XmlElement> stateXml (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    // Decodes the chunk that getStateInformation wrote; restore below does the reverse, so tests
    // can edit the state as XML in between.
    return VDQ::StateChunk::read (block.getData(), (int) block.getSize());
}

juce::XmlElement* additionalDataOf (juce::XmlElement& xml)
{
    return xml.getChildByAttribute ("id", VDQStateKeys::additionalData);
}

void restore (juce::AudioProcessor& processor, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    VDQ::StateChunk::write (xml, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

//==============================================================================
namespace
{
struct MappedMidiCase
{
    const char* name;
    std::vector<VDQMidiMapping> mappings;
    std::vector<juce::MidiMessage> messages;
    std::map<juce::String, float> expected; // normalised values; parameters not named keep their defaults
};

// Lets gtest print a row by its name instead of its bytes.
std::ostream& operator<< (std::ostream& out, const MappedMidiCase& c) { return out << c.name; }
} // namespace

class MappedMidi : public ::testing::TestWithParam<MappedMidiCase>
{};

TEST_P (MappedMidi, SetsTheMappedParameters)
{
    brolk::test::PresetTestProcessor processor;
    auto& model = processor.getMidiMappingsModel();

    for (const auto& m : GetParam().mappings)
        model.addMapping (m, true);

    juce::MidiBuffer midi;
    // All the messages sit at position 0, in the order the row lists them.
    for (const auto& message : GetParam().messages)
        midi.addEvent (message, 0);

    const auto eventsBefore = midi.getNumEvents();
    processor.processMidiMappings (midi);
    // The mapping step reads the buffer but neither removes nor adds events.
    EXPECT_EQ (midi.getNumEvents(), eventsBefore) << "the buffer is not changed";

    // Every parameter is checked and unnamed ones must keep their defaults, so a mapping cannot
    // leak onto another parameter. Per the table, a controller value v gives v/126 capped at 1, so
    // 63 gives 0.5 while 126 and 127 both give 1.0. A note does the same with its velocity, and a
    // custom value replaces v, so 0 gives 0.0.
    for (auto* parameter : processor.getParameters())
    {
        // The cast assumes that every parameter of the test processor carries an ID.
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
        const auto found = GetParam().expected.find (id);
        const auto expected = found != GetParam().expected.end() ? found->second : parameter->getDefaultValue();
        EXPECT_NEAR (parameter->getValue(), expected, 1.0e-5f) << id;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, MappedMidi,
    ::testing::Values (
        MappedMidiCase { "ControllerValue63GivesHalf", { onController ("paramLevel", 7) },
                         { juce::MidiMessage::controllerEvent (1, 7, 63) }, { { "paramLevel", 0.5f } } },
        MappedMidiCase { "ControllerValues126And127BothGiveTheMaximum", { onController ("paramLevel", 7), onController ("paramCutoff", 8) },
                         { juce::MidiMessage::controllerEvent (1, 7, 126), juce::MidiMessage::controllerEvent (1, 8, 127) },
                         { { "paramLevel", 1.0f }, { "paramCutoff", 1.0f } } },
        MappedMidiCase { "ACustomValueReplacesTheControllerValue", { onController ("paramLevel", 9, 0) },
                         { juce::MidiMessage::controllerEvent (1, 9, 100) }, { { "paramLevel", 0.0f } } },
        MappedMidiCase { "TheLastMappingOfAControllerWins", { onController ("paramLevel", 7), onController ("paramCutoff", 7) },
                         { juce::MidiMessage::controllerEvent (1, 7, 63) }, { { "paramCutoff", 0.5f } } },
        MappedMidiCase { "AnyChannelCounts", { onController ("paramLevel", 7) },
                         { juce::MidiMessage::controllerEvent (16, 7, 63) }, { { "paramLevel", 0.5f } } },
        MappedMidiCase { "AnotherControllerDoesNothing", { onController ("paramLevel", 7) },
                         { juce::MidiMessage::controllerEvent (1, 70, 63) }, {} },
        MappedMidiCase { "AnUnknownParameterIsSkipped", { onController ("paramMissing", 7), onNote ("paramMissing", 60), onNote ("paramCutoff", 60) },
                         { juce::MidiMessage::controllerEvent (1, 7, 63), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 63) },
                         { { "paramCutoff", 0.5f } } },
        MappedMidiCase { "ANoteSetsEveryMappingOfItByVelocityOver126", { onNote ("paramLevel", 60), onNote ("paramCutoff", 60), onNote ("paramMode", 61) },
                         { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 63) }, { { "paramLevel", 0.5f }, { "paramCutoff", 0.5f } } },
        MappedMidiCase { "AMomentaryNoteFallsToZeroOnItsNoteOff", { onNote ("paramLevel", 60, -1, true) },
                         { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 126), juce::MidiMessage::noteOff (1, 60) },
                         { { "paramLevel", 0.0f } } },
        MappedMidiCase { "AVelocityZeroNoteOnIsANoteOff", { onNote ("paramLevel", 60, 1, true) },
                         { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0) },
                         { { "paramLevel", 0.0f } } },
        MappedMidiCase { "ALatchingNoteKeepsItsValueAfterTheNoteOff", { onNote ("paramLevel", 60, 1) },
                         { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 10), juce::MidiMessage::noteOff (1, 60) },
                         { { "paramLevel", 1.0f } } },
        MappedMidiCase { "AProgramChangeSetsNoParameter", { mapping (VDQMidiMapping::parameterType, VDQMidiMapping::programChangeSignal, "paramLevel", 3, 1) },
                         { juce::MidiMessage::programChange (1, 3) }, {} },
        MappedMidiCase { "OtherMessagesAreIgnored", { onController ("paramLevel", 7) },
                         { juce::MidiMessage::pitchWheel (1, 9000), juce::MidiMessage::aftertouchChange (1, 7, 63),
                           juce::MidiMessage::channelPressureChange (1, 63) }, {} }),
    [] (const ::testing::TestParamInfo<MappedMidiCase>& param) { return std::string (param.param.name); });
// clang-format on

TEST (MidiMappingProcessing, AllocatesNothing)
{
    brolk::test::PresetTestProcessor processor;
    auto& model = processor.getMidiMappingsModel();
    model.addMapping (onController ("paramLevel", 7), true);
    model.addMapping (onNote ("paramCutoff", 60, -1, true), true);
    // A group command triggered by a program change is part of the measured call.
    model.addMapping (liveCommand (VDQStateKeys::liveNextGroup, VDQMidiMapping::programChangeSignal, 2), true);

    auto midi = midiOf ({ juce::MidiMessage::controllerEvent (1, 7, 20), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
                          juce::MidiMessage::noteOff (1, 60), juce::MidiMessage::programChange (1, 2) });

    // The counter only spans the mapping step, so allocations made while building the mappings and
    // the buffer are not counted.
    brolk::test::AllocationCounter counter;
    processor.processMidiMappings (midi);
    EXPECT_EQ (counter.count(), 0u);
    // The next-group command moved the shown group from 0 to 1 within the audio-thread call
    // itself, without allocating.
    EXPECT_EQ (processor.getLiveModel().shownGroup.load(), 1);
}

//==============================================================================
TEST (MidiLearn, ALearnedControllerKeepsTheTemplatesCustomValueAndEndsLearning)
{
    brolk::test::PresetTestProcessor processor;
    // The template carries custom value 1, which the learned mapping must keep.
    processor.startMidiLearn (parameterTemplate ("paramLevel", 1), {});
    EXPECT_TRUE (processor.isMidiLearnArmed());

    // Only the first controller, 21, is learned; the second, 22, adds nothing (the model below
    // holds one mapping).
    play (processor, { juce::MidiMessage::controllerEvent (1, 21, 100), juce::MidiMessage::controllerEvent (1, 22, 100) });

    // The learning message sets nothing; learning ends once the mapping is in the model.
    EXPECT_EQ (normalised (processor, "paramLevel"), processor.getParameterTree().getParameter ("paramLevel")->getDefaultValue());
    // The learned mapping is only queued, so learning stays armed until the message thread adds
    // it.
    EXPECT_TRUE (processor.isMidiLearnArmed());
    ASSERT_TRUE (runMessageThread (processor));

    EXPECT_FALSE (processor.isMidiLearnArmed());
    EXPECT_EQ (describeModel (processor), juce::StringArray { "1/1/paramLevel/21/1" });
    // The template is updated with the learned signal and number, so what was learned can be read
    // back from it.
    EXPECT_EQ (processor.getMidiLearnTemplate().signal, VDQMidiMapping::controllerSignal);
    EXPECT_EQ (processor.getMidiLearnTemplate().number, 21);

    // From now on the controller drives the parameter with the custom value.
    play (processor, { juce::MidiMessage::controllerEvent (1, 21, 0) });
    // The controller sends 0, but the custom value of 1 gives the maximum.
    EXPECT_EQ (normalised (processor, "paramLevel"), 1.0f);
}

TEST (MidiLearn, ALearnedNoteCanReplaceTheParametersMappingsAndTakeCustomValueOne)
{
    brolk::test::PresetTestProcessor processor;
    auto& model = processor.getMidiMappingsModel();
    model.addMapping (onController ("paramLevel", 1), true);
    model.addMapping (onController ("paramCutoff", 2), true);
    model.addMapping (onNote ("paramLevel", 30), true);

    // With these two options, the learned note removes paramLevel's earlier controller and note
    // mappings and takes custom value 1, while paramCutoff's mapping stays.
    processor.startMidiLearn (parameterTemplate ("paramLevel"), { true, true });
    play (processor, { juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100) });
    ASSERT_TRUE (runMessageThread (processor));

    EXPECT_EQ (describeModel (processor), (juce::StringArray { "1/1/paramCutoff/2/-1", "1/3/paramLevel/48/1" }));
    // The template records the learning note's velocity of 100, while the stored mapping keeps
    // value -1.
    EXPECT_EQ (processor.getMidiLearnTemplate().value, 100);
    EXPECT_EQ (processor.getMidiLearnTemplate().number, 48);
    EXPECT_EQ (model.getMappings().back().value, -1);
}

TEST (MidiLearn, WithoutOptionsANoteIsAddedBesideTheExistingMappings)
{
    brolk::test::PresetTestProcessor processor;
    processor.getMidiMappingsModel().addMapping (onController ("paramLevel", 1), true);

    processor.startMidiLearn (parameterTemplate ("paramLevel"), {});
    play (processor, { juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100) });
    ASSERT_TRUE (runMessageThread (processor));

    // Without options, the note mapping is appended and paramLevel's controller mapping stays.
    EXPECT_EQ (describeModel (processor), (juce::StringArray { "1/1/paramLevel/1/-1", "1/3/paramLevel/48/-1" }));
}

TEST (MidiLearn, AProgramChangeWhileLearningAParameterLeavesLearningArmed)
{
    brolk::test::PresetTestProcessor processor;
    processor.startMidiLearn (parameterTemplate ("paramLevel"), {});

    // A program change cannot be learned for a parameter, so nothing is added and learning stays
    // armed for the next message.
    play (processor, { juce::MidiMessage::programChange (1, 5) });
    ASSERT_TRUE (runMessageThread (processor));
    EXPECT_TRUE (processor.isMidiLearnArmed());
    EXPECT_EQ (processor.getMidiMappingsModel().getNumMappings(), 0);

    play (processor, { juce::MidiMessage::controllerEvent (1, 4, 1) });
    ASSERT_TRUE (runMessageThread (processor));
    EXPECT_FALSE (processor.isMidiLearnArmed());
    EXPECT_EQ (describeModel (processor), juce::StringArray { "1/1/paramLevel/4/-1" });
}

TEST (MidiLearn, AProgramChangeIsLearnedForALiveCommand)
{
    brolk::test::PresetTestProcessor processor;
    // The template has signal 0 and number -1; learning fills them from the program change, while
    // the custom value of 3 stays.
    processor.startMidiLearn (liveCommand (VDQStateKeys::liveScene, 0, -1, 3), {});

    play (processor, { juce::MidiMessage::programChange (1, 9) });
    ASSERT_TRUE (runMessageThread (processor));

    EXPECT_FALSE (processor.isMidiLearnArmed());
    // For the live command, type 2 with signal 2 and number 9 is learned from the program change.
    EXPECT_EQ (describeModel (processor), juce::StringArray { "2/2/liveScene/9/3" });
}

TEST (MidiLearn, ANoteOffWhileLearningIsSkipped)
{
    brolk::test::PresetTestProcessor processor;
    processor.getMidiMappingsModel().addMapping (onNote ("paramLevel", 60, 1, true), true);
    // The momentary note mapping drives paramLevel to 1 before learning starts.
    play (processor, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) });
    ASSERT_EQ (normalised (processor, "paramLevel"), 1.0f);

    processor.startMidiLearn (parameterTemplate ("paramCutoff"), {});
    // The note-off is neither learned nor applied as the momentary release: paramLevel stays at 1
    // and learning stays armed.
    play (processor, { juce::MidiMessage::noteOff (1, 60) });
    ASSERT_TRUE (runMessageThread (processor));

    EXPECT_EQ (normalised (processor, "paramLevel"), 1.0f);
    EXPECT_TRUE (processor.isMidiLearnArmed());
    EXPECT_EQ (processor.getMidiMappingsModel().getNumMappings(), 1);
}

TEST (MidiLearn, CancellingLearnsNothingAndMidiActsAsBefore)
{
    brolk::test::PresetTestProcessor processor;
    processor.getMidiMappingsModel().addMapping (onController ("paramLevel", 7), true);
    processor.startMidiLearn (parameterTemplate ("paramCutoff"), {});
    // After the cancel, MIDI goes back to the existing mappings and nothing queued is learned.
    processor.cancelMidiLearn();
    EXPECT_FALSE (processor.isMidiLearnArmed());

    play (processor, { juce::MidiMessage::controllerEvent (1, 7, 63) });
    ASSERT_TRUE (runMessageThread (processor));

    EXPECT_EQ (processor.getMidiMappingsModel().getNumMappings(), 1);
    EXPECT_EQ (normalised (processor, "paramLevel"), 0.5f);
}

TEST (MidiLearn, ArmingAgainBeforeTheLearnedMappingArrivesKeepsLearningArmed)
{
    brolk::test::PresetTestProcessor processor;
    processor.startMidiLearn (parameterTemplate ("paramLevel"), {});
    // The controller is learned for paramLevel and its mapping is queued.
    play (processor, { juce::MidiMessage::controllerEvent (1, 1, 1) });

    // Arming again before the queued mapping arrives: it is still added, but learning stays armed
    // for the new template.
    processor.startMidiLearn (parameterTemplate ("paramCutoff"), {});
    ASSERT_TRUE (runMessageThread (processor));
    EXPECT_TRUE (processor.isMidiLearnArmed());

    play (processor, { juce::MidiMessage::controllerEvent (1, 2, 1) });
    ASSERT_TRUE (runMessageThread (processor));
    EXPECT_FALSE (processor.isMidiLearnArmed());
    EXPECT_EQ (describeModel (processor), (juce::StringArray { "1/1/paramLevel/1/-1", "1/1/paramCutoff/2/-1" }));
}

TEST (MidiLearn, TheProcessorsTimerAddsTheLearnedMappingUnasked)
{
    brolk::test::PresetTestProcessor processor;
    processor.startMidiLearn (parameterTemplate ("paramLevel"), {});
    play (processor, { juce::MidiMessage::controllerEvent (1, 21, 100) });

    // Without runMessageThread, only the processor's own timer can add the mapping, so the loop
    // waits for it.
    EXPECT_TRUE (runMessagesUntil ([&processor] { return ! processor.isMidiLearnArmed(); }));
    EXPECT_EQ (describeModel (processor), juce::StringArray { "1/1/paramLevel/21/-1" });
}

//==============================================================================
namespace
{
struct LiveCommands : ::testing::Test
{
    LiveCommands()
    {
        // The preset uses the .vdqpreset extension and a level of -12, so a load through a scene
        // shows as paramLevel -12.
        scenePreset = writePreset (root.presetsFolder().getChildFile ("User/Scene.vdqpreset"), -12.0f);
        auto& live = processor.getLiveModel();

        // Scene slot 2 of every group points at the same preset, so any group's scene 2 loads it.
        for (int group = 0; group < juce::LiveModel::numGroups; ++group)
            live.setScenePresetPath (group, 2, scenePreset.getFullPathName());
    }

    brolk::test::ScopedDataRoot root;
    brolk::test::PresetTestProcessor processor;
    juce::File scenePreset;
};
} // namespace

TEST_F (LiveCommands, GroupCommandsStepTheShownGroupWithinItsRange)
{
    auto& live = processor.getLiveModel();
    auto& model = processor.getMidiMappingsModel();
    model.addMapping (liveCommand (VDQStateKeys::livePrevGroup, VDQMidiMapping::controllerSignal, 20), true);
    model.addMapping (liveCommand (VDQStateKeys::liveNextGroup, VDQMidiMapping::controllerSignal, 21), true);
    const auto prev = juce::MidiMessage::controllerEvent (1, 20, 127);
    const auto next = juce::MidiMessage::controllerEvent (1, 21, 127);

    // Stepping back from group 0 stays at 0.
    play (processor, { prev });
    EXPECT_EQ (live.shownGroup.load(), 0);

    // The selection is group 3, scene 2, so later steps can show when the selected scene appears.
    live.selectScene (3, 2, false);
    live.shownGroup = 8;
    play (processor, { next });
    // The shown group moves from 8 to 9, which is not the selected group, so no scene is shown
    // there (-1).
    EXPECT_EQ (live.shownGroup.load(), 9);
    EXPECT_EQ (live.shownScene.load(), -1);

    play (processor, { next });
    // A further step forward stays at 9.
    EXPECT_EQ (live.shownGroup.load(), 9);

    live.shownGroup = 4;
    play (processor, { prev });
    EXPECT_EQ (live.shownGroup.load(), 3);
    EXPECT_EQ (live.shownScene.load(), 2) << "the selected scene shows again in its own group";
    EXPECT_EQ (live.getSelectedGroup(), 3);
}

// The scene command's custom value of 2 chooses the scene, and the shown group, 5, chooses the
// group.
TEST_F (LiveCommands, ASceneCommandSelectsTheSceneOfTheShownGroupAndLoadsItsPresetOnTheMessageThread)
{
    auto& live = processor.getLiveModel();
    processor.getMidiMappingsModel().addMapping (liveCommand (VDQStateKeys::liveScene, VDQMidiMapping::noteSignal, 36, 2), true);
    live.shownGroup = 5;

    play (processor, { juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100) });
    // The audio thread only queues the selection, so nothing is selected yet.
    EXPECT_EQ (live.getSelectedScene(), -1);

    ASSERT_TRUE (runMessageThread (processor));
    EXPECT_EQ (live.getSelectedGroup(), 5);
    EXPECT_EQ (live.getSelectedScene(), 2);
    EXPECT_FLOAT_EQ (processor.getValue ("paramLevel"), -12.0f);
    // The scene's preset is loaded and becomes the preset manager's current file.
    EXPECT_EQ (processor.getPresetManager().getCurrentPresetFile(), scenePreset);
}

TEST_F (LiveCommands, AnUnknownCommandDoesNothing)
{
    processor.getMidiMappingsModel().addMapping (liveCommand ("liveSomething", VDQMidiMapping::controllerSignal, 1), true);
    // The command name matches none of the known live commands.
    play (processor, { juce::MidiMessage::controllerEvent (1, 1, 64) });
    ASSERT_TRUE (runMessageThread (processor));

    EXPECT_EQ (processor.getLiveModel().shownGroup.load(), 0);
    EXPECT_EQ (processor.getLiveModel().getSelectedScene(), -1);
    EXPECT_EQ (processor.getValue ("paramLevel"), 0.0f);
}

TEST_F (LiveCommands, ASelectedSceneLoadsItsPresetAndIndicesOutOfRangeDoNothing)
{
    // Only a call whose indices name a scene with the fixture's preset path loads it; the three
    // calls before leave paramLevel at 0.
    processor.sceneSelected (7, 1);
    processor.sceneSelected (2, -1);
    processor.sceneSelected (2, 10);
    EXPECT_EQ (processor.getValue ("paramLevel"), 0.0f);

    processor.sceneSelected (2, 1);
    EXPECT_FLOAT_EQ (processor.getValue ("paramLevel"), -12.0f);
}

TEST_F (LiveCommands, APresetMappingLoadsItsFileOnTheMessageThread)
{
    auto& model = processor.getMidiMappingsModel();
    model.addMapping (mapping (VDQMidiMapping::presetType, VDQMidiMapping::noteSignal, scenePreset.getFullPathName(), 61), true);
    model.addMapping (mapping (VDQMidiMapping::presetType, VDQMidiMapping::noteSignal, "User/Scene.vdqpreset", 62), true);

    play (processor, { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) });
    ASSERT_TRUE (runMessageThread (processor));
    // The mapping with a relative path loads nothing; only an absolute path names a preset.
    EXPECT_EQ (processor.getValue ("paramLevel"), 0.0f) << "a relative path names no preset";

    play (processor, { juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100) });
    // The note only queues the load, so the level is unchanged until the message thread's turn.
    EXPECT_EQ (processor.getValue ("paramLevel"), 0.0f);
    ASSERT_TRUE (runMessageThread (processor));
    EXPECT_FLOAT_EQ (processor.getValue ("paramLevel"), -12.0f);
}

TEST_F (LiveCommands, AnAnnouncedPresetMappingLoadsItsFileOnTheProcessorsTimer)
{
    // The processor hears of the new mapping, and from then on its timer runs the queued work.
    auto& model = processor.getMidiMappingsModel();
    // Adding with false, then running the pending messages, lets the processor hear of the new
    // mapping before the note is played.
    model.addMapping (mapping (VDQMidiMapping::presetType, VDQMidiMapping::noteSignal, scenePreset.getFullPathName(), 61), false);
    ASSERT_TRUE (brolk::test::runPendingMessages());

    play (processor, { juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100) });
    // Only the processor's timer runs the queued load here, so the loop waits until the level has
    // changed.
    EXPECT_TRUE (runMessagesUntil ([this] { return processor.getValue ("paramLevel") != 0.0f; }));
    EXPECT_FLOAT_EQ (processor.getValue ("paramLevel"), -12.0f);
}

namespace
{
/** Work that the MIDI step hands to the message thread: how it is set up, what starts it and
    what shows that the message thread did it. */
struct HandedOverWork
{
    const char* name;
    // Prepares the fixture before the message is played.
    std::function<void (LiveCommands&)> arrange;
    juce::MidiMessage message;
    // Runs after the message thread's turn and checks that the handed-over work was done.
    std::function<void (LiveCommands&)> expectDone;
};

std::ostream& operator<< (std::ostream& out, const HandedOverWork& row) { return out << row.name; }
} // namespace

class MidiStepHandOver : public LiveCommands,
                         public ::testing::WithParamInterface<HandedOverWork>
{};

TEST_P (MidiStepHandOver, TakesNoLockAndAllocatesNothingOnTheAudioThread)
{
    const auto& row = GetParam();
    row.arrange (*this);
    auto midi = midiOf ({ row.message });

    {
        brolk::test::AllocationCounter counter;
        brolk::test::LockRecorder recorder;
        processor.processMidiMappings (midi);

        EXPECT_EQ (counter.count(), 0u);
        // Frees are checked too, so the step must not release memory either.
        EXPECT_EQ (counter.frees(), 0u);

        // The lock check runs only where the recorder can observe locks.
        if (brolk::test::LockRecorder::isAvailable())
        {
            EXPECT_EQ (recorder.count(), 0u) << "the audio thread locked " << recorder.locks().size() << " mutexes";
        }
    }

    ASSERT_TRUE (runMessageThread (processor));
    row.expectDone (*this);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, MidiStepHandOver,
    ::testing::Values (
        HandedOverWork { "ALearnedController",
                         [] (LiveCommands& f) { f.processor.startMidiLearn (parameterTemplate ("paramLevel"), {}); },
                         juce::MidiMessage::controllerEvent (1, 21, 100),
                         [] (LiveCommands& f) {
                             EXPECT_FALSE (f.processor.isMidiLearnArmed());
                             EXPECT_EQ (describeModel (f.processor), juce::StringArray { "1/1/paramLevel/21/-1" });
                         } },
        HandedOverWork { "APresetLoad",
                         [] (LiveCommands& f) {
                             f.processor.getMidiMappingsModel().addMapping (mapping (VDQMidiMapping::presetType, VDQMidiMapping::noteSignal,
                                                                                     f.scenePreset.getFullPathName(), 61), true);
                         },
                         juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100),
                         [] (LiveCommands& f) { EXPECT_FLOAT_EQ (f.processor.getValue ("paramLevel"), -12.0f); } },
        HandedOverWork { "ASceneSelection",
                         [] (LiveCommands& f) {
                             f.processor.getMidiMappingsModel().addMapping (liveCommand (VDQStateKeys::liveScene, VDQMidiMapping::noteSignal, 36, 2), true);
                             f.processor.getLiveModel().shownGroup = 5;
                         },
                         juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100),
                         [] (LiveCommands& f) {
                             EXPECT_EQ (f.processor.getLiveModel().getSelectedGroup(), 5);
                             EXPECT_EQ (f.processor.getLiveModel().getSelectedScene(), 2);
                         } }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
TEST (MidiMappingsInTheState, TravelInsideTheStateWhenStoredThere)
{
    brolk::test::ScopedDataRoot root;
    SwitchableProcessor source (false, true, true);
    source.getMidiMappingsModel().addMapping (onController ("paramLevel", 7), true);
    source.getMidiMappingsModel().addMapping (onNote ("paramCutoff", 60, 1, true), true);

    auto xml = stateXml (source);
    // With mappings stored in the state, they sit under a midi child of the additional data, in a
    // mappings element with one child per mapping.
    const auto* midi = additionalDataOf (*xml)->getChildByName ("midi");
    ASSERT_NE (midi, nullptr);
    ASSERT_NE (midi->getChildByName ("mappings"), nullptr);
    EXPECT_EQ (midi->getChildByName ("mappings")->getNumChildElements(), 2);

    SwitchableProcessor target (false, true, true);
    restore (target, *xml);
    // A restore rebuilds both mappings, including the custom value and the momentary flag.
    EXPECT_EQ (describeModel (target), (juce::StringArray { "1/1/paramLevel/7/-1", "1/3/paramCutoff/60/1/momentary" }));

    // No file was written, and a later change reaches the live state once it is announced.
    EXPECT_FALSE (source.getMidiMappingsModel().getDefaultFile().exists());
    // The change only reaches the live state after the pending messages run, and it then leaves
    // one mapping there.
    target.getMidiMappingsModel().removeMappingsForParameter ("paramLevel");
    ASSERT_TRUE (brolk::test::runPendingMessages());
    const auto live = VDQAudioProcessorBase::getAdditionalData (target.getParameterTree().state).getChildWithName ("midi");
    ASSERT_TRUE (live.isValid());
    EXPECT_EQ (live.getChildWithName ("mappings").getNumChildren(), 1);
}

TEST (MidiMappingsInTheState, APresetCarriesStoredMappings)
{
    brolk::test::ScopedDataRoot root;
    SwitchableProcessor source (false, true, true);
    // Adding with false and running the messages brings the mapping into the live state, so the
    // preset XML made below contains it.
    source.getMidiMappingsModel().addMapping (onController ("paramMode", 3), false);
    ASSERT_TRUE (brolk::test::runPendingMessages());

    const auto file = root.presetsFolder().getChildFile ("User/Mapped.vdqpreset");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (source.createPresetXml()->writeTo (file));

    SwitchableProcessor target (false, true, true);
    // Loading the preset installs its stored mappings in the target.
    target.getPresetManager().loadPreset (file, false);
    EXPECT_EQ (describeModel (target), juce::StringArray { "1/1/paramMode/3/-1" });
}

TEST (MidiMappingsInTheState, LiveInTheirOwnFileOtherwise)
{
    brolk::test::ScopedDataRoot root;
    SwitchableProcessor source (false, true, false);
    source.getMidiMappingsModel().addMapping (onController ("paramLevel", 11), true);

    auto xml = stateXml (source);
    // With storage in the state off, there is no midi child. getStateInformation writes the
    // mappings to the default file instead, and the state records that file's path under
    // last_midi_mappings_file.
    EXPECT_EQ (additionalDataOf (*xml)->getChildByName ("midi"), nullptr);
    const auto file = source.getMidiMappingsModel().getDefaultFile();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (additionalDataOf (*xml)->getStringAttribute ("last_midi_mappings_file"), file.getFullPathName());

    SwitchableProcessor target (false, true, false);
    restore (target, *xml);
    EXPECT_EQ (describeModel (target), juce::StringArray { "1/1/paramLevel/11/-1" });
    // The restore reads the mappings back from the recorded file and makes it the model's current
    // file.
    EXPECT_EQ (target.getMidiMappingsModel().getCurrentFile(), file);
}

TEST (MidiMappingsInTheState, AreNeitherSavedNorRestoredWhileSwitchedOff)
{
    brolk::test::ScopedDataRoot root;
    SwitchableProcessor enabled (false, true, false);
    enabled.getMidiMappingsModel().addMapping (onController ("paramLevel", 11), true);
    auto xml = stateXml (enabled);
    ASSERT_TRUE (enabled.getMidiMappingsModel().getDefaultFile().existsAsFile());

    brolk::test::PresetTestProcessor product;
    // A processor with the switches off ignores the midi data and the file path in the restored
    // state.
    restore (product, *xml);
    EXPECT_EQ (product.getMidiMappingsModel().getNumMappings(), 0);

    // The file is deleted so that the check below can tell whether the processor with the switches
    // off writes one.
    enabled.getMidiMappingsModel().getDefaultFile().deleteFile();
    product.getMidiMappingsModel().addMapping (onController ("paramLevel", 12), true);
    const auto productXml = stateXml (product);
    EXPECT_FALSE (product.getMidiMappingsModel().getDefaultFile().exists());
    EXPECT_EQ (additionalDataOf (*productXml)->getChildByName ("midi"), nullptr);
}

namespace
{
/** Mappings in the state; a restore records something in the restored state, as the instrument
    records its sample path, and then says so without ordering anything between threads (a
    relaxed flag), so that ThreadSanitizer sees only the order that the processor's own locks
    make. */
class RecordingProcessor : public SwitchableProcessor
{
public:
    RecordingProcessor() : SwitchableProcessor (false, true, true) {}

    // Runs the base restore first, then records a property in the restored additional data and
    // raises a relaxed flag that orders nothing between the threads.
    void loadAdditionalState (juce::ValueTree additionalData) override
    {
        SwitchableProcessor::loadAdditionalState (additionalData);
        setAdditionalProperty (recordedKey, "restored");
        restored.store (true, std::memory_order_relaxed);
    }

    static inline const juce::Identifier recordedKey { "recorded_on_restore" };
    std::atomic<bool> restored { false };
};
} // namespace

// Under ThreadSanitizer: a host restores a project on its own thread, and while it is still
// there the message thread writes an announced change of the mappings into the live state.
TEST (ConcurrentState, AnAnnouncedMappingChangeWaitsForAHostsRestoreOnAnotherThread)
{
    brolk::test::ScopedDataRoot root;
    RecordingProcessor processor;
    auto& model = processor.getMidiMappingsModel();
    model.addMapping (onController ("paramLevel", 7), true);
    model.addMapping (onNote ("paramCutoff", 60), true);

    // The additional data first: the message thread's first look into the state is at what
    // the restore has just changed.
    auto project = stateXml (processor);
    auto* additional = additionalDataOf (*project);
    // Passing false detaches the element without deleting it, so the same element can be put back
    // first.
    project->removeChildElement (additional, false);
    project->prependChildElement (additional);

    // Restores on another thread, as a host would, while the main thread acts as the message
    // thread.
    std::thread host ([&] { restore (processor, *project); });

    // Spins until the recorded property has been set, so the mapping change below overlaps the end
    // of the restore.
    while (! processor.restored.load (std::memory_order_relaxed))
        std::this_thread::yield();

    processor.mappingsChanged(); // the message thread, told of a change of the mappings

    // The host thread is joined before the pending messages run and the checks read the state.
    host.join();
    ASSERT_TRUE (brolk::test::runPendingMessages());

    const auto live = VDQAudioProcessorBase::getAdditionalData (processor.getParameterTree().state);
    // The restore's recorded property survives the message thread's write of the mappings.
    EXPECT_EQ (live.getProperty (RecordingProcessor::recordedKey).toString(), "restored");
    EXPECT_EQ (live.getNumChildren(), 1) << "one \"midi\" child, never two";
    // The single midi child holds both restored mappings.
    EXPECT_EQ (live.getChildWithName ("midi").getChildWithName ("mappings").getNumChildren(), 2);
}

TEST (LiveSetsInTheState, AreSavedToTheirFileWithEveryStateWhenSwitchedOn)
{
    brolk::test::ScopedDataRoot root;
    SwitchableProcessor processor (true, false, false);
    processor.getLiveModel().setGroupDescription (2, "Chorus");
    // Only the side effect is wanted: with live sets switched on, every call writes the live sets
    // to their default file.
    stateXml (processor);

    const auto file = processor.getLiveModel().getDefaultFile();
    ASSERT_TRUE (file.existsAsFile());

    juce::LiveModel reloaded ({}, "Vornalis Brolk", "Vornalis");
    ASSERT_TRUE (reloaded.loadFromFile (file));
    // A separately built LiveModel reads the group description back from that file.
    EXPECT_EQ (reloaded.getGroupDescription (2), "Chorus");

    brolk::test::PresetTestProcessor product;
    file.deleteFile();
    // A processor with live sets switched off writes no file on its state call.
    stateXml (product);
    EXPECT_FALSE (file.exists());
}
