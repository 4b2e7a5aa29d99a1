// The User presets folder is writable by every local user (sticky, like /tmp). Another user can
// plant a bank or a preset there that is a symbolic link leading elsewhere; a save, an
// overwrite or a rename must not follow it out of the presets folder.

#include "framework/core/PresetManagerModel.h"
#include "support/PresetTestProcessor.h"
#include "support/ScopedDataRoot.h"

#include <gtest/gtest.h>

#include <unistd.h>

using brolk::test::PresetTestProcessor;
using brolk::test::ScopedDataRoot;

namespace
{
juce::File makeLink (const juce::File& link, const juce::File& target)
{
    link.getParentDirectory().createDirectory();
    EXPECT_EQ (symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    return link;
}

juce::String presetText (float level)
{
    return "<vornalis_brolk><PARAM id=\"paramLevel\" value=\"" + juce::String (level) + "\"/></vornalis_brolk>";
}
} // namespace

class SharedPresetFolders : public ::testing::Test
{
protected:
    SharedPresetFolders()
    {
        model.setFileExtension ("vornalis");
        userFolder.createDirectory();
        victimFolder.createDirectory();
        makeLink (userFolder.getChildFile ("Planted"), victimFolder);
    }

    ScopedDataRoot root;
    PresetTestProcessor processor;
    juce::PresetManagerModel& model = processor.getPresetManager();
    juce::File userFolder = model.getUserFolder();

    // Somewhere the victim can write and the planter wants them to: their own files.
    juce::File victimFolder = root.commonFolder().getParentDirectory().getChildFile ("victim-home");
};

TEST_F (SharedPresetFolders, ABankThatLinksOutIsNoBank)
{
    userFolder.getChildFile ("Mine").createDirectory();

    EXPECT_EQ (model.getUserBankNames(), juce::StringArray { "Mine" });
    EXPECT_EQ (model.getUserBankFolder ("Planted"), juce::File());
    EXPECT_EQ (model.getUserPresetFile ("Planted", "Lead"), juce::File());
    EXPECT_EQ (model.getUserBankFolder ("Mine"), userFolder.getChildFile ("Mine"));
}

TEST_F (SharedPresetFolders, ASaveIntoALinkedBankWritesNothing)
{
    EXPECT_FALSE (model.savePreset (userFolder.getChildFile ("Planted/Lead.vornalis"), {}));
    EXPECT_EQ (victimFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A real bank still takes it.
    const auto bank = model.getUserBankFolder ("Real");
    EXPECT_TRUE (model.savePreset (bank.getChildFile ("Lead.vornalis"), {}));
    EXPECT_TRUE (model.isValidPresetFile (bank.getChildFile ("Lead.vornalis")));
}

TEST_F (SharedPresetFolders, APresetLoadedThroughALinkedBankIsNeitherOverwrittenNorRenamed)
{
    const auto theirs = ScopedDataRoot::writeText (victimFolder.getChildFile ("Notes.vornalis"), presetText (1.0f));
    const auto before = theirs.loadFileAsString();
    const auto throughTheLink = userFolder.getChildFile ("Planted/Notes.vornalis");

    model.loadPreset (throughTheLink, false);
    ASSERT_EQ (model.getCurrentPresetFile(), throughTheLink);
    processor.setValue ("paramLevel", 7.0f);

    EXPECT_FALSE (model.overwriteCurrentPreset());
    EXPECT_FALSE (model.renameCurrentPreset ("Renamed"));
    EXPECT_EQ (theirs.loadFileAsString(), before);
    EXPECT_FALSE (victimFolder.getChildFile ("Renamed.vornalis").exists());
}

TEST_F (SharedPresetFolders, ASaveOverAPlantedLinkLeavesItsTargetAlone)
{
    const auto theirs = ScopedDataRoot::writeText (victimFolder.getChildFile ("Important.txt"), "keep me");
    const auto planted = makeLink (userFolder.getChildFile ("Lead.vornalis"), theirs);

    EXPECT_FALSE (model.savePreset (planted, {}));
    EXPECT_EQ (theirs.loadFileAsString(), "keep me");
}

TEST_F (SharedPresetFolders, PresetsFoldersThatAreLinksThemselvesStillWork)
{
    // The installer's own folders may be links (a presets folder on another disk): only links
    // below them are refused.
    const auto realUser = root.commonFolder().getParentDirectory().getChildFile ("real-user");
    realUser.createDirectory();
    userFolder.deleteRecursively();
    makeLink (userFolder, realUser);

    const auto bank = model.getUserBankFolder ("Bank 1");
    ASSERT_NE (bank, juce::File());
    EXPECT_TRUE (realUser.getChildFile ("Bank 1").isDirectory());
    EXPECT_EQ (model.getUserBankNames(), juce::StringArray { "Bank 1" });

    EXPECT_TRUE (model.savePreset (bank.getChildFile ("Lead.vornalis"), {}));
    EXPECT_TRUE (model.isValidPresetFile (realUser.getChildFile ("Bank 1/Lead.vornalis")));
}
