/*
 * Tests how PluginSettings reads and writes its settings file. A missing, corrupt, unsafe or
 * unreadable file gives the defaults (size 3, expanded view) and is left as it is. A stored size
 * is accepted only as a whole number from 1 to 5. save() writes the whole in-memory tree, while
 * saveGuiValue merges one key into what the file already holds, replacing the file as a whole.
 * Each test owns a ScopedDataRoot, so every test starts with no settings folder, which the last
 * test asserts.
 */
#include "framework/gui/PluginSettings.h"
#include "support/GuiTestSupport.h"
#include "support/ScopedDataRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Every read of this key passes true as the default, so a file without the attribute reads as the
// expanded view.
const juce::Identifier expandedKey { "show_expanded_view" };

class PluginSettingsFile : public ::testing::Test
{
protected:
    juce::File settingsFile() const { return PluginSettings::getDefaultFile(); }

    juce::File write (const juce::String& text) const
    {
        return brolk::test::ScopedDataRoot::writeText (settingsFile(), text);
    }

    // A fixture member, so it is set up before each test body and torn down after it; all paths
    // below resolve inside it.
    brolk::test::ScopedDataRoot dataRoot;
};
} // namespace

TEST_F (PluginSettingsFile, LivesInThePerUserFolderOfTheMakerAndProduct)
{
    // The class's default file and the shared data-folder helper must agree on the same per-user
    // path.
    const auto expected = VDQ::DataFolders::getUserFolder ("Vornalis", "Vornalis Brolk").getChildFile ("plugin.settings");
    EXPECT_EQ (settingsFile(), expected);
    EXPECT_TRUE (settingsFile().getFullPathName().contains ("/user/Vornalis/Vornalis Brolk/"));
}

TEST_F (PluginSettingsFile, WithoutAFileTheSizeIsMediumAndTheViewExpanded)
{
    PluginSettings settings (settingsFile());

    // With no file, the size falls back to 3 and the missing view key reads as true through the
    // default.
    EXPECT_EQ (settings.getGuiSize(), 3);
    EXPECT_TRUE ((bool) settings.getGuiTree().getProperty (expandedKey, true));
    // Constructing only reads; no default file is created.
    EXPECT_FALSE (settingsFile().exists()) << "reading never writes";
}

TEST_F (PluginSettingsFile, ReadsTheSizeAndViewThatAFileHolds)
{
    // The same CRLF, declared form that a save produces, so files the editor wrote itself read
    // back.
    write ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<settings>\r\n  <gui size=\"2\" show_expanded_view=\"0\"/>\r\n</settings>\r\n");
    PluginSettings settings (settingsFile());
    EXPECT_EQ (settings.getGuiSize(), 2);
    EXPECT_FALSE ((bool) settings.getGuiTree().getProperty (expandedKey, true));

    // The size alone: the view key is absent and reads as true.
    write ("<settings><gui size=\"5\"/></settings>");
    PluginSettings sizeOnly (settingsFile());
    EXPECT_EQ (sizeOnly.getGuiSize(), 5);
    EXPECT_TRUE ((bool) sizeOnly.getGuiTree().getProperty (expandedKey, true));
}

namespace
{
struct SizeCase
{
    const char* name;
    const char* attribute;
    int expected;
};

// Lets gtest print a case by its name rather than by its bytes.
std::ostream& operator<< (std::ostream& out, const SizeCase& c) { return out << c.name; }

class StoredSize : public ::testing::TestWithParam<SizeCase>
{
protected:
    brolk::test::ScopedDataRoot dataRoot;
};
} // namespace

// Only whole numbers 1 to 5 survive, and blanks around a digit are trimmed: " 4 " gives 4, while
// "0", "6", "-1", "2.5", "large", "" and an out-of-range integer all give 3.
TEST_P (StoredSize, ReadsAsOneOfTheFiveSizesOrMedium)
{
    // The attribute text goes between the quotes verbatim, so the Empty case writes size="".
    brolk::test::ScopedDataRoot::writeText (PluginSettings::getDefaultFile(),
                                            juce::String ("<settings><gui size=\"") + GetParam().attribute + "\"/></settings>");
    PluginSettings settings (PluginSettings::getDefaultFile());
    EXPECT_EQ (settings.getGuiSize(), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, StoredSize,
    ::testing::Values (
        SizeCase { "Mini", "1", 1 },
        SizeCase { "VeryLarge", "5", 5 },
        SizeCase { "SpacesAroundADigit", " 4 ", 4 },
        SizeCase { "Zero", "0", 3 },
        SizeCase { "AboveTheLargest", "6", 3 },
        SizeCase { "UnknownIdStoredAsMinusOne", "-1", 3 },
        SizeCase { "Fraction", "2.5", 3 },
        SizeCase { "Text", "large", 3 },
        SizeCase { "Empty", "", 3 },
        SizeCase { "HugeNumber", "99999999999", 3 }),
    brolk::test::CaseName());
// clang-format on

TEST_F (PluginSettingsFile, AFileThatDoesNotParseGivesTheDefaultsAndIsLeftAsItIs)
{
    // Truncated before the tag closes, so it does not parse.
    const juce::String corrupt = "<settings><gui size=\"2\"";

    for (const auto& text : { corrupt, juce::String ("not xml at all"), juce::String() })
    {
        write (text);
        PluginSettings settings (settingsFile());

        EXPECT_EQ (settings.getGuiSize(), 3) << text;
        EXPECT_TRUE ((bool) settings.getGuiTree().getProperty (expandedKey, true)) << text;
        // The constructor neither deletes nor rewrites a file it cannot read.
        EXPECT_EQ (settingsFile().loadFileAsString(), text) << "the file stays until the editor saves its own";
    }
}

TEST_F (PluginSettingsFile, RefusesEntityDeclarationsAndDeepNestingWithoutHanging)
{
    // A self-referencing entity makes JUCE's parser recurse without end; deep nesting
    // exhausts the stack. Both are refused before parsing.
    write ("<?xml version=\"1.0\"?><!DOCTYPE settings [<!ENTITY a \"&a;&a;\">]><settings><gui size=\"&a;\"/></settings>");
    // The size attribute is only the entity, so 3 alone does not show a refusal; the nested case
    // below does.
    EXPECT_EQ (PluginSettings (settingsFile()).getGuiSize(), 3);

    write ("<settings><gui size=\"2\"/>" + juce::String::repeatedString ("<a>", 5000) + juce::String::repeatedString ("</a>", 5000)
           + "</settings>");
    // The file holds size="2", yet 3 comes back: the whole file is refused, not only its deep
    // part.
    EXPECT_EQ (PluginSettings (settingsFile()).getGuiSize(), 3);
}

TEST_F (PluginSettingsFile, APipeInPlaceOfTheFileIsNotRead)
{
    settingsFile().getParentDirectory().createDirectory();
    // mkfifo puts a named pipe at the settings path with owner-only access and returns 0 on
    // success.
    ASSERT_EQ (mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);

    PluginSettings settings (settingsFile()); // would block forever if the pipe were opened
    EXPECT_EQ (settings.getGuiSize(), 3);
}

TEST_F (PluginSettingsFile, AnotherRootIsTakenAsItIsAndWrittenBackWithIt)
{
    // A root tag other than settings still has its gui child read.
    write ("<other><gui size=\"4\"/></other>");
    PluginSettings settings (settingsFile());
    EXPECT_EQ (settings.getGuiSize(), 4);

    settings.save();
    // save() keeps the root tag it read, rather than renaming it.
    EXPECT_EQ (juce::parseXML (settingsFile())->getTagName(), "other");
}

TEST_F (PluginSettingsFile, RoundTripsTheSizeAndTheProductsViewInJucesXmlFormat)
{
    {
        PluginSettings settings (settingsFile());
        settings.setGuiSize (2);
        settings.getGuiTree().setProperty (expandedKey, false, nullptr);
        settings.save();
    }

    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    // Attributes come out in insertion order, size before show_expanded_view.
    EXPECT_TRUE (text.contains ("<gui size=\"2\" show_expanded_view=\"0\"/>")) << text;

    PluginSettings reread (settingsFile());
    EXPECT_EQ (reread.getGuiSize(), 2);
    EXPECT_FALSE ((bool) reread.getGuiTree().getProperty (expandedKey, true));
}

TEST_F (PluginSettingsFile, ReadingAnEmptyTreeAddsTheGuiChildThatASaveWrites)
{
    PluginSettings settings (settingsFile());
    // tree is reachable from the test: with no file the gui child is absent until a getter runs.
    EXPECT_FALSE (settings.tree.getChildWithName ("gui").isValid());

    // A getter adds the gui child as a side effect, and that child is what a later save writes.
    settings.getGuiSize();
    EXPECT_TRUE (settings.tree.getChildWithName ("gui").isValid());

    settings.save();
    const auto xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "settings");
    EXPECT_NE (xml->getChildByName ("gui"), nullptr);
}

TEST_F (PluginSettingsFile, ASizeChangeStaysInMemoryAndAnEditorOpenedEarlierKeepsTheOldValue)
{
    write ("<settings><gui size=\"3\"/></settings>");

    PluginSettings first (settingsFile());
    PluginSettings second (settingsFile());

    first.setGuiSize (5);
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("size=\"3\"")) << "only save writes";

    first.save();
    // Each instance reads the file once, at construction, and never re-reads it.
    EXPECT_EQ (second.getGuiSize(), 3);
    EXPECT_EQ (PluginSettings (settingsFile()).getGuiSize(), 5);

    // save() writes the whole tree: the one that saves last decides what the file holds.
    second.save();
    EXPECT_EQ (PluginSettings (settingsFile()).getGuiSize(), 3);
}

TEST_F (PluginSettingsFile, WritingOneKeyKeepsTheOthersAsAnotherCopyWroteThem)
{
    // earlier reads defaults (size 3) before any file exists.
    PluginSettings earlier (settingsFile()); // no file yet: the defaults
    earlier.getGuiSize();

    PluginSettings chosen (settingsFile());
    chosen.setGuiSize (1);
    // The file is missing, so this first single-key write stores chosen's whole tree.
    chosen.saveGuiValue (chosen.sizeKey);
    EXPECT_EQ (PluginSettings (settingsFile()).getGuiSize(), 1) << "a missing file takes the whole tree";

    earlier.getGuiTree().setProperty (expandedKey, false, nullptr);
    // Now the file exists: only the view key is merged in, and the size 1 that chosen wrote is
    // kept rather than earlier's 3.
    earlier.saveGuiValue (expandedKey);

    PluginSettings reread (settingsFile());
    EXPECT_EQ (reread.getGuiSize(), 1) << "the other copy's size stays";
    EXPECT_FALSE ((bool) reread.getGuiTree().getProperty (expandedKey, true));
    // Merging writes to the file only; earlier's in-memory size is not refreshed from it.
    EXPECT_EQ (earlier.getGuiSize(), 3) << "the copy in memory is its own";

    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("<gui size=\"1\" show_expanded_view=\"0\"/>")) << text;
}

TEST_F (PluginSettingsFile, AWriteReplacesTheFileWholeSoThatAnotherEditorNeverReadsHalfOfIt)
{
    // Returns the inode at the settings path, or 0 when stat fails, so 0 stands for no file.
    const auto inode = [this] {
        struct stat status = {};
        return stat (settingsFile().getFullPathName().toRawUTF8(), &status) == 0 ? status.st_ino : (ino_t) 0;
    };

    PluginSettings settings (settingsFile());
    settings.setGuiSize (2);
    settings.saveGuiValue (settings.sizeKey);
    const auto first = inode();
    ASSERT_NE (first, (ino_t) 0);

    settings.setGuiSize (5);
    settings.saveGuiValue (settings.sizeKey);
    // A different inode means the path now names a new file, so a reader that opened the old one
    // keeps reading it whole.
    EXPECT_NE (inode(), first) << "written into the file that readers open, not renamed over it";
    // Exactly one entry in the folder: no temporary file is left behind.
    EXPECT_EQ (settingsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary file left beside it";
    EXPECT_EQ (PluginSettings (settingsFile()).getGuiSize(), 5);
}

TEST_F (PluginSettingsFile, WritingOneKeyIntoAFileThatDoesNotParseReplacesItWithTheCopyInMemory)
{
    write ("<settings><gui size=\"2\"");
    PluginSettings settings (settingsFile());
    settings.setGuiSize (4);
    settings.getGuiTree().setProperty (expandedKey, false, nullptr);
    // Only the view key is saved, but the unparsable file leaves nothing to merge into, so the
    // in-memory size 4 is written with it.
    settings.saveGuiValue (expandedKey);

    PluginSettings reread (settingsFile());
    EXPECT_EQ (reread.getGuiSize(), 4);
    EXPECT_FALSE ((bool) reread.getGuiTree().getProperty (expandedKey, true));
}

TEST_F (PluginSettingsFile, SavingCreatesTheFolderAndAFailedWriteIsIgnored)
{
    // No folder exists yet; the first save must create it.
    ASSERT_FALSE (settingsFile().getParentDirectory().exists());
    PluginSettings settings (settingsFile());
    settings.setGuiSize (1);
    settings.save();
    EXPECT_TRUE (settingsFile().existsAsFile());

    // A folder (not empty) where the file should be: nothing can be written, and nothing breaks.
    const auto blocked = settingsFile().getSiblingFile ("blocked.settings");
    // Creating a child makes blocked a non-empty folder, so no file can take its place.
    blocked.getChildFile ("keep").create();
    PluginSettings cannotWrite (blocked);
    cannotWrite.setGuiSize (4);
    // The failed save neither throws nor changes the size held in memory.
    cannotWrite.save();
    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (cannotWrite.getGuiSize(), 4);
}
