// The instrument's processor as a host drives it, without the VST3 wrapper in between: prepare
// and release at every common rate, blocks of 1 to 4096 samples and blocks longer than
// announced, every parameter set to random values from another thread while audio runs, the
// state saved and restored from a third. (Through the module, see tests/host/HostTortureTest.)

#include "engine/VornalisHalvorandAudioProcessor.h"
#include "support/FactoryDataRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// Totals across every call to play: the loudest finite sample, the count of non-finite findings,
// and blocks processed.
struct Outcome
{
    float peak = 0.0f;
    int nonFiniteBlocks = 0;
    int blocks = 0;
};

// Prepares at one rate and announced size, plays random blocks with random MIDI, records the
// outcome, then releases.
void play (VornalisHalvorandAudioProcessor& processor, double rate, int announced, juce::Random& random, Outcome& outcome)
{
    processor.setRateAndBufferSizeDetails (rate, announced);
    processor.prepareToPlay (rate, announced);

    // Sized for the longest block, announced + 1 + announced = 2 × announced + 1, so later setSize
    // calls can shrink it without reallocating.
    juce::AudioBuffer<float> buffer (2, announced * 2 + 1);
    juce::MidiBuffer midi;
    // At least 12 announced blocks or 0.2 s of audio, e.g. 4096 at 22050 Hz gives 49152 samples.
    const auto samplesToPlay = juce::jmax (12 * announced, (int) (0.2 * rate));
    // The loop also runs for at least 100 ms of wall time, so the other threads act during each
    // block size.
    const auto until = juce::Time::getMillisecondCounter() + 100;

    for (int done = 0; done < samplesToPlay || juce::Time::getMillisecondCounter() < until;)
    {
        // One block in eight is longer than announced.
        const auto length = random.nextInt (8) == 0 ? announced + 1 + random.nextInt (announced + 1) : 1 + random.nextInt (announced);
        // The trailing true avoids reallocating, and the buffer is cleared just after.
        buffer.setSize (2, length, false, false, true);
        buffer.clear();
        midi.clear();

        // Random notes on channels 1 or 2, keys 24 to 95 and velocity 1 to 127, placed inside the
        // block.
        if (random.nextInt (4) == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1 + random.nextInt (2), 24 + random.nextInt (72), (juce::uint8) (1 + random.nextInt (127))),
                           random.nextInt (length));

        if (random.nextInt (4) == 0)
            midi.addEvent (juce::MidiMessage::noteOff (1 + random.nextInt (2), 24 + random.nextInt (72)), random.nextInt (length));

        if (random.nextInt (6) == 0)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), random.nextInt (length));

        processor.processBlock (buffer, midi);
        ++outcome.blocks;

        for (int c = 0; c < 2; ++c)
        {
            const auto* data = buffer.getReadPointer (c);

            for (int i = 0; i < length; ++i)
            {
                if (! std::isfinite (data[i]))
                {
                    ++outcome.nonFiniteBlocks;
                    // Counts at most once per channel and skips the rest of that channel's
                    // samples.
                    break;
                }

                outcome.peak = juce::jmax (outcome.peak, std::abs (data[i]));
            }
        }

        done += length;
    }

    // Released before the next size prepares again, following the host order of prepare, play,
    // release.
    processor.releaseResources();
}
} // namespace

class ProcessorTorture : public ::testing::TestWithParam<double>
{};

// Runs the audio loop on this thread while one thread automates parameters and another saves and
// restores state.
TEST_P (ProcessorTorture, SurvivesBlockSizesAutomationAndStateTrafficFromOtherThreads)
{
    brolk::test::FactoryDataRoot root;
    const auto rate = GetParam();
    VornalisHalvorandAudioProcessor processor;

    // running stops both worker threads; the counters show that each worker did some work.
    std::atomic<bool> running { true };
    std::atomic<int> changes { 0 }, roundTrips { 0 };

    std::thread automation ([&] {
        juce::Random random ((juce::int64) rate + 1);
        const auto& parameters = processor.getParameters();

        while (running)
        {
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());

            // Pauses briefly every 16 changes so the automation thread does not saturate the
            // processor's parameters.
            if (++changes % 16 == 0)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    std::thread state ([&] {
        juce::MemoryBlock earlier;

        for (int i = 0; running; ++i)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            // Every third round trip restores an older snapshot instead of the one just taken, so
            // restores actually change values. earlier is refreshed every fifth pass and is empty
            // until the first.
            const auto& toRestore = (i % 3 == 2 && earlier.getSize() > 0) ? earlier : saved;
            processor.setStateInformation (toRestore.getData(), (int) toRestore.getSize());

            if (i % 5 == 0)
                earlier = saved;

            ++roundTrips;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    Outcome outcome;
    juce::Random random ((juce::int64) rate);

    // Block sizes from 1 to 4096 share one random source, so the sequence depends only on the
    // rate, apart from thread timing.
    for (const auto announced : { 1, 7, 64, 512, 4096 })
        play (processor, rate, announced, random, outcome);

    // Workers are stopped and joined before the checks, so the counters are final and no thread
    // touches the processor after it is destroyed.
    running = false;
    automation.join();
    state.join();

    EXPECT_EQ (outcome.nonFiniteBlocks, 0);
    // The loudest output across all rates and sizes must stay within the processor's own stated
    // limit.
    EXPECT_LE (outcome.peak, VornalisHalvorandAudioProcessor::largestOutputLevel);
    EXPECT_GT (outcome.blocks, 0);
    EXPECT_GT (changes.load(), 0);
    EXPECT_GT (roundTrips.load(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Rates, ProcessorTorture, ::testing::Values (22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0),
    [] (const ::testing::TestParamInfo<double>& row) { return "At" + std::to_string ((int) row.param) + "Hz"; });
// clang-format on
