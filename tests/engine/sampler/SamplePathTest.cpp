/*
 * Checks how a path written in a project becomes a sample file, using a temporary tree of a
 * Samples folder with Factory and User below it and one file beside it. The fixture builds that
 * tree in SetUp and deletes it in TearDown. Each test passes strings through resolveSamplePath
 * against that root and compares the result with the file expected, where an empty juce::File
 * means the path was refused. The cases cover relative paths, absolute paths from other machines
 * placed again at their Factory or User part, entries that are not regular audio files, climbing
 * out of the folder, and links under User. A parameterised table fixes when a backslash separates
 * folders and when it is part of a name.
 */
#include "engine/sampler/SamplePath.h"

#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** A samples folder with a few files, and a file beside it that paths must not reach. */
class SamplePath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = juce::File::createTempFile ("samples");
        root = base.getChildFile ("Samples");

        // The extensions cover wav, aiff, aif, flac and ogg, written in either case, while
        // notes.txt lets the refusal test check a file whose extension is not audio; the spaced
        // folder name also checks trimming against inner spaces.
        for (const auto* name : { "Factory/808s - Long/x.wav", "Factory/Drums/LOUD.WAV", "Factory/notes.txt",
                                  "Factory/Keys/pad.aiff", "Factory/Keys/pad.flac", "Factory/Keys/pad.ogg", "Factory/Keys/pad.aif",
                                  "User/mine.wav" })
            ASSERT_TRUE (write (root.getChildFile (name)));

        // Sits beside Samples, not below it: only its absolute path may reach it, and relative
        // climbs to it are refused.
        ASSERT_TRUE (write (base.getChildFile ("outside.wav")));
        // A directory given an audio extension, so a name alone cannot make an entry resolve.
        ASSERT_TRUE (root.getChildFile ("Factory/folder.wav").createDirectory());
        // A named pipe with a .wav name, so only a regular file resolves; mkfifo returns 0 on
        // success with mode 0600.
        ASSERT_EQ (mkfifo (root.getChildFile ("Factory/pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    }

    // Removes the whole tree, including the symbolic links that later tests plant in it.
    void TearDown() override { base.deleteRecursively(); }

    // Creates the parent first so that nested names can be written in one call; either failure
    // returns false and stops SetUp through ASSERT_TRUE. The four characters are all the content,
    // since resolving needs the file to exist, not to decode.
    static bool write (const juce::File& file)
    {
        return file.getParentDirectory().createDirectory() && file.replaceWithText ("RIFF");
    }

    juce::File resolve (const juce::String& path) const { return resolveSamplePath (path, root); }

    juce::File base, root;
};
} // namespace

TEST_F (SamplePath, FindsFilesThatMayBeOpened)
{
    const auto factory = root.getChildFile ("Factory");
    const auto x = factory.getChildFile ("808s - Long/x.wav");
    const auto mine = root.getChildFile ("User/mine.wav");

    // Relative paths are taken below Factory; backslashes are read as separators, surrounding
    // blanks are trimmed, and extensions match in any case. Absolute paths inside the tree, or to
    // an existing file outside it, are kept as they are, while foreign absolute paths are placed
    // again at their Factory or User folder.
    const std::pair<juce::String, juce::File> cases[] {
        { "808s - Long/x.wav", x },
        { "808s - Long\\x.wav", x },
        { "  808s - Long/x.wav ", x },
        { "Drums/LOUD.WAV", factory.getChildFile ("Drums/LOUD.WAV") },
        { "Keys/pad.aiff", factory.getChildFile ("Keys/pad.aiff") },
        { "Keys/pad.aif", factory.getChildFile ("Keys/pad.aif") },
        { "Keys/pad.flac", factory.getChildFile ("Keys/pad.flac") },
        { "Keys/pad.ogg", factory.getChildFile ("Keys/pad.ogg") },
        { "../User/mine.wav", mine },
        { x.getFullPathName(), x },
        { base.getChildFile ("outside.wav").getFullPathName(), base.getChildFile ("outside.wav") },
        { "/elsewhere/Samples/Factory/808s - Long/x.wav", x },
        { "C:\\ProgramData\\Vornalis\\Vornalis Brolk\\Samples\\Factory\\808s - Long\\x.wav", x },
        { "C:\\ProgramData\\Vornalis\\Vornalis Brolk\\Samples\\User\\mine.wav", mine },
        { "C:\\Users\\User\\Music\\Samples\\User\\mine.wav", mine },
        { "D:/Old Layout/User/mine.wav", mine },
        { "Other/Factory/808s - Long/x.wav", x },
    };

    // The path is streamed after each check so that a failure names its row.
    for (const auto& [path, expected] : cases)
        EXPECT_EQ (resolve (path), expected) << path;
}

TEST_F (SamplePath, RefusesPathsThatMustNotBeOpened)
{
    // Relative climbs and absolute paths with .. that leave the folder are refused, even though
    // outside.wav by its own absolute path resolves. So are system files, a folder name with a
    // trailing slash, and anything that is empty, blank, missing, not audio or not a regular file.
    for (const juce::String path : {
             "",
             "   ",
             "missing.wav",
             "notes.txt",
             "folder.wav",
             "pipe.wav",
             "../../outside.wav",
             "808s - Long/../../../outside.wav",
             "../../../../../../../../etc/passwd",
             "/elsewhere/Samples/Factory/../../outside.wav",
             "C:\\Samples\\Factory\\..\\..\\outside.wav",
             "/elsewhere/Factory//etc/hostname",
             "/dev/null",
             "/dev/zero.wav",
             "/etc/passwd",
             "Factory/",
         })
    {
        EXPECT_EQ (resolve (path), juce::File()) << path;
    }
}

// With no samples folder, relative paths and paths placed again at Factory have nothing to resolve
// against; only an existing absolute file is kept.
TEST_F (SamplePath, WithoutASamplesFolderOnlyAbsolutePathsResolve)
{
    const auto outside = base.getChildFile ("outside.wav");
    EXPECT_EQ (resolveSamplePath ("808s - Long/x.wav", juce::File()), juce::File());
    EXPECT_EQ (resolveSamplePath ("/x/Samples/Factory/808s - Long/x.wav", juce::File()), juce::File());
    EXPECT_EQ (resolveSamplePath (outside.getFullPathName(), juce::File()), outside);
}

TEST_F (SamplePath, LinksBelowTheUserFolderDoNotLeadOutOfIt)
{
    // Every local user may write into User: a folder or a file planted there as a link to
    // somewhere else is refused; links that stay inside, and the installer's own folders
    // being links, are fine.
    const auto user = root.getChildFile ("User");
    // A folder link in User that points at base, outside the samples folder.
    ASSERT_EQ (symlink (base.getFullPathName().toRawUTF8(), user.getChildFile ("Pack").getFullPathName().toRawUTF8()), 0);
    // A file link in User that points at outside.wav.
    ASSERT_EQ (symlink (base.getChildFile ("outside.wav").getFullPathName().toRawUTF8(), user.getChildFile ("alias.wav").getFullPathName().toRawUTF8()), 0);
    // A link whose target stays inside User, which is allowed.
    ASSERT_EQ (symlink (user.getChildFile ("mine.wav").getFullPathName().toRawUTF8(), user.getChildFile ("same.wav").getFullPathName().toRawUTF8()), 0);

    for (const juce::String path : { "../User/Pack/outside.wav", "../User/alias.wav", "/elsewhere/Samples/User/Pack/outside.wav",
                                     "D:/Old Layout/User/alias.wav" })
        EXPECT_EQ (resolve (path), juce::File()) << path;

    // The result names the link itself, not its target, whether reached relatively or through a
    // foreign absolute path.
    EXPECT_EQ (resolve ("../User/same.wav"), user.getChildFile ("same.wav"));
    EXPECT_EQ (resolve ("D:/Old Layout/User/same.wav"), user.getChildFile ("same.wav"));

    // The root itself reached through a link: results keep the linked path, and a link under User
    // that leaves the tree is still refused.
    const auto linkedRoot = base.getChildFile ("Linked Samples");
    ASSERT_EQ (symlink (root.getFullPathName().toRawUTF8(), linkedRoot.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (resolveSamplePath ("808s - Long/x.wav", linkedRoot), linkedRoot.getChildFile ("Factory/808s - Long/x.wav"));
    EXPECT_EQ (resolveSamplePath ("../User/Pack/outside.wav", linkedRoot), juce::File());
}

//==============================================================================
// On Linux a backslash is a character of a file's name (archives made on Windows keep them,
// and a band may be called "AC\DC"); only a path written on Windows (a drive letter, a UNC
// prefix, or backslashes and no slash at all) uses it as a separator.

namespace
{
// One row of the backslash table: its name, how its path string is made, and the file expected
// below base.
struct BackslashPath
{
    const char* name;
    std::function<juce::String (const juce::File& base)> path; // as a project or the editor writes it

    /** Below base; empty for nothing. */
    const char* expected;
};

// Lets gtest print a row by its name alone instead of the bytes of the struct.
void PrintTo (const BackslashPath& row, std::ostream* out)
{
    *out << row.name;
}

// Reuses the SamplePath tree and adds files whose names hold a backslash, plus Pack/x.wav as the
// target of paths written on Windows.
class SamplePathBackslashes : public SamplePath,
                              public ::testing::WithParamInterface<BackslashPath>
{
protected:
    void SetUp() override
    {
        SamplePath::SetUp();

        // On Linux getChildFile keeps the backslash inside the file's name, so each of these is
        // one file, not a folder and a file.
        for (const auto* name : { "Samples/User/AC\\DC.wav", "Samples/Factory/Pack/AC\\DC.wav", "elsewhere/AC\\DC.wav", "Samples/Factory/Pack/x.wav" })
            ASSERT_TRUE (write (base.getChildFile (name)));
    }
};

// under makes an absolute path below base when the row runs, because base only exists after SetUp;
// as returns its string unchanged.
const auto under = [] (const char* path) { return [path] (const juce::File& base) { return base.getChildFile (path).getFullPathName(); }; };
const auto as = [] (const char* path) { return [path] (const juce::File&) { return juce::String (path); }; };
} // namespace

TEST_P (SamplePathBackslashes, NameTheFileThatTheirFormNames)
{
    const auto& c = GetParam();
    // An empty expected text means the row must be refused, and it is compared with an empty
    // juce::File.
    const auto expected = juce::String (c.expected).isEmpty() ? juce::File() : base.getChildFile (c.expected);

    // Full path names are compared so that a failure prints both paths readably.
    EXPECT_EQ (resolve (c.path (base)).getFullPathName(), expected.getFullPathName()) << c.path (base);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SamplePathBackslashes, ::testing::Values (
    BackslashPath { "AbsoluteInTheUserFolder",      under ("Samples/User/AC\\DC.wav"),                                                 "Samples/User/AC\\DC.wav" },
    BackslashPath { "AbsoluteInAFactoryPack",       under ("Samples/Factory/Pack/AC\\DC.wav"),                                         "Samples/Factory/Pack/AC\\DC.wav" },
    BackslashPath { "AbsoluteOutsideTheFolders",    under ("elsewhere/AC\\DC.wav"),                                                    "elsewhere/AC\\DC.wav" },
    BackslashPath { "RelativeToTheFactoryFolder",   as ("Pack/AC\\DC.wav"),                                                            "Samples/Factory/Pack/AC\\DC.wav" },
    BackslashPath { "RelativeClimbingIntoUser",     as ("../User/AC\\DC.wav"),                                                         "Samples/User/AC\\DC.wav" },
    BackslashPath { "ReRootedUser",                 as ("User/AC\\DC.wav"),                                                            "Samples/User/AC\\DC.wav" },
    BackslashPath { "ReRootedFactory",              as ("Factory/Pack/AC\\DC.wav"),                                                    "Samples/Factory/Pack/AC\\DC.wav" },
    BackslashPath { "ReRootedSamplesUser",          as ("Samples/User/AC\\DC.wav"),                                                    "Samples/User/AC\\DC.wav" },
    BackslashPath { "AnotherMachinesUserFolder",    as ("/home/someone/.local/share/Vornalis/Vornalis Brolk/Samples/User/AC\\DC.wav"), "Samples/User/AC\\DC.wav" },
    BackslashPath { "AnotherMachinesFactoryFolder", as ("/Library/Audio/Vornalis/Vornalis Brolk/Samples/Factory/Pack/AC\\DC.wav"),     "Samples/Factory/Pack/AC\\DC.wav" },
    // Written on Windows: every backslash separates.
    BackslashPath { "WindowsDriveLetter",           as ("C:\\ProgramData\\Vornalis\\Vornalis Brolk\\Samples\\User\\mine.wav"),         "Samples/User/mine.wav" },
    BackslashPath { "WindowsDriveLetterAndSlashes", as ("D:/Old Layout/Samples/Factory/Pack\\x.wav"),                                  "Samples/Factory/Pack/x.wav" },
    BackslashPath { "WindowsUncPrefix",             as ("\\\\studio\\share\\Samples\\Factory\\Pack\\x.wav"),                           "Samples/Factory/Pack/x.wav" },
    BackslashPath { "WindowsBackslashesOnly",       as ("Pack\\x.wav"),                                                                "Samples/Factory/Pack/x.wav" },
    BackslashPath { "WindowsNameOfNoFileHere",      as ("C:\\Samples\\User\\AC\\DC.wav"),                                              "" },
    // Slashes and backslashes together, naming no file as written: read with both as separators.
    BackslashPath { "MixedSeparators",              as ("/elsewhere/Samples/Factory/Pack\\x.wav"),                                     "Samples/Factory/Pack/x.wav" }),
    brolk::test::RowName());
// clang-format on

TEST_F (SamplePath, AMissingFileWhoseNameHoldsABackslashIsNamedAsWritten)
{
    // Kept as the sample asked for until its file appears, and shown by its own name.
    const auto missing = root.getChildFile ("User/AC\\DC Live.wav");
    // A missing file is named exactly as written, with its backslash kept as part of the name.
    EXPECT_EQ (namedSampleFile (missing.getFullPathName(), root).getFullPathName(), missing.getFullPathName());
    // With no slash at all the string counts as a Windows path, so the backslash separates and the
    // relative result lies below Factory.
    EXPECT_EQ (namedSampleFile ("AC\\DC Live.wav", root).getFullPathName(), root.getChildFile ("Factory/AC/DC Live.wav").getFullPathName())
        << "no slash at all: a Windows path";
    // The refusal text for the same missing file explains why it does not resolve.
    EXPECT_EQ (getSamplePathRefusal (missing.getFullPathName(), root), "The sample file does not exist.");
}
