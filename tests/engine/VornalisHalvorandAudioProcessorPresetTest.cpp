/*
 * Checks that the instrument's presets and host state carry every parameter and the sample path,
 * that the committed factory presets hold the parameter defaults and the default sample, and that
 * start-up picks the installed factory preset or, without it, keeps the defaults. Each test
 * declares its data root before its processor, so that the root's folders, and for
 * InstalledDataRoot the copied factory preset, exist when the processor is built. The last two
 * tables feed sample paths that climb out of the samples folder, or files that are not audio,
 * through both a preset and the host state, and expect the loaded sound to stay as it was.
 */
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "framework/core/VDQStateChunk.h"
#include "support/ScopedDataRoot.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

namespace
{
// The tag is relative: the start-up test expects it resolved under the samples folder's Factory
// folder.
const juce::String defaultSample { "808s - Long/Vornalis - 808 Halves (C).wav" };

juce::File committedFactoryPreset()
{
    // The preset as committed in the factory content, outside any data root; InstalledDataRoot
    // copies it in.
    return juce::File (BROLK_FACTORY_CONTENT).getChildFile ("Presets/Factory/808 - Halves.vornalis");
}

// The full path the sampler engine resolved, as opposed to the tag stored in the state.
juce::String samplePathOf (VornalisHalvorandAudioProcessor& processor)
{
    return processor.getEngine().getSamplerEngine().getSamplePath();
}

juce::String sampleTagOf (VornalisHalvorandAudioProcessor& processor)
{
    // The tag as kept in the parameter tree's additional data, which can stay relative while
    // samplePathOf is resolved, as APresetCarriesTheSamplePath shows.
    return VDQAudioProcessorBase::getAdditionalData (processor.getParameterTree().state)["SAMPLE_PATH_TAG"].toString();
}

/** A data folder with the committed factory preset installed, as the installer leaves it. */
struct InstalledDataRoot : brolk::test::ScopedDataRoot
{
    InstalledDataRoot()
    {
        // The Factory folder is made first so the copy has a folder to land in.
        factoryPreset().getParentDirectory().createDirectory();
        committedFactoryPreset().copyFileTo (factoryPreset());
    }

    // The same relative path as the committed preset, but under this root's presets folder.
    juce::File factoryPreset() const { return presetsFolder().getChildFile ("Factory/808 - Halves.vornalis"); }
};

/** Moves every parameter away from its default: a quarter of the way along its range. */
void changeEveryParameter (juce::AudioProcessor& processor)
{
    // A default of 0 or 0.4 goes to 0.75; a default of 0.5 or 1 goes to 0.25, so every parameter
    // ends at least 0.25 away from its default.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.75f : 0.25f);
}
} // namespace

class CommittedPresets : public ::testing::TestWithParam<const char*>
{};

TEST_P (CommittedPresets, AreFactoryPresetsOfTheParameterDefaultsAndTheDefaultSample)
{
    brolk::test::ScopedDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    auto& model = processor.getPresetManager();
    // GetParam() is relative to the committed Presets folder, so one table row covers Factory and
    // one covers the top level.
    const auto file = juce::File (BROLK_FACTORY_CONTENT).getChildFile ("Presets").getChildFile (GetParam());

    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (model.isValidPresetFile (file));
    EXPECT_TRUE (model.isFactoryPreset (file));

    const auto xml = juce::XmlDocument::parse (file);
    // The root element's first attribute must be named "type", which pins the attribute order, not
    // only its presence.
    EXPECT_EQ (xml->getAttributeName (0), "type");
    const auto* additional = xml->getChildByAttribute ("id", "additional_data");
    ASSERT_NE (additional, nullptr);
    EXPECT_EQ (additional->getStringAttribute ("SAMPLE_PATH_TAG"), defaultSample);
    EXPECT_EQ (additional->getStringAttribute ("preset_version"), "1.0.0");
    EXPECT_FALSE (additional->hasAttribute ("preset_path"));

    // Every parameter of the instrument is in it, at its default.
    for (auto* parameter : processor.getParameters())
    {
        // getParameters() gives the base type; the cast is needed for paramID and the range
        // conversions, and every parameter must pass it.
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto* element = xml->getChildByAttribute ("id", ranged->paramID);
        ASSERT_NE (element, nullptr) << ranged->paramID;
        // The file holds real values, so the default is converted out of 0..1 before comparing.
        EXPECT_FLOAT_EQ ((float) element->getDoubleAttribute ("value"), ranged->convertFrom0to1 (ranged->getDefaultValue())) << ranged->paramID;
    }
}

TEST (FactoryContent, TheDefaultPresetIsInitDirectlyInThePresetsFolder)
{
    brolk::test::ScopedDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    const auto& model = processor.getPresetManager();

    // Init sits directly in the presets folder, not in Factory.
    EXPECT_EQ (model.getDefaultPresetFile(), model.getPresetsFolder().getChildFile ("Init.vornalis"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, CommittedPresets,
    ::testing::Values (
        "Factory/808 - Halves.vornalis",
        "Init.vornalis"),
    brolk::test::TextName());
// clang-format on

TEST (ProductPresets, StartUpLoadsTheFactoryPresetAndItsSample)
{
    InstalledDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    auto& model = processor.getPresetManager();

    EXPECT_EQ (model.getFileExtension(), "vornalis");
    EXPECT_EQ (model.getDefaultPresetFile(), root.presetsFolder().getChildFile ("Init.vornalis"));
    // The installed factory preset, not the Init default file, becomes current at start-up.
    EXPECT_EQ (model.getCurrentPresetFile(), root.factoryPreset());
    EXPECT_EQ (processor.getCurrentPresetPath(), root.factoryPreset().getFullPathName());
    EXPECT_FALSE (model.isCurrentPresetModified());
    EXPECT_EQ (sampleTagOf (processor), defaultSample);
    // The relative tag from the preset is resolved under the data root's samples Factory folder.
    EXPECT_EQ (samplePathOf (processor),
               root.samplesFolder().getChildFile ("Factory").getChildFile (defaultSample).getFullPathName());
}

TEST (ProductPresets, WithoutTheFactoryPresetStartUpKeepsTheDefaultsAndCreatesNothing)
{
    brolk::test::ScopedDataRoot root;
    VornalisHalvorandAudioProcessor processor;

    // With nothing installed, the current preset is a Default.vdqpreset name in the presets
    // folder, and the common folder is never created.
    EXPECT_EQ (processor.getPresetManager().getCurrentPresetFile(), root.presetsFolder().getChildFile ("Default.vdqpreset"));
    EXPECT_FALSE (processor.getPresetManager().isCurrentPresetModified());
    EXPECT_FALSE (root.commonFolder().exists());
}

TEST (ProductPresets, HostStateCarriesEveryParameterAndTheSamplePath)
{
    InstalledDataRoot root;
    const auto userSample = root.samplesFolder().getChildFile ("User/kick.wav");

    // The source lives in its own scope, so it is destroyed before the target is built.
    juce::MemoryBlock saved;
    std::vector<float> values;
    {
        VornalisHalvorandAudioProcessor source;
        changeEveryParameter (source);
        source.setSamplePath (userSample.getFullPathName());
        source.getStateInformation (saved);

        // The state holds real values, so a switch or a choice comes back snapped to its steps.
        for (auto* parameter : source.getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            // Sending each value out to real units and back snaps it the way restoring does: a
            // switch set to 0.25 comes back as 0.
            values.push_back (ranged->convertTo0to1 (ranged->convertFrom0to1 (parameter->getValue())));
        }
    }

    VornalisHalvorandAudioProcessor target;
    target.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (samplePathOf (target), userSample.getFullPathName());
    EXPECT_EQ (sampleTagOf (target), userSample.getFullPathName());
    // Restoring host state does not move the current preset away from the factory preset chosen at
    // start-up.
    EXPECT_EQ (target.getPresetManager().getCurrentPresetFile(), root.factoryPreset());

    // Values are matched by index, so both processors must list their parameters in the same
    // order.
    ASSERT_EQ (target.getParameters().size(), (int) values.size());
    for (int i = 0; i < target.getParameters().size(); ++i)
        EXPECT_FLOAT_EQ (target.getParameters()[i]->getValue(), values[(size_t) i]) << target.getParameters()[i]->getName (64);
}

TEST (ProductPresets, APresetCarriesTheSamplePath)
{
    InstalledDataRoot root;
    const auto file = root.presetsFolder().getChildFile ("User/Mine.vornalis");
    root.presetsFolder().getChildFile ("User").createDirectory();
    {
        VornalisHalvorandAudioProcessor source;
        // A relative path, kept as the tag and resolved under Factory on load.
        source.setSamplePath ("808s - Short/Other.wav");
        ASSERT_TRUE (source.getPresetManager().savePreset (file, {}));
    }

    VornalisHalvorandAudioProcessor target;
    target.getPresetManager().loadPreset (file, false);

    EXPECT_EQ (sampleTagOf (target), "808s - Short/Other.wav");
    EXPECT_EQ (samplePathOf (target), root.samplesFolder().getChildFile ("Factory/808s - Short/Other.wav").getFullPathName());
}

//==============================================================================
struct ForeignSampleCase
{
    const char* name;
    const char* samplePath;
    bool throughHostState; // else through a preset
};

class ForeignSamplePaths : public ::testing::TestWithParam<ForeignSampleCase>
{};

TEST_P (ForeignSamplePaths, LeaveTheSoundAsItWas)
{
    InstalledDataRoot root;
    const auto& c = GetParam();
    VornalisHalvorandAudioProcessor processor;
    const auto before = samplePathOf (processor);
    // An empty start-up path would make the final comparison prove nothing.
    ASSERT_TRUE (before.isNotEmpty());

    auto xml = juce::XmlDocument::parse (root.factoryPreset());
    // Only the tag changes; everything else in the installed factory preset stays as written.
    xml->getChildByAttribute ("id", "additional_data")->setAttribute ("SAMPLE_PATH_TAG", c.samplePath);

    if (c.throughHostState)
    {
        juce::MemoryBlock chunk;
        // Wraps the XML in the same chunk form that setStateInformation reads.
        VDQ::StateChunk::write (*xml, chunk);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }
    else
    {
        const auto file = root.presetsFolder().getChildFile ("User/Crafted.vornalis");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (xml->writeTo (file));
        processor.getPresetManager().loadPreset (file, false);
        // The preset itself still becomes current; only its sample path is refused.
        ASSERT_EQ (processor.getPresetManager().getCurrentPresetFile(), file);
    }

    EXPECT_EQ (samplePathOf (processor), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, ForeignSamplePaths,
    ::testing::Values (
        ForeignSampleCase { "ClimbingPreset", "../../../../../../etc/passwd", false },
        ForeignSampleCase { "ClimbingState", "../../../../../../etc/passwd", true },
        ForeignSampleCase { "ClimbingAfterFactoryPreset", "x/Factory/../../../../secret.wav", false },
        ForeignSampleCase { "ClimbingAfterFactoryState", "x/Factory/../../../../secret.wav", true }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
struct UnusableSampleCase
{
    const char* name;
    bool truncated;        // a real WAV cut short, else text with a .wav name
    bool throughHostState; // else through a preset
};

class UnusableSampleFiles : public ::testing::TestWithParam<UnusableSampleCase>
{};

TEST_P (UnusableSampleFiles, LeaveTheSoundAsItWas)
{
    InstalledDataRoot root;
    const auto& c = GetParam();

    const auto installed = root.samplesFolder().getChildFile ("Factory").getChildFile (defaultSample);
    installed.getParentDirectory().createDirectory();
    // The real sample is installed so that start-up renders actual audio to compare against.
    ASSERT_TRUE (juce::File (BROLK_FACTORY_CONTENT).getChildFile ("Samples/Factory").getChildFile (defaultSample).copyFileTo (installed));

    VornalisHalvorandAudioProcessor processor;
    const auto before = processor.getRenderedSample();
    // More than 44100 samples shows that start-up loaded the real sample, not an empty buffer.
    ASSERT_GT (before.getNumSamples(), 44100);

    const auto unusable = root.samplesFolder().getChildFile ("User/unusable.wav");
    unusable.getParentDirectory().createDirectory();

    if (c.truncated)
    {
        juce::MemoryBlock whole;
        ASSERT_TRUE (installed.loadFileAsData (whole));
        // Keeps the first third of the bytes, so the file starts like the real WAV but ends early.
        ASSERT_TRUE (unusable.replaceWithData (whole.getData(), whole.getSize() / 3));
    }
    else
    {
        ASSERT_TRUE (unusable.replaceWithText ("this is not audio"));
    }

    auto xml = juce::XmlDocument::parse (root.factoryPreset());
    // An absolute path this time, unlike the relative tag in the factory preset.
    xml->getChildByAttribute ("id", "additional_data")->setAttribute ("SAMPLE_PATH_TAG", unusable.getFullPathName());

    if (c.throughHostState)
    {
        juce::MemoryBlock chunk;
        VDQ::StateChunk::write (*xml, chunk);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }
    else
    {
        const auto file = root.presetsFolder().getChildFile ("User/Unusable.vornalis");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (xml->writeTo (file));
        processor.getPresetManager().loadPreset (file, false);
    }

    const auto after = processor.getRenderedSample();
    ASSERT_EQ (after.getNumSamples(), before.getNumSamples());
    ASSERT_EQ (after.getNumChannels(), before.getNumChannels());

    // Every 97th sample is compared (0, 97, 194, …) on each channel, rather than every one.
    for (int channel = 0; channel < after.getNumChannels(); ++channel)
        for (int i = 0; i < after.getNumSamples(); i += 97)
            ASSERT_EQ (after.getSample (channel, i), before.getSample (channel, i)) << channel << " " << i;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, UnusableSampleFiles,
    ::testing::Values (UnusableSampleCase { "TextThroughPreset", false, false },
                       UnusableSampleCase { "TextThroughState", false, true },
                       UnusableSampleCase { "TruncatedThroughPreset", true, false },
                       UnusableSampleCase { "TruncatedThroughState", true, true }),
    brolk::test::RowName());
// clang-format on
