// The built "Vornalis Brolk.vst3" under what hosts do to it: prepare and release at every common
// rate with blocks of 1 to 4096 samples, every parameter set to random values from another
// thread while audio runs, the state saved and restored from a third. The output stays finite
// and below +24 dBFS; nothing crashes or hangs (ctest's time-out).
//
// Blocks longer than announced are played to the processor itself (ProcessorTorture): JUCE
// 7.0.5's VST3 wrapper copies every channel into scratch buffers of the announced size before
// the plug-in's code runs, so through the module such a block overruns JUCE's buffer. The VST3
// interface forbids it (maxSamplesPerBlock).

#include "tools/vst3host/Vst3Host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
const juce::File binary { BROLK_VST3_BINARY };
const juce::File bundle = binary.getParentDirectory().getParentDirectory().getParentDirectory();

// The factory content is installed into the test's data folder by HostTest.cpp's environment.

constexpr float plus24dBFS = 15.848932f;

/** Sets random parameters, as automation lanes and a control surface do, until stopped. */
class Automation
{
public:
    Automation (juce::AudioPluginInstance& pluginToAutomate, int seed)
        : plugin (pluginToAutomate), thread ([this, seed] { run (seed); }) {}

    ~Automation()
    {
        running = false;
        thread.join();
    }

    int changes() const { return made.load(); }

private:
    void run (int seed)
    {
        juce::Random random (seed);
        const auto& parameters = plugin.getParameters();

        // Half of the changes go to the instrument's own 53 (the wrapper's bypass and MIDI
        // controller parameters follow them), the rest to any of them.
        while (running)
        {
            const auto index = random.nextBool() ? random.nextInt (juce::jmin (53, parameters.size()))
                                                 : random.nextInt (parameters.size());
            parameters[index]->setValueNotifyingHost (random.nextFloat());
            ++made;

            if (made % 16 == 0)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::atomic<int> made { 0 };
    std::thread thread;
};

/** Lets the message thread (this one) answer the other threads until done() is true: JUCE's
    hosting code takes the message manager's lock for state calls, as VST3 wants them there. */
void dispatchMessagesUntil (const std::function<bool()>& done)
{
    while (! done())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

/** Saves the state and restores it, or an earlier one, as a host saving and reloading a
    project does, until stopped. */
class StateTraffic
{
public:
    explicit StateTraffic (juce::AudioPluginInstance& pluginToUse)
        : plugin (pluginToUse), thread ([this] { run(); finished = true; }) {}

    ~StateTraffic()
    {
        running = false;
        dispatchMessagesUntil ([this] { return finished.load(); });
        thread.join();
    }

    int roundTrips() const { return made.load(); }
    int emptySaves() const { return empty.load(); }

private:
    void run()
    {
        juce::MemoryBlock earlier;

        for (int i = 0; running; ++i)
        {
            juce::MemoryBlock state;
            plugin.getStateInformation (state);

            if (state.getSize() == 0)
                ++empty;

            const auto& toRestore = (i % 3 == 2 && earlier.getSize() > 0) ? earlier : state;
            plugin.setStateInformation (toRestore.getData(), (int) toRestore.getSize());

            if (i % 5 == 0)
                earlier = state;

            ++made;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true }, finished { false };
    std::atomic<int> made { 0 }, empty { 0 };
    std::thread thread;
};

struct AudioCheck
{
    float peak = 0.0f;
    int nonFiniteBlocks = 0;
    int blocks = 0;

    void add (const juce::AudioBuffer<float>& buffer)
    {
        ++blocks;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const auto* data = buffer.getReadPointer (c);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                if (! std::isfinite (data[i]))
                {
                    ++nonFiniteBlocks;
                    return;
                }

                peak = juce::jmax (peak, std::abs (data[i]));
            }
        }
    }
};

/** One prepare (on the message thread, as VST3 wants it), then on an audio thread of its own a
    run of blocks of random lengths up to the announced size, with notes and the pitch wheel,
    while this thread answers messages; then a release. */
void playCycle (juce::AudioPluginInstance& plugin, double rate, int announced, juce::Random& random, AudioCheck& check)
{
    plugin.setRateAndBufferSizeDetails (rate, announced);
    plugin.prepareToPlay (rate, announced);

    std::atomic<bool> played { false };
    const auto seed = random.nextInt64();

    std::thread audio ([&] {
        juce::Random blockRandom (seed);
        const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, announced);
        juce::MidiBuffer midi;

        // About a fifth of a second of audio, at least a dozen blocks, and for a tenth of a
        // second at least, so that the other threads get their turns while audio runs.
        const auto samplesToPlay = juce::jmax (12 * announced, (int) (0.2 * rate));
        const auto until = juce::Time::getMillisecondCounter() + 100;

        for (int done = 0; done < samplesToPlay || juce::Time::getMillisecondCounter() < until;)
        {
            const auto length = blockRandom.nextInt (4) == 0 ? announced : 1 + blockRandom.nextInt (announced);

            buffer.setSize (channels, length, false, false, true);
            buffer.clear();
            midi.clear();

            if (blockRandom.nextInt (4) == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1 + blockRandom.nextInt (2), 24 + blockRandom.nextInt (72),
                                                          (juce::uint8) (1 + blockRandom.nextInt (127))),
                               blockRandom.nextInt (length));

            if (blockRandom.nextInt (4) == 0)
                midi.addEvent (juce::MidiMessage::noteOff (1 + blockRandom.nextInt (2), 24 + blockRandom.nextInt (72)), blockRandom.nextInt (length));

            if (blockRandom.nextInt (6) == 0)
                midi.addEvent (juce::MidiMessage::pitchWheel (1, blockRandom.nextInt (16384)), blockRandom.nextInt (length));

            plugin.processBlock (buffer, midi);
            check.add (buffer);
            done += length;
        }

        played = true;
    });

    dispatchMessagesUntil ([&played] { return played.load(); });
    audio.join();
    plugin.releaseResources();
}
} // namespace

class Vst3Torture : public ::testing::TestWithParam<double>
{};

TEST_P (Vst3Torture, SurvivesBlockSizesAutomationAndStateTrafficFromOtherThreads)
{
    const auto rate = GetParam();
    juce::String error;
    auto plugin = brolk::host::loadBundle (bundle, rate, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    AudioCheck check;
    juce::Random random ((juce::int64) rate);
    int automationChanges = 0, stateRoundTrips = 0, emptySaves = 0;

    {
        Automation automation (*plugin, (int) rate + 1);
        StateTraffic state (*plugin);

        for (const auto announced : { 1, 7, 64, 512, 4096 })
            playCycle (*plugin, rate, announced, random, check);

        automationChanges = automation.changes();
        stateRoundTrips = state.roundTrips();
        emptySaves = state.emptySaves();
    }

    EXPECT_EQ (check.nonFiniteBlocks, 0);
    EXPECT_LE (check.peak, plus24dBFS);
    EXPECT_GT (check.blocks, 0);
    EXPECT_GT (automationChanges, 0);
    EXPECT_GT (stateRoundTrips, 0);
    EXPECT_EQ (emptySaves, 0);

    // Still an instrument afterwards: a note at the host's usual block size sounds.
    const auto after = brolk::host::playNote (*plugin, 48, rate, 512, 0.3);
    EXPECT_TRUE (after.finite);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Rates, Vst3Torture, ::testing::Values (22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0),
    [] (const ::testing::TestParamInfo<double>& row) { return "At" + std::to_string ((int) row.param) + "Hz"; });
// clang-format on

TEST (Vst3Restore, ValuesReadBackAfterARestoreAreTheSavedOnes)
{
    // What validators do: random values, save, other random values, restore, compare.
    juce::String error;
    auto plugin = brolk::host::loadBundle (bundle, 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    constexpr int ownParameters = 53;
    const auto& parameters = plugin->getParameters();
    ASSERT_GT (parameters.size(), ownParameters);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    plugin->prepareToPlay (48000.0, 512);

    for (int run = 0; run < 10; ++run)
    {
        juce::Random random (77 + run);

        for (int i = 0; i < ownParameters; ++i)
            parameters[i]->setValueNotifyingHost (random.nextFloat());

        // The switch at a raw value that reads Off.
        parameters[ownParameters - 1]->setValueNotifyingHost (0.47f);

        block.clear();
        plugin->processBlock (block, midi);

        std::vector<juce::String> saved;
        for (int i = 0; i < ownParameters; ++i)
            saved.push_back (parameters[i]->getText (parameters[i]->getValue(), 64));

        juce::MemoryBlock state;
        plugin->getStateInformation (state);

        for (int i = 0; i < ownParameters; ++i)
            parameters[i]->setValueNotifyingHost (random.nextFloat());

        parameters[ownParameters - 1]->setValueNotifyingHost (0.05f);
        block.clear();
        plugin->processBlock (block, midi);

        plugin->setStateInformation (state.getData(), (int) state.getSize());

        for (int i = 0; i < ownParameters; ++i)
            EXPECT_EQ (parameters[i]->getText (parameters[i]->getValue(), 64), saved[(size_t) i]) << "run " << run << ": " << parameters[i]->getName (64);
    }

    plugin->releaseResources();
}
