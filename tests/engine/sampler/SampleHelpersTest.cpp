/*
 * Tests for importing samples into the user sample folder, the preview note, the chain that passes
 * each rendered sample up to the processor's callback, and the playback position. The ImportSample
 * fixture deletes the whole sample root before and after each test, so every import starts from a
 * folder with no User or Factory contents. The import tests compare returned path strings, where
 * an empty string means failure. The helper tests build a processor, load WAV fixtures with
 * setSamplePath, which delivers its render before returning, and watch onSampleRendered. Region
 * changes are followed by waitForPendingRender before any results are checked.
 */
#include "SampleFixtures.h"
#include "engine/sampler/PlaybackPosition.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace brolk::test;

namespace
{
// Resolves a subfolder such as "User" or "Factory" under the processor's sample root.
juce::File samplesFolder (const juce::String& sub) { return VornalisHalvorandAudioProcessor::getSampleRootFolder().getChildFile (sub); }

class ImportSample : public ::testing::Test
{
protected:
    // Clearing the root on both sides keeps files left by one test from turning a fresh import
    // into a name collision in another.
    void SetUp() override { VornalisHalvorandAudioProcessor::getSampleRootFolder().deleteRecursively(); }
    void TearDown() override { VornalisHalvorandAudioProcessor::getSampleRootFolder().deleteRecursively(); }

    // Writes a 100-sample mono DC fixture. The level lets files with the same name differ by
    // content, and writing the same name and level again gives identical bytes, which the
    // re-import check relies on.
    static juce::File outside (const juce::String& name, float level)
    {
        return writeFixture ("outside/" + name, dc (1, 100, level), 44100.0);
    }
};

TEST_F (ImportSample, CopiesAFileFromElsewhereIntoTheUserFolder)
{
    const auto source = outside ("kick one.wav", 0.5f);
    // The copy keeps the source's file name, spaces included, and the returned value is its full
    // path.
    const auto imported = VornalisHalvorandAudioProcessor::importSampleToUserFolder (source.getFullPathName());

    EXPECT_EQ (imported, samplesFolder ("User").getChildFile ("kick one.wav").getFullPathName());
    EXPECT_TRUE (juce::File (imported).hasIdenticalContentTo (source));
}

TEST_F (ImportSample, LeavesFactoryUserAndRelativePathsAsTheyAre)
{
    const auto inUser = samplesFolder ("User").getChildFile ("mine.wav");
    const auto inFactory = samplesFolder ("Factory").getChildFile ("808s - Long/theirs.wav");
    writeWav (inUser, dc (1, 10, 0.1f), 44100.0);
    writeWav (inFactory, dc (1, 10, 0.1f), 44100.0);

    // The relative path is passed in as well, and each of the three inputs must come back
    // unchanged.
    for (const auto& path : { inUser.getFullPathName(), inFactory.getFullPathName(), juce::String ("808s - Long/theirs.wav") })
        EXPECT_EQ (VornalisHalvorandAudioProcessor::importSampleToUserFolder (path), path);

    // Only mine.wav may be in User. A copy of theirs.wav would make the count 2.
    EXPECT_EQ (samplesFolder ("User").getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (ImportSample, ADifferentFileOfTheSameNameIsNotReplaced)
{
    // Same file name in two different folders, with different levels so that their contents
    // differ.
    const auto first = VornalisHalvorandAudioProcessor::importSampleToUserFolder (outside ("a/bass.wav", 0.25f).getFullPathName());
    const auto second = VornalisHalvorandAudioProcessor::importSampleToUserFolder (outside ("b/bass.wav", 0.75f).getFullPathName());

    // The second import must take a new name in User rather than overwrite the first copy.
    EXPECT_NE (first, second);
    EXPECT_EQ (juce::File (second).getParentDirectory(), samplesFolder ("User"));
    // Rewriting the outside file with its original level recreates the source, so the copy can be
    // compared with it.
    EXPECT_TRUE (juce::File (first).hasIdenticalContentTo (outside ("a/bass.wav", 0.25f)));
    EXPECT_TRUE (juce::File (second).hasIdenticalContentTo (outside ("b/bass.wav", 0.75f)));

    // The same file again finds its earlier copy.
    EXPECT_EQ (VornalisHalvorandAudioProcessor::importSampleToUserFolder (outside ("a/bass.wav", 0.25f).getFullPathName()), first);
}

TEST_F (ImportSample, AFailedCopyIsReportedAsAFailure)
{
    // A source that does not exist gives an empty string.
    EXPECT_EQ (VornalisHalvorandAudioProcessor::importSampleToUserFolder (fixtureFolder().getChildFile ("nowhere.wav").getFullPathName()), "");

    // A file where the user folder should be: nothing can be copied into it.
    samplesFolder ("User").deleteRecursively();
    samplesFolder ("User").getParentDirectory().createDirectory();
    // A plain file now sits where the User folder belongs, so the folder cannot be created and the
    // copy fails.
    samplesFolder ("User").replaceWithText ("in the way");
    EXPECT_EQ (VornalisHalvorandAudioProcessor::importSampleToUserFolder (outside ("blocked.wav", 0.5f).getFullPathName()), "");
}

//==============================================================================
TEST (SampleHelpers, ThePreviewNoteIsMiddleCQueuedOnTheEnginesKeyboard)
{
    VornalisHalvorandAudioProcessor processor;
    processor.playPreviewNote();

    auto& keyboard = processor.getEngine().getSamplerEngine().keyboardState;
    // The note waits in the keyboard state as note 60 on channel 1 before any block is processed.
    EXPECT_TRUE (keyboard.isNoteOn (1, 60));

    juce::MidiBuffer midi;
    // Passing true injects the queued event into this 64-sample block. Draining it is how the test
    // sees exactly what the engine would receive.
    keyboard.processNextMidiBuffer (midi, 0, 64, true);

    int notes = 0;
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        EXPECT_TRUE (message.isNoteOn());
        EXPECT_EQ (message.getNoteNumber(), 60);
        EXPECT_EQ (message.getVelocity(), 127);
        EXPECT_EQ (message.getChannel(), 1);
        ++notes;
    }
    EXPECT_EQ (notes, 1);
}

TEST (SampleHelpers, EachRenderReachesTheProcessorOnceAsACopyOfTheRenderedSample)
{
    VornalisHalvorandAudioProcessor processor;
    std::vector<juce::AudioBuffer<float>> received;
    processor.onSampleRendered = [&received] (juce::AudioBuffer<float> b) { received.push_back (std::move (b)); };

    // One render has already arrived by the time setSamplePath returns.
    processor.setSamplePath (writeFixture ("chain.wav", ramp (2, 3000), 44100.0).getFullPathName());
    ASSERT_EQ (received.size(), 1u);

    auto& sampler = processor.getEngine().getSamplerEngine();
    // A fade-out change starts another render. waitForPendingRender returns true once that render
    // has finished.
    sampler.setSampleFadeOut (0.5);
    ASSERT_TRUE (sampler.waitForPendingRender());
    ASSERT_EQ (received.size(), 2u);

    const auto current = processor.getRenderedSample();
    ASSERT_EQ (received.back().getNumSamples(), current.getNumSamples());
    // Channel 1 is the second channel of the stereo ramp.
    for (int i = 0; i < current.getNumSamples(); ++i)
        ASSERT_EQ (received.back().getSample (1, i), current.getSample (1, i));

    processor.onSampleRendered = nullptr;
    // prepareToPlay at a new rate re-renders the sample, but with the callback cleared nothing is
    // delivered. The length becomes 3000 × 48000 / 44100 ≈ 3265.3, which rounds to 3265.
    processor.prepareToPlay (48000.0, 128);
    EXPECT_EQ (received.size(), 2u);
    EXPECT_EQ (processor.getRenderedSample().getNumSamples(), juce::roundToInt (3000 * 48000.0 / 44100.0));
}

TEST (SampleHelpers, ARenderingTravelsFromTheSamplerToTheEditorWithoutAnotherCopy)
{
    // The sound makes the one copy of each rendering; the links above it only pass it on.
    VornalisHalvorandAudioProcessor processor;
    juce::AudioBuffer<float> received;
    processor.onSampleRendered = [&received] (juce::AudioBuffer<float> b) { received = std::move (b); };

    auto copy = ramp (2, 3000);
    // The pointer is read before the move, so it identifies the original storage.
    const auto* samples = copy.getReadPointer (0);

    {
        AllocationCounter counter;
        // Moving the buffer into the sound's callback, and from there through the processor, must
        // make no allocation while the counter is in scope.
        processor.getEngine().getSamplerEngine().getSound().onSampleRendered (std::move (copy));
        EXPECT_EQ (counter.count(), 0u);
    }

    // The same data pointer shows that the storage itself reached the editor-side lambda.
    EXPECT_EQ (received.getReadPointer (0), samples);
    EXPECT_EQ (received.getNumSamples(), 3000);
}

TEST (SampleHelpers, ClearingTheCallbackWaitsForACallInProgress)
{
    VornalisHalvorandAudioProcessor processor;
    processor.setSamplePath (writeFixture ("clear.wav", ramp (1, 1000), 44100.0).getFullPathName());

    std::atomic<bool> inCall { false }, cleared { false }, calledAfterClear { false };
    // The sleep holds the callback open for 30 ms so the main thread can clear it during the call.
    processor.onSampleRendered = [&] (juce::AudioBuffer<float>) {
        if (cleared)
            calledAfterClear = true;

        inCall = true;
        juce::Thread::sleep (30);
        inCall = false;
    };

    auto& sampler = processor.getEngine().getSamplerEngine();
    sampler.setSampleLength (0.5);

    // The render runs on another thread. Spinning until inCall is set ensures the clear below
    // overlaps a running call.
    while (! inCall)
        juce::Thread::yield();

    // Assigning nullptr must block until the running call returns, so inCall reads false straight
    // afterwards.
    processor.onSampleRendered = nullptr;
    cleared = true;
    EXPECT_FALSE (inCall.load());

    // A later render must not reach the old lambda.
    sampler.setSampleLength (0.25);
    ASSERT_TRUE (sampler.waitForPendingRender());
    EXPECT_FALSE (calledAfterClear.load());
}

TEST (SampleHelpers, ThePlaybackPositionIsAFractionWithoutVoices)
{
    VornalisHalvorandAudioProcessor processor;
    const auto position = processor.getPlaybackPosition();
    // Even with no voice playing, the position must be a finite value in [0, 1].
    EXPECT_TRUE (std::isfinite (position));
    EXPECT_GE (position, 0.0f);
    EXPECT_LE (position, 1.0f);
}

TEST (SampleHelpers, ThePlaybackPositionFollowsTheFirstVoiceThroughTheSample)
{
    VornalisHalvorandAudioProcessor processor;
    processor.setSamplePath (writeFixture ("position.wav", sine (2, 48000, 110.0, 48000.0, 0.5f), 48000.0).getFullPathName());
    processor.prepareToPlay (48000.0, 480);
    // The source rate matches the engine rate, so rendering keeps all 48000 samples.
    ASSERT_EQ (processor.getRenderedSample().getNumSamples(), 48000);

    // Middle C plays the sample at its own rate: ten blocks read about a tenth of it (the
    // queued note lands somewhere in the first block).
    processor.playPreviewNote();
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;

    // Ten blocks of 480 read 4800 samples, a tenth of 48000. Because the note starts somewhere
    // within the first block, the position ends just above 0.09.
    for (int block = 0; block < 10; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    EXPECT_GT (processor.getPlaybackPosition(), 0.09f);
    EXPECT_LE (processor.getPlaybackPosition(), 0.1f);
}

TEST (PlaybackPosition, IsFiniteAndWithinTheUnitRangeForAnyInput)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        double position;
        int length;
        float expected;
    };

    // 50 of 100 gives 0.5, and a position past the end clamps to 1. A zero or negative length, a
    // negative position, NaN and both infinities all give 0, so +inf does not give 1.
    for (const auto& c : { Case { 50.0, 100, 0.5f }, Case { 99.9, 100, 0.99f }, Case { 0.0, 100, 0.0f }, Case { 150.0, 100, 1.0f },
                           Case { 10.0, 0, 0.0f }, Case { 10.0, -5, 0.0f }, Case { -3.0, 10, 0.0f }, Case { nan, 10, 0.0f },
                           Case { inf, 10, 0.0f }, Case { -inf, 10, 0.0f } })
        EXPECT_EQ (halvorand::playbackFraction (c.position, c.length), c.expected) << c.position << " of " << c.length;
}
} // namespace
