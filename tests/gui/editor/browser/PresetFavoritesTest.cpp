/*
 * Checks PresetFavorites, a list of preset paths kept in an XML file. The tests cover what it
 * writes and only when a change was made, how two instances sharing one file merge their changes,
 * and how unreadable files are moved aside and failed writes reported. A shared list, only ever
 * read, starts a user's own. The Favorites fixture gives each test a fresh temporary folder
 * holding the file at user/favorites. onDisk reads that file back through the static readFile.
 * save returns a result whose saved, problem and movedAside fields the tests inspect.
 */
#include "editor/browser/PresetFavorites.h"
#include "support/GuiTestSupport.h"
#include "support/ScopedDataRoot.h"

#include <filesystem>

#include <sys/stat.h>

using halvorand::gui::PresetFavorites;

namespace
{
/** A list of texts, in order. */
template <typename... Texts>
juce::StringArray listOf (const Texts&... texts)
{
    // The comma fold adds each argument in turn, so expected lists read in the order they must
    // appear.
    juce::StringArray list;
    (list.add (texts), ...);
    return list;
}

// These paths are only text to the list; the tests never create files at them.
const juce::String bassPath { "/opt/Vornalis/Vornalis Brolk/Presets/Factory/Bass.vornalis" };
const juce::String leadPath { "/opt/Vornalis/Vornalis Brolk/Presets/Factory/Lead.vornalis" };
const juce::String padPath { "/opt/Vornalis/Vornalis Brolk/Presets/User/Pad.vornalis" };

/** A folder of its own per test, with the favourites file's place in it. */
struct Favorites : public ::testing::Test
{
    Favorites()
    {
        // createTempFile gives a unique name that does not exist yet; creating it as a directory
        // gives each test a folder of its own.
        folder = juce::File::createTempFile ("favorites");
        folder.createDirectory();
    }

    ~Favorites() override
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        folder.deleteRecursively();
    }

    // The file sits one folder down, so that folder does not exist until a save creates it. Tests
    // that put a file in its place rely on this.
    juce::File file() const { return folder.getChildFile ("user").getChildFile ("favorites"); }

    juce::StringArray onDisk() const
    {
        juce::StringArray paths;
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value. A failed read is still recorded, and whatever was read is returned.
        EXPECT_TRUE (PresetFavorites::readFile (file(), paths));
        return paths;
    }

    juce::File folder;
};
} // namespace

TEST_F (Favorites, AreWrittenAsFavoriteChildrenWithTheirPathsInListOrderAndReadBackTheSame)
{
    {
        // The scope ends this instance before the file is inspected, so the fresh instance below
        // sees only what reached the disk.
        PresetFavorites favorites (file());
        favorites.add (leadPath);
        favorites.add (bassPath);
        EXPECT_TRUE (favorites.save().saved);
    }

    const auto text = file().loadFileAsString();
    // The expected form is an XML declaration and CRLF line ends, then a favorites root. It has
    // one favorite child per path in the order added (Lead before Bass, not sorted), each with
    // only a path attribute.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\n<favorites>\r\n")) << text;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "favorites");
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "favorite");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("path"), leadPath);
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("path"), bassPath);
    EXPECT_EQ (xml->getChildElement (0)->getNumAttributes(), 1);

    const PresetFavorites again (file());
    EXPECT_EQ (again.getPaths(), listOf (leadPath, bassPath));
}

TEST_F (Favorites, AnEmptyListWritesARootWithoutChildren)
{
    PresetFavorites favorites (file());
    favorites.add (bassPath);
    ASSERT_TRUE (favorites.save().saved);

    // Removing the only path is a change, so the second save writes an empty root instead of
    // leaving the old file or deleting it.
    favorites.remove (bassPath);
    ASSERT_TRUE (favorites.save().saved);

    const auto xml = juce::parseXML (file());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "favorites");
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST_F (Favorites, AreWrittenOnlyAfterAChange)
{
    {
        PresetFavorites favorites (file());
        EXPECT_FALSE (favorites.hasUnsavedChanges());
        // With nothing changed, save reports success without creating the file or its folder.
        EXPECT_TRUE (favorites.save().saved) << "nothing to write is no failure";
    }
    EXPECT_FALSE (file().exists()) << "no file for a list nobody changed";

    // A file written by hand (or by another version) keeps its bytes while nothing changes.
    const auto handWritten = brolk::test::ScopedDataRoot::writeText (file(), "<favorites><favorite path=\"" + bassPath + "\"/></favorites>");
    {
        PresetFavorites favorites (file());
        EXPECT_EQ (favorites.getPaths(), juce::StringArray (bassPath));
        favorites.save();
    }
    EXPECT_EQ (handWritten.loadFileAsString(), "<favorites><favorite path=\"" + bassPath + "\"/></favorites>");
}

TEST_F (Favorites, TwoEditorsKeepEachOthersStars)
{
    // Both instances are built before any file exists, so each starts empty and knows nothing of
    // the other.
    PresetFavorites first (file()), second (file());

    first.add (bassPath);
    ASSERT_TRUE (first.save().saved);

    // The second never saw Bass: its own star is added to what the file holds now.
    second.add (leadPath);
    // The second save merges: it adds its own new path to what the file now holds. The result is
    // Bass, then Lead, and the second instance shows that merged list.
    ASSERT_TRUE (second.save().saved);
    EXPECT_EQ (onDisk(), listOf (bassPath, leadPath));
    EXPECT_EQ (second.getPaths(), listOf (bassPath, leadPath)) << "it shows the merged list";

    // A star cleared in one is not brought back by the other, which still had it.
    first.reload();
    // first reloads before removing, so Bass is in its list. The removal is a recorded change, and
    // second's later save must not undo it although second still lists Bass. The file therefore
    // ends as Lead, Pad.
    first.remove (bassPath);
    ASSERT_TRUE (first.save().saved);
    second.add (padPath);
    ASSERT_TRUE (second.save().saved);
    EXPECT_EQ (onDisk(), listOf (leadPath, padPath));

    // Changes not yet written survive a reload.
    first.add (bassPath);
    // Bass, added after the last save, survives the reload and is appended after the paths read
    // from the file.
    first.reload();
    EXPECT_EQ (first.getPaths(), listOf (leadPath, padPath, bassPath));
}

TEST_F (Favorites, PathsAreComparedExactly)
{
    // A copy differing in one letter's case is a second favourite. Removing it leaves the
    // original, and an upper-cased copy matches neither.
    const auto lowerCase = bassPath.replace ("Bass", "bass");

    PresetFavorites favorites (file());
    favorites.add (bassPath);
    favorites.add (lowerCase);
    EXPECT_EQ (favorites.getPaths().size(), 2) << "two presets on Linux";

    favorites.remove (lowerCase);
    EXPECT_TRUE (favorites.contains (bassPath));
    EXPECT_FALSE (favorites.contains (lowerCase));
    EXPECT_FALSE (favorites.contains (bassPath.toUpperCase()));
}

TEST_F (Favorites, ReadingLooksAtThePathsAndNotAtTheTags)
{
    // The root and child tags differ from the written format, and the middle child has no path.
    // Reading takes every child's path attribute whatever its tag.
    brolk::test::ScopedDataRoot::writeText (file(), "<stars><star path=\"" + bassPath + "\"/><star/><star path=\"" + bassPath + "\"/></stars>");

    const PresetFavorites favorites (file());
    EXPECT_EQ (favorites.getPaths(), listOf (bassPath, "", bassPath)) << "a child without a path gives an empty one; duplicates stay";
}

//==============================================================================
namespace
{
// One way to make the favourites file unreadable: make creates it at the given path, and the name
// labels the test row through operator<<.
struct UnreadableCase
{
    const char* name;
    std::function<void (const juce::File&)> make;
};

std::ostream& operator<< (std::ostream& out, const UnreadableCase& c) { return out << c.name; }

void writeText (const juce::File& file, const juce::String& text)
{
    brolk::test::ScopedDataRoot::writeText (file, text);
}

/** A file's text; a FIFO is never opened (reading it would wait for a writer). */
juce::String contentOf (const juce::File& file)
{
    std::error_code error;
    // With an error_code, is_regular_file returns false instead of throwing, so a FIFO or a
    // missing file gives the placeholder text. Contents before and after are compared through this
    // text.
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error) ? file.loadFileAsString() : "(not a regular file)";
}
} // namespace

class UnreadableFavorites : public Favorites,
                            public ::testing::WithParamInterface<UnreadableCase>
{};

TEST_P (UnreadableFavorites, AreKeptUntilAStarChangesThenMovedAsideAndReported)
{
    GetParam().make (file());
    const auto before = contentOf (file());

    {
        // An instance that meets the bad file shows an empty list, and saving without a change
        // must leave the file exactly as it was.
        PresetFavorites favorites (file());
        EXPECT_TRUE (favorites.getPaths().isEmpty());
        favorites.save();
    }
    EXPECT_EQ (contentOf (file()), before) << "an editor that changed nothing leaves the file alone";

    PresetFavorites favorites (file());
    favorites.add (padPath);
    // Only after a change does save move the unreadable file aside to favorites.bak and write a
    // new file holding just the new path.
    const auto result = favorites.save();

    EXPECT_TRUE (result.saved);
    EXPECT_EQ (result.movedAside, file().getSiblingFile ("favorites.bak"));
    EXPECT_EQ (contentOf (result.movedAside), before) << "the old file is kept whole";
    EXPECT_EQ (onDisk(), juce::StringArray (padPath));

    // A second unreadable file later does not replace the first backup.
    file().deleteFile();
    GetParam().make (file());
    favorites.add (bassPath);
    EXPECT_EQ (favorites.save().movedAside, file().getSiblingFile ("favorites (2).bak"));
    EXPECT_EQ (contentOf (file().getSiblingFile ("favorites.bak")), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, UnreadableFavorites,
    ::testing::Values (
        UnreadableCase { "NotXml",         [] (const juce::File& f) { writeText (f, "these are my favourites"); } },
        UnreadableCase { "CutShort",       [] (const juce::File& f) { writeText (f, "<favorites><favorite path=\"/a\"/><favor"); } },
        UnreadableCase { "EntityBomb",     [] (const juce::File& f) { writeText (f, "<!DOCTYPE f [<!ENTITY a \"&a;&a;\">]><favorites p=\"&a;\"/>"); } },
        UnreadableCase { "FarTooLarge",    [] (const juce::File& f) { writeText (f, "<favorites>" + juce::String::repeatedString ("<favorite path=\"/a\"/>", 250000) + "</favorites>"); } },
        UnreadableCase { "Fifo",           [] (const juce::File& f) { f.getParentDirectory().createDirectory(); ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); } }),
    brolk::test::CaseName {});
// clang-format on

TEST_F (Favorites, AFailedWriteIsReportedAndTriedAgainAtTheNextSave)
{
    // The folder that should hold the file is a file.
    brolk::test::ScopedDataRoot::writeText (file().getParentDirectory(), "in the way");

    // The favourites folder's place is taken by a file, so the write fails. save reports saved
    // false with a problem naming that path, and the change stays pending and on screen.
    PresetFavorites favorites (file());
    favorites.add (bassPath);
    const auto failed = favorites.save();
    EXPECT_FALSE (failed.saved);
    EXPECT_TRUE (failed.problem.contains (file().getParentDirectory().getFullPathName())) << failed.problem;
    EXPECT_TRUE (favorites.hasUnsavedChanges());
    EXPECT_TRUE (favorites.contains (bassPath)) << "the star stays on screen";

    // Once the obstruction is gone, the next save writes the still-pending change without another
    // add.
    file().getParentDirectory().deleteFile();
    EXPECT_TRUE (favorites.save().saved);
    EXPECT_EQ (onDisk(), juce::StringArray (bassPath));
}

TEST_F (Favorites, AFolderInThePlaceOfTheFileIsReportedAndLeftAlone)
{
    // A directory stands at the file's own path with a file inside. save must fail and leave the
    // directory and its contents in place.
    file().createDirectory();
    file().getChildFile ("keep").create();

    PresetFavorites favorites (file());
    favorites.add (bassPath);
    const auto result = favorites.save();

    EXPECT_FALSE (result.saved);
    EXPECT_TRUE (file().getChildFile ("keep").existsAsFile());
}

TEST_F (Favorites, TheSharedListIsTheStartOfAUsersOwnAndIsNeverWritten)
{
    const auto shared = folder.getChildFile ("Presets").getChildFile ("favorites");
    brolk::test::ScopedDataRoot::writeText (shared, "<favorites><favorite path=\"" + bassPath + "\"/></favorites>");
    const auto sharedText = shared.loadFileAsString();

    // Given a shared list, the paths start from the shared file while the user's file is missing.
    // Saving writes the combined list to the user's file only and leaves the shared file's text
    // unchanged.
    PresetFavorites favorites (file(), shared);
    EXPECT_EQ (favorites.getPaths(), juce::StringArray (bassPath));

    favorites.add (leadPath);
    ASSERT_TRUE (favorites.save().saved);
    EXPECT_EQ (onDisk(), listOf (bassPath, leadPath));
    EXPECT_EQ (shared.loadFileAsString(), sharedText);

    // From now on the user's own file is the list.
    favorites.remove (bassPath);
    ASSERT_TRUE (favorites.save().saved);
    // Once the user's file exists it alone is read, so Bass, removed there, does not come back
    // from the shared list.
    const PresetFavorites again (file(), shared);
    EXPECT_EQ (again.getPaths(), juce::StringArray (leadPath));
}
