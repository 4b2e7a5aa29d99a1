/*
 * Exercises the shared processor base through a concrete processor: which bus layouts it accepts,
 * its fixed bus and host answers, how bypass treats stereo and mono input, the additional-data
 * node that preset XML gains, and that unreadable state chunks leave the saved state unchanged.
 * Each test builds its own processor, so no state carries from one test to the next.
 */
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "framework/core/VDQStateKeys.h"
#include "support/PresetTestProcessor.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// One row of the layout table, giving the input and output channel sets and whether the processor
// must accept that pair.
struct LayoutCase
{
    const char* name;
    Set input;
    Set output;
    bool supported;
};

// Builds a layout with exactly one input and one output bus, the same bus count the processor
// declares, so each row tests only the pair of channel sets.
juce::AudioProcessor::BusesLayout layout (const Set& input, const Set& output)
{
    juce::AudioProcessor::BusesLayout result;
    result.inputBuses.add (input);
    result.outputBuses.add (output);
    return result;
}
} // namespace

class BusLayouts : public ::testing::TestWithParam<LayoutCase>
{};

// The table accepts mono or stereo input into stereo output, and mono to mono. It rejects stereo
// to mono, any disabled bus and any quadraphonic bus.
TEST_P (BusLayouts, FollowTheRule)
{
    VornalisHalvorandAudioProcessor processor;
    const auto& c = GetParam();
    EXPECT_EQ (processor.isBusesLayoutSupported (layout (c.input, c.output)), c.supported);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, BusLayouts,
    ::testing::Values (LayoutCase { "StereoToStereo", Set::stereo(), Set::stereo(), true },
                       LayoutCase { "MonoToMono", Set::mono(), Set::mono(), true },
                       LayoutCase { "MonoToStereo", Set::mono(), Set::stereo(), true },
                       LayoutCase { "DisabledToStereo", Set::disabled(), Set::stereo(), false },
                       LayoutCase { "StereoToMono", Set::stereo(), Set::mono(), false },
                       LayoutCase { "QuadToQuad", Set::quadraphonic(), Set::quadraphonic(), false },
                       LayoutCase { "StereoToQuad", Set::stereo(), Set::quadraphonic(), false },
                       LayoutCase { "DisabledToDisabled", Set::disabled(), Set::disabled(), false }),
    brolk::test::RowName());
// clang-format on

TEST (VDQAudioProcessorBase, DeclaresAStereoInputAndOutputAndTheFixedAnswers)
{
    VornalisHalvorandAudioProcessor processor;

    // These are asserts rather than expects because the getBus calls below dereference bus 0 on
    // each side.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());

    EXPECT_EQ (processor.getName(), "Vornalis Brolk");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    // A single program at index 0, and its name is empty.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
}

TEST (VDQAudioProcessorBase, BypassPassesStereoInputAndSpreadsAMonoInput)
{
    VornalisHalvorandAudioProcessor processor;
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> stereo (2, 32);
    for (int i = 0; i < 32; ++i)
    {
        stereo.setSample (0, i, 0.25f);
        stereo.setSample (1, i, -0.5f);
    }

    // The default layout is stereo in and stereo out, so bypass must leave both channels as they
    // were. Sample 31 is the last one in the 32-sample block.
    processor.processBlockBypassed (stereo, midi);
    EXPECT_EQ (stereo.getSample (0, 31), 0.25f);
    EXPECT_EQ (stereo.getSample (1, 31), -0.5f);

    // With mono in and stereo out, channel 1 is filled with 123.0f. After bypass it must read
    // 0.75f, the same as channel 0, so bypass copies the single input over the second output
    // instead of passing that value through.
    ASSERT_TRUE (processor.setBusesLayout (layout (Set::mono(), Set::stereo())));
    juce::AudioBuffer<float> monoIn (2, 32);
    for (int i = 0; i < 32; ++i)
    {
        monoIn.setSample (0, i, 0.75f);
        monoIn.setSample (1, i, 123.0f); // stale data that a host may hand in
    }

    processor.processBlockBypassed (monoIn, midi);
    EXPECT_EQ (monoIn.getSample (0, 5), 0.75f);
    EXPECT_EQ (monoIn.getSample (1, 5), 0.75f);
}

TEST (VDQAudioProcessorBase, PresetXmlOfAFreshStateCarriesOnlyTheIdAndVersionInItsAdditionalData)
{
    brolk::test::PresetTestProcessor processor;
    // A fresh tree has no additional-data child, so the node found below must come from
    // createPresetXml itself.
    ASSERT_FALSE (processor.getParameterTree().state.getChildWithProperty ("id", VDQStateKeys::additionalData).isValid());
    const auto xml = processor.createPresetXml();
    ASSERT_NE (xml, nullptr);

    const juce::XmlElement* additional = nullptr;
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == VDQStateKeys::additionalData)
            additional = child;

    ASSERT_NE (additional, nullptr);
    // The two attributes are the id and preset_version.
    EXPECT_EQ (additional->getNumAttributes(), 2);
    EXPECT_EQ (additional->getStringAttribute ("preset_version"), "1.0.0");

    // The additional data was added to the live state as well.
    EXPECT_TRUE (VDQAudioProcessorBase::getAdditionalData (processor.getParameterTree().state).isValid());
}

TEST (VDQAudioProcessorBase, AChunkThatIsNotBinaryXmlChangesNothing)
{
    VornalisHalvorandAudioProcessor processor;
    juce::MemoryBlock before;
    // This is the reference state, taken before any chunk is applied.
    processor.getStateInformation (before);

    const std::vector<std::vector<juce::uint8>> chunks {
        {},
        { 'V', 'C', '2', '!', 0, 0, 0, 0 },
        { 'X', 'C', '2', '!', 5, 0, 0, 0, '<', 'a', '/', '>', 0 },
        { 'V', 'C', '2', '!', 0, 0, 0, 0x80, '<', 'a', '/', '>', 0 },
        { 'V', 'C', '2', '!', 0xff, 0xff, 0xff, 0xff, '<', 'a', '/', '>', 0 },
    };

    for (const auto& chunk : chunks)
    {
        // Every chunk must be rejected, including the empty one. The whole saved block is compared
        // after each chunk, so even a partial change fails the test, and the streamed size shows
        // which chunk caused it.
        processor.setStateInformation (chunk.data(), (int) chunk.size());
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        EXPECT_EQ (after, before) << chunk.size();
    }
}
