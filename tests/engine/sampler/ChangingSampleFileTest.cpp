// A sample file that is cut while it is read: a sample editor rewriting it in place, a sync
// tool, another user's file in the shared User folder. The file was opened once and is read
// through what was opened; the reading ends where the file now ends, in every format's reader.
// JUCE's FLAC reader asks its stream for more until the stream says it is exhausted, so a
// stream that kept the length it had at the open held the reader (and the host's restore,
// which holds the state lock) for ever.

#include "SampleFixtures.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "engine/sampler/SampleFile.h"
#include "framework/core/VDQFileChecks.h"
#include "framework/core/VDQStateChunk.h"
#include "support/Deadline.h"
#include "support/FactoryDataRoot.h"
#include "support/TestMaterial.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace brolk::test;

namespace
{
struct CutFileCase
{
    const char* name;
    const char* fileName;
    std::function<std::unique_ptr<juce::AudioFormat>()> format;
    float tolerance; // of the level before the cut, for the lossy format
};

constexpr double rate = 44100.0;
constexpr double seconds = 8.0;
constexpr int oneSecond = 1000;

class CutSampleFiles : public ::testing::TestWithParam<CutFileCase>
{};
} // namespace

TEST_P (CutSampleFiles, AReaderOfAFileCutAfterItWasMadeReturnsWhatTheFileStillHolds)
{
    const auto& c = GetParam();
    const auto loop = stereoLoop (rate, seconds);
    const auto frames = loop.getNumSamples();

    const auto format = c.format();
    const auto file = writeInFormat (*format, c.fileName, loop, rate);
    ASSERT_NE (file, juce::File());

    // What a reader made over the opened file reads after the file was cut to a quarter.
    const auto readTheCutFile = [&] {
        const std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (VDQ::openRegularFile (file).release(), true));
        EXPECT_NE (reader, nullptr);
        EXPECT_EQ (::truncate (file.getFullPathName().toRawUTF8(), file.getSize() / 4), 0);

        juce::AudioBuffer<float> read (2, frames);
        read.clear();

        if (reader != nullptr)
            reader->read (&read, 0, frames, 0, true, true);

        return read;
    };

    ASSERT_TRUE (finishesWithin (oneSecond, [&] { readTheCutFile(); })) << "the read would hang this process too";

    const auto read = readTheCutFile();
    ASSERT_TRUE (allFinite (read));

    // The first second was in the quarter that is left; the last is gone and reads as silence.
    const auto second = (int) rate;
    EXPECT_NEAR (rms (read, 0, 0, second), rms (loop, 0, 0, second), c.tolerance);
    EXPECT_NEAR (rms (read, 1, 0, second), rms (loop, 1, 0, second), c.tolerance);
    EXPECT_EQ (read.getMagnitude (frames - second, second), 0.0f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, CutSampleFiles, ::testing::Values (
    CutFileCase { "Wav",  "cut.wav",  [] { return std::make_unique<juce::WavAudioFormat>(); },       0.001f },
    CutFileCase { "Aiff", "cut.aiff", [] { return std::make_unique<juce::AiffAudioFormat>(); },      0.001f },
    CutFileCase { "Flac", "cut.flac", [] { return std::make_unique<juce::FlacAudioFormat>(); },      0.001f },
    CutFileCase { "Ogg",  "cut.ogg",  [] { return std::make_unique<juce::OggVorbisAudioFormat>(); }, 0.02f }),
    RowName());
// clang-format on

//==============================================================================
namespace
{
/**
    Another program that cuts the file to a tenth as soon as anything reads it (the kernel's
    inotify tells it of the first read), as a sample editor that rewrites the file in place
    does while a project is restored. It waits a few seconds at most.
*/
class CutOnFirstRead
{
public:
    explicit CutOnFirstRead (const juce::File& file)
        : path (file.getFullPathName()), keptBytes (file.getSize() / 10), notifications (::inotify_init1 (IN_CLOEXEC))
    {
        if (notifications >= 0 && ::inotify_add_watch (notifications, path.toRawUTF8(), IN_ACCESS) >= 0)
            thread = std::thread ([this] { cutOnceRead(); });
    }

    ~CutOnFirstRead()
    {
        if (thread.joinable())
            thread.join();

        if (notifications >= 0)
            ::close (notifications);
    }

    /** Waits for the cut, or for the watcher to give up; whether the file was cut. */
    bool hasCut()
    {
        if (thread.joinable())
            thread.join();

        return cut;
    }

private:
    void cutOnceRead()
    {
        pollfd watched { notifications, POLLIN, 0 };

        if (::poll (&watched, 1, 5000) == 1)
            cut = ::truncate (path.toRawUTF8(), keptBytes) == 0;
    }

    const juce::String path;
    const off_t keptBytes;
    const int notifications;
    std::atomic<bool> cut { false };
    std::thread thread;
};

/** The host's state of a project whose sample is the file: the factory preset's, naming it. */
juce::MemoryBlock projectNaming (const FactoryDataRoot& root, const juce::File& file)
{
    auto xml = juce::XmlDocument::parse (root.factoryPreset());
    juce::MemoryBlock chunk;

    if (xml != nullptr)
    {
        xml->getChildByAttribute ("id", "additional_data")->setAttribute ("SAMPLE_PATH_TAG", file.getFullPathName());
        VDQ::StateChunk::write (*xml, chunk);
    }

    return chunk;
}
} // namespace

TEST (CutSampleFiles, ARestoreWhoseFlacIsCutWhileItIsReadReturns)
{
    FactoryDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    // A minute of the loop, long enough that the restore is still reading when the file is cut.
    juce::FlacAudioFormat flac;
    const auto loop = stereoLoop (48000.0, 60.0);
    const auto file = root.userSamples().getChildFile ("Rewritten.flac");
    const auto writeTheFile = [&] {
        const auto written = writeInFormat (flac, "rewritten.flac", loop, 48000.0);
        return root.userSamples().createDirectory() && written != juce::File() && written.moveFileTo (file);
    };
    const auto project = projectNaming (root, file);
    ASSERT_GT (project.getSize(), 0u);

    const auto restoreWhileTheFileIsCut = [&] {
        CutOnFirstRead cutter (file);
        processor.setStateInformation (project.getData(), (int) project.getSize());
        return cutter.hasCut();
    };

    // The watchdog's run cuts a file of its own, in a data folder of its own.
    ASSERT_TRUE (writeTheFile());
    ASSERT_TRUE (finishesWithin (5 * oneSecond, [&] { restoreWhileTheFileIsCut(); })) << "the restore would hang this process too";

    EXPECT_TRUE (restoreWhileTheFileIsCut()) << "the file was cut while the restore read it";

    // The instance goes on playing.
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlock (block, midi);
    EXPECT_TRUE (allFinite (block));
}

//==============================================================================
// A WAV or AIFF cut while it is read, after its chunks were walked: JUCE's readers fill what the
// file no longer holds with silence, and the sample played with a silent tail that the file never
// had. It is refused with its reason.

namespace
{
struct CutUncompressedFile
{
    const char* name;
    const char* fileName;
    std::function<std::unique_ptr<juce::AudioFormat>()> format;
};

class UncompressedSampleFilesCutWhileTheyAreRead : public ::testing::TestWithParam<CutUncompressedFile>
{};
} // namespace

TEST_P (UncompressedSampleFilesCutWhileTheyAreRead, AreRefusedNotPlayedWithASilentTail)
{
    const auto& c = GetParam();

    // A minute of the loop, long enough that the load is still reading when the file is cut.
    const auto format = c.format();
    const auto file = writeInFormat (*format, c.fileName, stereoLoop (48000.0, 60.0), 48000.0);
    ASSERT_NE (file, juce::File());

    CutOnFirstRead cutter (file);
    juce::String refusal;
    const auto read = halvorand::readSampleFile (file, 48000.0, refusal);
    ASSERT_TRUE (cutter.hasCut()) << "the file was cut while it was read";

    EXPECT_FALSE (read.has_value());
    EXPECT_EQ (refusal, "The sample file was cut short while it was read.");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, UncompressedSampleFilesCutWhileTheyAreRead, ::testing::Values (
    CutUncompressedFile { "Wav",  "cut while read.wav",  [] { return std::make_unique<juce::WavAudioFormat>(); } },
    CutUncompressedFile { "Aiff", "cut while read.aiff", [] { return std::make_unique<juce::AiffAudioFormat>(); } }),
    RowName());
// clang-format on
