#include "framework/core/VDQFileChecks.h"
#include "framework/core/VDQStateChunk.h"
#include "framework/core/VDQXmlReading.h"
#include "support/FailingReads.h"
#include "support/PresetTestProcessor.h"
#include "support/ScopedDataRoot.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using brolk::test::PresetTestProcessor;
using brolk::test::ScopedDataRoot;

namespace
{
juce::File makeFifo (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    EXPECT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    return file;
}

juce::File makeLink (const juce::File& link, const juce::File& target)
{
    link.getParentDirectory().createDirectory();
    EXPECT_EQ (symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    return link;
}

/**
    Runs the call on a thread of its own and says whether it came back within a few seconds.
    A call that hangs in a FIFO is set free by opening the FIFO's other end, so that a failing
    test fails rather than hanging the suite.
*/
bool returnsInTime (std::function<void()> call, const juce::File& fifoToRelease = {})
{
    auto done = std::async (std::launch::async, std::move (call));

    if (done.wait_for (std::chrono::seconds (5)) == std::future_status::ready)
        return true;

    if (fifoToRelease != juce::File())
        ::close (::open (fifoToRelease.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));

    done.wait();
    return false;
}

juce::String presetText (float level)
{
    return "<vornalis_brolk><PARAM id=\"paramLevel\" value=\"" + juce::String (level) + "\"/></vornalis_brolk>";
}
} // namespace

class HostileFiles : public ::testing::Test
{
protected:
    HostileFiles()
    {
        model.setFileExtension ("vornalis");
    }

    juce::File userFile (const juce::String& name) const { return root.presetsFolder().getChildFile ("User").getChildFile (name); }

    ScopedDataRoot root;
    PresetTestProcessor processor;
    juce::PresetManagerModel& model = processor.getPresetManager();
};

TEST_F (HostileFiles, APresetNamedFifoIsNotOpened)
{
    const auto fifo = makeFifo (userFile ("Pipe.vornalis"));

    bool valid = true;
    EXPECT_TRUE (returnsInTime ([&] { valid = model.isValidPresetFile (fifo); }, fifo));
    EXPECT_FALSE (valid);

    EXPECT_TRUE (returnsInTime ([&] { model.loadPreset (fifo, true); }, fifo));
    EXPECT_NE (model.getCurrentPresetFile(), fifo);
}

TEST_F (HostileFiles, AStateWhosePresetPathNamesAFifoRestoresWithoutWaiting)
{
    const auto current = ScopedDataRoot::writeText (userFile ("Current.vornalis"), presetText (2.0f));
    model.loadPreset (current, false);

    const auto fifo = makeFifo (userFile ("Pipe.vornalis"));
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    auto xml = VDQ::StateChunk::read (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    xml->getChildByAttribute ("id", "additional_data")->setAttribute ("preset_path", fifo.getFullPathName());

    juce::MemoryBlock chunk;
    VDQ::StateChunk::write (*xml, chunk);

    EXPECT_TRUE (returnsInTime ([&] { processor.setStateInformation (chunk.getData(), (int) chunk.getSize()); }, fifo));
    EXPECT_EQ (model.getCurrentPresetFile(), current);
}

TEST_F (HostileFiles, APresetThatLinksToAnEndlessDeviceIsNotRead)
{
    const auto link = makeLink (userFile ("Zero.vornalis"), juce::File ("/dev/zero"));

    bool valid = true;
    EXPECT_TRUE (returnsInTime ([&] { valid = model.isValidPresetFile (link); }));
    EXPECT_FALSE (valid);
}

TEST_F (HostileFiles, APresetPaddedBeyondTheSizeLimitIsNotRead)
{
    const auto document = presetText (1.0f);
    const auto fits = ScopedDataRoot::writeText (userFile ("Fits.vornalis"), document);
    const auto huge = ScopedDataRoot::writeText (userFile ("Huge.vornalis"),
                                                 document + juce::String::repeatedString ("\n", (int) VDQ::XmlLimits::maximumBytes));

    EXPECT_TRUE (model.isValidPresetFile (fits));
    EXPECT_FALSE (model.isValidPresetFile (huge));
}

TEST_F (HostileFiles, APresetThatLinksToAPresetIsRead)
{
    const auto real = ScopedDataRoot::writeText (userFile ("Real.vornalis"), presetText (5.0f));
    const auto link = makeLink (userFile ("Alias.vornalis"), real);

    EXPECT_TRUE (model.isValidPresetFile (link));
}

//==============================================================================
struct KindOfFile
{
    const char* name;
    std::function<juce::File (const juce::File& folder)> make;
    bool regular;
};

class FileKinds : public ::testing::TestWithParam<KindOfFile>
{};

TEST_P (FileKinds, OnlyRegularFilesAreRead)
{
    ScopedDataRoot root;
    const auto folder = root.commonFolder().getChildFile ("kinds");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = GetParam().make (folder);

    EXPECT_EQ (VDQ::isRegularFile (file), GetParam().regular);

    std::optional<juce::MemoryBlock> content;
    EXPECT_TRUE (returnsInTime ([&] { content = VDQ::readRegularFile (file, 1024); }, file));
    EXPECT_EQ (content.has_value(), GetParam().regular);

    if (content.has_value())
    {
        EXPECT_EQ (content->toString(), "content");
    }

    // Opened once for a reader that takes a stream, the same.
    std::unique_ptr<juce::InputStream> stream;
    EXPECT_TRUE (returnsInTime ([&] { stream = VDQ::openRegularFile (file); }, file));
    ASSERT_EQ (stream != nullptr, GetParam().regular);

    if (stream != nullptr)
    {
        EXPECT_EQ (stream->getTotalLength(), 7);
        EXPECT_EQ (stream->readEntireStreamAsString(), "content");
        EXPECT_TRUE (stream->setPosition (3));
        EXPECT_EQ (stream->readEntireStreamAsString(), "tent");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, FileKinds,
    ::testing::Values (
        KindOfFile { "Regular", [] (const auto& f) { return ScopedDataRoot::writeText (f.getChildFile ("a.txt"), "content"); }, true },
        KindOfFile { "LinkToARegularFile", [] (const auto& f) {
            return makeLink (f.getChildFile ("link.txt"), ScopedDataRoot::writeText (f.getChildFile ("b.txt"), "content")); }, true },
        KindOfFile { "Fifo", [] (const auto& f) { return makeFifo (f.getChildFile ("fifo")); }, false },
        KindOfFile { "LinkToAFifo", [] (const auto& f) { return makeLink (f.getChildFile ("to-fifo"), makeFifo (f.getChildFile ("fifo2"))); }, false },
        KindOfFile { "Device", [] (const auto&) { return juce::File ("/dev/zero"); }, false },
        KindOfFile { "Folder", [] (const auto& f) { return f; }, false },
        KindOfFile { "DanglingLink", [] (const auto& f) { return makeLink (f.getChildFile ("dangling"), f.getChildFile ("nothing")); }, false },
        KindOfFile { "Missing", [] (const auto& f) { return f.getChildFile ("missing"); }, false }),
    [] (const ::testing::TestParamInfo<KindOfFile>& row) { return std::string (row.param.name); });
// clang-format on

namespace
{
/** The status flags of this process's descriptors that lead to the file, from /proc. */
std::vector<int> openFlagsOf (const juce::File& file)
{
    std::vector<int> flags;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/fd"), false, "*", juce::File::findFilesAndDirectories))
    {
        const auto descriptor = entry.getFile().getFileName();

        if (entry.getFile().getLinkedTarget() != VDQ::resolvedFile (file))
            continue;

        // "flags:\t0100000" and so on: the status flags in octal.
        for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/fdinfo/" + descriptor).loadFileAsString()))
            if (line.startsWith ("flags:"))
                flags.push_back ((int) std::strtol (line.fromFirstOccurrenceOf (":", false, false).trim().toRawUTF8(), nullptr, 8));
    }

    return flags;
}

/** The two ways to open a regular file for a reader: anywhere, and confined to the folder. */
std::vector<std::function<std::unique_ptr<VDQ::RegularFileInputStream> (const juce::File&)>> openers (const juce::File& folder)
{
    return { [] (const juce::File& f) { return VDQ::openRegularFile (f); },
             [folder] (const juce::File& f) { return VDQ::openRegularFileInside (f, folder); } };
}
} // namespace

TEST (FileChecks, AStreamEndsWhereItsFileNowEndsWhenTheFileIsCutWhileItIsRead)
{
    ScopedDataRoot root;
    const auto file = ScopedDataRoot::writeText (root.commonFolder().getChildFile ("cut.txt"), "0123456789abcdefghij");

    for (const auto& open : openers (root.commonFolder()))
    {
        ScopedDataRoot::writeText (file, "0123456789abcdefghij");
        const auto stream = open (file);
        ASSERT_NE (stream, nullptr);
        char buffer[32] {};
        ASSERT_EQ (stream->read (buffer, 4), 4);
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 8), 0);

        // What the file still holds, then nothing: the stream is at its end, as the file is.
        EXPECT_EQ (stream->read (buffer, 10), 4);
        EXPECT_EQ (juce::String (buffer, 4), "4567");
        EXPECT_EQ (stream->getTotalLength(), 8);
        EXPECT_TRUE (stream->isExhausted());
        EXPECT_EQ (stream->read (buffer, 10), 0);
        EXPECT_TRUE (stream->isExhausted());

        // Cut behind the position: nothing more either.
        ASSERT_TRUE (stream->setPosition (6));
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 3), 0);
        EXPECT_TRUE (stream->isExhausted());
        EXPECT_EQ (stream->read (buffer, 10), 0);

        // Written again in place (the same file, not a new one under its name): the stream reads
        // what is there now.
        const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY);
        ASSERT_GE (descriptor, 0);
        EXPECT_EQ (::pwrite (descriptor, "0123456789abcdefghij", 20, 0), 20);
        ::close (descriptor);
        ASSERT_TRUE (stream->setPosition (16));
        EXPECT_FALSE (stream->isExhausted());
        EXPECT_EQ (stream->readEntireStreamAsString(), "ghij");
        EXPECT_TRUE (stream->isExhausted());
    }
}

TEST (FileChecks, AStreamWhoseReadFailsKeepsTheFailureApartFromTheEndAndDeliversNothingMore)
{
    ScopedDataRoot root;
    const auto file = ScopedDataRoot::writeText (root.commonFolder().getChildFile ("failing.txt"), "0123456789abcdefghij");

    for (const auto& open : openers (root.commonFolder()))
    {
        // Read to its end, a stream has met no failure.
        const auto whole = open (file);
        ASSERT_NE (whole, nullptr);
        EXPECT_EQ (whole->readEntireStreamAsString(), "0123456789abcdefghij");
        EXPECT_EQ (whole->getReadFailure()->errorNumber, 0);

        const auto stream = open (file);
        ASSERT_NE (stream, nullptr);
        const auto failure = stream->getReadFailure();
        char buffer[32] {};

        {
            // A bad sector at byte 8: the bytes before it, then the failure, kept.
            brolk::test::FailingReads failing (file, 8);
            EXPECT_EQ (stream->read (buffer, 12), 8);
            EXPECT_EQ (juce::String (buffer, 8), "01234567");
            EXPECT_EQ (failure->errorNumber, EIO);
            EXPECT_TRUE (stream->isExhausted());
        }

        // The drive answers again: a reader that seeks back is given nothing, so that nothing
        // read after the failure is joined to what was read before it, and each read fails as
        // the system's would.
        EXPECT_FALSE (stream->setPosition (0));
        errno = 0;
        EXPECT_EQ (stream->read (buffer, 4), 0);
        EXPECT_EQ (errno, EIO);
        EXPECT_TRUE (stream->isExhausted());
        EXPECT_EQ (failure->errorNumber, EIO);
    }
}

TEST (FileChecks, AnOpenedRegularFileIsReadWithoutNonBlockingMode)
{
    ScopedDataRoot root;
    const auto file = ScopedDataRoot::writeText (root.commonFolder().getChildFile ("opened.txt"), "content");

    // O_NONBLOCK only keeps the open from waiting in a FIFO; once the descriptor is known to be a
    // regular file, a file system that honours it would answer a read with EAGAIN.
    for (const auto& open : openers (root.commonFolder()))
    {
        const auto stream = open (file);
        ASSERT_NE (stream, nullptr);
        const auto flags = openFlagsOf (file);
        ASSERT_EQ (flags.size(), 1u) << "one descriptor leads to the file";
        EXPECT_EQ (flags.front() & O_NONBLOCK, 0) << "flags " << flags.front();
        EXPECT_EQ (stream->readEntireStreamAsString(), "content");
    }
}

TEST (FileChecks, AFileLargerThanTheLimitIsNotRead)
{
    ScopedDataRoot root;
    const auto file = ScopedDataRoot::writeText (root.commonFolder().getChildFile ("sized.txt"), "0123456789");

    EXPECT_TRUE (VDQ::readRegularFile (file, 10).has_value());
    EXPECT_FALSE (VDQ::readRegularFile (file, 9).has_value());
}

TEST (FileChecks, ContainmentIsDecidedWithEveryLinkResolved)
{
    ScopedDataRoot root;
    const auto shared = root.commonFolder().getChildFile ("shared");
    const auto elsewhere = root.commonFolder().getChildFile ("elsewhere");
    ASSERT_TRUE (shared.createDirectory() && elsewhere.createDirectory());
    makeLink (shared.getChildFile ("out"), elsewhere);
    makeLink (shared.getChildFile ("in"), shared.getChildFile ("real"));
    ASSERT_TRUE (shared.getChildFile ("real").createDirectory());

    EXPECT_TRUE (VDQ::resolvesInside (shared.getChildFile ("real/x"), shared));
    EXPECT_TRUE (VDQ::resolvesInside (shared.getChildFile ("in/x"), shared));
    EXPECT_TRUE (VDQ::resolvesInside (shared.getChildFile ("not-yet/x"), shared));
    EXPECT_FALSE (VDQ::resolvesInside (shared.getChildFile ("out/x"), shared));
    EXPECT_FALSE (VDQ::resolvesInside (shared.getChildFile ("out"), shared));

    // The folder itself may be a link: what lies below it is measured against its target.
    const auto linkedFolder = makeLink (root.commonFolder().getChildFile ("alias"), shared);
    EXPECT_TRUE (VDQ::resolvesInside (linkedFolder.getChildFile ("real/x"), linkedFolder));
    EXPECT_FALSE (VDQ::resolvesInside (linkedFolder.getChildFile ("out/x"), linkedFolder));

    // A dangling link leads where its target will be; a loop of links leads nowhere.
    makeLink (shared.getChildFile ("gone"), elsewhere.getChildFile ("later"));
    makeLink (shared.getChildFile ("soon"), shared.getChildFile ("real/later"));
    makeLink (shared.getChildFile ("loop"), shared.getChildFile ("loop"));
    EXPECT_FALSE (VDQ::resolvesInside (shared.getChildFile ("gone"), shared));
    EXPECT_FALSE (VDQ::resolvesInside (shared.getChildFile ("gone/x"), shared));
    EXPECT_TRUE (VDQ::resolvesInside (shared.getChildFile ("soon"), shared));
    EXPECT_EQ (VDQ::resolvedFile (shared.getChildFile ("soon")), VDQ::resolvedFile (shared).getChildFile ("real/later"));
    EXPECT_FALSE (VDQ::resolvesInside (shared.getChildFile ("loop/x"), shared));
    EXPECT_EQ (VDQ::resolvedFile (shared.getChildFile ("loop/x")), juce::File());
}

TEST (FileChecks, AFileConfinedToAFolderIsOpenedOnlyWhereItsLinksStayInside)
{
    ScopedDataRoot root;
    const auto shared = root.commonFolder().getChildFile ("shared");
    const auto elsewhere = root.commonFolder().getChildFile ("elsewhere");
    const auto real = ScopedDataRoot::writeText (shared.getChildFile ("real.txt"), "content");
    const auto theirs = ScopedDataRoot::writeText (elsewhere.getChildFile ("theirs.txt"), "secret");

    const std::pair<juce::File, const char*> cases[] {
        { real, "content" },
        { makeLink (shared.getChildFile ("alias.txt"), real), "content" },
        { makeLink (shared.getChildFile ("out.txt"), theirs), nullptr },
        { makeLink (shared.getChildFile ("out"), elsewhere).getChildFile ("theirs.txt"), nullptr },
        { makeLink (shared.getChildFile ("gone.txt"), elsewhere.getChildFile ("later.txt")), nullptr },
        { makeLink (shared.getChildFile ("loop"), shared.getChildFile ("loop")).getChildFile ("x.txt"), nullptr },
        { makeFifo (shared.getChildFile ("fifo.txt")), nullptr },
    };

    for (const auto& [file, content] : cases)
    {
        std::unique_ptr<juce::InputStream> stream;
        EXPECT_TRUE (returnsInTime ([&, f = file] { stream = VDQ::openRegularFileInside (f, shared); }, file)) << file.getFullPathName();
        ASSERT_EQ (stream != nullptr, content != nullptr) << file.getFullPathName();

        if (stream != nullptr)
        {
            EXPECT_EQ (stream->readEntireStreamAsString(), content);
        }
    }

    // The dangling link's target appears: it still lies outside.
    ScopedDataRoot::writeText (elsewhere.getChildFile ("later.txt"), "secret");
    EXPECT_EQ (VDQ::openRegularFileInside (shared.getChildFile ("gone.txt"), shared), nullptr);
}

TEST (FileChecks, ACopyGoesOnlyToAFreeNameAndNeverThroughALink)
{
    ScopedDataRoot root;
    const auto folder = root.commonFolder();
    const auto source = ScopedDataRoot::writeText (folder.getChildFile ("source.wav"), "sample bytes");
    const auto victim = ScopedDataRoot::writeText (folder.getChildFile ("victim.txt"), "precious");

    const auto planted = makeLink (folder.getChildFile ("User/planted.wav"), victim);
    const auto dangling = makeLink (folder.getChildFile ("User/dangling.wav"), folder.getChildFile ("created-by-the-copy.txt"));
    const auto taken = ScopedDataRoot::writeText (folder.getChildFile ("User/taken.wav"), "someone else's");

    EXPECT_FALSE (VDQ::copyToNewFile (source, planted));
    EXPECT_FALSE (VDQ::copyToNewFile (source, dangling));
    EXPECT_FALSE (VDQ::copyToNewFile (source, taken));
    EXPECT_EQ (victim.loadFileAsString(), "precious");
    EXPECT_FALSE (folder.getChildFile ("created-by-the-copy.txt").exists());
    EXPECT_EQ (taken.loadFileAsString(), "someone else's");

    const auto fresh = folder.getChildFile ("User/fresh.wav");
    EXPECT_TRUE (VDQ::copyToNewFile (source, fresh));
    EXPECT_TRUE (fresh.hasIdenticalContentTo (source));
}

TEST (FileChecks, AMoveGoesOnlyToAFreeNameAndNeverReplacesAnything)
{
    ScopedDataRoot root;
    const auto folder = root.commonFolder();
    const auto victim = ScopedDataRoot::writeText (folder.getChildFile ("victim.txt"), "precious");
    const auto file = ScopedDataRoot::writeText (folder.getChildFile ("User/.staged/sample.wav"), "sample bytes");

    const auto planted = makeLink (folder.getChildFile ("User/planted.wav"), victim);
    const auto dangling = makeLink (folder.getChildFile ("User/dangling.wav"), folder.getChildFile ("created-by-the-move.txt"));
    const auto taken = ScopedDataRoot::writeText (folder.getChildFile ("User/taken.wav"), "someone else's");

    for (const auto& target : { planted, dangling, taken })
        EXPECT_FALSE (VDQ::moveToNewName (file, target)) << target.getFileName();

    EXPECT_EQ (victim.loadFileAsString(), "precious");
    EXPECT_FALSE (folder.getChildFile ("created-by-the-move.txt").exists());
    EXPECT_EQ (taken.loadFileAsString(), "someone else's");
    EXPECT_EQ (file.loadFileAsString(), "sample bytes") << "left where it was";

    const auto fresh = folder.getChildFile ("User/fresh.wav");
    EXPECT_TRUE (VDQ::moveToNewName (file, fresh));
    EXPECT_EQ (fresh.loadFileAsString(), "sample bytes");
    EXPECT_FALSE (file.exists()) << "gone from its old name";
}

//==============================================================================
// Some network and FUSE file systems have neither a rename that refuses to replace nor hard
// links. There a move still never replaces a file, also when two imports publish under one
// name at the same moment: each file ends either at the name or where it was.

namespace
{
/** Both movers reach the fallback before either goes on, as two imports at the same moment
    would; whatever a mover does after it races the other's. */
std::atomic<int> moversAtTheFallback { 0 };

const VDQ::NamingCalls withoutRenameNoReplaceAndHardLinks {
    [] (const char*, const char*) {
        errno = EINVAL;
        return -1;
    },
    [] (const char*, const char*) {
        moversAtTheFallback.fetch_add (1);

        // A watchdog, not a measure: a mover that never comes lets the other go on.
        for (int spins = 0; moversAtTheFallback.load() % 2 != 0 && spins < 100000000; ++spins)
            std::this_thread::yield();

        errno = EPERM;
        return -1;
    }
};
} // namespace

TEST (FileChecks, WithoutRenameNoReplaceAndHardLinksAMoveStillNeverReplacesAFile)
{
    ScopedDataRoot root;
    const auto user = root.commonFolder().getChildFile ("User");
    const auto taken = ScopedDataRoot::writeText (user.getChildFile ("taken.wav"), "someone else's");
    const auto file = ScopedDataRoot::writeText (user.getChildFile (".staged/sample.wav"), "sample bytes");
    const auto withoutTheCalls = [] (const juce::File& from, const juce::File& to) {
        moversAtTheFallback = 1; // alone: no other mover to wait for
        return VDQ::moveToNewName (from, to, withoutRenameNoReplaceAndHardLinks);
    };

    EXPECT_FALSE (withoutTheCalls (file, taken));
    EXPECT_EQ (taken.loadFileAsString(), "someone else's");
    EXPECT_EQ (file.loadFileAsString(), "sample bytes") << "left where it was";

    const auto fresh = user.getChildFile ("fresh.wav");
    EXPECT_TRUE (withoutTheCalls (file, fresh));
    EXPECT_EQ (fresh.loadFileAsString(), "sample bytes");
    EXPECT_FALSE (file.exists()) << "gone from its old name";

    // Two imports publish different files under one name at once, round after round.
    for (int round = 0; round < 50; ++round)
    {
        const auto name = user.getChildFile ("round " + juce::String (round) + ".wav");
        const auto first = ScopedDataRoot::writeText (user.getChildFile (".first/sample.wav"), "first import " + juce::String (round));
        const auto second = ScopedDataRoot::writeText (user.getChildFile (".second/sample.wav"), "second import " + juce::String (round));
        moversAtTheFallback = 0;

        auto other = std::async (std::launch::async, [&] { return VDQ::moveToNewName (second, name, withoutRenameNoReplaceAndHardLinks); });
        const auto firstMoved = VDQ::moveToNewName (first, name, withoutRenameNoReplaceAndHardLinks);
        const auto secondMoved = other.get();

        EXPECT_NE (firstMoved, secondMoved) << "round " << round << ": one of them has the name, the other is told";

        // Each import's file is at the name or where it was: none is lost.
        for (const auto& [moved, staged, content] : { std::tuple { firstMoved, first, "first import " }, std::tuple { secondMoved, second, "second import " } })
            EXPECT_EQ ((moved ? name : staged).loadFileAsString(), content + juce::String (round)) << "round " << round;

        first.deleteFile();
        second.deleteFile();
    }
}

TEST (FileChecks, APrivateFolderIsNewEachTimeAndOnlyItsOwnersToEnter)
{
    ScopedDataRoot root;
    const auto shared = root.commonFolder().getChildFile ("User");
    ASSERT_TRUE (shared.createDirectory());

    const auto first = VDQ::createPrivateFolder (shared, ".import-");
    const auto second = VDQ::createPrivateFolder (shared, ".import-");

    ASSERT_TRUE (first.isDirectory());
    ASSERT_TRUE (second.isDirectory());
    EXPECT_NE (first, second);
    EXPECT_EQ (first.getParentDirectory(), shared);
    EXPECT_TRUE (first.getFileName().startsWith (".import-"));

    struct stat status
    {};
    ASSERT_EQ (::stat (first.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_EQ (status.st_mode & 0777, 0700u);

    // Nothing can be made where there is no folder to make it in.
    EXPECT_EQ (VDQ::createPrivateFolder (shared.getChildFile ("missing"), ".import-"), juce::File());
}

//==============================================================================
// An import cut short by a crash or a kill leaves its private folder, with a whole copy of a
// sample, in the shared User folder. This user's folders in which nothing has changed for
// long go; a folder that an import running now may still use stays, and so does whatever is
// another user's or lies behind a link.

namespace
{
/** Sets a file's, folder's or link's own modification time back by that many minutes. */
void ageBy (const juce::File& file, int minutes)
{
    struct timespec times[2] {};
    times[0].tv_sec = times[1].tv_sec = ::time (nullptr) - minutes * 60;
    EXPECT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, AT_SYMLINK_NOFOLLOW), 0) << file.getFullPathName();
}

/** What lies in the User folder for a row; the paths that must be gone, and those that must
    stay, once the stale folders are removed. */
struct Leftovers
{
    juce::StringArray gone, kept;
};

struct LeftImport
{
    const char* name;
    std::function<Leftovers (const juce::File& user, const juce::File& elsewhere)> plant;
    bool needsRoot = false; // to give a folder to another user
};

void PrintTo (const LeftImport& row, std::ostream* out)
{
    *out << row.name;
}

/** A private folder as an import makes it, holding its copy, aged as the row says. */
juce::File importFolder (const juce::File& user, const char* name, int folderAge, int copyAge)
{
    const auto folder = user.getChildFile (name);
    EXPECT_EQ (::mkdir (folder.getFullPathName().toRawUTF8(), 0700), 0);
    ageBy (ScopedDataRoot::writeText (folder.getChildFile ("Kick.wav"), "a whole copy"), copyAge);
    ageBy (folder, folderAge);
    return folder;
}

constexpr int stale = 60, fresh = 0; // minutes since anything changed

// clang-format off
const LeftImport leftImports[] {
    { "AStaleImportsFolderGoes", [] (const juce::File& user, const juce::File&) {
          return Leftovers { { importFolder (user, ".import-aaaaaa", stale, stale).getFullPathName() }, {} }; } },
    { "AFreshImportsFolderStays", [] (const juce::File& user, const juce::File&) {
          return Leftovers { {}, { importFolder (user, ".import-bbbbbb", fresh, fresh).getChildFile ("Kick.wav").getFullPathName() } }; } },
    { "AnOldFolderWhoseCopyIsBeingWrittenStays", [] (const juce::File& user, const juce::File&) {
          return Leftovers { {}, { importFolder (user, ".import-cccccc", stale, fresh).getChildFile ("Kick.wav").getFullPathName() } }; } },
    { "AnEmptyStaleFolderGoes", [] (const juce::File& user, const juce::File&) {
          const auto folder = user.getChildFile (".import-dddddd");
          EXPECT_EQ (::mkdir (folder.getFullPathName().toRawUTF8(), 0700), 0);
          ageBy (folder, stale);
          return Leftovers { { folder.getFullPathName() }, {} }; } },
    { "AStaleFolderOfAnotherNameStays", [] (const juce::File& user, const juce::File&) {
          return Leftovers { {}, { importFolder (user, ".export-eeeeee", stale, stale).getChildFile ("Kick.wav").getFullPathName() } }; } },
    { "ALinkToAStaleFolderIsNotFollowed", [] (const juce::File& user, const juce::File& elsewhere) {
          const auto target = importFolder (elsewhere, ".import-ffffff", stale, stale);
          const auto link = makeLink (user.getChildFile (".import-gggggg"), target);
          ageBy (link, stale);
          return Leftovers { {}, { link.getFullPathName(), target.getChildFile ("Kick.wav").getFullPathName() } }; } },
    { "ALinkInsideAStaleFolderGoesAndItsTargetStays", [] (const juce::File& user, const juce::File& elsewhere) {
          const auto victim = ScopedDataRoot::writeText (elsewhere.getChildFile ("precious.wav"), "precious");
          const auto folder = user.getChildFile (".import-hhhhhh");
          EXPECT_EQ (::mkdir (folder.getFullPathName().toRawUTF8(), 0700), 0);
          ageBy (makeLink (folder.getChildFile ("Kick.wav"), victim), stale);
          ageBy (victim, stale);
          ageBy (folder, stale);
          return Leftovers { { folder.getFullPathName() }, { victim.getFullPathName() } }; } },
    { "AStaleFolderHoldingAFolderStays", [] (const juce::File& user, const juce::File&) {
          const auto folder = importFolder (user, ".import-iiiiii", stale, stale);
          const auto inner = folder.getChildFile ("inner");
          EXPECT_TRUE (inner.createDirectory());
          ageBy (inner, stale);
          ageBy (folder, stale);
          return Leftovers { {}, { inner.getFullPathName() } }; } },
    { "AnotherUsersStaleFolderStays", [] (const juce::File& user, const juce::File&) {
          const auto folder = importFolder (user, ".import-jjjjjj", stale, stale);
          EXPECT_EQ (::chown (folder.getChildFile ("Kick.wav").getFullPathName().toRawUTF8(), 65534, 65534), 0);
          EXPECT_EQ (::chown (folder.getFullPathName().toRawUTF8(), 65534, 65534), 0);
          ageBy (folder, stale);
          return Leftovers { {}, { folder.getChildFile ("Kick.wav").getFullPathName() } }; },
      true },
};
// clang-format on

class LeftImports : public ::testing::TestWithParam<LeftImport>
{};
} // namespace

TEST_P (LeftImports, OnlyThisUsersStaleImportFoldersAreRemoved)
{
    if (GetParam().needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";

    ScopedDataRoot root;
    const auto user = root.commonFolder().getChildFile ("User");
    const auto elsewhere = root.commonFolder().getChildFile ("elsewhere");
    ASSERT_TRUE (user.createDirectory());
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto neighbour = ScopedDataRoot::writeText (user.getChildFile ("Kick.wav"), "a published sample");

    const auto left = GetParam().plant (user, elsewhere);

    VDQ::removeStalePrivateFolders (user, ".import-", juce::RelativeTime::minutes (10));

    for (const auto& path : left.gone)
        EXPECT_FALSE (VDQ::existsOrIsALink (juce::File (path))) << path << " is left behind";

    for (const auto& path : left.kept)
        EXPECT_TRUE (VDQ::existsOrIsALink (juce::File (path))) << path << " was removed";

    EXPECT_EQ (neighbour.loadFileAsString(), "a published sample");
}

INSTANTIATE_TEST_SUITE_P (Table, LeftImports, ::testing::ValuesIn (leftImports), brolk::test::RowName());
