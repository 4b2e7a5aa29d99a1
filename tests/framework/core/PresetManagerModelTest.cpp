/*
 * Checks the preset manager model that a test processor owns: where its folders lie, which files
 * count as valid or factory presets, and how a load applies the state, tells the listeners and
 * records the file. It also covers how a save formats and filters the XML, and when overwrite,
 * rename, bank folders and name checks refuse their input. Each test gets a fresh ScopedDataRoot
 * and processor from the fixture, whose constructor sets the extension and default name before any
 * test body runs. The helpers write preset text below the presets folder. The table suites reuse
 * the fixture through WithParamInterface, with one instantiated test per row.
 */
#include "framework/core/PresetManagerModel.h"
#include "framework/core/VDQStateKeys.h"
#include "support/PresetTestProcessor.h"
#include "support/ScopedDataRoot.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

using brolk::test::PresetTestProcessor;
using brolk::test::ScopedDataRoot;

namespace
{
// Builds a minimal preset: the XML declaration, the root tag, one paramLevel PARAM holding the
// level and an additional_data PARAM carrying preset_version. rootAttributes is pasted in verbatim
// after a single space, so it must already be valid attribute text; an empty string adds neither
// the space nor any attribute.
juce::String presetText (const juce::String& rootTag, const juce::String& rootAttributes = {}, float level = 0.0f)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootTag + (rootAttributes.isEmpty() ? "" : " " + rootAttributes)
           + "><PARAM id=\"paramLevel\" value=\"" + juce::String (level) + "\"/>"
           + "<PARAM id=\"additional_data\" preset_version=\"1.0.0\"/></" + rootTag + ">";
}

// Appends one line per notification to a shared log, in the form "name:path current=<model's
// current file name> processor=<processor's preset file name>". This shows both the order of the
// listeners and whether the model or the processor had already taken the new file when the
// listener was told.
struct Recorder : juce::PresetManagerModel::Listener
{
    Recorder (juce::PresetManagerModel& m, PresetTestProcessor& p, std::vector<std::string>& log, std::string n)
        : model (m), processor (p), events (log), name (std::move (n)) {}

    void currentPresetChanged (juce::String path) override
    {
        // What the listener can see at the moment it is told.
        events.push_back (name + ":" + path.toStdString()
                          + " current=" + model.getCurrentPresetFile().getFileName().toStdString()
                          + " processor=" + juce::File (processor.getCurrentPresetPath()).getFileName().toStdString());
    }

    juce::PresetManagerModel& model;
    PresetTestProcessor& processor;
    // A reference, so several recorders and an onPresetLoad lambda all append to one vector and
    // their relative order can be compared; the vector must outlive the recorder.
    std::vector<std::string>& events;
    std::string name;
};
} // namespace

// Members initialise in declaration order, so root exists before the processor is built and is
// destroyed after it, and model binds to a processor that is already constructed.
class PresetManagerModelTest : public ::testing::Test
{
protected:
    PresetManagerModelTest()
    {
        // The expected default file name, Init.vornalis, and every valid-file row below depend on
        // these two settings being in place before the test body runs.
        model.setFileExtension ("vornalis");
        model.setDefaultPresetName ("Init");
    }

    juce::File write (const juce::String& relativePath, const juce::String& text)
    {
        // Paths are relative to the presets folder; ScopedDataRoot::writeText returns the written
        // file, so callers can pass it straight to the model.
        return ScopedDataRoot::writeText (root.presetsFolder().getChildFile (relativePath), text);
    }

    juce::File writePreset (const juce::String& relativePath, float level, const juce::String& rootAttributes = {})
    {
        // Uses vornalis_brolk as the root tag, which the validity table accepts as this product's
        // root; any other tag makes the file invalid.
        return write (relativePath, presetText ("vornalis_brolk", rootAttributes, level));
    }

    ScopedDataRoot root;
    PresetTestProcessor processor;
    juce::PresetManagerModel& model = processor.getPresetManager();
};

//==============================================================================
TEST_F (PresetManagerModelTest, FoldersLieBelowTheMakersCommonFolder)
{
    EXPECT_EQ (model.getPresetsFolder(), root.presetsFolder());
    EXPECT_EQ (model.getFactoryPresetsFolder(), root.presetsFolder().getChildFile ("Factory"));
    EXPECT_EQ (model.getUserFolder(), root.presetsFolder().getChildFile ("User"));
    EXPECT_EQ (model.getDefaultPresetFile(), root.presetsFolder().getChildFile ("Init.vornalis"));
    EXPECT_EQ (model.getCollaboratorsFolderName(), "VDQ Collaborators");
    // Asking for the folders creates nothing on disk: the presets folder still does not exist
    // after all these getters.
    EXPECT_FALSE (root.presetsFolder().exists());
}

//==============================================================================
struct FileCase
{
    const char* name;
    const char* relativePath;
    const char* content; // nullptr: a folder; "": no file at all
    bool validPreset;
    bool factoryPreset;
};

class PresetFileRules : public PresetManagerModelTest, public ::testing::WithParamInterface<FileCase>
{};

TEST_P (PresetFileRules, DecideValidityAndFactoryOrigin)
{
    const auto& c = GetParam();
    auto file = root.presetsFolder().getChildFile (c.relativePath);

    // Three setups come from the content field: nullptr puts a directory at the path, an empty
    // string leaves the path absent, and anything else is written as the file's text. That is why
    // the Missing row checks a file that was never created.
    if (c.content == nullptr)
        file.createDirectory();
    else if (juce::String (c.content).isNotEmpty())
        file = write (c.relativePath, c.content);

    // Validity needs a case-insensitive extension match, an exact-case root tag and parsable XML;
    // a lone blank, a .bak suffix or a truncated tag all fail.
    EXPECT_EQ (model.isValidPresetFile (file), c.validPreset);
    // Per the table, the factory flag depends only on the first attribute's value being exactly
    // "factory", whatever that attribute's name is, and not on validity. The foreign-root row is
    // factory but invalid, while "Factory" in other case or "factory" in the second attribute is
    // not factory.
    EXPECT_EQ (model.isFactoryPreset (file), c.factoryPreset);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, PresetFileRules,
    ::testing::Values (
        FileCase { "Plain", "x.vornalis", "<vornalis_brolk/>", true, false },
        FileCase { "ExtensionInCapitals", "x.VORNALIS", "<vornalis_brolk/>", true, false },
        FileCase { "BackupSuffix", "x.vornalis.bak", "<vornalis_brolk type=\"factory\"/>", false, false },
        FileCase { "OtherExtension", "x.vdqpreset", "<vornalis_brolk/>", false, false },
        FileCase { "AFolder", "x.vornalis", nullptr, false, false },
        FileCase { "Missing", "gone.vornalis", "", false, false },
        FileCase { "RootTagInOtherCase", "x.vornalis", "<Vornalis_Brolk/>", false, false },
        FileCase { "Unparsable", "x.vornalis", "<vornalis_brolk type=\"factory\"", false, false },
        FileCase { "EmptyFile", "x.vornalis", " ", false, false },
        FileCase { "Factory", "x.vornalis", "<vornalis_brolk type=\"factory\" tag=\"Bass\"/>", true, true },
        FileCase { "FactoryUnderAnyFirstAttribute", "x.vornalis", "<vornalis_brolk genre=\"factory\"/>", true, true },
        FileCase { "FactoryOnlyInTheSecondAttribute", "x.vornalis", "<vornalis_brolk tag=\"x\" type=\"factory\"/>", true, false },
        FileCase { "FactoryInOtherCase", "x.vornalis", "<vornalis_brolk type=\"Factory\"/>", true, false },
        FileCase { "FactoryWithAForeignRoot", "x.vornalis", "<other type=\"factory\"/>", false, true }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
TEST_F (PresetManagerModelTest, LoadingAppliesThePresetThenTellsTheListenersInOrderThenRecordsIt)
{
    const auto file = writePreset ("User/Bank/Deep.vornalis", -9.0f);
    std::vector<std::string> log;
    Recorder first (model, processor, log, "first"), second (model, processor, log, "second");
    model.addListener (&first);
    model.addListener (&second);
    // The callback writes to the same log as the listeners, so the expected log below shows that
    // it runs before either listener.
    model.onPresetLoad = [&log] (juce::File f) { log.push_back ("callback:" + f.getFileName().toStdString()); };
    // Editing a parameter that the preset lacks marks the state modified, so the load can be seen
    // clearing the flag and resetting that parameter.
    processor.setValue ("paramCutoff", 123.0f);
    ASSERT_TRUE (model.isCurrentPresetModified());

    model.loadPreset (file, false);

    const auto path = file.getFullPathName().toStdString();
    // Both listeners see the processor already pointing at Deep.vornalis while the model still
    // reports Default.vdqpreset: the model records the new current file only after it has told its
    // listeners, and it tells them in the order they were added.
    EXPECT_EQ (log, (std::vector<std::string> { "callback:Deep.vornalis",
                                                "first:" + path + " current=Default.vdqpreset processor=Deep.vornalis",
                                                "second:" + path + " current=Default.vdqpreset processor=Deep.vornalis" }));
    // The processor hears first that a state with this root tag is about to load, and then the
    // full path once it has loaded.
    EXPECT_EQ (processor.events, (std::vector<std::string> { "presetStateAboutToLoad:vornalis_brolk", "presetLoaded:" + path }));
    EXPECT_EQ (model.getCurrentPresetFile(), file);
    EXPECT_TRUE (model.isCurrentPreset (file));
    EXPECT_FALSE (model.isCurrentPresetModified());
    EXPECT_EQ (processor.getValue ("paramLevel"), -9.0f);
    // JUCE's tree gives a parameter that the preset lacks its default.
    EXPECT_NEAR (processor.getValue ("paramCutoff"), 1000.0f, 0.01f);

    // The loaded path and the not_changed marker are written into the additional data of the live
    // parameter tree, next to the parameters.
    const auto additional = VDQAudioProcessorBase::getAdditionalData (processor.getParameterTree().state);
    EXPECT_EQ (additional["preset_path"].toString(), file.getFullPathName());
    EXPECT_EQ (additional["preset_changed"].toString(), "not_changed");

    // Removed before the recorders on the stack are destroyed, so the model keeps no pointer to a
    // dead listener.
    model.removeListener (&first);
    model.removeListener (&second);
}

TEST_F (PresetManagerModelTest, TheCurrentPresetReloadsOnlyWhenForced)
{
    const auto file = writePreset ("User/A.vornalis", -9.0f);
    model.loadPreset (file, false);
    processor.setValue ("paramLevel", 3.0f);
    // Cleared so that the checks below see only what the repeated loads produce.
    processor.events.clear();

    std::vector<std::string> log;
    Recorder listener (model, processor, log, "l");
    model.addListener (&listener);
    int callbacks = 0;
    model.onPresetLoad = [&callbacks] (juce::File) { ++callbacks; };

    // Loading the file that is already current without force is skipped completely: no
    // notification, no processor events, and the unsaved edit of 3 stays in place.
    model.loadPreset (file, false);
    EXPECT_TRUE (log.empty());
    EXPECT_TRUE (processor.events.empty());
    EXPECT_EQ (processor.getValue ("paramLevel"), 3.0f);
    EXPECT_TRUE (model.isCurrentPresetModified());

    model.loadPreset (file, true);
    EXPECT_EQ (log.size(), 1u);
    EXPECT_EQ (processor.getValue ("paramLevel"), -9.0f);
    EXPECT_FALSE (model.isCurrentPresetModified());
    // The count is 2 although only the forced call reloaded, so onPresetLoad runs even for the
    // skipped, unforced load of the current file.
    EXPECT_EQ (callbacks, 2);

    model.removeListener (&listener);
}

TEST_F (PresetManagerModelTest, AnInvalidPresetIsNotLoaded)
{
    const auto before = model.getCurrentPresetFile();
    // The root tag is foreign, so validity fails even though the PARAM inside would be usable.
    const auto file = write ("User/Bad.vornalis", "<other_plugin><PARAM id=\"paramLevel\" value=\"5\"/></other_plugin>");

    // Even a forced load refuses an invalid file: the current file, paramLevel's default of 0 and
    // the processor's event list all stay unchanged.
    model.loadPreset (file, true);

    EXPECT_EQ (model.getCurrentPresetFile(), before);
    EXPECT_EQ (processor.getValue ("paramLevel"), 0.0f);
    EXPECT_TRUE (processor.events.empty());
}

TEST_F (PresetManagerModelTest, APresetThatBreaksBetweenCheckAndLoadChangesNothing)
{
    const auto file = writePreset ("User/Fragile.vornalis", -9.0f);
    const auto before = model.getCurrentPresetFile();
    std::vector<std::string> log;
    Recorder listener (model, processor, log, "l");
    model.addListener (&listener);
    processor.setValue ("paramLevel", 2.0f);

    // Another program rewrites the file after it was checked.
    model.onPresetLoad = [] (juce::File f) { f.replaceWithText ("<vornalis_brolk><PARAM"); };
    // onPresetLoad runs after the validity check and before the file is read, so the load meets
    // the truncated text. It then changes nothing: no listener call, the previous current file,
    // paramLevel at 2 and the modified flag all remain.
    model.loadPreset (file, false);

    EXPECT_TRUE (log.empty());
    EXPECT_EQ (model.getCurrentPresetFile(), before);
    EXPECT_EQ (processor.getValue ("paramLevel"), 2.0f);
    EXPECT_TRUE (model.isCurrentPresetModified());
    // Calling the processor directly also returns false, both for the broken file and for a file
    // that does not exist, and it leaves the live value of 2 alone.
    EXPECT_FALSE (processor.loadPresetFromFile (file, false));
    EXPECT_FALSE (processor.loadPresetFromFile (root.presetsFolder().getChildFile ("none.vornalis"), false));
    EXPECT_EQ (processor.getValue ("paramLevel"), 2.0f);

    model.removeListener (&listener);
}

TEST_F (PresetManagerModelTest, AListenerMayRemoveItselfWhileBeingTold)
{
    struct SelfRemoving : juce::PresetManagerModel::Listener
    {
        // clang-format off
        explicit SelfRemoving (juce::PresetManagerModel& m) : model (m) {}
        // Removes itself from inside the notification, which the model must tolerate while it is
        // walking its listener list.
        void currentPresetChanged (juce::String) override { ++calls; model.removeListener (this); }
        // clang-format on
        juce::PresetManagerModel& model;
        int calls = 0;
    } listener (model);

    model.addListener (&listener);
    model.loadPreset (writePreset ("User/A.vornalis", 1.0f), false);
    model.loadPreset (writePreset ("User/B.vornalis", 2.0f), false);
    // Only the first load reaches the listener; the second load neither calls it again nor touches
    // the removed pointer.
    EXPECT_EQ (listener.calls, 1);
}

//==============================================================================
TEST_F (PresetManagerModelTest, SavedPresetsUseJucesTextFormatAndTheirAttributeOrder)
{
    // savePreset refuses a target whose folder is missing (see the missing-bank test), so the User
    // folder is made first.
    root.presetsFolder().getChildFile ("User").createDirectory();
    const auto file = root.presetsFolder().getChildFile ("User/Saved.vornalis");
    processor.setValue ("paramLevel", -4.0f);

    // The attributes are passed as tag then genre, yet the file stores genre first (see the order
    // checks below); the long genre value pushes the start tag past sixty columns.
    ASSERT_TRUE (model.savePreset (file, { { "tag", "Bass" }, { "genre", "A genre with a name long enough to pass sixty columns" } }));

    const auto text = file.loadFileAsString();
    // JUCE's text output uses \r\n line ends, with a blank line after the XML declaration.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<vornalis_brolk genre=\"A genre"));
    // Once every \r\n pair is removed, no lone \r or \n may remain, so no line has a bare line
    // end.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line ends with \\r\\n";
    EXPECT_TRUE (text.endsWith ("</vornalis_brolk>\r\n"));
    // The root's start tag passes 60 columns, so its second attribute goes on a line of its own.
    EXPECT_TRUE (text.contains ("\r\n                tag=\"Bass\">")) << text;

    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getAttributeName (0), "genre");
    EXPECT_EQ (xml->getAttributeName (1), "tag");
    EXPECT_EQ (xml->getChildByAttribute ("id", "paramLevel")->getDoubleAttribute ("value"), -4.0);

    // The current preset and the modified flag belong to the caller.
    EXPECT_TRUE (model.isCurrentPresetModified());
    // A save to a new file does not make it the current preset.
    EXPECT_NE (model.getCurrentPresetFile(), file);
}

TEST_F (PresetManagerModelTest, SavingAFactoryPresetDropsTypeAndKeepsTheOtherAttributesInPlace)
{
    // The factory file has four attributes, with type first, so loading it makes the model's
    // current preset a factory one.
    const auto factory = writePreset ("Factory/F.vornalis", 1.0f, "type=\"factory\" tag=\"Bass\" genre=\"Trap\" order=\"3\"");
    model.loadPreset (factory, false);
    root.presetsFolder().getChildFile ("User").createDirectory();
    const auto file = root.presetsFolder().getChildFile ("User/Mine.vornalis");

    // Only genre is passed; the other attributes come from the loaded preset.
    ASSERT_TRUE (model.savePreset (file, { { "genre", "Drill" } }));

    const auto xml = juce::XmlDocument::parse (file);
    // There are three attributes because type is dropped. tag and order keep their places, and
    // genre stays at index 1 with its value replaced by Drill.
    ASSERT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getAttributeName (0), "tag");
    EXPECT_EQ (xml->getAttributeName (1), "genre");
    EXPECT_EQ (xml->getAttributeValue (1), "Drill");
    EXPECT_EQ (xml->getAttributeName (2), "order");
    // Without a type of factory, the saved copy no longer counts as a factory preset.
    EXPECT_FALSE (model.isFactoryPreset (file));
}

TEST_F (PresetManagerModelTest, APresetCarriesItsAdditionalDataButNoSessionKeys)
{
    const auto loaded = writePreset ("User/A.vornalis", 1.0f);
    model.loadPreset (loaded, false);
    // A product-specific key placed in the live additional data is expected to reach the saved
    // preset.
    VDQAudioProcessorBase::getAdditionalData (processor.getParameterTree().state).setProperty ("SAMPLE_PATH_TAG", "x/y.wav", nullptr);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize()); // the live state now holds every session key

    const auto file = root.presetsFolder().getChildFile ("User/B.vornalis");
    ASSERT_TRUE (model.savePreset (file, {}));

    const auto xml = juce::XmlDocument::parse (file);
    const auto* additional = xml->getChildByAttribute ("id", "additional_data");
    ASSERT_NE (additional, nullptr);
    // Both the custom key and the preset_version from the loaded file survive the save.
    EXPECT_EQ (additional->getStringAttribute ("SAMPLE_PATH_TAG"), "x/y.wav");
    EXPECT_EQ (additional->getStringAttribute ("preset_version"), "1.0.0");

    // These session keys are in the live state after the round trip above, yet none of them may
    // appear in a saved preset.
    for (const auto& key : { "preset_path", "preset_changed", "gui_last_view", "input_mode",
                             "paramSceneGroup", "paramScene", "last_live_set_file", "last_midi_mappings_file" })
        EXPECT_FALSE (additional->hasAttribute (key)) << key;
}

TEST_F (PresetManagerModelTest, SavingFailsIntoAMissingFolderOrOutsideThePresetsFolder)
{
    // The bank folder does not exist, so the save fails, and it must not create that folder as a
    // side effect.
    EXPECT_FALSE (model.savePreset (root.presetsFolder().getChildFile ("User/Missing Bank/A.vornalis"), {}));
    EXPECT_FALSE (root.presetsFolder().getChildFile ("User/Missing Bank").exists());

    const auto outside = root.commonFolder().getChildFile ("Elsewhere/A.vornalis");
    outside.getParentDirectory().createDirectory();
    // The target's parent exists but lies outside the presets folder, so the save is refused and
    // no file appears there.
    EXPECT_FALSE (model.savePreset (outside, {}));
    EXPECT_FALSE (outside.exists());
}

//==============================================================================
TEST_F (PresetManagerModelTest, OverwriteWritesTheCurrentPresetAndThenClearsTheFlag)
{
    const auto file = writePreset ("User/A.vornalis", 1.0f, "tag=\"Keys\"");
    model.loadPreset (file, false);
    processor.setValue ("paramLevel", -30.0f);

    // The live edit of -30 is written into the current file, and the modified flag clears only
    // after a successful write.
    ASSERT_TRUE (model.overwriteCurrentPreset());

    EXPECT_FALSE (model.isCurrentPresetModified());
    const auto xml = juce::XmlDocument::parse (file);
    EXPECT_EQ (xml->getChildByAttribute ("id", "paramLevel")->getDoubleAttribute ("value"), -30.0);
    // The root attribute from the loaded file survives the overwrite.
    EXPECT_EQ (xml->getStringAttribute ("tag"), "Keys");
}

struct OverwriteRefusal
{
    const char* name;
    // Builds the file that the test makes current from the scoped root; it may be absent, a
    // directory or a non-preset file.
    std::function<juce::File (const ScopedDataRoot&)> current;
};

class OverwriteRefusals : public PresetManagerModelTest, public ::testing::WithParamInterface<OverwriteRefusal>
{};

TEST_P (OverwriteRefusals, WriteNothingAndKeepTheFlag)
{
    const auto current = GetParam().current (root);
    // Records the file's text beforehand, or an empty string when there is no file, so the check
    // below can prove that nothing was written.
    const auto before = current.existsAsFile() ? current.loadFileAsString() : juce::String();
    // Makes the file current without loading it, so even a target that cannot be loaded can be
    // tested.
    model.setCurrentPresetFile (current);
    processor.setValue ("paramLevel", -30.0f);

    // Each row is refused: the default file that does not exist, the User directory, and a
    // non-preset text file outside the presets folder. The flag and the file's content stay as
    // they were.
    EXPECT_FALSE (model.overwriteCurrentPreset());

    EXPECT_TRUE (model.isCurrentPresetModified());
    EXPECT_EQ (current.existsAsFile() ? current.loadFileAsString() : juce::String(), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, OverwriteRefusals,
    ::testing::Values (
        OverwriteRefusal { "NoFile", [] (const auto& r) { return r.presetsFolder().getChildFile ("Init.vornalis"); } },
        OverwriteRefusal { "AFolder", [] (const auto& r) { auto f = r.presetsFolder().getChildFile ("User"); f.createDirectory(); return f; } },
        OverwriteRefusal { "NotAPreset", [] (const auto& r) { return ScopedDataRoot::writeText (r.commonFolder().getChildFile ("notes.vornalis"), "keep me"); } }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
TEST_F (PresetManagerModelTest, RenameMovesTheFileAndKeepsTheLiveParameters)
{
    const auto file = writePreset ("User/Bank/Old.vornalis", 1.0f);
    model.loadPreset (file, false);
    processor.setValue ("paramLevel", -20.0f); // an unsaved edit
    std::vector<std::string> log;
    Recorder listener (model, processor, log, "l");
    model.addListener (&listener);

    // The new name is a bare name; the file stays in its bank folder and gains the extension,
    // giving User/Bank/New Name.vornalis.
    ASSERT_TRUE (model.renameCurrentPreset ("New Name"));

    const auto target = root.presetsFolder().getChildFile ("User/Bank/New Name.vornalis");
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (model.getCurrentPresetFile(), target);
    // The processor's preset path and preset_path in the additional data both follow the move.
    EXPECT_EQ (processor.getCurrentPresetPath(), target.getFullPathName());
    EXPECT_EQ (VDQAudioProcessorBase::getAdditionalData (processor.getParameterTree().state)["preset_path"].toString(),
               target.getFullPathName());
    // Renaming moves the file without reloading it, so the unsaved -20 and the modified flag
    // survive.
    EXPECT_EQ (processor.getValue ("paramLevel"), -20.0f);
    EXPECT_TRUE (model.isCurrentPresetModified());
    // There is exactly one notification, and unlike a load, both the model and the processor
    // already show the new name when the listener is told.
    EXPECT_EQ (log, std::vector<std::string> { "l:" + target.getFullPathName().toStdString()
                                               + " current=New Name.vornalis processor=New Name.vornalis" });
    model.removeListener (&listener);
}

class RenameRefusals : public PresetManagerModelTest, public ::testing::WithParamInterface<const char*>
{};

TEST_P (RenameRefusals, LeaveEveryFileAndTheCurrentPresetAlone)
{
    const auto file = writePreset ("User/Bank/Old.vornalis", 1.0f);
    const auto other = writePreset ("User/Bank/Taken.vornalis", 5.0f);
    const auto otherText = other.loadFileAsString();
    model.loadPreset (file, false);

    // Each row is refused: empty, dot names, the name of an existing preset or of the file itself,
    // separators, escapes upward or to absolute paths, a leading tilde and reserved characters.
    EXPECT_FALSE (model.renameCurrentPreset (GetParam()));

    EXPECT_TRUE (file.existsAsFile());
    // The existing preset named Taken keeps its text, so a clashing rename never overwrites it.
    EXPECT_EQ (other.loadFileAsString(), otherText);
    EXPECT_EQ (model.getCurrentPresetFile(), file);
    // The entry counts show that nothing was created anywhere: Bank still holds its two presets,
    // the presets folder holds only User, and User holds only Bank.
    EXPECT_EQ (root.presetsFolder().getChildFile ("User/Bank").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    EXPECT_EQ (root.presetsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (root.presetsFolder().getChildFile ("User").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, RenameRefusals,
    ::testing::Values ("", ".", "..", "Taken", "Old", "a/b", "../Escaped", "../../../Escaped", "/tmp/Escaped",
                       "~Escaped", "a\\b", "a:b", "what?"),
    brolk::test::TextName());
// clang-format on

TEST_F (PresetManagerModelTest, RenameWithoutACurrentFileDoesNothing)
{
    // The current file does not exist, so there is nothing to rename.
    model.setCurrentPresetFile (root.presetsFolder().getChildFile ("Gone.vornalis"));
    EXPECT_FALSE (model.renameCurrentPreset ("Anything"));
    // The refused rename creates not even the presets folder.
    EXPECT_FALSE (root.presetsFolder().exists());
}

//==============================================================================
TEST_F (PresetManagerModelTest, BankNamesAreTheUserFoldersSortedByName)
{
    for (const auto* name : { "Bank 10", "Bank 2", "alpha", "Bank 1" })
        root.presetsFolder().getChildFile ("User").getChildFile (name).createDirectory();
    writePreset ("User/Loose.vornalis", 0.0f);

    // Only folders count as banks, so Loose.vornalis is left out. The order compares numbers by
    // value and ignores case: "alpha" comes first and "Bank 2" comes before "Bank 10", unlike a
    // plain character sort.
    EXPECT_EQ (model.getUserBankNames(), (juce::StringArray { "alpha", "Bank 1", "Bank 2", "Bank 10" }));
}

TEST_F (PresetManagerModelTest, BankFoldersAreCreatedOnDemand)
{
    // With no User folder on disk the list is simply empty.
    EXPECT_TRUE (model.getUserBankNames().isEmpty());

    // An empty bank name stands for the User folder itself, which is created on demand.
    const auto user = model.getUserBankFolder ({});
    EXPECT_EQ (user, root.presetsFolder().getChildFile ("User"));
    EXPECT_TRUE (user.isDirectory());

    const auto bank = model.getUserBankFolder ("Bank 2");
    EXPECT_EQ (bank, user.getChildFile ("Bank 2"));
    EXPECT_TRUE (bank.isDirectory());

    // The extension is appended to the preset name, and an empty bank puts the file directly in
    // User.
    EXPECT_EQ (model.getUserPresetFile ("Bank 2", "Sub"), bank.getChildFile ("Sub.vornalis"));
    EXPECT_EQ (model.getUserPresetFile ({}, "Sub"), user.getChildFile ("Sub.vornalis"));
}

class UnsafeNames : public PresetManagerModelTest, public ::testing::WithParamInterface<const char*>
{};

TEST_P (UnsafeNames, AreRefusedAsBanksAndAsPresetNames)
{
    // A refused name gives the default juce::File from every getter, whether it is used as the
    // bank or as the preset name.
    EXPECT_FALSE (juce::PresetManagerModel::isSafeFileName (GetParam()));
    EXPECT_EQ (model.getUserBankFolder (GetParam()), juce::File());
    EXPECT_EQ (model.getUserPresetFile ("Bank", GetParam()), juce::File());
    EXPECT_EQ (model.getUserPresetFile (GetParam(), "Preset"), juce::File());

    // Even the common folder above the presets folder must not exist, so a refused name creates
    // nothing at all.
    EXPECT_FALSE (root.commonFolder().exists()) << "nothing may be created for a refused name";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, UnsafeNames,
    ::testing::Values (".", "..", "a/b", "../Escaped", "../../../../Escaped", "/tmp/Escaped", "~Escaped",
                       "a\\b", "a:b", "Bank*", "Bank|1"),
    brolk::test::TextName());
// clang-format on

TEST (PresetManagerModelNames, OrdinaryNamesAreSafe)
{
    // Names with non-ASCII letters, parentheses, a leading dot or an inner dot are accepted.
    for (const auto* name : { "Bank 1", "808 - Halves", "Deep (C)", "Ünïcödé", ".hidden", "a.b" })
        EXPECT_TRUE (juce::PresetManagerModel::isSafeFileName (name)) << name;

    EXPECT_FALSE (juce::PresetManagerModel::isSafeFileName (""));
    EXPECT_FALSE (juce::PresetManagerModel::isSafeFileName ("   ")) << "blanks alone would be a blank menu entry";
    // A name of 200 characters is refused, so some length limit below that applies.
    EXPECT_FALSE (juce::PresetManagerModel::isSafeFileName (juce::String::repeatedString ("x", 200)));
}
