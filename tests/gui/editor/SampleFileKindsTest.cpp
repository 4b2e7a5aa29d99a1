// One list of sample files: what the loader reads is what the path resolvers let through, what
// the selector's arrows step onto, what its file chooser offers and what the waveform views
// take when a file is dropped on them. Nothing else is listed, accepted or offered.

#include "editor/views/RemakeAudioVisualizerComponent.h"
#include "editor/views/RemakeSampleSelectorComponent.h"
#include "engine/sampler/SampleFile.h"
#include "engine/sampler/SamplePath.h"
#include "support/ScopedDataRoot.h"
#include "support/TestNames.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace
{
using halvorand::gui::RemakeAudioVisualizerComponent;
using halvorand::gui::RemakeSampleSelectorComponent;

enum class Content
{
    wav,
    aiff,
    flac,
    ogg
};

/** A tenth of a second of a sine, in the format of the content. */
bool writeSample (const juce::File& file, Content content)
{
    constexpr double rate = 44100.0;
    const auto sine = brolk::test::sine (2, 4410, 220.0, rate, 0.5f);

    if (content == Content::wav)
        return brolk::test::writeWav (file, sine, rate, 16);

    std::unique_ptr<juce::AudioFormat> format;

    if (content == Content::aiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (content == Content::flac)
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::OggVorbisAudioFormat>();

    file.getParentDirectory().createDirectory();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), rate, 2, 16, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (sine, 0, sine.getNumSamples());
}

struct SampleFileKind
{
    const char* name;
    const char* fileName;
    Content content;
    bool isASample;
};

class SampleFileKinds : public ::testing::TestWithParam<SampleFileKind>
{};

TEST_P (SampleFileKinds, AreTheSameForTheLoaderTheResolversTheArrowsTheChooserAndTheDropTarget)
{
    const auto& c = GetParam();
    brolk::test::ScopedDataRoot data;
    const auto folder = data.samplesFolder().getChildFile ("User");
    const auto file = folder.getChildFile (c.fileName);
    ASSERT_TRUE (writeSample (file, c.content));

    // The loader (it chooses JUCE's reader by the extension).
    juce::String refusal;
    EXPECT_EQ (halvorand::readSampleFile (file, 48000.0, refusal).has_value(), c.isASample) << refusal;

    // The path resolvers, for presets, the host state and the editor.
    EXPECT_EQ (resolveSamplePath (file.getFullPathName(), data.samplesFolder()) == file, c.isASample);
    EXPECT_EQ (namedSampleFile (file.getFullPathName(), data.samplesFolder()) == file, c.isASample);

    // The selector's arrows.
    EXPECT_EQ (RemakeSampleSelectorComponent::findSampleFiles (folder).contains (file), c.isASample);

    // The file chooser, as JUCE's own chooser filters (it ignores case) and as a native one that
    // tells the cases apart does, for an extension written in one case.
    const auto pattern = RemakeSampleSelectorComponent::makeSampleChooser().pattern;
    EXPECT_EQ (juce::WildcardFileFilter (pattern, {}, {}).isFileSuitable (file), c.isASample) << pattern;

    if (const auto extension = file.getFileExtension(); extension == extension.toLowerCase() || extension == extension.toUpperCase())
    {
        auto matchesExactly = false;

        for (const auto& wildcard : juce::StringArray::fromTokens (pattern, ";", {}))
            matchesExactly = matchesExactly || file.getFileName().matchesWildcard (wildcard, false);

        EXPECT_EQ (matchesExactly, c.isASample) << pattern;
    }

    // The waveform views' drop target.
    RemakeAudioVisualizerComponent view;
    EXPECT_EQ (view.isInterestedInFileDrag ({ file.getFullPathName() }), c.isASample);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SampleFileKinds, ::testing::Values (
    SampleFileKind { "Wav",              "Kick.wav",       Content::wav,  true },
    SampleFileKind { "WavInCapitals",    "Kick.WAV",       Content::wav,  true },
    SampleFileKind { "WavCapitalised",   "Kick.Wav",       Content::wav,  true },
    SampleFileKind { "Bwf",              "Kick.bwf",       Content::wav,  true },
    SampleFileKind { "BwfInCapitals",    "Kick.BWF",       Content::wav,  true },
    SampleFileKind { "Aiff",             "Kick.aiff",      Content::aiff, true },
    SampleFileKind { "Aif",              "Kick.aif",       Content::aiff, true },
    SampleFileKind { "AifInCapitals",    "Kick.AIF",       Content::aiff, true },
    SampleFileKind { "Flac",             "Kick.flac",      Content::flac, true },
    SampleFileKind { "FlacInCapitals",   "Kick.FLAC",      Content::flac, true },
    SampleFileKind { "Ogg",              "Kick.ogg",       Content::ogg,  true },
    SampleFileKind { "OggCapitalised",   "Kick.Ogg",       Content::ogg,  true },
    // WAV data behind other names: the loader does not read them, so nothing takes them.
    SampleFileKind { "Mp3",              "Kick.mp3",       Content::wav,  false },
    SampleFileKind { "WindowsMedia",     "Kick.wma",       Content::wav,  false },
    SampleFileKind { "Text",             "Kick.txt",       Content::wav,  false },
    SampleFileKind { "WavBeforeAnother", "Kick.wav.txt",   Content::wav,  false },
    SampleFileKind { "NoExtension",      "Kick",           Content::wav,  false }),
    brolk::test::RowName());
// clang-format on

TEST (SampleFileKinds, AreTheLoadersFormatsWithTheWindowsMediaFormatsOnWindowsOnly)
{
    const auto extensions = juce::StringArray::fromTokens (halvorand::getSampleFileExtensions(), ";", {});

    for (const auto* extension : { "wav", "bwf", "aiff", "aif", "flac", "ogg" })
        EXPECT_TRUE (extensions.contains (extension)) << extension;

#if JUCE_WINDOWS
    EXPECT_TRUE (extensions.contains ("wma"));
#else
    EXPECT_FALSE (extensions.contains ("wma")) << "no reader for them here";
    EXPECT_EQ (extensions.size(), 6);
#endif
}

} // namespace
