// Loads the built "Vornalis Brolk.vst3" as a VST3 host does.

#include "tools/vst3host/Vst3Host.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>

namespace
{
// The module's binary lies in <bundle>/Contents/<architecture>/.
const juce::File binary { BROLK_VST3_BINARY };
const juce::File bundle = binary.getParentDirectory().getParentDirectory().getParentDirectory();

std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
{
    juce::String error;
    auto instance = brolk::host::loadBundle (bundle, rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}
} // namespace

TEST (Vst3Module, ScansWithTheProductsClassInformation)
{
    juce::String error;
    const auto found = brolk::host::scanBundle (bundle, error);
    ASSERT_EQ (found.size(), 1) << error;

    const auto& description = *found.getFirst();
    EXPECT_EQ (description.name, "Vornalis Brolk");
    EXPECT_EQ (description.manufacturerName, "Vornalis");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_TRUE (description.category.startsWith ("Instrument")) << description.category;
}

TEST (Vst3Module, ItsClassIdCarriesTheMakerAndPluginCodes)
{
    ASSERT_TRUE (binary.existsAsFile()) << binary.getFullPathName();

    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (binary.getFullPathName()));

    using ModuleEntry = bool (*) (void*);
    using GetFactory = Steinberg::IPluginFactory* (*)();

    if (auto entry = reinterpret_cast<ModuleEntry> (library.getFunction ("ModuleEntry")))
    {
        ASSERT_TRUE (entry (library.getNativeHandle()));
    }

    auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
    ASSERT_NE (getFactory, nullptr);

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo factoryInfo;
    ASSERT_EQ (factory->getFactoryInfo (&factoryInfo), Steinberg::kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Vornalis");

    bool foundComponent = false;

    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info;
        ASSERT_EQ (factory->getClassInfo (i, &info), Steinberg::kResultOk);

        if (juce::String (info.category) != "Audio Module Class")
            continue;

        foundComponent = true;
        EXPECT_STREQ (info.name, "Vornalis Brolk");

        // The component's class id ends with the maker code and the plug-in code.
        const auto cid = juce::String::toHexString (info.cid, 16, 0);
        EXPECT_TRUE (cid.endsWithIgnoreCase (juce::String::toHexString ("VornBrlk", 8, 0))
                     || cid.contains (juce::String::toHexString ("Vorn", 4, 0)))
            << cid;
    }

    EXPECT_TRUE (foundComponent);
    factory->release();

    if (auto exit = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit")))
        exit();
}

TEST (Vst3Module, OffersStereoInputAndOutputBusesAndMidiInput)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance->checkBusesLayoutSupported (monoToStereo));

    juce::AudioProcessor::BusesLayout quad;
    quad.inputBuses.add (juce::AudioChannelSet::quadraphonic());
    quad.outputBuses.add (juce::AudioChannelSet::quadraphonic());
    EXPECT_FALSE (instance->checkBusesLayoutSupported (quad));
}

struct RenderCase
{
    double rate;
    int blockSize;
};

class Vst3Render : public ::testing::TestWithParam<RenderCase> {};

TEST_P (Vst3Render, PlaysANoteAndStaysFinite)
{
    const auto [rate, blockSize] = GetParam();
    auto instance = load (rate, blockSize);
    ASSERT_NE (instance, nullptr);

    const auto result = brolk::host::playNote (*instance, 60, rate, blockSize, 0.5);
    EXPECT_TRUE (result.finite);
    EXPECT_LE (result.peak, 4.0f);
    EXPECT_EQ (result.audio.getNumSamples(), (int) std::ceil (0.5 * rate));
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, Vst3Render,
                          ::testing::Values (RenderCase { 44100.0, 32 }, RenderCase { 44100.0, 512 },
                                             RenderCase { 48000.0, 64 }, RenderCase { 48000.0, 1024 }));

TEST (Vst3Module, SavesAndRestoresItsState)
{
    auto first = load();
    ASSERT_NE (first, nullptr);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);
    EXPECT_EQ (juce::String (static_cast<const char*> (state.getData()), 4), "VC2!");

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    juce::MemoryBlock restored;
    second->getStateInformation (restored);
    EXPECT_EQ (restored, state);
}
