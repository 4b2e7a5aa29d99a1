// A sample file whose reads fail: a network drive that drops while a project opens, a bad
// sector. The reader must not take the failure for the file's end and play what it could not
// read as silence: the sample is refused with the system's reason, in every format, wherever
// the failure comes (in the chunks that are walked before a reader is made, in the audio).

#include "SampleFixtures.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "engine/sampler/SampleFile.h"
#include "framework/core/VDQStateChunk.h"
#include "support/Deadline.h"
#include "support/FactoryDataRoot.h"
#include "support/FailingReads.h"
#include "support/TestMaterial.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brolk::test;

namespace
{
constexpr double rate = 44100.0;
constexpr const char* ioError = "The sample file cannot be read: input/output error.";

struct FailingFormat
{
    const char* name;
    const char* fileName;
    std::function<std::unique_ptr<juce::AudioFormat>()> format;
};

struct FailingPlace
{
    const char* name;
    std::function<juce::int64 (juce::int64 fileBytes)> byte;
};

using FailingRead = std::tuple<FailingFormat, FailingPlace>;

class FailingSampleReads : public ::testing::TestWithParam<FailingRead>
{};
} // namespace

TEST_P (FailingSampleReads, RefuseTheSampleWithTheSystemsReason)
{
    const auto& [format, place] = GetParam();

    // Two seconds of the loop: its audio runs to the end of the file.
    const auto writer = format.format();
    const auto file = writeInFormat (*writer, format.fileName, stereoLoop (rate, 2.0), rate);
    ASSERT_NE (file, juce::File());

    juce::String refusal;
    ASSERT_TRUE (halvorand::readSampleFile (file, rate, refusal).has_value()) << "the file itself is whole: " << refusal;

    FailingReads failing (file, place.byte (file.getSize()));
    ASSERT_TRUE (finishesWithin (5000, [&] { halvorand::readSampleFile (file, rate, refusal); })) << "the read would hang this process too";
    const auto read = halvorand::readSampleFile (file, rate, refusal);

    ASSERT_GT (failing.failures(), 0) << "a read failed";
    EXPECT_FALSE (read.has_value()) << "not " << read->buffer.getNumSamples() << " frames with what was not read as silence";
    EXPECT_EQ (refusal, ioError);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, FailingSampleReads, ::testing::Combine (
    ::testing::Values (
        FailingFormat { "Wav",  "failing.wav",  [] { return std::make_unique<juce::WavAudioFormat>(); } },
        FailingFormat { "Aiff", "failing.aiff", [] { return std::make_unique<juce::AiffAudioFormat>(); } },
        FailingFormat { "Flac", "failing.flac", [] { return std::make_unique<juce::FlacAudioFormat>(); } },
        FailingFormat { "Ogg",  "failing.ogg",  [] { return std::make_unique<juce::OggVorbisAudioFormat>(); } }),
    ::testing::Values (
        FailingPlace { "AtTheFirstByte",  [] (juce::int64) { return (juce::int64) 0; } },
        FailingPlace { "InTheHeader",     [] (juce::int64) { return (juce::int64) 24; } },
        FailingPlace { "InTheAudio",      [] (juce::int64 bytes) { return bytes / 2; } },
        FailingPlace { "AtTheLastByte",   [] (juce::int64 bytes) { return bytes - 1; } })),
    [] (const ::testing::TestParamInfo<FailingRead>& row) {
        return std::string (std::get<0> (row.param).name) + std::get<1> (row.param).name; });
// clang-format on

TEST (FailingSampleReads, AProjectWhoseSampleFailsToReadPlaysTheSampleBeforeAndSaysWhy)
{
    FactoryDataRoot root;
    VornalisHalvorandAudioProcessor processor;
    processor.prepareToPlay (rate, 512);
    const auto the808 = processor.getRenderedSample();

    const auto file = root.userSamples().getChildFile ("On a dropping drive.wav");
    ASSERT_TRUE (writeWav (file, stereoLoop (rate, 4.0), rate));

    auto xml = juce::XmlDocument::parse (root.factoryPreset());
    ASSERT_NE (xml, nullptr);
    xml->getChildByAttribute ("id", "additional_data")->setAttribute ("SAMPLE_PATH_TAG", file.getFullPathName());
    juce::MemoryBlock project;
    VDQ::StateChunk::write (*xml, project);

    {
        // The drive drops a quarter of the way into the audio.
        FailingReads failing (file, file.getSize() / 4);
        processor.setStateInformation (project.getData(), (int) project.getSize());
        ASSERT_GT (failing.failures(), 0);
    }

    EXPECT_TRUE (identical (processor.getRenderedSample(), the808)) << "not the loop with three quarters of silence";
    EXPECT_EQ (processor.takeRestoredSampleRefusal(), std::optional<juce::String> (ioError));
}
