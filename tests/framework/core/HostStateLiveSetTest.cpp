/*
 * Tests restoring host state that names a live set file and a scene. The processor takes the live
 * set and the selected and shown group and scene from the state, keeps the restored parameters
 * without loading the scene's preset, and writes the same names in its next saved state. The real
 * instrument is checked the same way, and a table checks which paths and scene numbers are
 * accepted. The helpers form a round trip: stateXml reads a processor's chunk as XML,
 * additionalDataOf finds its additional-data child, and restore writes XML back as a chunk into
 * setStateInformation. The fixture writes a preset and a live set whose group 2, scene 3 names
 * that preset under a scoped data root.
 */
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "framework/core/VDQStateChunk.h"
#include "framework/core/VDQStateKeys.h"
#include "support/MessageQueue.h"
#include "support/PresetTestProcessor.h"
#include "support/ScopedDataRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using brolk::test::PresetTestProcessor;

namespace
{
std::unique_ptr<juce::XmlElement> stateXml (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return VDQ::StateChunk::read (block.getData(), (int) block.getSize());
}

juce::XmlElement& additionalDataOf (juce::XmlElement& xml)
{
    // The additional-data child is found by its id attribute; every caller expects the state to
    // have one.
    auto* additional = xml.getChildByAttribute ("id", VDQStateKeys::additionalData);
    jassert (additional != nullptr);
    return *additional;
}

void restore (juce::AudioProcessor& processor, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    VDQ::StateChunk::write (xml, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

juce::File writePreset (const juce::File& file, float level)
{
    PresetTestProcessor source;
    // The preset stores a level of -30 so that a load of it would be seen in paramLevel.
    source.setValue ("paramLevel", level);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (source.createPresetXml()->writeTo (file));
    return file;
}

/** A live set whose group 2, scene 3 names the given preset. */
juce::File writeLiveSet (const juce::File& file, const juce::File& scenePreset)
{
    juce::LiveModel model ({}, "Vornalis Brolk", "Vornalis");
    // Only group 2, scene 3 is given a preset; the table rows rely on other scenes having none.
    model.setScenePresetPath (2, 3, scenePreset.getFullPathName());
    model.setGroupDescription (2, "Encore");
    EXPECT_TRUE (model.saveToFile (file));
    return file;
}

/** A state of a fresh processor that names a live set and a scene. */
std::unique_ptr<juce::XmlElement> stateNaming (const juce::File& liveSet, int group, int scene)
{
    // The state comes from a fresh processor, so its parameters are the defaults; the tests only
    // add the live-set attributes to the additional data.
    PresetTestProcessor source;
    auto xml = stateXml (source);
    auto& additional = additionalDataOf (*xml);
    additional.setAttribute ("last_live_set_file", liveSet.getFullPathName());
    additional.setAttribute ("paramSceneGroup", group);
    additional.setAttribute ("paramScene", scene);
    return xml;
}

struct LiveSetRestore : ::testing::Test
{
    brolk::test::ScopedDataRoot root;
    juce::File scenePreset = writePreset (root.presetsFolder().getChildFile ("User/Encore.vdqpreset"), -30.0f);
    // Members are built in declaration order, so the data root exists before the preset and the
    // live set are written under it.
    juce::File liveSet = writeLiveSet (juce::File (juce::SystemStats::getEnvironmentVariable ("VDQ_DATA_ROOT", {}))
                                           .getChildFile ("user/Vornalis/Vornalis Brolk/Live/Show.vdqliveset"),
                                       scenePreset);
};
} // namespace

TEST_F (LiveSetRestore, AHostStateThatNamesALiveSetAndASceneRestoresBothWithoutLoadingThePreset)
{
    PresetTestProcessor processor;
    // Setting 3.0 first shows that the restore replaces it.
    processor.setValue ("paramLevel", 3.0f);
    // The events are cleared so that the later check sees only what the restore produced.
    processor.events.clear();

    auto xml = stateNaming (liveSet, 2, 3);
    restore (processor, *xml);
    // The tests read the live model only after pending messages have run, and stop here if they
    // could not be run.
    ASSERT_TRUE (brolk::test::runPendingMessages());

    auto& live = processor.getLiveModel();
    EXPECT_EQ (live.getCurrentFile(), liveSet);
    EXPECT_EQ (live.getGroupDescription (2), "Encore");
    EXPECT_EQ (live.getSelectedGroup(), 2);
    EXPECT_EQ (live.getSelectedScene(), 3);
    EXPECT_EQ (live.shownGroup.load(), 2);
    EXPECT_EQ (live.shownScene.load(), 3);

    // The restored parameters stand; the scene's preset is not loaded.
    EXPECT_EQ (processor.getValue ("paramLevel"), 0.0f);
    // rfind with position 0 finds only a match at the start, so this rejects any event that begins
    // with presetLoaded.
    for (const auto& event : processor.events)
        EXPECT_EQ (event.rfind ("presetLoaded", 0), std::string::npos) << event;

    // The next save names the same live set and scene.
    auto saved = stateXml (processor);
    // Each attribute named in the restored state must come back unchanged in the next save.
    EXPECT_EQ (additionalDataOf (*saved).getStringAttribute ("last_live_set_file"), liveSet.getFullPathName());
    EXPECT_EQ (additionalDataOf (*saved).getIntAttribute ("paramSceneGroup"), 2);
    EXPECT_EQ (additionalDataOf (*saved).getIntAttribute ("paramScene"), 3);
}

TEST_F (LiveSetRestore, TheInstrumentRestoresTheLiveSetAndSceneOfItsState)
{
    VornalisHalvorandAudioProcessor processor;
    auto xml = stateXml (processor);
    auto& additional = additionalDataOf (*xml);
    additional.setAttribute ("last_live_set_file", liveSet.getFullPathName());
    additional.setAttribute ("paramSceneGroup", 2);
    additional.setAttribute ("paramScene", 3);

    VornalisHalvorandAudioProcessor restored;
    restore (restored, *xml);

    EXPECT_EQ (restored.getLiveModel().getCurrentFile(), liveSet);
    EXPECT_EQ (restored.getLiveModel().getSelectedGroup(), 2);
    EXPECT_EQ (restored.getLiveModel().getSelectedScene(), 3);
    // The instrument too must not make the scene's preset its current preset.
    EXPECT_NE (restored.getPresetManager().getCurrentPresetFile(), scenePreset);
}

//==============================================================================
namespace
{
struct StateLiveSetCase
{
    const char* name;
    // The path is built from the fixture's files at test time, since the rows are defined before
    // any fixture exists.
    std::function<juce::String (const juce::File& liveSet, const juce::File& folder)> path;
    int group;
    int scene;
    bool liveSetTaken;
    bool sceneTaken;
};

// Prints the row's name, so a failure message shows which row failed.
std::ostream& operator<< (std::ostream& out, const StateLiveSetCase& c) { return out << c.name; }
} // namespace

class StateLiveSet : public LiveSetRestore,
                     public ::testing::WithParamInterface<StateLiveSetCase>
{};

TEST_P (StateLiveSet, IsTakenOnlyWhenReadableAndTheSceneOnlyWhenItsPresetExists)
{
    PresetTestProcessor processor;
    const auto folder = liveSet.getParentDirectory();
    const auto path = GetParam().path (liveSet, folder);

    // A path that is not absolute is passed as an empty File, since juce::File is built only from
    // absolute paths.
    restore (processor, *stateNaming (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File(),
                                      GetParam().group, GetParam().scene));

    auto& live = processor.getLiveModel();
    // A set that is not taken leaves the default file; a scene that is not taken leaves group 0
    // and scene -1.
    EXPECT_EQ (live.getCurrentFile(), GetParam().liveSetTaken ? juce::File (path) : live.getDefaultFile());
    EXPECT_EQ (live.getSelectedGroup(), GetParam().sceneTaken ? GetParam().group : 0);
    EXPECT_EQ (live.getSelectedScene(), GetParam().sceneTaken ? GetParam().scene : -1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, StateLiveSet,
    ::testing::Values (
        StateLiveSetCase { "TheNamedSceneOfTheNamedSet", [] (const auto& l, const auto&) { return l.getFullPathName(); }, 2, 3, true, true },
        StateLiveSetCase { "ASceneWithoutPreset", [] (const auto& l, const auto&) { return l.getFullPathName(); }, 2, 4, true, false },
        StateLiveSetCase { "ASceneOutOfRange", [] (const auto& l, const auto&) { return l.getFullPathName(); }, 12, 3, true, false },
        StateLiveSetCase { "AMissingSet", [] (const auto&, const auto& f) { return f.getChildFile ("Gone.vdqliveset").getFullPathName(); }, 2, 3, false, false },
        StateLiveSetCase { "ARelativePath", [] (const auto&, const auto&) { return juce::String ("Live/Show.vdqliveset"); }, 2, 3, false, false },
        StateLiveSetCase { "AFolder", [] (const auto&, const auto& f) { return f.getFullPathName(); }, 2, 3, false, false },
        StateLiveSetCase { "AFileThatDoesNotParse", [] (const auto&, const auto& f) {
            // The file holds XML with unclosed elements, so it cannot be parsed.
            return brolk::test::ScopedDataRoot::writeText (f.getChildFile ("Broken.vdqliveset"), "<live><groups>").getFullPathName(); }, 2, 3, false, false },
        StateLiveSetCase { "AFifo", [] (const auto&, const auto& f) {
            // A named pipe at the path is not a regular file, and the row expects it to be refused
            // rather than read.
            const auto fifo = f.getChildFile ("Pipe.vdqliveset");
            ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
            return fifo.getFullPathName(); }, 2, 3, false, false }),
    [] (const ::testing::TestParamInfo<StateLiveSetCase>& param) { return std::string (param.param.name); });
// clang-format on
