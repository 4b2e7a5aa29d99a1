// The state records the sample that plays: a path that is refused leaves both the sound and
// the recorded path as they were, so a save and a reopen bring back what was heard.

#include "engine/VornalisHalvorandAudioProcessor.h"
#include "framework/core/VDQStateChunk.h"
#include "support/FactoryDataRoot.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using brolk::test::FactoryDataRoot;

namespace
{
juce::String sampleTagOf (VornalisHalvorandAudioProcessor& processor)
{
    return processor.getAdditionalProperty ("SAMPLE_PATH_TAG").toString();
}

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

enum class Route
{
    setSamplePath,
    hostState,
    preset
};

void applySamplePath (VornalisHalvorandAudioProcessor& processor, const FactoryDataRoot& root, Route route, const juce::String& path)
{
    if (route == Route::setSamplePath)
    {
        processor.setSamplePath (path);
        return;
    }

    auto xml = juce::XmlDocument::parse (root.factoryPreset());
    xml->getChildByAttribute ("id", "additional_data")->setAttribute ("SAMPLE_PATH_TAG", path);

    if (route == Route::hostState)
    {
        juce::MemoryBlock chunk;
        VDQ::StateChunk::write (*xml, chunk);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        return;
    }

    const auto file = root.presetsFolder().getChildFile ("User/Crafted.vornalis");
    ASSERT_TRUE (xml->writeTo (file));
    processor.getPresetManager().loadPreset (file, true);
    ASSERT_EQ (processor.getPresetManager().getCurrentPresetFile(), file);
}

const char* routeName (Route route)
{
    // clang-format off
    switch (route)
    {
        case Route::setSamplePath: return "SetSamplePath";
        case Route::hostState:     return "HostState";
        case Route::preset:        return "Preset";
    }
    // clang-format on

    return "";
}
} // namespace

//==============================================================================
struct RefusedSample
{
    const char* name;
    std::function<juce::String (const FactoryDataRoot&)> path;
    Route route;
};

class RefusedSamplePaths : public ::testing::TestWithParam<RefusedSample>
{};

TEST_P (RefusedSamplePaths, AreNotRecordedAndTheSampleHeardComesBack)
{
    FactoryDataRoot root;
    const auto& c = GetParam();

    VornalisHalvorandAudioProcessor processor;
    const auto heard = processor.getRenderedSample();
    const auto enginePath = processor.getEngine().getSamplerEngine().getSamplePath();
    ASSERT_EQ (sampleTagOf (processor), FactoryDataRoot::defaultSamplePath);
    ASSERT_GT (heard.getNumSamples(), 0);

    applySamplePath (processor, root, c.route, c.path (root));

    EXPECT_EQ (sampleTagOf (processor), FactoryDataRoot::defaultSamplePath);
    EXPECT_EQ (processor.getEngine().getSamplerEngine().getSamplePath(), enginePath);
    EXPECT_TRUE (sameAudio (processor.getRenderedSample(), heard));

    // Save, reopen: the sample that was heard.
    const auto saved = saveState (processor);
    VornalisHalvorandAudioProcessor reopened;

    // Another sample first, so that the restore has to bring the heard one back.
    const auto other = root.userSamples().getChildFile ("other.wav");
    ASSERT_TRUE (brolk::test::writeWav (other, brolk::test::sine (2, 4800, 330.0, 48000.0, 0.5f), 48000.0));
    ASSERT_TRUE (reopened.setSamplePath (other.getFullPathName()));
    ASSERT_FALSE (sameAudio (reopened.getRenderedSample(), heard));

    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (sameAudio (reopened.getRenderedSample(), heard));
}

namespace
{
std::vector<RefusedSample> refusedSamples()
{
    const std::vector<std::pair<const char*, std::function<juce::String (const FactoryDataRoot&)>>> paths {
        { "ClimbingOut", [] (const FactoryDataRoot& r) {
              const auto outside = r.commonFolder().getParentDirectory().getChildFile ("outside.wav");
              brolk::test::writeWav (outside, brolk::test::sine (1, 4800, 440.0, 48000.0), 48000.0);
              return juce::String ("../../../outside.wav"); } },
        { "AFifo", [] (const FactoryDataRoot& r) {
              const auto fifo = r.userSamples().getChildFile ("pipe.wav");
              mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
              return fifo.getFullPathName(); } },
        { "AFolder", [] (const FactoryDataRoot& r) {
              const auto folder = r.userSamples().getChildFile ("folder.wav");
              folder.createDirectory();
              return folder.getFullPathName(); } },
        { "NotAudio", [] (const FactoryDataRoot& r) { return brolk::test::ScopedDataRoot::writeText (r.userSamples().getChildFile ("words.wav"), "not audio").getFullPathName(); } },
    };

    std::vector<RefusedSample> rows;

    for (const auto& [name, path] : paths)
        for (const auto route : { Route::setSamplePath, Route::hostState, Route::preset })
            rows.push_back ({ name, path, route });

    return rows;
}
} // namespace

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, RefusedSamplePaths, ::testing::ValuesIn (refusedSamples()),
    [] (const ::testing::TestParamInfo<RefusedSample>& row) { return std::string (row.param.name) + "Through" + routeName (row.param.route); });
// clang-format on

TEST (SampleState, ASafePathToAFileThatIsNotThereYetIsRecorded)
{
    FactoryDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    const auto heard = processor.getRenderedSample();

    EXPECT_TRUE (processor.setSamplePath ("808s - Short/Later.wav"));

    EXPECT_EQ (sampleTagOf (processor), "808s - Short/Later.wav");
    EXPECT_TRUE (sameAudio (processor.getRenderedSample(), heard));

    EXPECT_EQ (processor.getEngine().getSamplerEngine().getSamplePath(),
               root.samplesFolder().getChildFile ("Factory/808s - Short/Later.wav").getFullPathName());
}

TEST (SampleState, AnAcceptedSampleIsRecordedAsGiven)
{
    FactoryDataRoot root;
    const auto mine = root.userSamples().getChildFile ("mine.wav");
    ASSERT_TRUE (brolk::test::writeWav (mine, brolk::test::sine (2, 4410, 220.0, 44100.0, 0.5f), 44100.0));

    VornalisHalvorandAudioProcessor processor;
    EXPECT_TRUE (processor.setSamplePath (mine.getFullPathName()));

    EXPECT_EQ (sampleTagOf (processor), mine.getFullPathName());
    EXPECT_EQ (processor.getRenderedSample().getNumSamples(), 4410);
    EXPECT_TRUE (processor.getSampleRefusal().isEmpty());

    // A refusal afterwards says why, and the state still names the sample that plays.
    EXPECT_FALSE (processor.setSamplePath (brolk::test::ScopedDataRoot::writeText (root.userSamples().getChildFile ("x.wav"), "text").getFullPathName()));
    EXPECT_EQ (processor.getSampleRefusal(), "The sample cannot be read as audio.");
    EXPECT_EQ (sampleTagOf (processor), mine.getFullPathName());
}

//==============================================================================
TEST (SampleState, RenamingAPresetNeitherReloadsNorDecodesItsSample)
{
    FactoryDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    auto& model = processor.getPresetManager();

    const auto file = root.presetsFolder().getChildFile ("User/Mine.vornalis");
    ASSERT_TRUE (model.savePreset (file, {}));
    model.loadPreset (file, false);
    ASSERT_EQ (model.getCurrentPresetFile(), file);

    const auto decoded = processor.getEngine().getSamplerEngine().getSound().getFullBuffer();
    std::atomic<int> renders { 0 };
    processor.onSampleRendered = [&renders] (juce::AudioBuffer<float>) { ++renders; };

    ASSERT_TRUE (model.renameCurrentPreset ("Renamed"));

    EXPECT_EQ (model.getCurrentPresetFile(), file.getSiblingFile ("Renamed.vornalis"));
    EXPECT_EQ (processor.getCurrentPresetPath(), file.getSiblingFile ("Renamed.vornalis").getFullPathName());
    EXPECT_EQ (renders.load(), 0);
    EXPECT_EQ (processor.getEngine().getSamplerEngine().getSound().getFullBuffer(), decoded);
    EXPECT_EQ (sampleTagOf (processor), FactoryDataRoot::defaultSamplePath);

    processor.onSampleRendered = nullptr;
}
