// Two instances import the same file at the same moment: two tracks of one project, or two
// users of one machine sharing the User folder. Neither may load a copy that the other then
// removes, nor pick up one that is still being written; both end on one copy that stays, or,
// for a file that no loader takes, with nothing left in the User folder.

#include "engine/VornalisHalvorandAudioProcessor.h"
#include "support/FactoryDataRoot.h"
#include "support/TestMaterial.h"
#include "support/TestNames.h"
#include "support/TestSignals.h"
#include "support/UnreadableFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using brolk::test::FactoryDataRoot;

namespace
{
enum class Source
{
    sweep,        // plays at any rate
    notAudio,     // refused by every loader
    longAtLowRate // two minutes at 1 kHz: refused at 192 kHz (too much memory), plays at 22.05 kHz
};

struct TwoImports
{
    const char* name;
    Source source;
    double firstRate, secondRate;
    bool firstPlays, secondPlays;
};

void PrintTo (const TwoImports& row, std::ostream* out)
{
    *out << row.name;
}

juce::File writeSource (Source source, const juce::File& file)
{
    // clang-format off
    switch (source)
    {
        case Source::sweep:         brolk::test::writeWav (file, brolk::test::sweep (2, 88200, 60.0, 900.0, 44100.0), 44100.0, 16); break;
        case Source::notAudio:      brolk::test::ScopedDataRoot::writeText (file, juce::String::repeatedString ("not audio ", 20000)); break;
        case Source::longAtLowRate: brolk::test::writeWav (file, brolk::test::sine (1, 120000, 55.0, 1000.0, 0.5f), 1000.0, 16); break;
    }
    // clang-format on

    return file;
}

/** Every entry below the folder, hidden ones too. */
juce::StringArray entriesIn (const juce::File& folder)
{
    juce::StringArray entries;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        entries.add (entry.getFile().getRelativePathFrom (folder));

    entries.sort (false);
    return entries;
}

juce::String sampleTagOf (VornalisHalvorandAudioProcessor& processor)
{
    return processor.getAdditionalProperty ("SAMPLE_PATH_TAG").toString();
}

class TwoInstancesImportingOneFile : public ::testing::TestWithParam<TwoImports>
{};
} // namespace

TEST_P (TwoInstancesImportingOneFile, EndOnOneCopyThatStaysOrLeaveNothing)
{
    const auto& c = GetParam();
    FactoryDataRoot root;
    const auto user = root.userSamples();
    ASSERT_TRUE (user.createDirectory());

    VornalisHalvorandAudioProcessor first, second;
    first.prepareToPlay (c.firstRate, 512);
    second.prepareToPlay (c.secondRate, 512);
    const auto the808 = sampleTagOf (first);

    // Each round a new file, so that no round finds the copy of the one before; the two imports
    // start together, and each round they meet at another point of the other's work.
    for (int round = 0; round < 16; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        const auto source = writeSource (c.source, root.elsewhere().getChildFile ("Import " + juce::String (round) + ".wav"));
        const auto before = entriesIn (user);

        std::atomic<int> ready { 0 };
        std::optional<juce::String> firstRefusal, secondRefusal;

        const auto import = [&ready, &source] (VornalisHalvorandAudioProcessor& processor, std::optional<juce::String>& refusal) {
            ++ready;

            while (ready.load() < 2)
                std::this_thread::yield();

            refusal = processor.importSample (source.getFullPathName());
        };

        std::thread other ([&] { import (second, secondRefusal); });
        import (first, firstRefusal);
        other.join();

        EXPECT_EQ (! firstRefusal.has_value(), c.firstPlays) << firstRefusal.value_or ("");
        EXPECT_EQ (! secondRefusal.has_value(), c.secondPlays) << secondRefusal.value_or ("");

        juce::StringArray published;

        for (auto* processor : { &first, &second })
        {
            const auto plays = processor == &first ? c.firstPlays : c.secondPlays;

            if (! plays)
            {
                EXPECT_EQ (sampleTagOf (*processor), the808) << "a refused import is not recorded";
                continue;
            }

            const juce::File named (sampleTagOf (*processor));
            // The file that the instance loaded and its state names is there for good.
            EXPECT_EQ (named.getParentDirectory(), user) << named.getFullPathName();
            EXPECT_TRUE (named.existsAsFile()) << "the copy that plays has gone: " << named.getFullPathName();
            EXPECT_TRUE (named.hasIdenticalContentTo (source));
            EXPECT_TRUE (processor->getEngine().getSamplerEngine().getNamedSample().playing);
            EXPECT_EQ (processor->getEngine().getSamplerEngine().getSamplePath(), named.getFullPathName());
            published.addIfNotAlreadyThere (named.getFileName());
        }

        // One copy for both, and nothing else: no refused copy, nothing half made.
        auto expected = before;
        expected.addArray (published);
        expected.sort (false);

        EXPECT_LE (published.size(), 1) << published.joinIntoString (", ");
        EXPECT_EQ (entriesIn (user).joinIntoString (", "), expected.joinIntoString (", "));
    }

    // Both instances play the same sound from it.
    if (c.firstPlays && c.secondPlays)
    {
        EXPECT_TRUE (brolk::test::identical (first.getRenderedSample(), second.getRenderedSample()));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, TwoInstancesImportingOneFile, ::testing::Values (
    TwoImports { "ASweepBothPlay",                Source::sweep,         48000.0,  48000.0, true,  true },
    TwoImports { "NotAudioBothRefuse",            Source::notAudio,      48000.0,  48000.0, false, false },
    TwoImports { "TooLongForOneRateOnlyTheOther", Source::longAtLowRate, 192000.0, 22050.0, false, true }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
// An import cut short by a crash or a kill leaves its private folder in the User folder, with a
// whole copy of the sample in it. The first import into that folder removes such leftovers of
// this user's; a folder that another import may be using now stays.

namespace
{
/** A private folder as an import leaves it, holding its copy, in which nothing has changed for
    that many minutes. */
juce::File leftImportFolder (const juce::File& user, const juce::String& name, int minutes)
{
    const auto folder = user.getChildFile (name);
    EXPECT_EQ (::mkdir (folder.getFullPathName().toRawUTF8(), 0700), 0);
    const auto copy = writeSource (Source::sweep, folder.getChildFile ("Kick.wav"));

    struct timespec times[2] {};
    times[0].tv_sec = times[1].tv_sec = ::time (nullptr) - minutes * 60;

    for (const auto& file : { copy, folder })
        EXPECT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);

    return folder;
}
} // namespace

TEST (SampleImport, TheFirstImportRemovesWhatImportsCutShortLeftAndNothingThatMayBeInUse)
{
    FactoryDataRoot root;
    const auto user = root.userSamples();
    ASSERT_TRUE (user.createDirectory());

    const auto crashed = leftImportFolder (user, ".import-Crashd", 60);
    const auto running = leftImportFolder (user, ".import-Runnin", 0);

    VornalisHalvorandAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    const auto source = writeSource (Source::sweep, root.elsewhere().getChildFile ("Snare.wav"));
    EXPECT_EQ (processor.importSample (source.getFullPathName()), std::nullopt);

    EXPECT_FALSE (crashed.exists()) << "left behind for good";
    EXPECT_TRUE (running.getChildFile ("Kick.wav").existsAsFile()) << "another import's copy was removed while it may be in use";
    EXPECT_TRUE (user.getChildFile ("Snare.wav").hasIdenticalContentTo (source));
}

//==============================================================================
// A file chosen in the editor that this user may not read: one in the shared User folder is
// named as a missing one is (the editor shows it missing), one from elsewhere cannot be copied;
// either way the editor says that it cannot be read, not that it is no audio.

namespace
{
struct UnreadableChoice
{
    const char* name;
    bool inTheUserFolder;
};

class UnreadableChoices : public ::testing::TestWithParam<UnreadableChoice>
{};
} // namespace

TEST_P (UnreadableChoices, SayThatTheFileCannotBeRead)
{
    const auto& c = GetParam();
    FactoryDataRoot root;
    const auto user = root.userSamples();
    ASSERT_TRUE (user.createDirectory());

    VornalisHalvorandAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    const auto the808 = sampleTagOf (processor);

    const auto chosen = writeSource (Source::sweep, (c.inTheUserFolder ? user : root.elsewhere()).getChildFile ("Private.wav"));
    const auto before = entriesIn (user);
    brolk::test::UnreadableFile unreadable (chosen);

    if (! unreadable.isUnreadable())
        GTEST_SKIP() << brolk::test::UnreadableFile::whyReadable;

    EXPECT_EQ (processor.importSample (chosen.getFullPathName()), std::optional<juce::String> ("The sample file cannot be read: permission denied."));
    // The one in the User folder shows as missing; for the other, the 808 is still what plays.
    EXPECT_EQ (sampleTagOf (processor), c.inTheUserFolder ? chosen.getFullPathName() : the808);
    EXPECT_EQ (processor.getEngine().getSamplerEngine().getNamedSample().playing, ! c.inTheUserFolder);
    EXPECT_EQ (entriesIn (user).joinIntoString (", "), before.joinIntoString (", ")) << "nothing copied, nothing left";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, UnreadableChoices, ::testing::Values (
    UnreadableChoice { "InTheUserFolder", true },
    UnreadableChoice { "FromElsewhere",   false }),
    brolk::test::RowName());
// clang-format on
