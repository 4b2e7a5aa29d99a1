// Loads the built "Vornalis Brolk.vst3" as a VST3 host does.

#include "tools/vst3host/Vst3Host.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>

#include <pluginterfaces/base/ipluginbase.h>

namespace
{
// The module's binary lies in <bundle>/Contents/<architecture>/.
const juce::File binary { BROLK_VST3_BINARY };
const juce::File bundle = binary.getParentDirectory().getParentDirectory().getParentDirectory();

/** Installs the factory presets and samples into the test's data folder, as the install
    script does into the machine's, so the instrument starts with its 808. */
class FactoryContent : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const auto root = juce::SystemStats::getEnvironmentVariable ("VDQ_DATA_ROOT", {});
        ASSERT_TRUE (juce::File::isAbsolutePath (root));

        const auto common = juce::File (root).getChildFile ("common").getChildFile ("Vornalis").getChildFile ("Vornalis Brolk");
        ASSERT_TRUE (common.createDirectory());
        ASSERT_TRUE (juce::File (BROLK_FACTORY_CONTENT).copyDirectoryTo (common));
    }
};

const auto* const factoryContent = ::testing::AddGlobalTestEnvironment (new FactoryContent());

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
    using GetFactory = Steinberg::IPluginFactory* (*) ();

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

        // JUCE's component class id: two fixed words, then the maker and plug-in codes.
        const auto cid = juce::String::toHexString (info.cid, 16, 0);
        EXPECT_EQ (cid, "abcdef019182faeb" + juce::String::toHexString ("VornBrlk", 8, 0)) << cid;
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

class Vst3Render : public ::testing::TestWithParam<RenderCase>
{};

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

// clang-format off
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, Vst3Render,
                          ::testing::Values (RenderCase { 44100.0, 32 }, RenderCase { 44100.0, 512 },
                                             RenderCase { 48000.0, 64 }, RenderCase { 48000.0, 1024 }),
                          [] (const auto& row)
                          { return "Rate" + brolk::test::numberName (row.param.rate) + "Block" + std::to_string (row.param.blockSize); });
// clang-format on

struct PitchCase
{
    int note;
    double hertz;
    double fromSeconds; // a stretch after the 808's pitch drop, before the sample ends
    double toSeconds;
};

class Vst3Pitch : public ::testing::TestWithParam<PitchCase>
{};

TEST_P (Vst3Pitch, NotesSoundAtTheirPitchWithinOneCent)
{
    constexpr double rate = 48000.0;
    auto instance = load (rate, 512);
    ASSERT_NE (instance, nullptr);

    const auto& c = GetParam();
    const auto result = brolk::host::playNote (*instance, c.note, rate, 512, c.toSeconds + 0.1, c.toSeconds + 0.05);
    ASSERT_TRUE (result.finite);
    ASSERT_GT (result.peak, 0.1f);

    const auto start = (int) (c.fromSeconds * rate);
    const auto length = (int) ((c.toSeconds - c.fromSeconds) * rate);
    const auto measured = brolk::host::measureFrequency (result.audio.getReadPointer (0, start), length, rate);
    const auto cents = 1200.0 * std::log2 (measured / c.hertz);

    EXPECT_LT (std::abs (cents), 1.0) << measured << " Hz";
}

INSTANTIATE_TEST_SUITE_P (Keyboard, Vst3Pitch,
                          ::testing::Values (PitchCase { 48, 32.703195662574829, 1.0, 2.0 },
                                             PitchCase { 60, 65.406391325149658, 0.5, 1.3 },
                                             PitchCase { 72, 130.81278265029931, 0.3, 0.7 }),
                          [] (const auto& row) { return "Note" + std::to_string (row.param.note); });

TEST (Vst3Module, SavesAndRestoresItsState)
{
    auto first = load();
    ASSERT_NE (first, nullptr);

    // The instrument's own 53 parameters come first; JUCE's wrapper adds the bypass and the
    // MIDI controllers (which carry the pitch wheel into VST3) after them.
    constexpr int ownParameters = 53;
    ASSERT_GT (first->getParameters().size(), ownParameters);

    // Every parameter away from its default, as automation would leave it.
    for (int i = 0; i < ownParameters; ++i)
    {
        auto* parameter = first->getParameters()[i];
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.8f : 0.2f);
    }

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    block.clear();
    first->prepareToPlay (48000.0, 512);
    first->processBlock (block, midi);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    const auto& before = first->getParameters();
    const auto& after = second->getParameters();
    ASSERT_EQ (after.size(), before.size());

    for (int i = 0; i < ownParameters; ++i)
    {
        // The host keeps the value it sent; the instrument keeps it snapped to the parameter's
        // steps. Both read the same.
        EXPECT_EQ (after[i]->getText (after[i]->getValue(), 64), before[i]->getText (before[i]->getValue(), 64))
            << after[i]->getName (64);
        EXPECT_NE (after[i]->getValue(), after[i]->getDefaultValue()) << after[i]->getName (64);
    }

    juce::MemoryBlock restored;
    second->getStateInformation (restored);
    EXPECT_EQ (restored, state);
}

struct LatencyCase
{
    const char* name;
    double rate;
    int latency;
};

std::ostream& operator<< (std::ostream& out, const LatencyCase& c) { return out << c.name; }

class Vst3Latency : public ::testing::TestWithParam<LatencyCase>
{};

TEST_P (Vst3Latency, TheHostReadsTheChainsDelay)
{
    const auto& c = GetParam();
    auto instance = load (c.rate, 512);
    ASSERT_NE (instance, nullptr);

    instance->prepareToPlay (c.rate, 512);

    // The module learns its rate in prepare and tells the host that its latency changed
    // (restartComponent), which a host handles on its message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (instance->getLatencySamples(), c.latency);
    instance->releaseResources();
}

// Five milliseconds and one sample of erosion delay, and two of the oversampling filters.
INSTANTIATE_TEST_SUITE_P (Rates, Vst3Latency,
                          ::testing::Values (LatencyCase { "At44k1", 44100.0, 223 }, LatencyCase { "At48k", 48000.0, 243 },
                                             LatencyCase { "At96k", 96000.0, 483 }),
                          [] (const ::testing::TestParamInfo<LatencyCase>& row) { return std::string (row.param.name); });

namespace
{
/** RMS of left - right over the second quarter of the note: the side signal. */
float sideOfNote (juce::AudioPluginInstance& instance, float widthParameter)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == "Width - Width")
            parameter->setValueNotifyingHost (parameter->getValueForText (juce::String (widthParameter)));

    constexpr double rate = 48000.0;
    const auto result = brolk::host::playNote (instance, 60, rate, 512, 0.8);
    EXPECT_TRUE (result.finite);
    EXPECT_GT (result.peak, 0.05f);

    double sum = 0.0;
    const auto from = (int) (0.2 * rate), to = (int) (0.4 * rate);

    for (int i = from; i < to; ++i)
    {
        const auto d = (double) result.audio.getSample (0, i) - (double) result.audio.getSample (1, i);
        sum += d * d;
    }

    return (float) std::sqrt (sum / (to - from));
}
} // namespace

TEST (Vst3Module, WidthAboveTheMiddleSpreadsThe808AndTheBottomKeepsItMono)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    // The 808 is one channel: without widening left and right are the same.
    EXPECT_EQ (sideOfNote (*instance, -100.0f), 0.0f);
    EXPECT_EQ (sideOfNote (*instance, 0.0f), 0.0f);
    EXPECT_GT (sideOfNote (*instance, 100.0f), 0.01f);
}

//==============================================================================
namespace
{
/** Sets one of the instrument's parameters (found by its name) to a normalised value, as a
    host's automation does. */
void setParameter (juce::AudioPluginInstance& instance, const juce::String& name, float normalised)
{
    for (auto* parameter : instance.getParameters())
    {
        if (parameter->getName (64) == name)
        {
            parameter->setValueNotifyingHost (normalised);
            return;
        }
    }

    ADD_FAILURE() << "no parameter named " << name;
}

/** RMS of a stretch of the left channel. */
double rmsOf (const juce::AudioBuffer<float>& audio, double rate, double fromSeconds, double toSeconds)
{
    const auto from = (int) (fromSeconds * rate), to = (int) (toSeconds * rate);
    double sum = 0.0;

    for (int i = from; i < to; ++i)
        sum += (double) audio.getSample (0, i) * audio.getSample (0, i);

    return std::sqrt (sum / (to - from));
}

/** Amplitude of one frequency over a stretch of the left channel (Goertzel, Hann window). */
double toneAmplitude (const juce::AudioBuffer<float>& audio, double rate, double fromSeconds, double toSeconds, double frequency)
{
    const auto from = (int) (fromSeconds * rate), length = (int) ((toSeconds - fromSeconds) * rate);
    const auto coefficient = 2.0 * std::cos (juce::MathConstants<double>::twoPi * frequency / rate);
    double s1 = 0.0, s2 = 0.0, windowSum = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (length - 1));
        const auto s0 = window * audio.getSample (0, from + i) + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        windowSum += window;
    }

    return 2.0 * std::sqrt (juce::jmax (0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / windowSum;
}

brolk::host::RenderResult playWith (const juce::String& parameter, float normalised, double seconds, double noteOff)
{
    constexpr double rate = 48000.0;
    auto instance = load (rate, 512);

    if (instance == nullptr)
        return {};

    setParameter (*instance, parameter, normalised);
    return brolk::host::playNote (*instance, 60, rate, 512, seconds, noteOff);
}
} // namespace

TEST (Vst3Module, DriveGivesANoteMoreHighHarmonics)
{
    constexpr double rate = 48000.0;
    constexpr double fundamental = 65.406391325149658; // note 60 on the 808
    const auto clean = playWith ("Drive", 0.0f, 1.2, 1.1);
    const auto driven = playWith ("Drive", 1.0f, 1.2, 1.1);
    ASSERT_TRUE (clean.finite && driven.finite);
    ASSERT_GT (clean.peak, 0.1f);

    // The 5th, 7th and 9th harmonics against the fundamental, on the body of the note.
    const auto highHarmonics = [] (const brolk::host::RenderResult& r) {
        double sum = 0.0;

        for (const auto harmonic : { 5, 7, 9 })
            sum += toneAmplitude (r.audio, rate, 0.3, 1.0, fundamental * harmonic);

        return sum / toneAmplitude (r.audio, rate, 0.3, 1.0, fundamental);
    };

    EXPECT_GT (highHarmonics (driven), 4.0 * highHarmonics (clean)) << highHarmonics (clean) << " -> " << highHarmonics (driven);
    EXPECT_GT (toneAmplitude (driven.audio, rate, 0.3, 1.0, fundamental * 3) / toneAmplitude (driven.audio, rate, 0.3, 1.0, fundamental),
               toneAmplitude (clean.audio, rate, 0.3, 1.0, fundamental * 3) / toneAmplitude (clean.audio, rate, 0.3, 1.0, fundamental));
}

TEST (Vst3Module, PushRaisesTheTailOfADecayingNote)
{
    constexpr double rate = 48000.0;
    const auto plain = playWith ("Push", 0.0f, 2.0, 1.9);
    const auto pushed = playWith ("Push", 1.0f, 2.0, 1.9);
    ASSERT_TRUE (plain.finite && pushed.finite);

    // The 808 has lost most of its level by the end of the held note; Push pulls it back up.
    const auto tailGain = rmsOf (pushed.audio, rate, 1.4, 1.85) / rmsOf (plain.audio, rate, 1.4, 1.85);
    EXPECT_GT (20.0 * std::log10 (tailGain), 6.0) << tailGain;

    // The head of the note, already near full scale, is lifted far less than the tail.
    const auto headGain = rmsOf (pushed.audio, rate, 0.05, 0.3) / rmsOf (plain.audio, rate, 0.05, 0.3);
    EXPECT_LT (headGain, tailGain);
}
