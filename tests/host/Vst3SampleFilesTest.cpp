// A host restores projects whose sample lies in the shared User folder, where another local
// user's script may swap a FIFO and a WAV onto the sample's name at any moment. No restore
// waits for the FIFO: the module opens the sample once, without blocking, and reads only what
// it opened when that is a regular file.

#include "support/FailingReads.h"
#include "support/RawSampleFiles.h"
#include "support/TestNames.h"
#include "support/UnreadableFile.h"
#include "tools/vst3host/Vst3Host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const juce::File binary { BROLK_VST3_BINARY };
const juce::File bundle = binary.getParentDirectory().getParentDirectory().getParentDirectory();

// The factory content is installed into the test's data folder by HostTest.cpp's environment.
juce::File samplesFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("VDQ_DATA_ROOT", {})).getChildFile ("common/Vornalis/Vornalis Brolk/Samples");
}

/** The instance's own state with its sample path replaced, as a project would name it. Empty
    when the state cannot be taken apart. */
juce::MemoryBlock stateNamingSample (juce::AudioPluginInstance& instance, const juce::String& path)
{
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);

    // The host's wrapper keeps the module's own chunk in base64 under "IComponent".
    const auto host = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
        return {};

    juce::MemoryBlock chunk;
    chunk.fromBase64Encoding (component->getAllSubText());
    const auto plugin = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    auto* additional = plugin != nullptr ? plugin->getChildByAttribute ("id", "additional_data") : nullptr;

    if (additional == nullptr)
        return {};

    additional->setAttribute ("SAMPLE_PATH_TAG", path);
    juce::AudioProcessor::copyXmlToBinary (*plugin, chunk);
    component->deleteAllTextElements();
    component->addTextElement (chunk.toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*host, state);
    return state;
}

/**
    Another user's script: exchanges a FIFO and a WAV between two names, atomically and as fast
    as it can, until it is destroyed. A restore that has waited longer than the bound is set free
    by opening the FIFO's other end, so that the test fails instead of hanging.
*/
class FifoSwapper
{
public:
    static constexpr auto bound = std::chrono::seconds (2);

    FifoSwapper (juce::File nameA, juce::File nameB)
        : a (std::move (nameA)), b (std::move (nameB)), thread ([this] { run(); }) {}

    ~FifoSwapper()
    {
        running = false;
        thread.join();
    }

    /** Brackets a restore, so that the swapper knows how long it has waited. */
    void restoreStarts() { restoreStartedAt = now(); }
    void restoreEnds() { restoreStartedAt = 0; }

    int exchanges() const { return exchanged.load(); }

private:
    static juce::int64 now() { return juce::Time::currentTimeMillis(); }

    void run()
    {
        while (running)
        {
            if (const auto started = restoreStartedAt.load(); started != 0 && now() - started > std::chrono::milliseconds (bound).count())
            {
                releaseAReaderOfTheFifo();
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                continue;
            }

            if (::renameat2 (AT_FDCWD, a.getFullPathName().toRawUTF8(), AT_FDCWD, b.getFullPathName().toRawUTF8(), RENAME_EXCHANGE) == 0)
                ++exchanged;
        }
    }

    void releaseAReaderOfTheFifo() const
    {
        for (const auto* name : { &a, &b })
        {
            struct stat status
            {};

            if (::lstat (name->getFullPathName().toRawUTF8(), &status) == 0 && S_ISFIFO (status.st_mode))
                if (const auto writer = ::open (name->getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                    ::close (writer);
        }
    }

    const juce::File a, b;
    std::atomic<bool> running { true };
    std::atomic<juce::int64> restoreStartedAt { 0 };
    std::atomic<int> exchanged { 0 };
    std::thread thread;
};
} // namespace

TEST (Vst3SampleFiles, RestoresNeverWaitForAFifoSwappedOntoTheSamplesName)
{
    juce::String error;
    const auto instance = brolk::host::loadBundle (bundle, 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    // The 808, copied into the User folder under the name a project names, and a FIFO beside it.
    const auto user = samplesFolder().getChildFile ("User");
    const auto sample = user.getChildFile ("Swapped 808.wav");
    const auto fifo = user.getChildFile ("Swapped 808 (pipe).wav");
    ASSERT_TRUE (user.createDirectory());
    ASSERT_TRUE (samplesFolder().getChildFile ("Factory/808s - Long/Vornalis - 808 Halves (C).wav").copyFileTo (sample));
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto state = stateNamingSample (*instance, sample.getFullPathName());
    ASSERT_GT (state.getSize(), 0u);

    int restores = 0, waited = 0;
    {
        FifoSwapper swapper (sample, fifo);
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        // Each restore opens whatever the name holds at that moment (on the host's message thread).
        for (; restores < 400 && waited == 0 && juce::Time::getMillisecondCounter() < deadline; ++restores)
        {
            const auto started = std::chrono::steady_clock::now();
            swapper.restoreStarts();
            instance->setStateInformation (state.getData(), (int) state.getSize());
            swapper.restoreEnds();

            if (std::chrono::steady_clock::now() - started > FifoSwapper::bound)
                ++waited;
        }

        EXPECT_GT (swapper.exchanges(), restores) << "the names changed places while the restores ran";
    }

    EXPECT_EQ (waited, 0) << "a restore waited in the FIFO, after " << restores << " restores";

    // And the instance still plays.
    const auto result = brolk::host::playNote (*instance, 36, 48000.0, 512, 0.5);
    EXPECT_TRUE (result.finite);
    EXPECT_GT (result.peak, 0.01f);

    sample.deleteFile();
    fifo.deleteFile();
}

//==============================================================================
// A collaborator's project, opened before the sample pack is copied: it names the sample as
// their machine lays it out. The 808 plays on until the file is there; then the host's next
// activation plays it, and the project goes on naming the path as it was written.

namespace
{
/** The sample path that the instance's state names. */
juce::String sampleTagIn (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);
    const auto host = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock chunk;

    if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText()))
        return {};

    const auto plugin = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    auto* additional = plugin != nullptr ? plugin->getChildByAttribute ("id", "additional_data") : nullptr;
    return additional != nullptr ? additional->getStringAttribute ("SAMPLE_PATH_TAG") : juce::String();
}

/** The cents between the pitch that middle C plays at and the reference: the 808's C2 (after
    its pitch drop), or an octave above for the 808 an octave up (half as long). */
double middleCCentsFrom (juce::AudioPluginInstance& instance, double rate, bool octaveUp)
{
    constexpr double c2 = 65.406391325149658;
    const auto from = octaveUp ? 0.3 : 0.5, to = octaveUp ? 0.7 : 1.3;
    const auto played = brolk::host::playNote (instance, 60, rate, 512, to + 0.1, to + 0.05);

    if (! played.finite || played.peak < 0.1f)
        return 1200.0;

    const auto hertz = brolk::host::measureFrequency (played.audio.getReadPointer (0, (int) (from * rate)), (int) ((to - from) * rate), rate);
    return hertz > 0.0 ? 1200.0 * std::log2 (hertz / (octaveUp ? 2.0 * c2 : c2)) : 1200.0;
}

struct LateSample
{
    const char* name;
    const char* path; // as the project writes it; the file lands in the User folder as "<name>.wav"
};

void PrintTo (const LateSample& row, std::ostream* out)
{
    *out << row.name;
}

class Vst3LateSample : public ::testing::TestWithParam<LateSample>
{};
} // namespace

TEST_P (Vst3LateSample, PlaysFromTheActivationAfterItsFileAppears)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;

    juce::String error;
    const auto instance = brolk::host::loadBundle (bundle, rate, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    const auto late = samplesFolder().getChildFile ("User").getChildFile (juce::String (c.name) + ".wav");
    ASSERT_FALSE (late.exists());

    const auto state = stateNamingSample (*instance, c.path);
    ASSERT_GT (state.getSize(), 0u);
    instance->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_EQ (sampleTagIn (*instance), c.path) << "recorded while missing";
    EXPECT_LT (std::abs (middleCCentsFrom (*instance, rate, false)), 1.0) << "the 808 plays on";

    // The sample pack arrives: the 808 an octave up, under the name the project gives it.
    const auto pack = samplesFolder().getSiblingFile ("Pack of " + juce::String (c.name));
    ASSERT_TRUE (pack.createDirectory());
    ASSERT_TRUE (late.getParentDirectory().createDirectory());
    const auto cases = brolk::test::channelCountCases();
    const auto written = brolk::test::writeChannelCountFile (cases.front(), samplesFolder().getChildFile ("Factory/808s - Long/Vornalis - 808 Halves (C).wav"), pack);
    ASSERT_TRUE (written.moveFileTo (late));

    instance->releaseResources();
    instance->prepareToPlay (rate, 512);

    EXPECT_LT (std::abs (middleCCentsFrom (*instance, rate, true)), 1.0) << "the file plays, an octave above the 808";
    EXPECT_EQ (sampleTagIn (*instance), c.path) << "the state names the path as written";

    late.deleteFile();
    pack.deleteRecursively();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, Vst3LateSample, ::testing::Values (
    LateSample { "ReRootedUser",              "User/ReRootedUser.wav" },
    LateSample { "AnotherMachinesUserFolder", "/home/someone/.local/share/Vornalis/Vornalis Brolk/Samples/User/AnotherMachinesUserFolder.wav" },
    LateSample { "WindowsUserFolder",         "C:\\ProgramData\\Vornalis\\Vornalis Brolk\\Samples\\User\\WindowsUserFolder.wav" }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
// A project whose sample's name holds a backslash, as Linux allows ("AC\DC.wav", names from
// archives made on Windows), restored through the module in each form a project may write it:
// the sample plays. Only a path written on Windows reads its backslashes as separators.

namespace
{
struct BackslashName
{
    const char* name;

    /** The sample's name in the User folder. */
    const char* fileName;

    std::function<juce::String (const juce::File& sample)> path; // as the project writes it
};

void PrintTo (const BackslashName& row, std::ostream* out)
{
    *out << row.name;
}

class Vst3BackslashSampleName : public ::testing::TestWithParam<BackslashName>
{};

const auto writtenAs = [] (const char* path) { return [path] (const juce::File&) { return juce::String (path); }; };
} // namespace

TEST_P (Vst3BackslashSampleName, PlaysWhenAProjectIsRestored)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;

    juce::String error;
    const auto instance = brolk::host::loadBundle (bundle, rate, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    // The 808 an octave up, under the name the project gives it.
    const auto sample = samplesFolder().getChildFile ("User").getChildFile (c.fileName);
    const auto pack = samplesFolder().getSiblingFile ("Pack of " + juce::String (c.name));
    ASSERT_TRUE (pack.createDirectory());
    ASSERT_TRUE (sample.getParentDirectory().createDirectory());
    const auto written = brolk::test::writeChannelCountFile (brolk::test::channelCountCases().front(),
                                                             samplesFolder().getChildFile ("Factory/808s - Long/Vornalis - 808 Halves (C).wav"), pack);
    ASSERT_TRUE (written.moveFileTo (sample));

    const auto path = c.path (sample);
    const auto state = stateNamingSample (*instance, path);
    ASSERT_GT (state.getSize(), 0u);
    instance->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_LT (std::abs (middleCCentsFrom (*instance, rate, true)), 1.0) << "the file plays, an octave above the 808";
    EXPECT_EQ (sampleTagIn (*instance), path) << "the state names the path as written";

    sample.deleteFile();
    pack.deleteRecursively();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, Vst3BackslashSampleName, ::testing::Values (
    BackslashName { "AbsoluteInTheUserFolder",   "AC\\DC.wav",       [] (const juce::File& sample) { return sample.getFullPathName(); } },
    BackslashName { "ReRootedUser",              "AC\\DC.wav",       writtenAs ("User/AC\\DC.wav") },
    BackslashName { "AnotherMachinesUserFolder", "AC\\DC.wav",       writtenAs ("/home/someone/.local/share/Vornalis/Vornalis Brolk/Samples/User/AC\\DC.wav") },
    BackslashName { "WindowsUserFolder",         "Windows Take.wav", writtenAs ("C:\\ProgramData\\Vornalis\\Vornalis Brolk\\Samples\\User\\Windows Take.wav") },
    BackslashName { "WindowsUncPrefix",          "Windows Take.wav", writtenAs ("\\\\studio\\share\\Vornalis Brolk\\Samples\\User\\Windows Take.wav") }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
// Sample files that the module cannot read, named by a project that the built module restores:
// one whose reads fail (a network drive that drops) is not taken for a shorter sample, and one
// that this user may not read is named as a missing one is, and plays from the activation after
// its owner lets it be read.

namespace
{
/** The 808 an octave up, as writeChannelCountFile writes it, under a name in the User folder. */
juce::File octaveUpInTheUserFolder (const juce::String& name)
{
    const auto pack = samplesFolder().getSiblingFile ("Pack of " + name);
    const auto file = samplesFolder().getChildFile ("User").getChildFile (name + ".wav");
    const auto written = brolk::test::writeChannelCountFile (brolk::test::channelCountCases().front(),
                                                             samplesFolder().getChildFile ("Factory/808s - Long/Vornalis - 808 Halves (C).wav"), pack);
    const auto moved = file.getParentDirectory().createDirectory() && written.moveFileTo (file);
    pack.deleteRecursively();
    return moved ? file : juce::File();
}
} // namespace

TEST (Vst3SampleFiles, AProjectWhoseSampleFailsToReadPlaysThe808On)
{
    constexpr double rate = 48000.0;
    juce::String error;
    const auto instance = brolk::host::loadBundle (bundle, rate, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    const auto file = octaveUpInTheUserFolder ("On a dropping drive");
    ASSERT_TRUE (file.existsAsFile());
    const auto state = stateNamingSample (*instance, file.getFullPathName());
    ASSERT_GT (state.getSize(), 0u);

    {
        // The drive drops near the end of the audio: what was read of it would play as it starts.
        brolk::test::FailingReads failing (file, file.getSize() * 9 / 10);
        instance->setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_GT (failing.failures(), 0) << "the module reads through the host process's pread";
    }

    EXPECT_LT (std::abs (middleCCentsFrom (*instance, rate, false)), 1.0) << "the 808 plays on, not the file cut at the failure";
    EXPECT_NE (sampleTagIn (*instance), file.getFullPathName()) << "a refused sample is not recorded";

    file.deleteFile();
}

TEST (Vst3SampleFiles, AProjectWhoseSampleThisUserMayNotReadNamesItAndPlaysItOnceItCanBeRead)
{
    constexpr double rate = 48000.0;
    juce::String error;
    const auto instance = brolk::host::loadBundle (bundle, rate, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    const auto file = octaveUpInTheUserFolder ("Private");
    ASSERT_TRUE (file.existsAsFile());
    const auto state = stateNamingSample (*instance, file.getFullPathName());
    ASSERT_GT (state.getSize(), 0u);

    {
        // Another user's file, in the shared User folder, that only its owner may read.
        brolk::test::UnreadableFile unreadable (file);

        if (! unreadable.isUnreadable())
            GTEST_SKIP() << brolk::test::UnreadableFile::whyReadable;

        instance->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (sampleTagIn (*instance), file.getFullPathName()) << "named while it cannot be read";
        EXPECT_LT (std::abs (middleCCentsFrom (*instance, rate, false)), 1.0) << "the 808 plays on";

        // Its owner lets others read it; the host activates the plug-in again.
        unreadable.makeReadable();
        instance->releaseResources();
        instance->prepareToPlay (rate, 512);
    }

    EXPECT_LT (std::abs (middleCCentsFrom (*instance, rate, true)), 1.0) << "the file plays, an octave above the 808";
    EXPECT_EQ (sampleTagIn (*instance), file.getFullPathName());

    file.deleteFile();
}
