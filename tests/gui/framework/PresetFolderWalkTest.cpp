// The preset folders are shared by every local user: anyone may put links into User. The preset
// menus (the framework's, built with every editor and again on every preset change, and the
// maker's bar) and the browser walk the folders through one walk that follows no link below
// the folder it starts from and is bounded in depth and in entries. Each test here bounds its
// own work by what it asserts: the walk reports how many entries it listed.

#include "framework/gui/PresetFolderWalk.h"
#include "framework/gui/PresetMenuComponent.h"
#include "framework/gui/PresetOrdering.h"
#include "framework/gui/VornalisPresetMenuComponent.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/PresetTree.h"

#include <unistd.h>

namespace
{
juce::File makeLink (const juce::File& link, const juce::String& target)
{
    link.getParentDirectory().createDirectory();
    EXPECT_EQ (::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << link.getFullPathName();
    return link;
}

juce::StringArray pathsOf (const juce::Array<PresetMenuEntry>& items)
{
    juce::StringArray paths;

    for (const auto& item : items)
        paths.add (item.path);

    return paths;
}

/**
    The preset tree of the menu tests (see PresetTree) with what another user may plant in
    User beside the real bank "Bank 1" and its preset Mine:

        User/loop1 -> .  and  User/loop2 -> .     (each doubles the tree at every level)
        User/Root -> /                             (the whole system)
        User/Elsewhere -> a folder outside the presets folder holding a valid preset
        User/Bank 1/Alias.vornalis -> that preset outside
        User/Bank 1/Twin.vornalis -> Mine.vornalis (Mine again, under another name)
        Factory/Up -> ..                           (back up to the presets folder)
*/
struct PlantedLinks : public ::testing::Test,
                      public brolk::test::PresetTree
{
    PlantedLinks()
    {
        stranger = writePreset (outside.getChildFile ("Stranger.vornalis"));

        makeLink (user.getChildFile ("loop1"), ".");
        makeLink (user.getChildFile ("loop2"), ".");
        makeLink (user.getChildFile ("Root"), "/");
        makeLink (user.getChildFile ("Elsewhere"), outside.getFullPathName());
        makeLink (user.getChildFile ("Bank 1/Alias.vornalis"), stranger.getFullPathName());
        makeLink (user.getChildFile ("Bank 1/Twin.vornalis"), "Mine.vornalis");
        makeLink (factory.getChildFile ("Up"), "..");

        model.loadPreset (mine, false);
    }

    PresetFolderWalkCount walk (const juce::File& folder, juce::StringArray& visited) const
    {
        PresetFolderSteps steps;
        steps.sort = [] (juce::Array<juce::File>& entries) { sortPathsFoldersFirst (entries, true); };
        steps.visitPreset = [&visited] (const juce::File& file) { visited.add (file.getFullPathName()); };
        return walkPresetFolder (folder, model, steps);
    }

    juce::File outside = presets.getSiblingFile ("Elsewhere");
    juce::File stranger;
    brolk::test::RecordingDialogService dialogs;
};
} // namespace

TEST_F (PlantedLinks, TheWalkListsEachRealPresetOnceAndListsNothingBehindALink)
{
    juce::StringArray visited;
    const auto count = walk (user, visited);

    EXPECT_EQ (visited, juce::StringArray (mine.getFullPathName()));

    // User: Bank 1, loop1, loop2, Root, Elsewhere; Bank 1: Mine, Alias, Twin. Nothing behind
    // the links is listed, so the walk is done after eight entries.
    EXPECT_EQ (count.entries, 8);
    EXPECT_FALSE (count.cutShort);

    visited.clear();
    const auto factoryCount = walk (factory, visited);
    EXPECT_EQ (visited, juce::StringArray (bassA.getFullPathName(), bassB.getFullPathName(), leadA.getFullPathName(), plainA.getFullPathName()));

    // Factory: _01 Bass, _02 Leads, Empty, Up, a, notes.txt, Other Root; then Bass A, Bass B;
    // then Lead A.
    EXPECT_EQ (factoryCount.entries, 10);
    EXPECT_FALSE (factoryCount.cutShort);
}

TEST_F (PlantedLinks, TheFrameworksPresetMenuListsEachRealPresetOnce)
{
    // Built with every editor, and built again on every preset change.
    PresetMenuComponent menu (&processor, model);

    const juce::StringArray expected { init.getFullPathName(), bassA.getFullPathName(), bassB.getFullPathName(), leadA.getFullPathName(),
                                       plainA.getFullPathName(), collab.getFullPathName(), comm.getFullPathName(), mine.getFullPathName() };
    EXPECT_EQ (pathsOf (menu.getPresetItems()), expected);
    EXPECT_EQ (brolk::test::RecordingDialogService::describe (*menu.userMenu), juce::StringArray ("Bank 1")) << "no sub-menu for a link";

    menu.selectPreviousPreset();
    EXPECT_EQ (model.getCurrentPresetFile(), comm);
    EXPECT_EQ (pathsOf (menu.getPresetItems()), expected) << "rebuilt on the preset change, the same";
}

TEST_F (PlantedLinks, TheMakersBarListsEachRealPresetOnce)
{
    VornalisPresetMenuComponent bar (model);

    const juce::StringArray expected { init.getFullPathName(), bassA.getFullPathName(), bassB.getFullPathName(),
                                       leadA.getFullPathName(), plainA.getFullPathName(), mine.getFullPathName() };
    EXPECT_EQ (pathsOf (bar.getPresetItems()), expected);
    EXPECT_EQ (brolk::test::RecordingDialogService::describe (*bar.userMenu), juce::StringArray ("Bank 1"));
    EXPECT_EQ (brolk::test::RecordingDialogService::describe (*bar.factoryMenu), juce::StringArray ("Bass", "Leads", "Empty", "a"));

    // The sub-menu of a real folder is still filled and ticked.
    const auto* bank = brolk::test::findMenuItem (*bar.userMenu, "Bank 1");
    ASSERT_NE (bank, nullptr);
    ASSERT_NE (bank->subMenu, nullptr);
    EXPECT_TRUE (bank->isTicked);
    EXPECT_EQ (brolk::test::RecordingDialogService::describe (*bank->subMenu), juce::StringArray ("Mine"));
}

//==============================================================================
namespace
{
struct WalkBounds : public ::testing::Test
{
    WalkBounds() { model.setFileExtension ("vornalis"); }

    juce::File writePreset (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        processor.createPresetXml()->writeTo (file);
        return file;
    }

    brolk::test::ScopedDataRoot root;
    brolk::test::PresetTestProcessor processor;
    juce::PresetManagerModel& model = processor.getPresetManager();
    juce::File top = model.getUserFolder();
};
} // namespace

TEST_F (WalkBounds, FoldersDeeperThanTheBoundAreLeftOut)
{
    // A preset at every level of a chain of real folders twelve deep.
    auto folder = top;

    for (int level = 0; level <= 12; ++level)
    {
        writePreset (folder.getChildFile ("Level " + juce::String (level) + ".vornalis"));
        folder = folder.getChildFile ("Deeper");
    }

    juce::StringArray names;
    PresetFolderSteps steps;
    steps.visitPreset = [&names] (const juce::File& file) { names.add (file.getFileNameWithoutExtension()); };
    const auto count = walkPresetFolder (top, model, steps);

    juce::StringArray expected;

    for (int level = 0; level <= PresetFolderWalkLimits::maximumDepth; ++level)
        expected.add ("Level " + juce::String (level));

    names.sort (true);
    expected.sort (true);
    EXPECT_EQ (names, expected);
    EXPECT_TRUE (count.cutShort);
}

TEST_F (WalkBounds, AWalkListsNoMoreEntriesThanTheBound)
{
    top.createDirectory();

    for (int i = 0; i < PresetFolderWalkLimits::maximumEntries + 5; ++i)
        ASSERT_TRUE (top.getChildFile ("note " + juce::String (i) + ".txt").create());

    PresetFolderSteps steps;
    steps.visitPreset = [] (const juce::File&) { FAIL() << "there is no preset"; };
    const auto count = walkPresetFolder (top, model, steps);

    EXPECT_EQ (count.entries, PresetFolderWalkLimits::maximumEntries);
    EXPECT_TRUE (count.cutShort);
}

TEST_F (WalkBounds, AMissingFolderGivesNothingAndTheStartMayBeALink)
{
    PresetFolderSteps steps;
    juce::StringArray visited;
    steps.visitPreset = [&visited] (const juce::File& file) { visited.add (file.getFileName()); };

    EXPECT_EQ (walkPresetFolder (top.getChildFile ("Missing"), model, steps).entries, 0);
    EXPECT_TRUE (visited.isEmpty());

    // An installer may put the factory folder on another disk and link it into place; its
    // presets keep the paths below the presets folder.
    const auto installed = root.commonFolder().getSiblingFile ("Other Disk/Factory");
    writePreset (installed.getChildFile ("Pad.vornalis"));
    makeLink (model.getFactoryPresetsFolder(), installed.getFullPathName());

    std::vector<juce::File> files;
    steps.visitPreset = [&files] (const juce::File& file) { files.push_back (file); };
    walkPresetFolder (model.getFactoryPresetsFolder(), model, steps);

    ASSERT_EQ (files.size(), 1u);
    EXPECT_EQ (files[0], model.getFactoryPresetsFolder().getChildFile ("Pad.vornalis"));
}
