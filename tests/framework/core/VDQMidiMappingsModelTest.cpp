/*
 * Checks a MIDI mappings model through its file format, its edits and lookups, its default file
 * location, its deferred listener notifications, its refusal of files it cannot load, and the
 * snapshot it publishes for an audio-thread reader. Small helpers build mappings and flatten each
 * one to a slash-joined string, so a whole list, order included, compares as one StringArray.
 * Tests that touch the disk construct a ScopedDataRoot before anything else and take their paths
 * from VDQ_DATA_ROOT through scratchFolder. Notifications are only observed after
 * runPendingMessages drains the message queue.
 */
#include "framework/core/VDQMidiMappingsModel.h"
#include "support/MessageQueue.h"
#include "support/ScopedDataRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using juce::VDQMidiMapping;
using juce::VDQMidiMappingsModel;

namespace
{
// Every test builds its own model from the same two names; the first comes back as the saved
// file's product attribute, and both appear in the default path user/Vornalis/Vornalis Brolk/MIDI
// checked further down.
std::unique_ptr<VDQMidiMappingsModel> makeModel()
{
    return std::make_unique<VDQMidiMappingsModel> ("Vornalis Brolk", "Vornalis");
}

// Sets every field except value, so value keeps the struct's own default, which the described
// lists show as -1. Without the last two arguments a mapping has customValue -1 and is latching.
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

// The common case: a parameter id driven by a controller number.
VDQMidiMapping parameterOnController (const juce::String& id, int controller, int customValue = -1)
{
    return mapping (VDQMidiMapping::parameterType, VDQMidiMapping::controllerSignal, id, controller, customValue);
}

// Fields are joined in declaration order with "/" and nothing is escaped, so a data1 holding a
// path adds separators of its own, as in "3/3//presets/A b.vornalis/60/-1/latching/-1".
juce::String describe (const VDQMidiMapping& m)
{
    return juce::String (m.type) + "/" + juce::String (m.signal) + "/" + m.data1 + "/" + juce::String (m.number)
           + "/" + juce::String (m.customValue) + "/" + (m.isMomentary ? "momentary" : "latching") + "/" + juce::String (m.value);
}

// Keeps list order, so comparing the result checks count, content and order in one expectation.
juce::StringArray describe (const VDQMidiMappingsModel::Mappings& mappings)
{
    juce::StringArray result;
    for (const auto& m : mappings)
        result.add (describe (m));
    return result;
}

// Appends one word per callback in the order the callbacks arrive, so both the count and the kind
// of each notification can be checked.
struct RecordingListener : VDQMidiMappingsModel::Listener
{
    // clang-format off
    void mappingsChanged() override { heard.add ("changed"); }
    void mappingsLoaded() override  { heard.add ("loaded"); }
    // clang-format on
    juce::StringArray heard;
};

// Reads VDQ_DATA_ROOT each time it is called; every caller here calls it after constructing a
// ScopedDataRoot.
juce::File scratchFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("VDQ_DATA_ROOT", {})).getChildFile ("scratch");
}
} // namespace

TEST (MidiMappingsModel, AFileKeepsEveryMappingWithItsAttributesInOrder)
{
    brolk::test::ScopedDataRoot root;
    auto model = makeModel();

    auto note = mapping (VDQMidiMapping::parameterType, VDQMidiMapping::noteSignal, "paramDrive", 36, 1, true);
    note.value = 99; // a learned velocity is not stored
    model->addMapping (parameterOnController ("paramGain", 7), true);
    model->addMapping (note, true);
    model->addMapping (mapping (VDQMidiMapping::liveCommandType, VDQMidiMapping::programChangeSignal, "liveScene", 4, 3), true);
    model->addMapping (mapping (VDQMidiMapping::presetType, VDQMidiMapping::noteSignal, "/presets/A b.vornalis", 60), true);

    // The file name holds a space, and the preset entry's data1 holds a space and slashes, so the
    // round trip also checks that such text comes back unaltered.
    const auto file = scratchFolder().getChildFile ("Live rig.vdqmidi");
    ASSERT_TRUE (model->saveToFile (file));

    const auto text = file.loadFileAsString();
    // The declaration must be followed by CRLF, not a bare LF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "midi");
    EXPECT_EQ (xml->getStringAttribute ("product"), "Vornalis Brolk");

    const auto* list = xml->getChildByName ("mappings");
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->getNumChildElements(), 4);

    const auto* first = list->getChildElement (0);
    EXPECT_EQ (first->getTagName(), "mapping");
    // Each mapping element must carry exactly these six attributes in this order; the count check
    // below rules out extras such as value.
    const juce::StringArray order { "type", "signal", "data1", "number", "custom_value", "is_momentary" };
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (first->getAttributeName (i), order[i]);
    EXPECT_EQ (first->getNumAttributes(), order.size());
    // A customValue of -1 and a false momentary flag are still written, as "-1" and "0", rather
    // than left out.
    EXPECT_EQ (first->getStringAttribute ("custom_value"), "-1");
    EXPECT_EQ (first->getStringAttribute ("is_momentary"), "0");
    EXPECT_EQ (list->getChildElement (1)->getStringAttribute ("is_momentary"), "1");

    auto loaded = makeModel();
    ASSERT_TRUE (loaded->loadFromFile (file));
    // Reloading gives back all four mappings in saved order, with every stored field equal to what
    // was added.
    EXPECT_EQ (describe (loaded->getMappings()),
               (juce::StringArray { "1/1/paramGain/7/-1/latching/-1",
                                    "1/3/paramDrive/36/1/momentary/-1",
                                    "2/2/liveScene/4/3/latching/-1",
                                    "3/3//presets/A b.vornalis/60/-1/latching/-1" }));
    // A successful load makes the loaded file the model's current file.
    EXPECT_EQ (loaded->getCurrentFile(), file);
}

TEST (MidiMappingsModel, AMappingWithoutCustomValueReadsZeroAndMissingAttributesReadAsEmpty)
{
    brolk::test::ScopedDataRoot root;
    auto model = makeModel();
    // writeText returns the file it wrote, which is then loaded.
    const auto file = root.writeText (scratchFolder().getChildFile ("Sparse.vdqmidi"),
                                      "<midi><mappings><mapping type=\"1\" signal=\"1\" data1=\"paramGain\" number=\"3\"/>"
                                      "<other/></mappings></midi>");

    ASSERT_TRUE (model->loadFromFile (file));
    // A mapping without custom_value reads 0 there, not the -1 the helper uses, and the <other/>
    // child still becomes a mapping whose fields all read 0 or empty, so every child of mappings
    // is read whatever its tag.
    EXPECT_EQ (describe (model->getMappings()),
               (juce::StringArray { "1/1/paramGain/3/0/latching/-1", "0/0//0/0/latching/-1" }));
}

TEST (MidiMappingsModel, RemovingAParameterRemovesEachOfItsParameterMappingsWhereverTheyAre)
{
    auto model = makeModel();
    model->addMapping (parameterOnController ("paramGain", 1), true);
    model->addMapping (parameterOnController ("paramDrive", 2), true);
    model->addMapping (mapping (VDQMidiMapping::parameterType, VDQMidiMapping::noteSignal, "paramGain", 40), true);
    model->addMapping (mapping (VDQMidiMapping::presetType, VDQMidiMapping::noteSignal, "paramGain", 41), true);
    // Differs from "paramGain" only in case.
    model->addMapping (parameterOnController ("paramgain", 5), true);
    model->addMapping (parameterOnController ("paramGain", 6), true);

    // Only parameter-type mappings whose id matches exactly are removed, however far apart they
    // sit: the preset mapping with the same data1 and the lower-case "paramgain" stay, and the
    // survivors keep their relative order.
    model->removeMappingsForParameter ("paramGain");

    EXPECT_EQ (describe (model->getMappings()),
               (juce::StringArray { "1/1/paramDrive/2/-1/latching/-1",
                                    "3/3/paramGain/41/-1/latching/-1",
                                    "1/1/paramgain/5/-1/latching/-1" }));
}

TEST (MidiMappingsModel, NoteMappingsComeInListOrder)
{
    auto model = makeModel();
    model->addMapping (mapping (VDQMidiMapping::parameterType, VDQMidiMapping::noteSignal, "b", 60), true);
    model->addMapping (parameterOnController ("c", 60), true);
    model->addMapping (mapping (VDQMidiMapping::liveCommandType, VDQMidiMapping::noteSignal, "a", 60), true);
    model->addMapping (mapping (VDQMidiMapping::parameterType, VDQMidiMapping::noteSignal, "d", 61), true);

    // Only note-signal mappings on note 60 come back, of any type, in list order; the controller
    // mapping numbered 60 and the mapping on note 61 are left out.
    EXPECT_EQ (describe (model->getNoteMappings (60)),
               (juce::StringArray { "1/3/b/60/-1/latching/-1", "2/3/a/60/-1/latching/-1" }));
}

TEST (MidiMappingsModel, AFreshModelNamesTheDefaultFileInThePerUserMidiFolder)
{
    brolk::test::ScopedDataRoot root;
    auto model = makeModel();
    // The default file sits under user/<second name>/<first name>/MIDI below the data root.
    const auto expected = juce::File (juce::SystemStats::getEnvironmentVariable ("VDQ_DATA_ROOT", {}))
                              .getChildFile ("user/Vornalis/Vornalis Brolk/MIDI/Default.vdqmidi");

    EXPECT_EQ (model->getCurrentFile(), expected);
    EXPECT_EQ (model->getMappingsFolder(), expected.getParentDirectory());
    EXPECT_EQ (model->getFileWildcard(), "*.vdqmidi");

    model->addMapping (parameterOnController ("paramGain", 1), true);
    // save() with no argument writes to the current file, here the default one.
    ASSERT_TRUE (model->save());
    EXPECT_TRUE (expected.existsAsFile());
}

//==============================================================================
TEST (MidiMappingsModelNotifications, ArriveLaterOnTheMessageThreadOncePerChange)
{
    auto model = makeModel();
    RecordingListener listener;
    model->addListener (&listener);

    // addMapping is called with both values of its second argument; the test fixes only the total
    // number of "changed" messages, not which call sent each.
    model->addMapping (parameterOnController ("paramGain", 1), false);
    model->addMapping (parameterOnController ("paramGain", 2), true);
    model->removeMappingsForParameter ("nothing mapped");
    EXPECT_TRUE (listener.heard.isEmpty()) << "nothing is told synchronously";

    ASSERT_TRUE (brolk::test::runPendingMessages());
    EXPECT_EQ (listener.heard, (juce::StringArray { "changed", "changed" }));

    listener.heard.clear();
    // A tree with the midi tag and no mappings child empties the model and is reported as a load,
    // with no separate "changed".
    juce::ValueTree withoutMappings ("midi");
    model->fromValueTree (withoutMappings);
    ASSERT_TRUE (brolk::test::runPendingMessages());
    EXPECT_EQ (listener.heard, juce::StringArray { "loaded" });
    EXPECT_EQ (model->getNumMappings(), 0);

    model->removeListener (&listener);
}

TEST (MidiMappingsModelNotifications, ReachListenersInTheOrderTheyWereAdded)
{
    auto model = makeModel();
    juce::StringArray order;

    // Named overrides only mappingsChanged, so the Listener's mappingsLoaded has a body of its
    // own.
    struct Named : VDQMidiMappingsModel::Listener
    {
        Named (juce::StringArray& o, juce::String n) : order (o), name (std::move (n)) {}
        void mappingsChanged() override { order.add (name); }
        juce::StringArray& order;
        juce::String name;
    } a (order, "a"), b (order, "b"), c (order, "c");

    model->addListener (&a);
    model->addListener (&b);
    model->addListener (&c);
    model->addMapping (parameterOnController ("paramGain", 1), false);
    ASSERT_TRUE (brolk::test::runPendingMessages());

    EXPECT_EQ (order, (juce::StringArray { "a", "b", "c" }));
}

TEST (MidiMappingsModelNotifications, ANotificationArrivingAfterTheModelIsGoneDoesNothing)
{
    RecordingListener listener;

    {
        auto model = makeModel();
        model->addListener (&listener);
        model->addMapping (parameterOnController ("paramGain", 1), false);
        // Round-tripping through a ValueTree queues a load notification besides the change one,
        // and both are still pending when the model is destroyed at the end of this scope.
        model->fromValueTree (model->toValueTree());
    }

    // The queue is drained only after the model is gone; the listener outlives it and must hear
    // nothing.
    ASSERT_TRUE (brolk::test::runPendingMessages());
    EXPECT_TRUE (listener.heard.isEmpty());
}

//==============================================================================
namespace
{
// name labels the case in test names and output; make creates the unusable file inside the folder
// it is given and returns its path.
struct UnloadableMappingFile
{
    const char* name;
    std::function<juce::File (const juce::File& folder)> make;
};

// Lets googletest print a case by its name.
std::ostream& operator<< (std::ostream& out, const UnloadableMappingFile& c) { return out << c.name; }
} // namespace

class UnloadableMappings : public ::testing::TestWithParam<UnloadableMappingFile>
{};

TEST_P (UnloadableMappings, ChangeNothingAndDoNotBecomeTheCurrentFile)
{
    brolk::test::ScopedDataRoot root;
    const auto folder = scratchFolder();
    folder.createDirectory();

    auto model = makeModel();
    const auto good = root.writeText (folder.getChildFile ("Good.vdqmidi"),
                                      "<midi><mappings><mapping type=\"1\" signal=\"1\" data1=\"paramGain\" number=\"9\" custom_value=\"-1\" is_momentary=\"0\"/></mappings></midi>");
    ASSERT_TRUE (model->loadFromFile (good));
    // Drained before the listener is added, so the good file's own notification is not recorded.
    ASSERT_TRUE (brolk::test::runPendingMessages());
    RecordingListener listener;
    model->addListener (&listener);

    // Each case must be refused with false.
    EXPECT_FALSE (model->loadFromFile (GetParam().make (folder)));
    ASSERT_TRUE (brolk::test::runPendingMessages());

    // After a refused load, the current file and the mappings stay as the good file left them, and
    // nothing is announced.
    EXPECT_EQ (model->getCurrentFile(), good);
    EXPECT_EQ (describe (model->getMappings()), juce::StringArray { "1/1/paramGain/9/-1/latching/-1" });
    EXPECT_TRUE (listener.heard.isEmpty());
    model->removeListener (&listener);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, UnloadableMappings,
    ::testing::Values (
        UnloadableMappingFile { "Missing", [] (const juce::File& f) { return f.getChildFile ("Gone.vdqmidi"); } },
        UnloadableMappingFile { "AFolder", [] (const juce::File& f) { auto d = f.getChildFile ("Dir.vdqmidi"); d.createDirectory(); return d; } },
        UnloadableMappingFile { "AnotherExtension", [] (const juce::File& f) {
            // The content is a valid mappings document; only the extension differs from .vdqmidi.
            return brolk::test::ScopedDataRoot::writeText (f.getChildFile ("Map.vdqliveset"), "<midi><mappings/></midi>"); } },
        UnloadableMappingFile { "NotXml", [] (const juce::File& f) {
            return brolk::test::ScopedDataRoot::writeText (f.getChildFile ("Words.vdqmidi"), "no markup at all"); } },
        UnloadableMappingFile { "CutOffInsideTheRoot", [] (const juce::File& f) {
            // The root's closing tag is cut short.
            return brolk::test::ScopedDataRoot::writeText (f.getChildFile ("Cut.vdqmidi"), "<midi><mappings/></mid"); } },
        UnloadableMappingFile { "AFifo", [] (const juce::File& f) {
            // A named pipe with the right extension: opening it for reading would wait for a
            // writer, so the load has to refuse it without reading for the test to finish.
            const auto fifo = f.getChildFile ("Pipe.vdqmidi");
            ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
            return fifo; } }),
    [] (const ::testing::TestParamInfo<UnloadableMappingFile>& param) { return std::string (param.param.name); });
// clang-format on

//==============================================================================
TEST (MidiMappingsModelAudioThreadView, SeesEachChangeAndKeepsWhatItSawIntactUntilItEnds)
{
    auto model = makeModel();

    {
        // Scoped so this view ends before the first change.
        const VDQMidiMappingsModel::AudioThreadView view (*model);
        EXPECT_EQ (view.get(), nullptr); // nothing published yet
    }

    // The first change is what publishes a list.
    model->addMapping (parameterOnController ("paramGain", 1), true);

    const VDQMidiMappingsModel::AudioThreadView before (*model);
    ASSERT_NE (before.get(), nullptr);
    ASSERT_EQ (before.get()->size(), 1u);

    // Three more changes while before is still alive.
    model->removeMappingsForParameter ("paramGain");
    model->addMapping (parameterOnController ("paramDrive", 2), true);
    model->addMapping (parameterOnController ("paramDrive", 3), true);

    // The view that began earlier still reads its own, unchanged list.
    EXPECT_EQ (describe (*before.get()), juce::StringArray { "1/1/paramGain/1/-1/latching/-1" });

    // A view begun after the changes sees only the latest list.
    const VDQMidiMappingsModel::AudioThreadView after (*model);
    EXPECT_EQ (describe (*after.get()),
               (juce::StringArray { "1/1/paramDrive/2/-1/latching/-1", "1/1/paramDrive/3/-1/latching/-1" }));
}
