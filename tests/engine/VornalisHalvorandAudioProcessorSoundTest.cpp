// The whole instrument with its Width and Noise stages: latency, and the 808 and a stereo loop
// through the complete chain.

#include "engine/sampler/SampleFolders.h"
#include "engine/ParameterLayout.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "support/TestMaterial.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

void setParameter (VornalisHalvorandAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A processor playing the committed 808, with the given knob settings made before prepare. */
std::unique_ptr<VornalisHalvorandAudioProcessor> instrument (std::initializer_list<std::pair<const juce::String*, float>> settings)
{
    auto processor = std::make_unique<VornalisHalvorandAudioProcessor>();
    processor->setSamplePath (juce::File (BROLK_FACTORY_CONTENT).getChildFile ("Samples/Factory").getChildFile (halvorand::SampleFolders::defaultSample).getFullPathName());

    for (const auto& [id, value] : settings)
        setParameter (*processor, *id, value);

    processor->prepareToPlay (rate, blockSize);
    processor->getEngine().getSamplerEngine().waitForPendingRender();
    return processor;
}

/** Plays middle C for the given time (released halfway), or runs the given input through. */
juce::AudioBuffer<float> render (VornalisHalvorandAudioProcessor& processor, double seconds, const juce::AudioBuffer<float>* input = nullptr)
{
    const auto total = (int) (seconds * rate);
    juce::AudioBuffer<float> out (2, total);
    out.clear();

    if (input != nullptr)
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, 0, *input, c, 0, juce::jmin (total, input->getNumSamples()));

    juce::MidiBuffer midi;

    for (int offset = 0; offset < total; offset += blockSize)
    {
        const auto n = juce::jmin (blockSize, total - offset);
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, offset, n);
        midi.clear();

        if (input == nullptr && offset == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        if (input == nullptr && offset <= total / 2 && total / 2 < offset + n)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), total / 2 - offset);

        processor.processBlock (block, midi);
    }

    return out;
}

bool leftEqualsRight (const juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample (0, i) != buffer.getSample (1, i))
            return false;

    return true;
}

struct LatencyCase
{
    const char* name;
    double sampleRate;
    int latency;
};

std::ostream& operator<< (std::ostream& out, const LatencyCase& c) { return out << c.name; }

class ProcessorLatency : public ::testing::TestWithParam<LatencyCase>
{};
} // namespace

TEST_P (ProcessorLatency, IsTheDelayOfTheChainAtThePreparedRate)
{
    const auto& c = GetParam();
    VornalisHalvorandAudioProcessor processor;

    // A host may prepare again at another rate: the latency follows.
    for (const auto preparedRate : { 96000.0, c.sampleRate })
    {
        processor.prepareToPlay (preparedRate, 4096);
        EXPECT_EQ (processor.getLatencySamples(), preparedRate == c.sampleRate ? c.latency : 483);
    }

    // A bass tone at the input comes out that many samples later: of the nearby delays, the
    // reported one lines the output up with the input best.
    const auto input = brolk::test::sine (2, 4096, 60.0, c.sampleRate, 0.5f);
    auto buffer = input;
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    auto misalignment = [&] (int delay) {
        double sum = 0.0;
        for (int i = 2048; i < 4096; ++i)
            sum += std::abs ((double) buffer.getSample (0, i) - (double) input.getSample (0, i - delay));
        return sum;
    };

    int best = c.latency;
    for (int delay = c.latency - 3; delay <= c.latency + 3; ++delay)
        if (misalignment (delay) < misalignment (best))
            best = delay;

    EXPECT_EQ (best, c.latency);
}

INSTANTIATE_TEST_SUITE_P (Rates, ProcessorLatency,
                          ::testing::Values (LatencyCase { "At44k1", 44100.0, 223 }, LatencyCase { "At48k", 48000.0, 243 },
                                             LatencyCase { "At96k", 96000.0, 483 }),
                          [] (const ::testing::TestParamInfo<LatencyCase>& row) { return std::string (row.param.name); });

TEST (VornalisHalvorandAudioProcessorSound, WidthSpreadsThe808OnlyAboveTheMiddle)
{
    namespace ID = ParameterIDs;

    const auto centred = render (*instrument ({ { &ID::widthWidth, 0.0f } }), 1.0);
    const auto wide = render (*instrument ({ { &ID::widthWidth, 100.0f }, { &ID::widthMode, 2.0f } }), 1.0);
    const auto mono = render (*instrument ({ { &ID::widthWidth, -100.0f } }), 1.0);

    ASSERT_GT (brolk::test::midRms (centred), 0.05f);
    ASSERT_TRUE (brolk::test::allFinite (wide));

    // The 808 is one channel: in the middle and below, left and right are the same.
    EXPECT_TRUE (leftEqualsRight (centred));
    EXPECT_TRUE (leftEqualsRight (mono));

    // Above the middle a side signal appears, while the mid stays the 808's.
    const auto from = (int) (0.1 * rate), length = (int) (0.3 * rate);
    EXPECT_GT (brolk::test::sideRms (wide, from, length), 0.05f * brolk::test::midRms (wide, from, length));
    EXPECT_NEAR (brolk::test::midRms (wide, from, length), brolk::test::midRms (centred, from, length),
                 1.0e-3f * brolk::test::midRms (centred, from, length));
}

TEST (VornalisHalvorandAudioProcessorSound, NoiseErodesThe808AndKeepsItsLevel)
{
    namespace ID = ParameterIDs;

    const auto clean = render (*instrument ({ { &ID::noiseAmount, 0.0f } }), 1.0);

    for (const auto hertz : { 300.0f, 2200.0f, 18000.0f })
    {
        const auto eroded = render (*instrument ({ { &ID::noiseAmount, 100.0f }, { &ID::noiseFrequency, hertz } }), 1.0);
        ASSERT_TRUE (brolk::test::allFinite (eroded)) << hertz;

        float difference = 0.0f;
        for (int i = 0; i < clean.getNumSamples(); ++i)
            difference = juce::jmax (difference, std::abs (eroded.getSample (0, i) - clean.getSample (0, i)));

        EXPECT_GT (difference, 1.0e-4f) << hertz;
        EXPECT_NEAR (brolk::test::rmsDecibels (eroded, 0), brolk::test::rmsDecibels (clean, 0), 0.5f) << hertz;
    }
}

TEST (VornalisHalvorandAudioProcessorSound, WidthMinusHundredFoldsAStereoLoopAtTheInputToMono)
{
    namespace ID = ParameterIDs;
    const auto loop = brolk::test::stereoLoop (rate, 2.0);

    const auto folded = render (*instrument ({ { &ID::widthWidth, -100.0f } }), 2.0, &loop);
    const auto untouched = render (*instrument ({ { &ID::widthWidth, 0.0f } }), 2.0, &loop);

    EXPECT_TRUE (leftEqualsRight (folded));
    EXPECT_GT (brolk::test::sideRms (untouched), 0.05f);
}
