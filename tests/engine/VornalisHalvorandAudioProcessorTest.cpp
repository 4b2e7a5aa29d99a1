#include "engine/sampler/SampleFolders.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/FactoryDataRoot.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
juce::AudioProcessor::BusesLayout monoInStereoOut()
{
    juce::AudioProcessor::BusesLayout result;
    result.inputBuses.add (juce::AudioChannelSet::mono());
    result.outputBuses.add (juce::AudioChannelSet::stereo());
    return result;
}
} // namespace

TEST (VornalisHalvorandAudioProcessor, TheFactoryMakesTheInstrument)
{
    // createPluginFilter is the entry point a host calls; the test owns what it returns and checks
    // both its concrete type and its reported name.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<VornalisHalvorandAudioProcessor*> (processor.get()), nullptr);
    EXPECT_EQ (processor->getName(), "Vornalis Brolk");
}

TEST (VornalisHalvorandAudioProcessor, HostInputPassesThroughTheChainLateByTheLatency)
{
    VornalisHalvorandAudioProcessor processor;
    processor.prepareToPlay (48000.0, 1024);
    const auto latency = processor.getLatencySamples();
    ASSERT_EQ (latency, 243);

    juce::AudioBuffer<float> buffer (2, 1024);
    for (int i = 0; i < 1024; ++i)
    {
        buffer.setSample (0, i, 0.5f);
        buffer.setSample (1, i, -0.25f);
    }

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // The erosion delay holds everything back; the oversampling filters add their own delay.
    const auto erosionDelay = processor.getEngine().getNoise().getLatencySamples();
    EXPECT_EQ (buffer.getSample (0, erosionDelay - 1), 0.0f);
    EXPECT_NE (buffer.getSample (0, erosionDelay), 0.0f);

    // Once the heat stage's oversampling filters have settled on the step.
    EXPECT_NEAR (buffer.getSample (0, 1023), 0.5f, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (1, 1023), -0.25f, 1.0e-6f);
}

TEST (VornalisHalvorandAudioProcessor, AnOutputWithoutInputIsClearedBeforeTheVoicesAdd)
{
    VornalisHalvorandAudioProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (monoInStereoOut()));
    processor.prepareToPlay (44100.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample (0, i, 0.0f);
        buffer.setSample (1, i, 0.9f); // stale: the host has no input for this channel
    }

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
}

TEST (VornalisHalvorandAudioProcessor, ProcessesBlocksOfAnySizeAtSeveralRatesAndClearsTheMidi)
{
    VornalisHalvorandAudioProcessor processor;

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        processor.prepareToPlay (rate, 128);

        for (const auto samples : { 1, 17, 128, 1000 })
        {
            juce::AudioBuffer<float> buffer (2, samples);
            buffer.clear();
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

            processor.processBlock (buffer, midi);
            EXPECT_TRUE (midi.isEmpty());
        }
    }
}

TEST (VornalisHalvorandAudioProcessor, ProcessBlockAllocatesNothing)
{
    VornalisHalvorandAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    // One block to settle JUCE's lazily sized internals, then none may allocate.
    buffer.clear();
    processor.processBlock (buffer, midi);

    brolk::test::AllocationCounter counter;

    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    EXPECT_EQ (counter.count(), 0u);
}

TEST (VornalisHalvorandAudioProcessor, ANonFiniteHostInputNeverReachesTheOutputAndTheNextNotePlays)
{
    VornalisHalvorandAudioProcessor processor;
    processor.setSamplePath (juce::File (BROLK_RESOURCES_DIR).getChildFile ("factory/Samples/Factory").getChildFile (halvorand::SampleFolders::defaultSample).getFullPathName());
    processor.getParameterTree().getParameter ("paramDrive")->setValueNotifyingHost (0.5f);
    processor.getParameterTree().getParameter ("paramPush")->setValueNotifyingHost (0.5f);
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    buffer.clear();
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 20, std::numeric_limits<float>::infinity());
    buffer.setSample (0, 30, -std::numeric_limits<float>::infinity());
    processor.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << c << " " << i;

    auto peak = 0.0f;

    for (int block = 0; block < 40; ++block)
    {
        buffer.clear();
        midi.clear();

        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << block;

        peak = juce::jmax (peak, buffer.getMagnitude (0, 0, 512));
    }

    EXPECT_GT (peak, 0.3f);
}

TEST (VornalisHalvorandAudioProcessor, TheOutputNeverExceedsPlus24DecibelsFullScale)
{
    // The loudest legal corner: a 24 dB low-pass at full resonance near the 808's partials and
    // the output gain at +12 dB reach about +32 dBFS before the last step.
    brolk::test::FactoryDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    const auto set = [&processor] (const juce::String& id, float value) {
        auto* parameter = processor.getParameterTree().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    set ("paramFilterType", 1.0f);
    set ("paramFilterResonance", 3.5f);
    set ("paramFilterCutoff", 200.0f);
    set ("paramLevel", 12.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    auto peak = 0.0f;

    for (int block = 0; block < 100; ++block)
    {
        buffer.clear();
        midi.clear();

        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);

        processor.processBlock (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, 0, 512), buffer.getMagnitude (1, 0, 512));
    }

    EXPECT_LE (peak, VornalisHalvorandAudioProcessor::largestOutputLevel);
    EXPECT_GT (juce::Decibels::gainToDecibels (peak), 20.0f); // trimmed, not silenced
}
