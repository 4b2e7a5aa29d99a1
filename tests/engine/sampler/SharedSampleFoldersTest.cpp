// The User samples folder is writable by every local user. An import copies a file into it; the
// copy must never follow a link that someone planted there, never replace a file, and never
// copy out whatever a link inside the sample folders points at.

#include "SampleFixtures.h"
#include "engine/VornalisHalvorandAudioProcessor.h"

#include <gtest/gtest.h>

#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brolk::test;

namespace
{
juce::File makeLink (const juce::File& link, const juce::File& target)
{
    link.getParentDirectory().createDirectory();
    EXPECT_EQ (symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    return link;
}

class SharedSampleFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        samples.deleteRecursively();
        ASSERT_TRUE (user.createDirectory());
        ASSERT_TRUE (elsewhere.createDirectory());
    }

    void TearDown() override
    {
        samples.deleteRecursively();
        elsewhere.deleteRecursively();
    }

    static juce::String import (const juce::File& file)
    {
        return VornalisHalvorandAudioProcessor::importSampleToUserFolder (file.getFullPathName());
    }

    juce::File samples { VornalisHalvorandAudioProcessor::getSampleRootFolder() };
    juce::File user { samples.getChildFile ("User") };
    juce::File elsewhere { fixtureFolder().getChildFile ("victim-home") };
    juce::File source { writeFixture ("outside/kick.wav", dc (1, 100, 0.5f), 44100.0) };
};
} // namespace

TEST_F (SharedSampleFolders, AnImportDoesNotWriteThroughALinkPlantedUnderItsName)
{
    const auto theirs = elsewhere.getChildFile ("notes.txt");
    ASSERT_TRUE (theirs.replaceWithText ("precious"));
    makeLink (user.getChildFile ("kick.wav"), theirs);

    const auto imported = import (source);

    EXPECT_EQ (theirs.loadFileAsString(), "precious");
    ASSERT_TRUE (imported.isNotEmpty());
    EXPECT_NE (imported, user.getChildFile ("kick.wav").getFullPathName());
    EXPECT_EQ (juce::File (imported).getParentDirectory(), user);
    EXPECT_TRUE (juce::File (imported).hasIdenticalContentTo (source));
}

TEST_F (SharedSampleFolders, AnImportDoesNotCreateAFileWhereADanglingLinkPoints)
{
    const auto target = elsewhere.getChildFile ("created.wav");
    makeLink (user.getChildFile ("kick.wav"), target);

    const auto imported = import (source);

    EXPECT_FALSE (target.exists());
    EXPECT_EQ (juce::File (imported).getParentDirectory(), user);
}

TEST_F (SharedSampleFolders, AFileThatLinksOutOfTheSampleFoldersIsNeitherUsedNorCopied)
{
    const auto secret = elsewhere.getChildFile ("secret.wav");
    ASSERT_TRUE (source.copyFileTo (secret));
    const auto planted = makeLink (user.getChildFile ("Pack"), elsewhere);
    VornalisHalvorandAudioProcessor processor;

    // A file in the sample folders is taken where it is, and the loader refuses the link.
    for (const auto& file : { planted.getChildFile ("secret.wav"), makeLink (user.getChildFile ("alias.wav"), secret) })
    {
        EXPECT_EQ (import (file), file.getFullPathName());
        EXPECT_FALSE (processor.setSamplePath (import (file)));
        EXPECT_EQ (processor.getSampleRefusal(), "The sample leads out of its samples folder through a symbolic link.");
    }

    // Nothing was copied: the only file entry is the planted link itself.
    const auto entries = user.findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (entries[0].getFileName(), "alias.wav");
}

TEST_F (SharedSampleFolders, AFifoIsNotImported)
{
    const auto fifo = fixtureFolder().getChildFile ("outside/pipe.wav");
    fifo.deleteFile();
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    auto done = std::async (std::launch::async, [&fifo] { return import (fifo); });

    if (done.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
    {
        ::close (::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));
        FAIL() << "the import waited for a writer";
    }

    EXPECT_EQ (done.get(), "");
    fifo.deleteFile();
}
