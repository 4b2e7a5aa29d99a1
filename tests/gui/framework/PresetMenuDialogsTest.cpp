/*
 * Exercises the framework preset menu's dialogs against a recording dialog service that keeps each
 * menu, alert, chooser and message queued until a test answers it. Each test opens a dialog
 * through a PresetMenuComponent call, inspects the queued request, answers it, and then checks the
 * preset files on disk and the model's current preset and modified flag. The PresetDialogs fixture
 * builds the menu over the PresetTree's processor and model. It also offers helpers that read the
 * oldest open request, place files outside the presets folder and read the level a preset stores.
 * A final fixture installs the system dialog service so that real alert windows are driven on a
 * display.
 */
#include "framework/gui/PresetMenuComponent.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/PresetTree.h"

#include <filesystem>

using brolk::test::PresetTree;
using brolk::test::RecordingDialogService;
using brolk::test::ScopedDataRoot;

// The framework preset menu's dialogs, answered by the recording dialog service: what each
// one asks, and what each answer does to the preset files and the current preset.
namespace
{
// The flags a chooser that loads presets is expected to carry: open mode, with files only. The
// import chooser adds multiple selection to these.
constexpr int openFiles = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

// The PresetTree base supplies the processor, the model, the data root and the named preset files
// (mine, init, bassA, collab and the rest) that the tests load, delete and overwrite.
struct PresetDialogs : public ::testing::Test,
                       public brolk::test::PresetTree
{
    PresetDialogs()
    {
        // The menu is built in the body, after the PresetTree base has written its files. It is
        // held in a unique_ptr so that a test can destroy it while one of its dialogs is still
        // open.
        menu = std::make_unique<PresetMenuComponent> (&processor, model);
    }

    /** The oldest open alert; fails the test when there is none. */
    const VDQ::AlertRequest& openAlert()
    {
        // The static empty request lets the accessor return a reference even when the queue is
        // empty. The EXPECT_FALSE records the failure but lets the test continue, reading empty
        // fields instead of crashing.
        static const VDQ::AlertRequest none;
        EXPECT_FALSE (dialogs.openAlerts.empty()) << "an alert should be open";
        return dialogs.openAlerts.empty() ? none : dialogs.openAlerts.front().request;
    }

    /** The oldest open chooser's request; fails the test when there is none. */
    const VDQ::FileChooserRequest& openChooser()
    {
        // Same pattern as openAlert: the EXPECT_FALSE records a failure, and the static empty
        // request keeps the returned reference valid when no chooser is open.
        static const VDQ::FileChooserRequest none;
        EXPECT_FALSE (dialogs.openChoosers.empty()) << "a chooser should be open";
        return dialogs.openChoosers.empty() ? none : dialogs.openChoosers.front().request;
    }

    /** A folder outside the presets folder, where a user keeps files to import or exports. */
    juce::File elsewhere (const juce::String& relativePath) const
    {
        // Resolves beside the data root's common folder. For example, elsewhere
        // ("Downloads/Air.vornalis") is Elsewhere/Downloads/Air.vornalis in the common folder's
        // parent.
        return root.commonFolder().getSiblingFile ("Elsewhere").getChildFile (relativePath);
    }

    /** The value of the level parameter stored in a preset file. */
    static float levelIn (const juce::File& file)
    {
        // A missing or unparsable file yields nullptr and falls through to the NaN below.
        const auto xml = juce::parseXML (file);

        // Returns the value of the first PARAM element whose id is paramLevel. Other ids and any
        // later duplicates are ignored.
        if (xml != nullptr)
            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                if (param->getStringAttribute ("id") == "paramLevel")
                    return (float) param->getDoubleAttribute ("value");

        // NaN compares unequal to everything, including itself. A file without the level parameter
        // therefore fails every EXPECT_FLOAT_EQ or EXPECT_EQ it appears in, even one that compares
        // two such files.
        return std::numeric_limits<float>::quiet_NaN();
    }

    // The menu looks items up by full path name. An id of zero or below means the file has no item
    // in the list.
    bool isListed (const juce::File& file) const { return menu->findItemId (file.getFullPathName()) > 0; }

    // Records each menu, alert, chooser and message instead of showing it. answerMenu, answerAlert
    // and answerChooser answer the oldest open request and run the callback the menu gave it.
    RecordingDialogService dialogs;
    brolk::test::RecordingFileOpener opener;
    // Declared after dialogs and opener, so it is destroyed before them when the fixture ends.
    std::unique_ptr<PresetMenuComponent> menu;
};

/** The buttons of an alert as "text=result", with " (Return)" for a button that Return presses. */
juce::StringArray buttonsOf (const VDQ::AlertRequest& request)
{
    juce::StringArray texts;

    // One entry per button, in the request's order. For example, No with result 0 and Yes with
    // result 1 bound to Return give { "No=0", "Yes=1 (Return)" }. Text, result and Return binding
    // are thus compared in one StringArray.
    for (const auto& button : request.buttons)
        texts.add (button.text + "=" + juce::String (button.result)
                   + (button.shortcuts.contains (juce::KeyPress (juce::KeyPress::returnKey)) ? " (Return)" : ""));

    return texts;
}
} // namespace

//==============================================================================
namespace
{
// The kind of dialog a menu command is expected to open. The test also checks that no dialog of
// the other kind opens.
enum class Opens
{
    alert,
    chooser
};

struct CommandCase
{
    std::string name;
    // A pointer to one of the menu's int members. The id is read from the menu each test builds,
    // so the case holds no fixed number.
    int PresetMenuComponent::*itemId;
    juce::String itemText;
    Opens opens;
    juce::String title;
};

class MenuCommands : public PresetDialogs,
                     public ::testing::WithParamInterface<CommandCase>
{
};
} // namespace

// Each command is picked from the real main menu. The test finds the item by its text, checks that
// it carries the id held in the member the case names, and answers the menu with that id. It then
// expects exactly one dialog of the named kind with the named title.
TEST_P (MenuCommands, OpenTheirDialogs)
{
    const auto& c = GetParam();
    // A loaded user preset that is marked modified, with the save and file item groups turned on,
    // is the state in which every command of the table must be present in the menu.
    model.loadPreset (mine, false);
    model.setCurrentPresetModified (true);
    menu->showSaveItems = true;
    menu->showFileItems = true;

    menu->showMainMenu();
    ASSERT_EQ (dialogs.openMenus.size(), 1u);
    // Applies the case's member pointer to this test's menu to get the live item id.
    const auto id = (*menu).*c.itemId;
    EXPECT_EQ (RecordingDialogService::findItemId (dialogs.openMenus.front().menu, c.itemText), id);
    dialogs.answerMenu (id);

    if (c.opens == Opens::alert)
    {
        ASSERT_EQ (dialogs.openAlerts.size(), 1u);
        EXPECT_EQ (dialogs.openAlerts.front().request.title, c.title);
        EXPECT_TRUE (dialogs.openChoosers.empty());
    }
    else
    {
        ASSERT_EQ (dialogs.openChoosers.size(), 1u);
        EXPECT_EQ (dialogs.openChoosers.front().request.title, c.title);
        EXPECT_TRUE (dialogs.openAlerts.empty());
    }

    // Opening a command's dialog, with nothing answered yet, must leave mine as the current
    // preset.
    EXPECT_EQ (model.getCurrentPresetFile(), mine) << "a command loads nothing";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (PresetMenu, MenuCommands,
    ::testing::Values (CommandCase { "Overwrite", &PresetMenuComponent::overwriteItemId, "Overwrite current preset", Opens::alert,   "Overwrite Preset" },
                       CommandCase { "SaveAs",    &PresetMenuComponent::saveAsItemId,    "Save as new preset...",    Opens::alert,   "New preset" },
                       CommandCase { "Import",    &PresetMenuComponent::importItemId,    "Import presets...",        Opens::chooser, "Import presets" },
                       CommandCase { "Export",    &PresetMenuComponent::exportItemId,    "Export current preset...", Opens::chooser, "Export current preset" }),
    brolk::test::CaseName());
// clang-format on

//==============================================================================
TEST_F (PresetDialogs, DeleteAsksAndOnYesDeletesThePresetAndLoadsTheDefaultInItsPlace)
{
    model.loadPreset (mine, false);

    // Deleting always asks first; nothing happens until the alert is answered.
    menu->deleteCurrentPreset();
    const auto& request = openAlert();
    EXPECT_EQ (request.title, "Delete preset");
    EXPECT_EQ (request.message, "Delete current preset?");
    EXPECT_EQ (request.icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (buttonsOf (request), juce::StringArray ({ "No=0", "Yes=1" }));
    // The question carries the menu's own dialog look and feel rather than the default one.
    EXPECT_EQ (request.lookAndFeel, menu->dialogLookAndFeel.get());

    // 0 is the result of the No button, as buttonsOf shows above.
    dialogs.answerAlert (0);
    EXPECT_TRUE (mine.existsAsFile()) << "No keeps it";
    EXPECT_EQ (model.getCurrentPresetFile(), mine);

    // The first alert has been answered and removed, so this call opens a fresh one for
    // answerAlert to take.
    menu->deleteCurrentPreset();
    dialogs.answerAlert (1);
    EXPECT_FALSE (mine.exists());
    EXPECT_EQ (model.getCurrentPresetFile(), init);
    // The default preset is loaded exactly once, as the replacement for the deleted preset.
    EXPECT_EQ (loadsOf (init), 1);
    EXPECT_FALSE (isListed (mine));
    // A successful delete shows no message.
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (PresetDialogs, WithoutADefaultPresetTheNearestPresetOfTheListTakesTheDeletedOnesPlace)
{
    // With the default preset gone, the replacement has to come from the list's neighbours.
    init.deleteFile();
    const auto mine2 = writePreset (mine.getSiblingFile ("Mine 2.vornalis"));
    // The menu was built before init was deleted and Mine 2 was written, so its list is rebuilt to
    // see both changes.
    menu->rebuildMenu();

    model.loadPreset (mine, false);
    menu->deleteCurrentPreset();
    dialogs.answerAlert (1);
    EXPECT_FALSE (mine.exists());
    // Mine 2 follows Mine in the list, so deleting Mine loads the next preset.
    EXPECT_EQ (model.getCurrentPresetFile(), mine2) << "the next one";

    menu->deleteCurrentPreset();
    dialogs.answerAlert (1);
    EXPECT_FALSE (mine2.exists());
    // Mine 2 is now last in the list, so the preset before it, comm, takes its place.
    EXPECT_EQ (model.getCurrentPresetFile(), comm) << "the last one of the list: the one before";
    EXPECT_TRUE (model.getCurrentPresetFile().existsAsFile());
}

TEST_F (PresetDialogs, APresetWithNothingToTakeItsPlaceIsNotDeleted)
{
    // Deletes every other preset of the tree, so that mine is the only one left once the list is
    // rebuilt.
    for (const auto& file : { init, bassA, bassB, leadA, plainA, collab, comm })
        file.deleteFile();

    menu->rebuildMenu();
    model.loadPreset (mine, false);

    menu->deleteCurrentPreset();
    // The question is still asked. The refusal only comes after Yes, when no replacement can be
    // found.
    dialogs.answerAlert (1);

    EXPECT_TRUE (mine.existsAsFile());
    EXPECT_EQ (model.getCurrentPresetFile(), mine);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, "Delete preset");
    // Only part of the wording is checked, and the full message is printed if it fails.
    EXPECT_TRUE (dialogs.messages[0].message.contains ("no other preset")) << dialogs.messages[0].message;
}

namespace
{
struct RefusedDeleteCase
{
    std::string name;
    // A pointer to one of PresetTree's File members, so each case names a preset of the tree
    // without a path.
    juce::File PresetTree::*preset;
    juce::String message;
};

class RefusedDeletes : public PresetDialogs,
                       public ::testing::WithParamInterface<RefusedDeleteCase>
{
};
} // namespace

TEST_P (RefusedDeletes, SayWhyWithoutAskingAndDeleteNothing)
{
    const auto& c = GetParam();
    // Copied out of the fixture so that the checks below compare against the file the case names.
    const auto preset = this->*c.preset;
    model.loadPreset (preset, true);

    menu->deleteCurrentPreset();

    // A refused delete asks no question and explains itself with an info message instead.
    EXPECT_TRUE (dialogs.openAlerts.empty());
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, "Delete preset");
    EXPECT_EQ (dialogs.messages[0].message, c.message);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_TRUE (preset.existsAsFile());
    EXPECT_EQ (model.getCurrentPresetFile(), preset);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (PresetMenu, RefusedDeletes,
    ::testing::Values (RefusedDeleteCase { "FactoryPreset", &PresetTree::bassA, "You can't delete factory presets" },
                       RefusedDeleteCase { "DefaultPreset", &PresetTree::init,  "You can't delete the default preset" }),
    brolk::test::CaseName());
// clang-format on

TEST_F (PresetDialogs, AYesForAPresetThatIsNoLongerCurrentDeletesNothing)
{
    model.loadPreset (mine, false);
    menu->deleteCurrentPreset();

    // The Yes answer is checked against the preset that is current at answer time. Because collab
    // is now current, neither mine nor collab is deleted.
    model.loadPreset (collab, false); // a host or a MIDI message changes the preset meanwhile
    dialogs.answerAlert (1);

    EXPECT_TRUE (mine.existsAsFile());
    EXPECT_TRUE (collab.existsAsFile());
    EXPECT_EQ (model.getCurrentPresetFile(), collab);
}

TEST_F (PresetDialogs, AnAnswerAfterTheMenuIsGoneChangesNothing)
{
    model.loadPreset (mine, false);
    menu->deleteCurrentPreset();
    // The menu is destroyed while its alert is still queued.
    menu.reset();

    // answerAlert still reports that it answered an alert, but the answer must not reach the
    // destroyed menu.
    EXPECT_TRUE (dialogs.answerAlert (1));
    EXPECT_TRUE (mine.existsAsFile());
    EXPECT_EQ (model.getCurrentPresetFile(), mine);
}

//==============================================================================
TEST_F (PresetDialogs, TheLoadDialogLoadsAChosenPresetAndIgnoresEverythingElse)
{
    menu->showLoadDialog();
    const auto& request = openChooser();
    EXPECT_EQ (request.title, "Load preset");
    // The chooser starts in the presets folder, shows only the preset extension and uses the
    // native dialog.
    EXPECT_EQ (request.initialLocation, presets);
    EXPECT_EQ (request.pattern, "*.vornalis");
    EXPECT_EQ (request.flags, openFiles);
    EXPECT_TRUE (request.useNativeDialog);

    dialogs.answerChooser ({ mine });
    EXPECT_EQ (model.getCurrentPresetFile(), mine);

    // Three answers that must be ignored: an empty selection (a cancel), a text file, and a
    // preset-named file under the factory folder. None of them may change the current preset.
    for (const auto& chosen : { juce::Array<juce::File>(), juce::Array<juce::File> { factory.getChildFile ("notes.txt") },
                                juce::Array<juce::File> { factory.getChildFile ("Other Root.vornalis") } })
    {
        menu->showLoadDialog();
        dialogs.answerChooser (chosen);
        EXPECT_EQ (model.getCurrentPresetFile(), mine);
    }

    // A single load of mine shows that the ignored answers did not even reload the current preset.
    EXPECT_EQ (loadsOf (mine), 1);
}

//==============================================================================
TEST_F (PresetDialogs, ExportWritesTheCurrentStateAsAPresetThatIsNoFactoryPresetAndLoadsIt)
{
    model.loadPreset (bassA, false);
    // Moves the level away from bassA's stored 0, so the export can be told apart from the factory
    // file.
    processor.setValue ("paramLevel", -6.0f);
    // The hook sees the XML before it is written, so the attribute it adds must appear in the
    // exported file.
    menu->onPresetXmlCreated = [] (juce::XmlElement* xml) { xml->setAttribute ("exported", "yes"); };

    menu->showExportDialog();
    const auto& request = openChooser();
    EXPECT_EQ (request.title, "Export current preset");
    EXPECT_EQ (request.initialLocation, presets);
    EXPECT_EQ (request.pattern, "*.vornalis");
    EXPECT_EQ (request.flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting);

    const auto exported = elsewhere ("Exports/Bass Quieter.vornalis");
    exported.getParentDirectory().createDirectory();
    // The answer is a path outside the presets folder, in a folder the test has just created.
    dialogs.answerChooser ({ exported });

    ASSERT_TRUE (exported.existsAsFile());
    const auto xml = juce::parseXML (exported);
    ASSERT_NE (xml, nullptr);
    // No type attribute is written, even though the exported state came from the factory preset
    // bassA.
    EXPECT_FALSE (xml->hasAttribute ("type"));
    EXPECT_EQ (xml->getStringAttribute ("exported"), "yes");
    EXPECT_FLOAT_EQ (levelIn (exported), -6.0f);
    // Export loads the written file and clears the modified flag, because that file now holds the
    // current state.
    EXPECT_EQ (model.getCurrentPresetFile(), exported);
    EXPECT_FALSE (model.isCurrentPresetModified());
    EXPECT_EQ (levelIn (bassA), 0.0f) << "the factory preset is untouched";
}

TEST_F (PresetDialogs, ExportOntoAnExistingFileAsksAgainAndNoKeepsTheFile)
{
    // An existing non-preset file, so the checks can tell whether it was kept or replaced.
    const auto existing = ScopedDataRoot::writeText (elsewhere ("Exports/Old.vornalis"), "old content");
    model.loadPreset (mine, false);

    menu->showExportDialog();
    dialogs.answerChooser ({ existing });
    // Besides the chooser's own overwrite warning flag, the menu asks its own question, titled
    // like Save As.
    const auto& request = openAlert();
    EXPECT_EQ (request.title, "New preset");
    EXPECT_EQ (request.message, "Overwrite existing preset?");
    EXPECT_EQ (request.icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (buttonsOf (request), juce::StringArray ({ "No=0", "Yes=1" }));

    dialogs.answerAlert (0);
    EXPECT_EQ (existing.loadFileAsString(), "old content");
    EXPECT_EQ (model.getCurrentPresetFile(), mine);

    menu->showExportDialog();
    dialogs.answerChooser ({ existing });
    dialogs.answerAlert (1);
    // After Yes, the text "old content" has been replaced by a valid preset, which becomes
    // current.
    EXPECT_TRUE (model.isValidPresetFile (existing));
    EXPECT_EQ (model.getCurrentPresetFile(), existing);
}

TEST_F (PresetDialogs, ExportOntoAFolderFailsWithTheSaveWarningAndLeavesTheFolder)
{
    // A directory that carries the preset extension. Writing a preset over it fails, and the
    // directory must stay.
    const auto folder = elsewhere ("Exports/Folder.vornalis");
    folder.createDirectory();
    model.loadPreset (mine, false);

    menu->showExportDialog();
    dialogs.answerChooser ({ folder });

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (model.getCurrentPresetFile(), mine);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs.messages[0].title, "Save preset");
    EXPECT_EQ (dialogs.messages[0].message, "An error occured while saving your preset");
}

TEST_F (PresetDialogs, ACancelledExportOrImportDoesNothing)
{
    // Counts every file and folder below the presets folder, recursively. The same count
    // afterwards shows that nothing was created by the cancels.
    const auto before = presets.findChildFiles (juce::File::findFilesAndDirectories, true).size();

    menu->showExportDialog();
    dialogs.answerChooser ({});
    menu->showImportDialog();
    dialogs.answerChooser ({});
    menu->showImportFolderDialog();
    dialogs.answerChooser ({});

    EXPECT_TRUE (dialogs.openAlerts.empty());
    EXPECT_TRUE (dialogs.messages.empty());
    EXPECT_EQ (presets.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);
}

//==============================================================================
TEST_F (PresetDialogs, ImportCopiesTheValidPresetsIntoTheChosenBankReplacesNothingAndCountsWhatHappened)
{
    const auto first = writePreset (elsewhere ("Downloads/Air.vornalis"));
    const auto second = writePreset (elsewhere ("Downloads/Bell.vornalis"));
    const auto foreign = ScopedDataRoot::writeText (elsewhere ("Downloads/Foreign.vornalis"), "<other_product/>");
    const auto mineBefore = mine.loadFileAsString();
    // writePreset stores the processor's current state. Setting -3 first makes Downloads/Mine
    // differ from the bank's Mine, so a replacement would show.
    processor.setValue ("paramLevel", -3.0f);
    const auto taken = writePreset (elsewhere ("Downloads/Mine.vornalis")); // differs from the bank's Mine

    menu->showImportDialog();
    EXPECT_EQ (openChooser().title, "Import presets");
    EXPECT_EQ (openChooser().pattern, "*.vornalis");
    // The import chooser adds multiple selection to the plain file-open flags.
    EXPECT_EQ (openChooser().flags, openFiles | juce::FileBrowserComponent::canSelectMultipleItems);
    dialogs.answerChooser ({ first, second, foreign, taken });

    const auto& request = openAlert();
    EXPECT_EQ (request.title, "Import presets");
    EXPECT_EQ (buttonsOf (request), juce::StringArray ({ "Cancel=0", "Import=1" }));
    ASSERT_EQ (request.fields.size(), 1u);
    // The one field is an editable combo box of existing banks, preset to the first bank, Bank 1.
    const auto& bank = request.fields[0];
    EXPECT_EQ (bank.kind, VDQ::AlertField::Kind::comboBox);
    EXPECT_EQ (bank.name, "bank_name");
    EXPECT_EQ (bank.label, "Bank");
    EXPECT_EQ (bank.items, juce::StringArray ({ "Bank 1" }));
    EXPECT_EQ (bank.text, "Bank 1");
    EXPECT_TRUE (bank.editable);

    // Answering without field values keeps the combo box's text, Bank 1.
    dialogs.answerAlert (1);

    const auto bankFolder = user.getChildFile ("Bank 1");
    EXPECT_TRUE (model.isValidPresetFile (bankFolder.getChildFile ("Air.vornalis")));
    EXPECT_TRUE (model.isValidPresetFile (bankFolder.getChildFile ("Bell.vornalis")));
    EXPECT_FALSE (bankFolder.getChildFile ("Foreign.vornalis").exists()) << "another product's file is not copied";
    EXPECT_EQ (mine.loadFileAsString(), mineBefore) << "a preset of the same name is never replaced";

    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (dialogs.messages[0].title, "Import presets");
    // Each outcome is counted: Air and Bell imported (2), Mine skipped because Bank 1 already
    // holds a Mine (1), and Foreign rejected as not a preset of this product (1).
    EXPECT_EQ (dialogs.messages[0].message, "2 preset/s imported\n"
                                            "1 skipped: a preset of that name is already in the bank\n"
                                            "1 failed: not a preset of this product, or the copy failed");

    // The list is rebuilt: the imported presets are stepped through at once.
    model.loadPreset (mine, false);
    // Bank 1 now lists Air, Bell and Mine. Stepping back from Mine lands on Bell, which proves the
    // list was rebuilt right after the import.
    menu->selectPreviousPreset();
    EXPECT_EQ (model.getCurrentPresetFile(), bankFolder.getChildFile ("Bell.vornalis"));
}

TEST_F (PresetDialogs, ImportLeavesALinkPlantedAtTheTargetAsItIsAndWritesNothingThroughIt)
{
    // Banks are shared by every local user, who may plant a link under the name of a preset
    // that someone is about to import: one that leads to a file not yet there (a copy through
    // it would create that file) and one to an existing file (a copy would overwrite it).
    const auto air = writePreset (elsewhere ("Downloads/Air.vornalis"));
    // Both sources are valid presets, so every refusal below comes from the links at the targets.
    const auto bell = writePreset (elsewhere ("Downloads/Bell.vornalis"));
    const auto notYetThere = elsewhere ("Victim/.profile");
    const auto precious = ScopedDataRoot::writeText (elsewhere ("Victim/notes.txt"), "precious");

    const auto bankFolder = user.getChildFile ("Bank 1");
    const auto toNotYetThere = bankFolder.getChildFile ("Air.vornalis");
    const auto toPrecious = bankFolder.getChildFile ("Bell.vornalis");
    // A link to a file that does not exist yet; copying through it would create that file.
    std::filesystem::create_symlink (notYetThere.getFullPathName().toStdString(), toNotYetThere.getFullPathName().toStdString());
    // A link to an existing file; copying through it would overwrite the file.
    std::filesystem::create_symlink (precious.getFullPathName().toStdString(), toPrecious.getFullPathName().toStdString());

    // importPresetFiles skips the chooser and opens the bank question directly.
    menu->importPresetFiles ({ air, bell });
    dialogs.answerAlert (1, { { "bank_name", "Bank 1" } });

    EXPECT_FALSE (notYetThere.exists()) << "nothing is created through a link";
    EXPECT_EQ (precious.loadFileAsString(), "precious") << "nothing is written through a link";

    for (const auto& link : { toNotYetThere, toPrecious })
        EXPECT_TRUE (std::filesystem::is_symlink (link.getFullPathName().toStdString())) << "another user's link stays: " << link.getFileName();

    ASSERT_EQ (dialogs.messages.size(), 1u);
    // A name that is taken by a link counts as skipped. No failed line appears here, just as a
    // count of zero does not show up as a line in the later messages.
    EXPECT_EQ (dialogs.messages[0].message, "0 preset/s imported\n2 skipped: a preset of that name is already in the bank");
}

TEST_F (PresetDialogs, ImportIntoATypedBankCreatesItAndAnEmptyBankMeansTheUserFolder)
{
    const auto air = writePreset (elsewhere ("Downloads/Air.vornalis"));

    menu->importPresetFiles ({ air });
    // A bank name that does not exist yet is created as a folder under the user folder.
    dialogs.answerAlert (1, { { "bank_name", "Pads" } });
    EXPECT_TRUE (model.isValidPresetFile (user.getChildFile ("Pads/Air.vornalis")));

    menu->importPresetFiles ({ air });
    // The new bank is now offered next to Bank 1.
    EXPECT_EQ (openAlert().fields[0].items, juce::StringArray ({ "Bank 1", "Pads" }));
    // An empty bank name imports straight into the user folder.
    dialogs.answerAlert (1, { { "bank_name", "" } });
    EXPECT_TRUE (model.isValidPresetFile (user.getChildFile ("Air.vornalis")));

    EXPECT_EQ (dialogs.messages.size(), 2u);
    // With nothing skipped or failed, the message is the single imported line.
    EXPECT_EQ (dialogs.messages[1].message, "1 preset/s imported");
}

TEST_F (PresetDialogs, WithoutBanksTheImportProposesBank1)
{
    user.getChildFile ("Bank 1").deleteRecursively();
    const auto air = writePreset (elsewhere ("Downloads/Air.vornalis"));

    menu->importPresetFiles ({ air });
    // With no bank folders there is nothing to list, but the text still proposes Bank 1, and the
    // import creates that bank.
    EXPECT_TRUE (openAlert().fields[0].items.isEmpty());
    EXPECT_EQ (openAlert().fields[0].text, "Bank 1");
    dialogs.answerAlert (1);

    EXPECT_TRUE (model.isValidPresetFile (user.getChildFile ("Bank 1/Air.vornalis")));
}

TEST_F (PresetDialogs, ACancelledImportCopiesNothingAndSaysNothing)
{
    const auto air = writePreset (elsewhere ("Downloads/Air.vornalis"));

    menu->importPresetFiles ({ air });
    // 0 is Cancel: no copy is made and no summary message is shown.
    dialogs.answerAlert (0);

    EXPECT_FALSE (user.getChildFile ("Bank 1/Air.vornalis").exists());
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (PresetDialogs, AnImportHandlerTakesTheValidFilesInsteadOfTheCopy)
{
    const auto air = writePreset (elsewhere ("Downloads/Air.vornalis"));
    const auto foreign = ScopedDataRoot::writeText (elsewhere ("Downloads/Foreign.vornalis"), "<other_product/>");
    std::vector<std::pair<juce::File, juce::File>> handed;
    // When the handler is set, it receives the source file and the bank folder, not the target
    // file, and the menu copies nothing itself.
    menu->onImportFile = [&] (juce::File source, juce::File destination) { handed.emplace_back (source, destination); };

    menu->importPresetFiles ({ air, foreign });
    dialogs.answerAlert (1);

    // Only the valid file reaches the handler; the foreign file is filtered out first.
    ASSERT_EQ (handed.size(), 1u);
    EXPECT_EQ (handed[0].first, air);
    EXPECT_EQ (handed[0].second, user.getChildFile ("Bank 1"));
    EXPECT_FALSE (user.getChildFile ("Bank 1/Air.vornalis").exists());
    // Handed-over files still count as imported in the summary.
    EXPECT_TRUE (dialogs.messages.back().message.startsWith ("1 preset/s imported\n"));
}

TEST_F (PresetDialogs, FolderImportFindsThePresetsBelowTheFolderAndKeepsTheFirstOfOneName)
{
    const auto folder = elsewhere ("Pack");
    // Written at the tree's level. The level is then set to -9 before the second Twin is written,
    // so the two files differ.
    const auto kept = writePreset (folder.getChildFile ("A/Twin.vornalis"));
    processor.setValue ("paramLevel", -9.0f);
    writePreset (folder.getChildFile ("B/Twin.vornalis"));
    // An upper-case extension two folders deep is still found, and it keeps its name in the bank.
    writePreset (folder.getChildFile ("Deep/Deeper/Solo.VORNALIS"));
    ScopedDataRoot::writeText (folder.getChildFile ("readme.txt"), "a pack");

    // A link back up the tree: the search still ends.
    std::filesystem::create_directory_symlink (folder.getFullPathName().toStdString(),
                                               folder.getChildFile ("Deep/Loop").getFullPathName().toStdString());

    menu->showImportFolderDialog();
    EXPECT_EQ (openChooser().title, "Import presets");
    // A folder chooser: no pattern, directories only.
    EXPECT_EQ (openChooser().pattern, "");
    EXPECT_EQ (openChooser().flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories);
    dialogs.answerChooser ({ folder });
    dialogs.answerAlert (1, { { "bank_name", "Pack" } });

    const auto bank = user.getChildFile ("Pack");
    // A/Twin comes before B/Twin in path order, so the bank's Twin has the first file's level, and
    // the second Twin is skipped.
    EXPECT_EQ (levelIn (bank.getChildFile ("Twin.vornalis")), levelIn (kept)) << "the first in path order is kept";
    EXPECT_TRUE (model.isValidPresetFile (bank.getChildFile ("Solo.VORNALIS")));
    // Exactly Twin and Solo reach the bank; the readme and anything reached through the loop do
    // not.
    EXPECT_EQ (bank.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].message, "2 preset/s imported\n1 skipped: a preset of that name is already in the bank");
}

TEST_F (PresetDialogs, AFolderWithoutPresetsImportsNothing)
{
    ScopedDataRoot::writeText (elsewhere ("Empty Pack/readme.txt"), "nothing here");

    menu->showImportFolderDialog();
    dialogs.answerChooser ({ elsewhere ("Empty Pack") });
    // A folder without presets opens no bank question at all.
    EXPECT_TRUE (dialogs.openAlerts.empty());

    menu->showImportFolderDialog();
    // A folder that does not exist behaves the same way, and neither case shows a message.
    dialogs.answerChooser ({ elsewhere ("Missing Pack") });
    EXPECT_TRUE (dialogs.openAlerts.empty());
    EXPECT_TRUE (dialogs.messages.empty());
}

//==============================================================================
TEST_F (PresetDialogs, SaveAsAsksForABankAndANameThenWritesListsAndLoadsThePreset)
{
    model.loadPreset (bassA, false);
    // Moves the level away from bassA's, so the saved file can be checked for the current state.
    processor.setValue ("paramLevel", -4.0f);

    menu->showSaveAsDialog();
    const auto& request = openAlert();
    EXPECT_EQ (request.title, "New preset");
    EXPECT_EQ (request.message, "");
    EXPECT_EQ (request.icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (request.lookAndFeel, menu->dialogLookAndFeel.get());
    // Save is the button Return presses, unlike Delete's question.
    EXPECT_EQ (buttonsOf (request), juce::StringArray ({ "Cancel=0", "Save=1 (Return)" }));
    ASSERT_EQ (request.fields.size(), 2u);
    EXPECT_EQ (request.fields[0].name, "bank_name");
    // The bank combo box has its own look and feel, separate from the alert's.
    EXPECT_EQ (request.fields[0].lookAndFeel, menu->comboLookAndFeel.get());
    EXPECT_EQ (request.fields[1].kind, VDQ::AlertField::Kind::textEditor);
    EXPECT_EQ (request.fields[1].name, "preset_name");
    EXPECT_EQ (request.fields[1].label, "Preset");
    EXPECT_EQ (request.fields[1].text, "New Preset");

    // Only the preset name is given, so the bank keeps its proposed value, Bank 1.
    dialogs.answerAlert (1, { { "preset_name", "Sub Boom" } });

    const auto saved = user.getChildFile ("Bank 1/Sub Boom.vornalis");
    ASSERT_TRUE (model.isValidPresetFile (saved));
    // Saving a copy of a factory preset produces a user preset, not another factory preset.
    EXPECT_FALSE (model.isFactoryPreset (saved)) << "a copy of a factory preset is the user's";
    EXPECT_FLOAT_EQ (levelIn (saved), -4.0f);
    EXPECT_EQ (model.getCurrentPresetFile(), saved);
    EXPECT_FALSE (model.isCurrentPresetModified());
    // The saved preset is in the menu's list right after the save.
    EXPECT_TRUE (isListed (saved));
}

TEST_F (PresetDialogs, SaveAsWithTheDefaultLookKeepsTheDefaultLook)
{
    menu->useDefaultLookAndFeel = true;
    menu->showSaveAsDialog();

    // With the default look requested, neither the alert nor the combo box gets a look and feel.
    EXPECT_EQ (openAlert().lookAndFeel, nullptr);
    EXPECT_EQ (openAlert().fields[0].lookAndFeel, nullptr);
}

TEST_F (PresetDialogs, SaveAsProposesBank1WithoutBanksAndAnEmptyBankSavesIntoTheUserFolder)
{
    user.getChildFile ("Bank 1").deleteRecursively();

    menu->showSaveAsDialog();
    EXPECT_EQ (openAlert().fields[0].text, "Bank 1");
    // Answering with every default saves Bank 1/New Preset and creates the Bank 1 folder.
    dialogs.answerAlert (1);
    EXPECT_TRUE (model.isValidPresetFile (user.getChildFile ("Bank 1/New Preset.vornalis")));

    // Called directly with an empty bank: Loose.vornalis does not exist yet, so it is saved
    // without a question, into the user folder.
    menu->savePresetAs ("", "Loose");
    EXPECT_TRUE (model.isValidPresetFile (user.getChildFile ("Loose.vornalis")));
    EXPECT_EQ (model.getCurrentPresetFile(), user.getChildFile ("Loose.vornalis"));
}

TEST_F (PresetDialogs, SaveAsOverAnExistingPresetAsksFirst)
{
    model.loadPreset (collab, false);
    processor.setValue ("paramLevel", -8.0f);
    const auto mineBefore = mine.loadFileAsString();

    // Bank 1 already holds Mine, so the save asks before writing.
    menu->savePresetAs ("Bank 1", "Mine");
    EXPECT_EQ (openAlert().message, "Overwrite existing preset?");
    dialogs.answerAlert (0);
    EXPECT_EQ (mine.loadFileAsString(), mineBefore);
    EXPECT_EQ (model.getCurrentPresetFile(), collab);
    // No leaves collab current and still modified.
    EXPECT_TRUE (model.isCurrentPresetModified());

    menu->savePresetAs ("Bank 1", "Mine");
    dialogs.answerAlert (1);
    // Yes writes collab's changed state into Mine, loads Mine and clears the modified flag.
    EXPECT_FLOAT_EQ (levelIn (mine), -8.0f);
    EXPECT_EQ (model.getCurrentPresetFile(), mine);
    EXPECT_FALSE (model.isCurrentPresetModified());
}

TEST_F (PresetDialogs, SaveAsOverTheCurrentPresetClearsItsModifiedState)
{
    model.loadPreset (mine, false);
    processor.setValue ("paramLevel", -5.0f);
    ASSERT_TRUE (model.isCurrentPresetModified());

    menu->savePresetAs ("Bank 1", "Mine");
    dialogs.answerAlert (1);

    EXPECT_FLOAT_EQ (levelIn (mine), -5.0f);
    // The current preset is saved over itself, so afterwards nothing differs from the file.
    EXPECT_FALSE (model.isCurrentPresetModified()) << "the file holds the current state";
}

TEST_F (PresetDialogs, AFailedSaveShowsTheWarningAndKeepsTheModifiedState)
{
    // A plain file named Bank 2 sits where the bank folder would have to be created, so the save
    // cannot write.
    ScopedDataRoot::writeText (user.getChildFile ("Bank 2"), "a file where the bank's folder would go");
    model.loadPreset (mine, false);
    processor.setValue ("paramLevel", -5.0f);

    menu->savePresetAs ("Bank 2", "Nowhere");

    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, "Save preset");
    EXPECT_EQ (dialogs.messages[0].message, "An error occured while saving your preset");
    EXPECT_EQ (model.getCurrentPresetFile(), mine);
    EXPECT_TRUE (model.isCurrentPresetModified());
    // The blocking file is left as it was.
    EXPECT_TRUE (user.getChildFile ("Bank 2").existsAsFile());
}

//==============================================================================
TEST_F (PresetDialogs, OverwriteAsksThenWritesTheCurrentStateAndClearsTheModifiedState)
{
    model.loadPreset (mine, false);
    processor.setValue ("paramLevel", -12.0f);

    menu->confirmOverwriteCurrent();
    const auto& request = openAlert();
    EXPECT_EQ (request.title, "Overwrite Preset");
    EXPECT_EQ (request.message, "Are you sure you want to overwrite current preset?");
    // Unlike Delete, this question has no icon and no look and feel of its own.
    EXPECT_EQ (request.icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (request.lookAndFeel, nullptr);
    EXPECT_EQ (buttonsOf (request), juce::StringArray ({ "No=0", "Yes=1 (Return)" }));

    dialogs.answerAlert (0);
    // No leaves the file at the tree's level of 0 and keeps the modified flag.
    EXPECT_FLOAT_EQ (levelIn (mine), 0.0f);
    EXPECT_TRUE (model.isCurrentPresetModified());

    menu->confirmOverwriteCurrent();
    dialogs.answerAlert (1);
    EXPECT_FLOAT_EQ (levelIn (mine), -12.0f);
    EXPECT_FALSE (model.isCurrentPresetModified());
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (PresetDialogs, AFailedOverwriteShowsTheWarningAndKeepsTheModifiedState)
{
    model.loadPreset (mine, false);
    processor.setValue ("paramLevel", -12.0f);
    // Set before the answer; the Yes below then fails to write, as the checks that follow show.
    processor.withholdPresetXml = true;

    menu->confirmOverwriteCurrent();
    dialogs.answerAlert (1);

    EXPECT_FLOAT_EQ (levelIn (mine), 0.0f);
    EXPECT_TRUE (model.isCurrentPresetModified());
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].message, "An error occured while saving your preset");

    // As the bar shows it when it looks (every 33 ms while it lies in a window).
    menu->updateModifiedState();
    // An italic name is how the selection bar shows that the preset is still modified after the
    // failed save.
    EXPECT_TRUE (menu->selectionBar->nameLabel.getFont().isItalic());
}

TEST_F (PresetDialogs, AFactoryPresetIsNeverOverwritten)
{
    model.loadPreset (bassA, false);
    processor.setValue ("paramLevel", -12.0f);
    const auto before = bassA.loadFileAsString();

    menu->confirmOverwriteCurrent();
    // Yes is answered, but the factory file stays unchanged and a message explains why.
    dialogs.answerAlert (1);

    EXPECT_EQ (bassA.loadFileAsString(), before);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].message, "Factory presets cannot be overwritten.");
}

TEST_F (PresetDialogs, OverwritingInTheComponentHandsTheXmlOverAndKeepsItsType)
{
    const auto typed = mine.getSiblingFile ("Typed.vornalis");
    {
        // The qualified call uses PresetTestProcessor's own createPresetXml without virtual
        // dispatch.
        auto xml = processor.PresetTestProcessor::createPresetXml();
        xml->setAttribute ("genre", "Drums"); // the first root attribute, so not a factory preset
        xml->setAttribute ("type", "user");
        xml->writeTo (typed);
    }

    model.loadPreset (typed, false);
    processor.setValue ("paramLevel", -7.0f);
    // The component writes the file itself. The file keeps its type attribute and still passes
    // through the XML hook.
    menu->overwriteInComponent = true;
    menu->onPresetXmlCreated = [] (juce::XmlElement* xml) { xml->setAttribute ("touched", "1"); };

    menu->confirmOverwriteCurrent();
    dialogs.answerAlert (1);

    const auto xml = juce::parseXML (typed);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("type"), "user");
    EXPECT_EQ (xml->getStringAttribute ("touched"), "1");
    EXPECT_FLOAT_EQ (levelIn (typed), -7.0f);
    EXPECT_FALSE (model.isCurrentPresetModified());
}

TEST_F (PresetDialogs, AYesToOverwriteAPresetThatIsNoLongerCurrentWritesNothing)
{
    model.loadPreset (mine, false);
    processor.setValue ("paramLevel", -12.0f);
    const auto before = mine.loadFileAsString();

    menu->confirmOverwriteCurrent();
    // Between the question and the answer, collab becomes current and is changed.
    model.loadPreset (collab, false);
    processor.setValue ("paramLevel", -2.0f);
    dialogs.answerAlert (1);

    EXPECT_EQ (mine.loadFileAsString(), before);
    // The stale Yes writes neither the preset it asked about nor the one that is now current.
    EXPECT_FLOAT_EQ (levelIn (collab), 0.0f);
}

//==============================================================================
// The system's alert windows on the virtual X server.
namespace
{
struct PresetDialogsOnScreen : public PresetDialogs
{
    // Each on-screen test first requires a display.
    void SetUp() override { BROLK_REQUIRE_DISPLAY(); }

    void TearDown() override
    {
        // Closes every modal window a test leaves open. The message loop runs for 20 ms after each
        // close so that the window can go away; if the same window is still there, the loop stops
        // rather than spin.
        while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
        {
            modal->exitModalState (0);
            brolk::test::runMessageLoopFor (20);

            if (juce::ModalComponentManager::getInstance()->getModalComponent (0) == modal)
                break;
        }
    }

    static juce::AlertWindow* openAlertWindow()
    {
        // Scans every modal component and returns the first one that is an alert window, or
        // nullptr when none is open.
        for (int i = 0; i < juce::ModalComponentManager::getInstance()->getNumModalComponents(); ++i)
            if (auto* window = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (i)))
                return window;

        return nullptr;
    }

    VDQ::SystemDialogService system;
    // system is declared first, so it is built before the ScopedDefault that refers to it and
    // destroyed after it.
    VDQ::DialogService::ScopedDefault useSystem { system };
};
} // namespace

TEST_F (PresetDialogsOnScreen, ReturnInTheOverwriteQuestionCountsAsYes)
{
    model.loadPreset (mine, false);
    processor.setValue ("paramLevel", -12.0f);

    menu->confirmOverwriteCurrent();
    auto* window = openAlertWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Overwrite Preset");
    // Sends Return straight to the window as a key press, without going through a real keyboard
    // event.
    static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // Waits up to 2000 ms of message loop for the Yes to run; the cleared modified flag is the
    // sign that it has.
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([this] { return ! model.isCurrentPresetModified(); }, 2000));
    EXPECT_FLOAT_EQ (levelIn (mine), -12.0f);
}

TEST_F (PresetDialogsOnScreen, TheDeleteQuestionWearsTheDialogLookAndClosesWithTheMenu)
{
    model.loadPreset (mine, false);
    menu->setMenuColours (juce::Colour (0xffff8080), juce::Colour (0xff232429));

    menu->deleteCurrentPreset();
    auto* window = openAlertWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (&window->getLookAndFeel(), menu->dialogLookAndFeel.get());
    // The alert's background comes from the second colour given to setMenuColours.
    EXPECT_EQ (window->findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff232429));

    // The host closes the editor while the question is open: the window goes with the menu
    // that lent it its look, and nothing is deleted.
    menu.reset();
    // Destroying the menu has to take its open question window with it, within 2000 ms of message
    // loop.
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([] { return openAlertWindow() == nullptr; }, 2000));
    EXPECT_TRUE (mine.existsAsFile());
}
