/*
 * Checks a live-set model of ten groups of six scenes, where each group has a description and each
 * scene a preset path. The model saves to and loads from .vdqliveset XML files under the data
 * root, which folderOf reads from the VDQ_DATA_ROOT environment variable. The tests cover the
 * exact file format, where the default file lives, round trips and tolerant loading of ids that
 * are out of range. They also cover files that must fail to load without changing anything, and
 * scene selection together with how listeners are told of it. Each test builds its own model
 * through makeModel, inside a ScopedDataRoot.
 */
#include "framework/core/LiveModel.h"
#include "support/ScopedDataRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using juce::LiveModel;

namespace
{
std::unique_ptr<LiveModel> makeModel()
{
    // "Vornalis Brolk" shows up as the saved product attribute, and both names appear in the
    // default folder path, user/Vornalis/Vornalis Brolk/Live.
    return std::make_unique<LiveModel> (juce::String(), "Vornalis Brolk", "Vornalis");
}

// Lists the attribute names in their stored order, so the tests can check both the exact set and
// the order.
juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

/** Records the selections it is told of, as "group/scene". */
struct RecordingListener : LiveModel::Listener
{
    void sceneSelected (int sceneIndex, int groupIndex) override
    {
        // Recorded as group then scene, the reverse of the callback's argument order; selecting
        // scene 4 of group 2 records "2/4".
        heard.add (juce::String (groupIndex) + "/" + juce::String (sceneIndex));
    }

    juce::StringArray heard;
};

// The unused root argument ties each call to a live ScopedDataRoot; the folder itself comes from
// the environment variable.
juce::File folderOf (const brolk::test::ScopedDataRoot&)
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("VDQ_DATA_ROOT", {}));
}
} // namespace

TEST (LiveModel, AFreshSetSavesTenUntitledGroupsOfSixEmptyScenesInTheFileFormat)
{
    brolk::test::ScopedDataRoot root;
    auto model = makeModel();
    const auto file = folderOf (root).getChildFile ("sets/Fresh.vdqliveset");

    ASSERT_TRUE (model->saveToFile (file)); // the folder is created first

    const auto text = file.loadFileAsString();
    // The file starts with a UTF-8 XML declaration ending in CRLF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "live");
    // The root holds the product attribute and nothing more.
    EXPECT_EQ (attributeNames (*xml), juce::StringArray { "product" });
    EXPECT_EQ (xml->getStringAttribute ("product"), "Vornalis Brolk");
    ASSERT_EQ (xml->getNumChildElements(), 1);

    const auto* groups = xml->getChildByName ("groups");
    ASSERT_NE (groups, nullptr);
    ASSERT_EQ (groups->getNumChildElements(), 10);

    for (int g = 0; g < 10; ++g)
    {
        const auto* group = groups->getChildElement (g);
        EXPECT_EQ (group->getTagName(), "group");
        EXPECT_EQ (attributeNames (*group), (juce::StringArray { "id", "description" }));
        EXPECT_EQ (group->getIntAttribute ("id"), g);
        EXPECT_EQ (group->getStringAttribute ("description"), "Untitled group");
        ASSERT_EQ (group->getNumChildElements(), 6);

        for (int s = 0; s < 6; ++s)
        {
            const auto* scene = group->getChildElement (s);
            EXPECT_EQ (scene->getTagName(), "scene");
            EXPECT_EQ (attributeNames (*scene), (juce::StringArray { "id", "preset" }));
            EXPECT_EQ (scene->getIntAttribute ("id"), s);
            // An empty scene still writes its preset attribute, just with empty text.
            EXPECT_TRUE (scene->hasAttribute ("preset"));
            EXPECT_TRUE (scene->getStringAttribute ("preset").isEmpty());
        }
    }

    // Saving to a file does not make it the current one.
    EXPECT_EQ (model->getCurrentFile(), model->getDefaultFile());
}

TEST (LiveModel, AFreshModelNamesTheDefaultFileInThePerUserLiveFolder)
{
    brolk::test::ScopedDataRoot root;
    auto model = makeModel();

    // The default file sits in user/<company>/<product>/Live below the data root.
    const auto expected = folderOf (root).getChildFile ("user/Vornalis/Vornalis Brolk/Live/Default.vdqliveset");
    EXPECT_EQ (model->getCurrentFile(), expected);
    EXPECT_EQ (model->getDefaultFile(), expected);
    EXPECT_EQ (model->getLiveSetsFolder(), expected.getParentDirectory());
    EXPECT_EQ (model->getFileWildcard(), "*.vdqliveset");
    EXPECT_FALSE (expected.exists()); // nothing is written by asking
}

TEST (LiveModel, ASavedSetLoadsBackIntoAnotherModel)
{
    brolk::test::ScopedDataRoot root;
    auto source = makeModel();
    // The preset file only needs to exist; its content is a bare root element.
    const auto preset = root.writeText (root.presetsFolder().getChildFile ("User/Deep.vornalis"), "<vornalis_brolk/>");
    // Scene 5 of group 3 and scene 0 of group 9 are used, since these touch the edges of the
    // ranges.
    source->setScenePresetPath (3, 5, preset.getFullPathName());
    source->setScenePresetPath (9, 0, preset.getFullPathName());
    // The ampersand and angle brackets check that the description is escaped on save and comes
    // back intact.
    source->setGroupDescription (3, "Verse & <chorus>");

    const auto file = folderOf (root).getChildFile ("Show.vdqliveset");
    ASSERT_TRUE (source->saveToFile (file));

    auto target = makeModel();
    ASSERT_TRUE (target->loadFromFile (file));

    EXPECT_EQ (target->getCurrentFile(), file);
    EXPECT_EQ (target->getScenePresetPath (3, 5), preset.getFullPathName());
    EXPECT_EQ (target->getScenePresetPath (9, 0), preset.getFullPathName());
    EXPECT_EQ (target->getGroupDescription (3), "Verse & <chorus>");
    // The whole tree must match, not only the three slots checked above.
    EXPECT_TRUE (target->toValueTree().isEquivalentTo (source->toValueTree()));

    // Loading selects nothing.
    EXPECT_EQ (target->getSelectedScene(), -1);
    EXPECT_EQ (target->getSelectedGroup(), 0);
}

TEST (LiveModel, GroupsAndScenesWithIdsOutOfRangeAreIgnoredAndTheRestKeepTheirValues)
{
    brolk::test::ScopedDataRoot root;
    auto model = makeModel();
    // Values set before the load and absent from the file must come through it unchanged.
    model->setScenePresetPath (0, 1, "/keep/me.vornalis");
    model->setGroupDescription (4, "Kept");

    // The file carries another product name, group ids 12 and -1 out of range, a group under
    // another tag, scene ids 7 and -2 out of range, and a relative path; ids decide what is
    // applied, tag names do not.
    const auto file = root.writeText (folderOf (root).getChildFile ("Odd.vdqliveset"),
                                      "<live product=\"Something else\"><groups>"
                                      "<group id=\"12\" description=\"Too far\"><scene id=\"0\" preset=\"/x/twelve.vornalis\"/></group>"
                                      "<group id=\"-1\" description=\"Negative\"/>"
                                      "<anything id=\"2\" description=\"Second\">"
                                      "<scene id=\"7\" preset=\"/x/seven.vornalis\"/>"
                                      "<scene id=\"3\" preset=\"/x/three.vornalis\"/>"
                                      "<whatever id=\"-2\" preset=\"/x/minus.vornalis\"/>"
                                      "<scene id=\"4\" preset=\"relative/path.vornalis\"/>"
                                      "</anything></groups></live>");

    ASSERT_TRUE (model->loadFromFile (file));

    EXPECT_EQ (model->getGroupDescription (2), "Second");
    EXPECT_EQ (model->getScenePresetPath (2, 3), "/x/three.vornalis");
    EXPECT_EQ (model->getScenePresetPath (2, 4), ""); // only full paths name presets
    EXPECT_EQ (model->getScenePresetPath (0, 1), "/keep/me.vornalis");
    EXPECT_EQ (model->getGroupDescription (4), "Kept");
    // Group 0 is not in the file, so it keeps the fresh default.
    EXPECT_EQ (model->getGroupDescription (0), "Untitled group");

    for (int g = 0; g < 10; ++g)
        for (int s = 0; s < 6; ++s)
            EXPECT_FALSE (model->getScenePresetPath (g, s).contains ("twelve")
                          || model->getScenePresetPath (g, s).contains ("seven")
                          || model->getScenePresetPath (g, s).contains ("minus"));

    // Getters asked for slots out of range return an empty string.
    EXPECT_EQ (model->getScenePresetPath (12, 0), "");
    EXPECT_EQ (model->getScenePresetPath (2, 7), "");
}

TEST (LiveModel, SaveWithoutACurrentFileWritesTheDefaultFileAndKeepsIt)
{
    brolk::test::ScopedDataRoot root;
    auto model = makeModel();
    model->setGroupDescription (1, "Saved");

    // With no file loaded, save() writes the default file, which then stays the current one.
    ASSERT_TRUE (model->save());
    ASSERT_TRUE (model->getDefaultFile().existsAsFile());
    EXPECT_EQ (model->getCurrentFile(), model->getDefaultFile());

    auto other = makeModel();
    ASSERT_TRUE (other->loadFromFile (model->getDefaultFile()));
    EXPECT_EQ (other->getGroupDescription (1), "Saved");
}

//==============================================================================
namespace
{
// One row of the unloadable table: a name, and a function that makes the bad file inside the given
// folder.
struct UnloadableFile
{
    const char* name;
    std::function<juce::File (const juce::File& folder)> make;
};

// Prints the row's name when gtest shows a failing parameter.
std::ostream& operator<< (std::ostream& out, const UnloadableFile& c) { return out << c.name; }
} // namespace

class UnloadableLiveSet : public ::testing::TestWithParam<UnloadableFile>
{};

TEST_P (UnloadableLiveSet, ChangesNothingAndDoesNotBecomeTheCurrentFile)
{
    brolk::test::ScopedDataRoot root;
    const auto folder = folderOf (root).getChildFile ("sets");
    folder.createDirectory();

    auto model = makeModel();
    const auto good = root.writeText (folder.getChildFile ("Good.vdqliveset"),
                                      "<live><groups><group id=\"1\" description=\"Good\"/></groups></live>");
    // A good file is loaded first, so a failed load can be seen keeping both the current file and
    // its values.
    ASSERT_TRUE (model->loadFromFile (good));

    const auto bad = GetParam().make (folder);
    EXPECT_FALSE (model->loadFromFile (bad));

    EXPECT_EQ (model->getCurrentFile(), good);
    EXPECT_EQ (model->getGroupDescription (1), "Good");
    // Group 2 keeps its default, so no row's "X" description leaked in before the failure.
    EXPECT_EQ (model->getGroupDescription (2), "Untitled group");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, UnloadableLiveSet,
    ::testing::Values (
        UnloadableFile { "Missing", [] (const juce::File& f) { return f.getChildFile ("Gone.vdqliveset"); } },
        UnloadableFile { "NoFile", [] (const juce::File&) { return juce::File(); } },
        UnloadableFile { "AFolder", [] (const juce::File& f) { auto d = f.getChildFile ("Dir.vdqliveset"); d.createDirectory(); return d; } },
        UnloadableFile { "AnotherExtension", [] (const juce::File& f) {
            // The content is valid, so only the .xml extension is what makes this file fail.
            return brolk::test::ScopedDataRoot::writeText (f.getChildFile ("Set.xml"), "<live><groups><group id=\"2\" description=\"X\"/></groups></live>"); } },
        UnloadableFile { "NotXml", [] (const juce::File& f) {
            return brolk::test::ScopedDataRoot::writeText (f.getChildFile ("Text.vdqliveset"), "just some words"); } },
        UnloadableFile { "CutOffBeforeTheRootCloses", [] (const juce::File& f) {
            return brolk::test::ScopedDataRoot::writeText (f.getChildFile ("Cut.vdqliveset"),
                                                           "<live><groups><group id=\"2\" description=\"X\"/></groups></li"); } },
        UnloadableFile { "AFifo", [] (const juce::File& f) {
            // Opening a FIFO for reading blocks until a writer appears, so this row needs the load
            // to refuse the pipe without waiting on it.
            const auto fifo = f.getChildFile ("Pipe.vdqliveset");
            ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
            return fifo; } }),
    [] (const ::testing::TestParamInfo<UnloadableFile>& param) { return std::string (param.param.name); });
// clang-format on

TEST (LiveModel, AnExtensionInCapitalsLoads)
{
    brolk::test::ScopedDataRoot root;
    auto model = makeModel();
    // The extension is matched without regard to case.
    const auto file = root.writeText (folderOf (root).getChildFile ("LOUD.VDQLIVESET"),
                                      "<live><groups><group id=\"5\" description=\"Loud\"/></groups></live>");

    EXPECT_TRUE (model->loadFromFile (file));
    EXPECT_EQ (model->getGroupDescription (5), "Loud");
    EXPECT_EQ (model->getCurrentFile(), file);
}

//==============================================================================
namespace
{
// Puts a real preset file on scene 4 of group 2 and scene 0 of group 3, then registers a recording
// listener that the destructor removes again.
struct SceneSelection : ::testing::Test
{
    SceneSelection()
    {
        preset = root.writeText (root.presetsFolder().getChildFile ("User/Scene.vornalis"), "<vornalis_brolk/>");
        model->setScenePresetPath (2, 4, preset.getFullPathName());
        model->setScenePresetPath (3, 0, preset.getFullPathName());
        model->addListener (&listener);
    }

    ~SceneSelection() override { model->removeListener (&listener); }

    // Checks the unselected defaults, group 0 and scene -1, on both the selection getters and the
    // shown values, and that no listener heard anything.
    void expectNothingSelected() const
    {
        EXPECT_EQ (model->getSelectedGroup(), 0);
        EXPECT_EQ (model->getSelectedScene(), -1);
        EXPECT_EQ (model->shownGroup.load(), 0);
        EXPECT_EQ (model->shownScene.load(), -1);
        EXPECT_TRUE (listener.heard.isEmpty());
    }

    // root is declared first, so the data root exists before model is built from its default
    // member initializer.
    brolk::test::ScopedDataRoot root;
    juce::File preset;
    std::unique_ptr<LiveModel> model = makeModel();
    RecordingListener listener;
};
} // namespace

TEST_F (SceneSelection, ASceneWithAnExistingPresetIsSelectedShownAndToldOnce)
{
    // true asks for listeners to be told; the repeat below selects the same scene and adds no
    // second notification.
    model->selectScene (2, 4, true);

    EXPECT_EQ (model->getSelectedGroup(), 2);
    EXPECT_EQ (model->getSelectedScene(), 4);
    EXPECT_EQ (model->shownGroup.load(), 2);
    EXPECT_EQ (model->shownScene.load(), 4);
    EXPECT_EQ (listener.heard, juce::StringArray { "2/4" });

    model->selectScene (2, 4, true);
    EXPECT_EQ (listener.heard, juce::StringArray { "2/4" });
}

TEST_F (SceneSelection, WithoutNotificationTheSceneIsSelectedSilently)
{
    model->selectScene (3, 0, false);

    EXPECT_EQ (model->getSelectedGroup(), 3);
    EXPECT_EQ (model->getSelectedScene(), 0);
    EXPECT_TRUE (listener.heard.isEmpty());
}

TEST_F (SceneSelection, ListenersAreToldInTheOrderTheyWereAdded)
{
    juce::StringArray order;
    // Each forwarder appends its name, so the list shows the order in which listeners were called.
    struct Forwarder : LiveModel::Listener
    {
        juce::StringArray& order;
        juce::String name;
        Forwarder (juce::StringArray& o, juce::String n) : order (o), name (std::move (n)) {}
        void sceneSelected (int, int) override { order.add (name); }
    } a (order, "a"), b (order, "b"), c (order, "c");

    model->addListener (&a);
    model->addListener (&b);
    model->addListener (&c);

    model->selectScene (2, 4, true);
    EXPECT_EQ (order, (juce::StringArray { "a", "b", "c" }));

    // The forwarders are locals that die before the fixture's model, so they are removed here to
    // leave the model no dangling pointers.
    model->removeListener (&a);
    model->removeListener (&b);
    model->removeListener (&c);
}

namespace
{
// One refused selection: the group and scene to select, plus a step that prepares the model or the
// preset file beforehand.
struct RefusedSelection
{
    const char* name;
    int group;
    int scene;
    std::function<void (LiveModel&, const juce::File& preset)> prepare;
};

std::ostream& operator<< (std::ostream& out, const RefusedSelection& c) { return out << c.name; }
} // namespace

class RefusedSceneSelection : public SceneSelection,
                              public ::testing::WithParamInterface<RefusedSelection>
{};

TEST_P (RefusedSceneSelection, ChangesNothing)
{
    GetParam().prepare (*model, preset);
    model->selectScene (GetParam().group, GetParam().scene, true);
    expectNothingSelected();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, RefusedSceneSelection,
    ::testing::Values (
        RefusedSelection { "GroupBelowRange", -1, 4, [] (auto&, auto&) {} },
        RefusedSelection { "GroupAboveRange", 10, 4, [] (auto&, auto&) {} },
        RefusedSelection { "SceneBelowRange", 2, -1, [] (auto&, auto&) {} },
        RefusedSelection { "SceneAboveRange", 2, 6, [] (auto&, auto&) {} },
        RefusedSelection { "SceneWithoutPreset", 5, 5, [] (auto&, auto&) {} },
        RefusedSelection { "PresetFileGone", 2, 4, [] (auto&, const juce::File& p) { p.deleteFile(); } },
        RefusedSelection { "PresetPathIsAFolder", 6, 1, [] (LiveModel& m, const juce::File& p) {
            // The scene gets the preset's folder as its path, which exists but is not a file.
            m.setScenePresetPath (6, 1, p.getParentDirectory().getFullPathName()); } }),
    [] (const ::testing::TestParamInfo<RefusedSelection>& param) { return std::string (param.param.name); });
// clang-format on

TEST_F (SceneSelection, ClearingTheSetLeavesNothingToSelect)
{
    // After clearing, scene 4 of group 2 has no preset path, so selecting it is refused like any
    // empty scene.
    model->clearAllScenes();
    model->selectScene (2, 4, true);
    expectNothingSelected();
}
