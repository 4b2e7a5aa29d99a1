// A project that names a sample of many channels, restored through the built module. JUCE
// 7.0.5's WAV and AIFF readers read the data in pieces of 5760 bytes, each a whole number of
// frames: a wider frame fits none, and the read goes round without advancing, for good, on the
// host's thread and holding the state lock. Such a file is refused before any sample is read,
// and the sample before it plays on; files of one to four channels play.

#include "support/CodecSampleFiles.h"
#include "support/Deadline.h"
#include "support/RawSampleFiles.h"
#include "support/TestNames.h"
#include "tools/vst3host/Vst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
const juce::File bundle = juce::File (BROLK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();

// The factory content is installed into the test's data folder by HostTest.cpp's environment.
juce::File samplesFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("VDQ_DATA_ROOT", {}))
        .getChildFile ("common/Vornalis/Vornalis Brolk/Samples");
}

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int oneSecond = 1000;

/** The product's own state inside the host's: JUCE's VST3 host keeps the component's state,
    in base 64, in an XML element of its own, and the module's wrapper follows the product's
    chunk (JUCE's binary XML) with private data of its own. */
class ProductState
{
public:
    explicit ProductState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        host = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;

        if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText()) || chunk.getSize() < 9)
            return;

        product = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        chunk.removeSection (0, 8 + (size_t) juce::ByteOrder::littleEndianInt (chunk.begin() + 4) + 1);
    }

    /** The additional data, where the product keeps the sample's path; null when there is none. */
    juce::XmlElement* additionalData()
    {
        return product != nullptr ? product->getChildByAttribute ("id", "additional_data") : nullptr;
    }

    /** The host's state with the product's state as it is now. */
    juce::MemoryBlock toHostState()
    {
        juce::MemoryBlock replaced;
        juce::AudioProcessor::copyXmlToBinary (*product, replaced);
        replaced.append (chunk.getData(), chunk.getSize());

        auto* component = host->getChildByName ("IComponent");
        component->deleteAllTextElements();
        component->addTextElement (replaced.toBase64Encoding());

        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (*host, state);
        return state;
    }

private:
    std::unique_ptr<juce::XmlElement> host, product;
    juce::MemoryBlock chunk; // what the module's wrapper keeps after the product's state
};

juce::String samplePathIn (juce::AudioPluginInstance& instance)
{
    ProductState state (instance);
    return state.additionalData() != nullptr ? state.additionalData()->getStringAttribute ("SAMPLE_PATH_TAG") : juce::String();
}

/** The pitch that middle C plays at: the 808's C2 (after its pitch drop), or an octave above
    when the 808 an octave up is loaded (it is half as long). */
double middleCHertz (juce::AudioPluginInstance& instance, bool octaveUp)
{
    const auto from = octaveUp ? 0.3 : 0.5, to = octaveUp ? 0.7 : 1.3;
    const auto played = brolk::host::playNote (instance, 60, rate, blockSize, to + 0.1, to + 0.05);

    if (! played.finite || played.peak < 0.1f)
        return 0.0;

    return brolk::host::measureFrequency (played.audio.getReadPointer (0, (int) (from * rate)), (int) ((to - from) * rate), rate);
}

double centsBetween (double hertz, double reference)
{
    return hertz > 0.0 ? 1200.0 * std::log2 (hertz / reference) : 1200.0;
}

/** Writes a case's file, the 808 (the file given) declared at twice its rate, in a folder. */
using SampleFileWriter = std::function<juce::File (const juce::File& the808, const juce::File& folder)>;

/** A project that names the file that write leaves in the User samples folder is restored
    within a second, in an address space of 1 GiB more than the host took (a reader that
    allocated what a chunk merely claims ends the process there): the file plays an octave
    above the 808 and the state names it, or it is refused (refusal not empty) and the 808 plays
    on, named by the state. */
void expectARestoreToPlayOrRefuse (const SampleFileWriter& write, const char* refusal)
{
    constexpr double c2 = 65.406391325149658;
    constexpr long long oneGibibyte = 1LL << 30;
    const auto plays = juce::String (refusal).isEmpty();

    juce::String error;
    auto instance = brolk::host::loadBundle (bundle, rate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    const auto the808 = samplePathIn (*instance);
    ASSERT_TRUE (the808.endsWith (".wav")) << the808;

    const auto file = write (samplesFolder().getChildFile ("Factory").getChildFile (the808), samplesFolder().getChildFile ("User"));
    ASSERT_TRUE (file.existsAsFile());

    // A project saved where the file is named: the instance's state with the file's path.
    ProductState project (*instance);
    ASSERT_NE (project.additionalData(), nullptr);
    project.additionalData()->setAttribute ("SAMPLE_PATH_TAG", file.getFullPathName());
    const auto state = project.toHostState();

    ASSERT_TRUE (brolk::test::finishesWithin (oneSecond, [&] {
        brolk::test::limitAddressSpace (oneGibibyte);
        instance->setStateInformation (state.getData(), (int) state.getSize());
    })) << "the restore would hang or end this process too";

    instance->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (samplePathIn (*instance), plays ? file.getFullPathName() : the808) << "the state names the sample that plays";
    EXPECT_LT (std::abs (centsBetween (middleCHertz (*instance, plays), plays ? 2.0 * c2 : c2)), 1.0)
        << (plays ? "the file plays, an octave above the 808" : "the 808 plays on");
}

class Vst3SampleChannels : public ::testing::TestWithParam<brolk::test::ChannelCountCase>
{};
} // namespace

TEST_P (Vst3SampleChannels, ARestoredProjectPlaysItsSampleOrRefusesItWithinASecond)
{
    const auto& c = GetParam();
    expectARestoreToPlayOrRefuse ([&c] (const juce::File& the808, const juce::File& folder) { return brolk::test::writeChannelCountFile (c, the808, folder); },
                                  c.refusal);
}

INSTANTIATE_TEST_SUITE_P (Table, Vst3SampleChannels, ::testing::ValuesIn (brolk::test::channelCountCases()), brolk::test::RowName());

//==============================================================================
// A project that names a file whose chunks JUCE 7.0.5's readers parse while they are made,
// before anything checks the file's shape: a list of cue labels that runs past the end of the
// file was walked for good without advancing (the host hung, holding the state lock), an
// instrument chunk that claims 4 GB was allocated at that size (where the host could not have
// it, it died), an XML description with a self-referencing entity overflowed the stack. Each
// restore returns within a second in an address space of 1 GiB more than the host took, and
// the file plays, or is refused and the sample before it plays on.

namespace
{
class Vst3SampleChunks : public ::testing::TestWithParam<brolk::test::ChunkCase>
{};
} // namespace

TEST_P (Vst3SampleChunks, ARestoredProjectPlaysItsSampleOrRefusesItWithinASecondAndItsOwnSize)
{
    const auto& c = GetParam();
    expectARestoreToPlayOrRefuse ([&c] (const juce::File& the808, const juce::File& folder) { return brolk::test::writeChunkCaseFile (c, the808, folder); },
                                  c.refusal);
}

INSTANTIATE_TEST_SUITE_P (Table, Vst3SampleChunks, ::testing::ValuesIn (brolk::test::chunkCases()), brolk::test::RowName());

//==============================================================================
// A project restored while another program appends the start of a list of cue labels to its
// sample, as a sync tool resuming an interrupted copy in place does (or another local user's
// script in the shared User folder, told by inotify that the file is read). The sample's copy had
// stopped right after its audio and some padding, so it plays with the list or without; but the
// restore walked its chunks without the list, and JUCE 7.0.5's WAV reader then met the list and
// walked it for good, on the host's thread and holding the state lock. The reader reads only
// what the walk saw: the restore returns, and the sample plays.

namespace
{
/** Appends the bytes given to the file as soon as anything reads it (the kernel's inotify
    tells of the first read). It waits a few seconds at most. */
class AppendOnFirstRead
{
public:
    AppendOnFirstRead (const juce::File& file, juce::MemoryBlock bytes)
        : path (file.getFullPathName()), tail (std::move (bytes)), notifications (::inotify_init1 (IN_CLOEXEC))
    {
        if (notifications >= 0 && ::inotify_add_watch (notifications, path.toRawUTF8(), IN_ACCESS) >= 0)
            thread = std::thread ([this] { appendOnceRead(); });
    }

    ~AppendOnFirstRead()
    {
        if (thread.joinable())
            thread.join();

        if (notifications >= 0)
            ::close (notifications);
    }

    /** Waits for the append, or for the watcher to give up; whether the bytes were appended. */
    bool hasAppended()
    {
        if (thread.joinable())
            thread.join();

        return appended;
    }

private:
    void appendOnceRead()
    {
        pollfd watched { notifications, POLLIN, 0 };

        if (::poll (&watched, 1, 5000) != 1)
            return;

        if (const auto descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_APPEND | O_CLOEXEC); descriptor >= 0)
        {
            appended = ::write (descriptor, tail.getData(), tail.getSize()) == (ssize_t) tail.getSize();
            ::close (descriptor);
        }
    }

    const juce::String path;
    const juce::MemoryBlock tail;
    const int notifications;
    std::atomic<bool> appended { false };
    std::thread thread;
};
} // namespace

TEST (Vst3SampleChunks, ARestoreWhoseSampleGrowsALabelListWhileItIsWalkedReturnsAndPlaysIt)
{
    constexpr double c2 = 65.406391325149658;

    juce::String error;
    auto instance = brolk::host::loadBundle (bundle, rate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    const auto the808 = samplesFolder().getChildFile ("Factory").getChildFile (samplePathIn (*instance));

    const auto tails = brolk::test::appendedTails();
    const auto labels = std::find_if (tails.begin(), tails.end(), [] (const auto& t) { return juce::String (t.name) == "WavWithPaddingThenALabelList"; });
    ASSERT_NE (labels, tails.end());
    const auto file = brolk::test::writeAppendedTailFile (*labels, the808, samplesFolder().getChildFile ("User"));
    ASSERT_TRUE (file.existsAsFile());

    ProductState project (*instance);
    ASSERT_NE (project.additionalData(), nullptr);
    project.additionalData()->setAttribute ("SAMPLE_PATH_TAG", file.getFullPathName());
    const auto state = project.toHostState();

    const auto restoreWhileTheListIsAppended = [&] {
        brolk::test::writeAppendedTailFile (*labels, the808, samplesFolder().getChildFile ("User"));
        AppendOnFirstRead appender (file, labels->tail());
        instance->setStateInformation (state.getData(), (int) state.getSize());
        return appender.hasAppended();
    };

    ASSERT_TRUE (brolk::test::finishesWithin (5 * oneSecond, [&] { restoreWhileTheListIsAppended(); })) << "the restore would hang this process too";
    EXPECT_TRUE (restoreWhileTheListIsAppended()) << "the list was appended while the file was read";

    EXPECT_EQ (samplePathIn (*instance), file.getFullPathName()) << "the state names the sample";
    EXPECT_LT (std::abs (centsBetween (middleCHertz (*instance, true), 2.0 * c2)), 1.0) << "the sample plays, an octave above the 808";

    file.deleteFile();
}

//==============================================================================
// A project that names a FLAC or Ogg Vorbis file that JUCE 7.0.5's readers crashed or stalled
// on: an Ogg setup header with one byte changed (its page's checksum made right) left libvorbis
// with a half-made decoder, which JUCE's reader read or seeked again and divided by zero
// (SIGFPE); a chained Ogg file of eight channels, then one, was read with eight channels from
// the mono stream's buffers (SIGSEGV); a megabyte of FLAC that claims the 808 was decoded whole
// to count hours of silent frames. Each restore returns within a second, and the file plays or
// is refused and the sample before it plays on.

namespace
{
class Vst3SampleCodecs : public ::testing::TestWithParam<brolk::test::ChunkCase>
{};
} // namespace

TEST_P (Vst3SampleCodecs, ARestoredProjectPlaysItsSampleOrRefusesItWithinASecond)
{
    const auto& c = GetParam();
    expectARestoreToPlayOrRefuse ([&c] (const juce::File& the808, const juce::File& folder) { return brolk::test::writeChunkCaseFile (c, the808, folder); },
                                  c.refusal);
}

INSTANTIATE_TEST_SUITE_P (Table, Vst3SampleCodecs, ::testing::ValuesIn (brolk::test::codecCases()), brolk::test::RowName());
