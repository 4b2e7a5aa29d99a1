/*
 * Exercises SamplerEngine end to end: the synth holds exactly one sound and it is the engine's
 * own, loadSample remembers a path it cannot read, region setters hand the render to a worker,
 * rate changes render straight away, and concurrent use is stress-tested. Each test writes its own
 * WAV fixtures through writeFixture into fixtureFolder. Renderings are taken as shared snapshots
 * through getRendered, so tests compare pointers to see whether a rendering was replaced.
 * waitForPendingRender is the sync point that must come before reading what a worker-side render
 * produced.
 */
#include "SampleFixtures.h"
#include "engine/sampler/SamplerEngine.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace brolk::test;

namespace
{
TEST (SamplerEngine, TheSoundIsTheSynthesisersOnlySound)
{
    SamplerEngine engine;
    ASSERT_EQ (engine.synth.getNumSounds(), 1);
    // The synth must hold the very object getSound returns, or voices would play a sound other
    // than the one the engine renders into.
    EXPECT_EQ (engine.synth.getSound (0).get(), &engine.getSound());
    // Note 0 and channel 16 probe the low end of the note range and the high end of the channel
    // range.
    EXPECT_TRUE (engine.getSound().appliesToNote (0) && engine.getSound().appliesToChannel (16));
}

TEST (SamplerEngine, KeepsThePathOfAFileItCannotRead)
{
    SamplerEngine engine;
    const auto good = writeFixture ("engine-good.wav", ramp (1, 800), 44100.0);
    engine.loadSample (good.getFullPathName());
    // The snapshot pointer is kept so the failed load below can be shown to leave the same
    // rendering in place.
    const auto before = engine.getRendered();

    const auto missing = fixtureFolder().getChildFile ("engine-missing.wav").getFullPathName();
    engine.loadSample (missing);

    // The path is stored even though reading fails; a later rate change retries it, as
    // ANewRateLoadsAFileThatWasMissingBefore shows.
    EXPECT_EQ (engine.getSamplePath(), missing);
    EXPECT_EQ (engine.getRendered(), before);
}

TEST (SamplerEngine, RegionSettersAskTheWorkerAndAllocateNothingOnTheCallingThread)
{
    SamplerEngine engine;
    engine.loadSample (writeFixture ("engine-region.wav", dc (1, 10000, 1.0f), 44100.0).getFullPathName());

    int callbacks = 0;
    juce::AudioBuffer<float> lastCopy;
    std::mutex mutex;
    engine.onSampleRendered = [&] (juce::AudioBuffer<float> b) {
        const std::lock_guard<std::mutex> lock (mutex);
        ++callbacks;
        lastCopy = std::move (b);
    };

    {
        // The counter sees allocations made in this scope, so the setters may only post a request
        // and must leave resizing and rendering to the worker.
        AllocationCounter counter; // as host automation on the audio thread would
        engine.setSampleStart (0.5f);
        engine.setSampleLength (0.25);
        engine.setSampleFadeIn (0.0);
        engine.setSampleFadeOut (0.0);
        engine.setSampleLoop (0.5);
        EXPECT_EQ (counter.count(), 0u);
    }

    // True once the worker has finished the queued render; reading before this could still see the
    // old rendering.
    ASSERT_TRUE (engine.waitForPendingRender());

    const auto rendered = engine.getRendered();
    // From 10000 samples, start 0.5 leaves 5000 and length 0.25 asks for 2500, so min (5000, 2500)
    // = 2500; the loop start is 2500 * 0.5 * 0.5 = 625, the same rule checked in the stress test.
    EXPECT_EQ (rendered->buffer.getNumSamples(), 2500);
    EXPECT_EQ (rendered->loopStart, 625);

    const std::lock_guard<std::mutex> lock (mutex);
    EXPECT_GE (callbacks, 1);
    // Each of the five setters may request a render, so at most five callbacks, and fewer when the
    // worker merges them.
    EXPECT_LE (callbacks, 5); // requests that pile up are served by one render
    EXPECT_EQ (lastCopy.getNumSamples(), 2500);
}

TEST (SamplerEngine, ANewRateRendersTheSampleAgainAtThatRate)
{
    SamplerEngine engine;
    engine.loadSample (writeFixture ("engine-rate.wav", dc (1, 4410, 0.5f), 44100.0).getFullPathName());

    int callbacks = 0;
    engine.onSampleRendered = [&callbacks] (juce::AudioBuffer<float>) { ++callbacks; };

    // The rate change renders on the calling thread: the callback has already run and 4410 samples
    // at 44100 Hz become 8820 at 88200 Hz with no wait.
    engine.setSampleRate (88200.0);
    EXPECT_EQ (callbacks, 1);
    EXPECT_EQ (engine.getRendered()->buffer.getNumSamples(), 8820);
}

TEST (SamplerEngine, ANewRateLoadsAFileThatWasMissingBefore)
{
    SamplerEngine engine;
    const auto file = fixtureFolder().getChildFile ("engine-late.wav");
    // Deleting first makes the load fail, so the rendering starts empty.
    file.deleteFile();
    engine.loadSample (file.getFullPathName());
    EXPECT_EQ (engine.getRendered()->buffer.getNumSamples(), 0);

    writeFixture ("engine-late.wav", dc (1, 4800, 0.5f), 48000.0);
    // The rate change rereads the stored path, now present, giving 4800 samples at 48000 Hz.
    engine.setSampleRate (48000.0);
    EXPECT_EQ (engine.getRendered()->buffer.getNumSamples(), 4800);
}

//==============================================================================
// A loader, a parameter thread (region automation) and an audio thread that takes the
// rendering as voices do: every rendering seen must be whole and match its own loop start.
TEST (SamplerEngine, ConcurrentLoadsRendersAndReadersAlwaysSeeOneWholeRendering)
{
    SamplerEngine engine;

    // Each file has its own length and a level of 0.25, 0.5 or 0.75, so a rendering's first sample
    // tells which file it came from.
    const std::array<int, 3> lengths { 3000, 5000, 8000 };
    std::array<juce::String, 3> paths;

    for (size_t f = 0; f < lengths.size(); ++f)
        paths[f] = writeFixture ("stress-" + juce::String ((int) f) + ".wav", dc (1, lengths[f], 0.25f * (float) (f + 1)), 44100.0)
                       .getFullPathName();

    engine.loadSample (paths[0]);

    std::atomic<bool> running { true };
    std::atomic<int> problems { 0 }, snapshotsSeen { 0 };

    std::thread loader ([&] {
        for (int i = 0; running && i < 300; ++i)
            engine.loadSample (paths[(size_t) i % paths.size()]);
    });

    std::thread automation ([&] {
        juce::Random random (42);

        for (int i = 0; running && i < 3000; ++i)
        {
            engine.setSampleStart (random.nextFloat() * 0.5f);
            engine.setSampleLength (0.2 + random.nextDouble() * 0.8);
            engine.setSampleLoop (random.nextBool() ? random.nextDouble() : 0.0);
            engine.setSampleFadeIn (random.nextDouble() * 0.1);
        }
    });

    std::thread audio ([&] {
        while (running)
        {
            const auto rendering = engine.getRendered();
            const auto& buffer = rendering->buffer;
            const auto count = buffer.getNumSamples();
            ++snapshotsSeen;

            // Every snapshot must be stereo and its loop start must be count * loop * 0.5 of its
            // own region, which fails if the buffer and region came from different renders.
            if (buffer.getNumChannels() != 2 || rendering->loopStart != (int) ((double) count * rendering->region.loop * 0.5))
                ++problems;

            if (count > 0)
            {
                // The samples belong to one file: the level at the start (fade-in at most 10 %) names it.
                const auto file = juce::roundToInt (buffer.getSample (0, 0) / 0.25f) - 1;
                // jlimit only keeps the lookup in range; an index outside 0 to 2 is still counted
                // as a problem below.
                const auto fullLength = lengths[(size_t) juce::jlimit (0, 2, file)];
                // Expected count is min (samples left after start, length share): for 5000
                // samples, start 0.2 and length 0.5 that is min (4000, 2500) = 2500.
                const auto expected = juce::jmin (fullLength - (int) ((float) fullLength * rendering->region.start),
                                                  (int) ((double) fullLength * rendering->region.length));

                if (file < 0 || file > 2 || count != expected)
                    ++problems;
            }
        }
    });

    loader.join();
    automation.join();
    // The reader keeps checking until the last queued render has been published, so the final swap
    // is covered too.
    EXPECT_TRUE (engine.waitForPendingRender());
    running = false;
    audio.join();

    EXPECT_EQ (problems.load(), 0);
    EXPECT_GT (snapshotsSeen.load(), 0);
}
} // namespace
