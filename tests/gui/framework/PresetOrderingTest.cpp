/*
 * Checks how preset folders and files are put in order for display. The OrderPrefix cases expect
 * getOrderPrefix and stripOrderPrefix to find the first underscore followed by exactly two digits
 * and a blank, and to return that number and the text after the blank. A name without such a
 * prefix gives 999 and is shown unchanged. The PresetFolder fixture fills a temporary folder with
 * numbered and plain sub-folders and with preset files carrying assorted order attributes. It then
 * hands the sorts a shuffled listing, so only their comparisons can produce the expected orders.
 */
#include "framework/gui/PresetOrdering.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// One folder name, with the prefix number and the shown name expected from it.
struct PrefixCase
{
    std::string name;
    juce::String folder;
    int prefix;
    juce::String shown;
};

std::ostream& operator<< (std::ostream& out, const PrefixCase& c) { return out << c.name; }

class OrderPrefix : public ::testing::TestWithParam<PrefixCase>
{};
} // namespace

TEST_P (OrderPrefix, GivesTheNumberAndTheShownName)
{
    const auto& c = GetParam();
    EXPECT_EQ (getOrderPrefix (c.folder), c.prefix);
    EXPECT_EQ (stripOrderPrefix (c.folder), c.shown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Names, OrderPrefix,
    ::testing::Values (PrefixCase { "TwoDigits", "_03 Basses", 3, "Basses" },
                       PrefixCase { "TextBeforeTheUnderscoreIsDropped", "Leads_07 Hard", 7, "Hard" },
                       PrefixCase { "OneDigitIsNoPrefix", "_7 Pads", 999, "_7 Pads" },
                       PrefixCase { "ThreeDigitsAreNoPrefix", "_123 Pads", 999, "_123 Pads" },
                       PrefixCase { "NoUnderscoreIsNoPrefix", "03 Pads", 999, "03 Pads" },
                       PrefixCase { "NoBlankIsNoPrefix", "_03Pads", 999, "_03Pads" },
                       PrefixCase { "NothingAfterTheBlank", "_05 ", 5, "" },
                       PrefixCase { "TwoBlanksKeepTheSecond", "_05  Wide", 5, " Wide" },
                       PrefixCase { "ZeroIsAPrefix", "_00 X", 0, "X" },
                       PrefixCase { "TheFirstMatchCounts", "_01 A_02 B", 1, "A_02 B" },
                       PrefixCase { "NonAsciiAroundThePrefix", juce::String::fromUTF8 ("Dr\xc3\xbcms_12 B\xc3\xa4sse"), 12,
                                    juce::String::fromUTF8 ("B\xc3\xa4sse") },
                       PrefixCase { "PlainName", "Factory", 999, "Factory" }),
    brolk::test::CaseName());
// clang-format on

//==============================================================================
namespace
{
/** A preset folder with numbered and plain sub-folders and preset files of both kinds. */
struct PresetFolder : public ::testing::Test
{
    PresetFolder()
    {
        root = juce::File::createTempFile ("ordering");
        root.createDirectory();

        // Created out of order, with two folders sharing prefix 02 so the tie between them has to
        // fall to the name.
        for (const auto* name : { "_02 B", "Zeta", "_99 Alpha", "_02 A", "_01 Y", "_00 X" })
            root.getChildFile (name).createDirectory();

        // Orders 3 and 10 check numeric rather than textual comparison. The -1 must sort ahead of
        // files without a key, and "z" has no attribute at all.
        write ("x.vdqpreset", "<preset order=\"3\"/>");
        write ("y.vdqpreset", "<preset order=\"10\"/>");
        write ("w.vdqpreset", "<preset order=\"-1\"/>");
        write ("z.vdqpreset", "<preset/>");
        // Leading blanks and trailing text, read as 7. The next file is unterminated XML and reads
        // as 0.
        write ("blank.vdqpreset", "<preset order=\"  7 beats\"/>");
        write ("broken.vdqpreset", "<preset order=\"2\"");
        // The order attribute of a .vornalis file is ignored. "Preset 9" and "Preset 10" check
        // natural number order within key 0.
        write ("a.vornalis", "<vornalis_brolk order=\"-5\"/>");
        write ("Preset 10.vornalis", "<vornalis_brolk/>");
        write ("Preset 9.vornalis", "<vornalis_brolk/>");
    }

    // Removes the temporary tree, so each test starts from a fresh copy.
    ~PresetFolder() override { root.deleteRecursively(); }

    void write (const char* name, const char* text) { root.getChildFile (name).replaceWithText (text); }

    // A Fisher-Yates shuffle with a fixed seed: i runs from size-1 down to 1 and swaps with an
    // index in 0..i, giving the same scramble on every run.
    juce::Array<juce::File> shuffled() const
    {
        auto files = root.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        juce::Random random (4);

        for (int i = files.size(); --i > 0;)
            files.swap (i, random.nextInt (i + 1));

        return files;
    }

    static juce::StringArray names (const juce::Array<juce::File>& files)
    {
        juce::StringArray result;
        for (const auto& file : files)
            result.add (file.getFileName());
        return result;
    }

    juce::File root;
};
} // namespace

TEST_F (PresetFolder, TheNumberedOrderPutsFoldersByPrefixThenFilesByTheirOrderAttribute)
{
    auto files = shuffled();
    sortPresetPaths (files);

    // Folders come first, by prefix, with 999 for Zeta. Files follow by key: -1, then the five
    // files of key 0, then 3, 7 and 10.
    EXPECT_EQ (names (files), juce::StringArray ({ "_00 X", "_01 Y", "_02 A", "_02 B", "_99 Alpha", "Zeta",
                                                   "w.vdqpreset", // order -1
                                                   "a.vornalis", "broken.vdqpreset", "Preset 9.vornalis", "Preset 10.vornalis",
                                                   "z.vdqpreset", // all of key 0, in natural order
                                                   "x.vdqpreset", "blank.vdqpreset", "y.vdqpreset" }));
}

TEST_F (PresetFolder, TheFolderFirstOrderIsNaturalAndIgnoresPrefixesAndAttributes)
{
    auto files = shuffled();
    sortPathsFoldersFirst (files, true);

    EXPECT_EQ (names (files), juce::StringArray ({ "_00 X", "_01 Y", "_02 A", "_02 B", "_99 Alpha", "Zeta", "a.vornalis",
                                                   "blank.vdqpreset", "broken.vdqpreset", "Preset 9.vornalis", "Preset 10.vornalis",
                                                   "w.vdqpreset", "x.vdqpreset", "y.vdqpreset", "z.vdqpreset" }));

    sortPathsFoldersFirst (files, false);
    EXPECT_EQ (names (files).indexOf ("Zeta"), names (files).size() - 1) << "without folders first, Zeta sorts after z.vdqpreset";
}

TEST_F (PresetFolder, OrderKeysReadTheAttributeAsAtoiDoes)
{
    // Keys are read as atoi reads the text: an optional sign and digits, and the first other
    // character ends the number.
    EXPECT_EQ (getPresetOrderKey (root.getChildFile ("x.vdqpreset")), 3);
    EXPECT_EQ (getPresetOrderKey (root.getChildFile ("w.vdqpreset")), -1);
    EXPECT_EQ (getPresetOrderKey (root.getChildFile ("blank.vdqpreset")), 7) << "leading blanks, then digits";
    EXPECT_EQ (getPresetOrderKey (root.getChildFile ("z.vdqpreset")), 0) << "no attribute";
    EXPECT_EQ (getPresetOrderKey (root.getChildFile ("broken.vdqpreset")), 0) << "unparsable";
    EXPECT_EQ (getPresetOrderKey (root.getChildFile ("a.vornalis")), 0) << "only framework preset files have a key";
    EXPECT_EQ (getPresetOrderKey (root.getChildFile ("missing.vdqpreset")), 0);
    // For folders the key is the order prefix, so an unprefixed folder gets 999.
    EXPECT_EQ (getPresetOrderKey (root.getChildFile ("_99 Alpha")), 99);
    EXPECT_EQ (getPresetOrderKey (root.getChildFile ("Zeta")), 999);
}

TEST_F (PresetFolder, TheComparisonsGiveSignsAsTheSortsUseThem)
{
    auto path = [this] (const char* name) { return root.getChildFile (name).getFullPathName(); };

    // Zeta sorts before a.vornalis despite its name, because folders precede files.
    EXPECT_LT (comparePresetFiles (path ("Zeta"), path ("a.vornalis")), 0) << "a folder before any file";
    EXPECT_GT (comparePresetFiles (path ("a.vornalis"), path ("_00 X")), 0);
    EXPECT_LT (comparePresetFiles (path ("_99 Alpha"), path ("Zeta")), 0);
    EXPECT_LT (comparePresetFiles (path ("_02 A"), path ("_02 B")), 0);
    EXPECT_LT (comparePresetFiles (path ("x.vdqpreset"), path ("y.vdqpreset")), 0);
    // A path compared with itself gives 0, as a sort comparator needs.
    EXPECT_EQ (comparePresetFiles (path ("Zeta"), path ("Zeta")), 0);

    EXPECT_LT (compareFoldersFirst (path ("Zeta"), path ("a.vornalis"), true), 0);
    // With folders-first off, the names decide, and "Zeta" sorts after "a.vornalis".
    EXPECT_GT (compareFoldersFirst (path ("Zeta"), path ("a.vornalis"), false), 0);
    EXPECT_LT (compareFoldersFirst (path ("Preset 9.vornalis"), path ("Preset 10.vornalis"), true), 0);
    EXPECT_EQ (compareFoldersFirst (root.getChildFile ("bass").getFullPathName(), root.getChildFile ("Bass").getFullPathName(), true), 0)
        << "case plays no part";
    EXPECT_LT (compareFoldersFirst (root.getChildFile ("_02 Keys").getFullPathName(), root.getChildFile ("_10 Bass").getFullPathName(), true), 0);
}

// None of these paths exists, so none is a directory. All three sort as files of key 0 in name
// order, and "a", which has no extension, comes first.
TEST (PresetOrdering, PathsThatDoNotExistAreFilesOfKeyZero)
{
    juce::Array<juce::File> files { juce::File ("/nonexistent/b.vdqpreset"), juce::File ("/nonexistent/a"),
                                    juce::File ("/nonexistent/c.vornalis") };
    sortPresetPaths (files);
    EXPECT_EQ (files[0].getFileName(), "a");
    EXPECT_EQ (files[1].getFileName(), "b.vdqpreset");
    EXPECT_EQ (files[2].getFileName(), "c.vornalis");
}
