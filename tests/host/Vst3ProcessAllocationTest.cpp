// What the built module allocates on the audio thread, seen as a host sees it: its
// IAudioProcessor::process called directly, with five notes sounding, the "Input" bus active as
// declared or switched off by the host.
//
// The engine allocates nothing (the engine tests pin that), and neither does the module's
// wrapper. JUCE 7.0.5's VST3 wrapper copied each input bus's channel mapping by value
// (ClientBufferMapperData::setUpInputChannels in juce_audio_processors/format_types/
// juce_VST3Common.h), and the mapping holds a std::vector<int> of the bus's channels: one
// allocation of two ints and one free per block for the stereo "Input" bus, before any check
// of whether the host or the processor uses the bus. The module's wrapper is built with a
// patched copy of that header (plugin/patches), which reads the mapping in place.

#include "support/AllocationCounter.h"
#include "tools/vst3host/Vst3Host.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstevents.h>

#include <array>
#include <tuple>

namespace
{
namespace Vst = Steinberg::Vst;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;

/** The events of one block: a fixed list, so handing it over allocates nothing. */
class NoteEvents : public Vst::IEventList
{
public:
    void noteOn (int channel, int pitch)
    {
        Vst::Event event {};
        event.type = Vst::Event::kNoteOnEvent;
        event.noteOn.channel = (Steinberg::int16) channel;
        event.noteOn.pitch = (Steinberg::int16) pitch;
        event.noteOn.velocity = 100.0f / 127.0f;
        event.noteOn.noteId = -1;
        events[(size_t) count++] = event;
    }

    void clear() { count = 0; }

    Steinberg::int32 PLUGIN_API getEventCount() override { return count; }

    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Vst::Event& e) override
    {
        if (index < 0 || index >= count)
            return Steinberg::kInvalidArgument;

        e = events[(size_t) index];
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API addEvent (Vst::Event&) override { return Steinberg::kResultFalse; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // clang-format off
    Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    // clang-format on

private:
    std::array<Vst::Event, 8> events {};
    Steinberg::int32 count = 0;
};

/** The module's audio processor, prepared by JUCE's host and then driven directly. */
class DirectlyProcessed
{
public:
    DirectlyProcessed()
    {
        const juce::File binary { BROLK_VST3_BINARY };
        const auto bundle = binary.getParentDirectory().getParentDirectory().getParentDirectory();
        juce::String error;
        instance = brolk::host::loadBundle (bundle, rate, blockSize, error);

        if (instance == nullptr)
            return;

        instance->setRateAndBufferSizeDetails (rate, blockSize);
        instance->prepareToPlay (rate, blockSize);

        struct FindComponent : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { found = client.getIComponentPtr(); }
            Vst::IComponent* found = nullptr;
        } visitor;

        instance->getExtensions (visitor);
        component = visitor.found;

        if (component != nullptr)
            component->queryInterface (Vst::IAudioProcessor::iid, (void**) &processor);

        for (auto* buffer : { &input, &output })
            buffer->setSize (2, blockSize);

        for (auto [bus, buffer, pointers] : { std::tuple { &inputBus, &input, &inputChannels },
                                              std::tuple { &outputBus, &output, &outputChannels } })
        {
            for (int c = 0; c < 2; ++c)
                (*pointers)[(size_t) c] = buffer->getWritePointer (c);

            bus->numChannels = 2;
            bus->silenceFlags = 0;
            bus->channelBuffers32 = pointers->data();
        }

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputEvents = &events;
    }

    ~DirectlyProcessed()
    {
        if (processor != nullptr)
            processor->release();

        if (instance != nullptr)
            instance->releaseResources();
    }

    bool isReady() const { return processor != nullptr; }

    /** Switches the input bus off as a host does, while the processor is inactive; true
        when the module accepts it. */
    bool deactivateInputBus()
    {
        processor->setProcessing (false);
        component->setActive (false);
        const auto result = component->activateBus (Vst::kAudio, Vst::kInput, 0, false);
        component->setActive (true);
        processor->setProcessing (true);
        return result == Steinberg::kResultTrue;
    }

    void block()
    {
        // Through the raw channels, as the host's buffers are: an AudioBuffer that was cleared
        // would go on reporting silence whatever the plug-in wrote into it.
        for (auto* channel : { inputChannels[0], inputChannels[1], outputChannels[0], outputChannels[1] })
            juce::FloatVectorOperations::clear (channel, blockSize);

        processor->process (data);
        events.clear();

        const auto range = juce::FloatVectorOperations::findMinAndMax (outputChannels[0], blockSize);
        peak = juce::jmax (peak, -range.getStart(), range.getEnd());
    }

    NoteEvents events;
    float peak = 0.0f;

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    juce::AudioBuffer<float> input, output;
    std::array<float*, 2> inputChannels {}, outputChannels {};
    Vst::AudioBusBuffers inputBus {}, outputBus {};
    Vst::ProcessData data {};
};

struct BusCase
{
    const char* name;
    bool inputBusDeactivated;
};

void PrintTo (const BusCase& row, std::ostream* os) { *os << row.name; }

class Vst3ProcessAllocations : public ::testing::TestWithParam<BusCase>
{};
} // namespace

TEST_P (Vst3ProcessAllocations, NothingIsAllocatedOrFreedInAnyBlock)
{
    DirectlyProcessed plugin;
    ASSERT_TRUE (plugin.isReady());

    if (GetParam().inputBusDeactivated)
    {
        ASSERT_TRUE (plugin.deactivateInputBus());
    }

    for (int v = 0; v < 5; ++v)
        plugin.events.noteOn (v, 48 + 5 * v);

    // A first block settles what JUCE sizes lazily, then the notes sound on.
    plugin.block();

    constexpr int blocks = 50;
    std::size_t allocations = 0, bytes = 0, frees = 0;

    for (int b = 0; b < blocks; ++b)
    {
        brolk::test::AllocationCounter counter;
        plugin.block();
        allocations += counter.count();
        bytes += counter.bytes();
        frees += counter.frees();
    }

    EXPECT_GT (plugin.peak, 0.05f) << "the notes did not sound";
    EXPECT_EQ (allocations, (std::size_t) 0) << bytes << " bytes allocated in " << blocks << " blocks";
    EXPECT_EQ (frees, (std::size_t) 0);
}

INSTANTIATE_TEST_SUITE_P (InputBus, Vst3ProcessAllocations,
                          ::testing::Values (BusCase { "ActiveAsDeclared", false },
                                             BusCase { "DeactivatedByTheHost", true }),
                          [] (const ::testing::TestParamInfo<BusCase>& row) { return std::string (row.param.name); });
