/*
 * Checks the default factory sample: the committed file is read with JUCE's basic formats and its
 * rate, bit depth, length, level and pitch are checked against fixed values. The pitch is measured
 * from rising zero crossings in a time window. The `DefaultSampleInstalled` fixture copies the
 * file into the sample root before each of its tests and removes the copy afterwards. A processor
 * made with the copy loads it and renders it again at the host's rate; one made without it renders
 * nothing and stays silent for a note.
 */
#include "engine/HalvorandProcessor.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "engine/sampler/SampleFolders.h"

#include <gtest/gtest.h>

namespace
{
juce::File committedSample()
{
    return juce::File (BROLK_RESOURCES_DIR).getChildFile ("factory/Samples/Factory").getChildFile (halvorand::SampleFolders::defaultSample);
}

struct ReadSample
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
};

ReadSample readCommitted()
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (committedSample()));

    ReadSample result;
    // A missing or unreadable file gives an empty buffer with a rate of 0, so each test asserts a
    // nonzero length before checking anything else.
    if (reader == nullptr)
        return result;

    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = reader->bitsPerSample;
    result.buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&result.buffer, 0, result.buffer.getNumSamples(), 0, true, true);
    return result;
}

// The mean frequency between the first and last rising zero crossing in the window, with
// the crossings placed between samples by linear interpolation.
double frequencyBetween (const juce::AudioBuffer<float>& buffer, double sampleRate, double fromSeconds, double toSeconds)
{
    const auto* data = buffer.getReadPointer (0);
    const auto from = (int) (fromSeconds * sampleRate), to = (int) (toSeconds * sampleRate);
    double first = -1.0, last = -1.0;
    // Starts at -1 because the first crossing only marks where counting begins: N crossings span N
    // - 1 periods.
    int cycles = -1;

    for (int i = from; i < to; ++i)
    {
        // This reads `data[i - 1]`, so `from` must be at least 1; the windows used start at 0.003
        // s, which is sample 132 at 44.1 kHz.
        if (data[i - 1] < 0.0f && data[i] >= 0.0f)
        {
            // Linear interpolation between the two samples: with -0.2 then 0.6, the crossing is at
            // (i - 1) + 0.25.
            last = (i - 1) + data[i - 1] / (double) (data[i - 1] - data[i]);
            if (first < 0.0)
                first = last;
            ++cycles;
        }
    }

    // For example, 2 periods spanning 1349 samples at 44100 Hz gives 65.38 Hz; fewer than two
    // crossings gives 0.
    return cycles > 0 ? cycles * sampleRate / (last - first) : 0.0;
}

TEST (DefaultSample, IsA44k1TwentyFourBitFileOfTwoToThreeSeconds)
{
    const auto sample = readCommitted();
    ASSERT_GT (sample.buffer.getNumSamples(), 0) << committedSample().getFullPathName();

    EXPECT_EQ (sample.sampleRate, 44100.0);
    EXPECT_EQ (sample.bitsPerSample, 24u);

    const auto seconds = sample.buffer.getNumSamples() / sample.sampleRate;
    EXPECT_GE (seconds, 2.0);
    EXPECT_LE (seconds, 3.5);

    EXPECT_LE (sample.buffer.getMagnitude (0, sample.buffer.getNumSamples()), 1.0f);
    EXPECT_GT (sample.buffer.getMagnitude (0, sample.buffer.getNumSamples()), 0.5f);
}

TEST (DefaultSample, FallsFromHighUpOntoC2AndDecays)
{
    const auto sample = readCommitted();
    ASSERT_GT (sample.buffer.getNumSamples(), 0);

    // 65.41 Hz is C2; the first 22 ms must sit more than an octave above it.
    EXPECT_GT (frequencyBetween (sample.buffer, sample.sampleRate, 0.003, 0.025), 2.0 * 65.41);
    EXPECT_NEAR (frequencyBetween (sample.buffer, sample.sampleRate, 0.4, 1.4), 65.41, 0.5);

    const auto n = sample.buffer.getNumSamples();
    const auto early = sample.buffer.getRMSLevel (0, 0, n / 10);
    const auto late = sample.buffer.getRMSLevel (0, n - n / 10, n / 10);
    EXPECT_LT (late, early * 0.01f); // at least 40 dB down by the end
}

class DefaultSampleInstalled : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installed = VornalisHalvorandAudioProcessor::getSampleRootFolder().getChildFile ("Factory").getChildFile (halvorand::SampleFolders::defaultSample);
        // Creates the parent folder so that `copyFileTo` has somewhere to write.
        installed.getParentDirectory().createDirectory();
        ASSERT_TRUE (committedSample().copyFileTo (installed));
    }

    // Deletes only the copied file; the folder made in `SetUp` is left in place.
    void TearDown() override { installed.deleteFile(); }

    juce::File installed;
};

TEST_F (DefaultSampleInstalled, EveryNewInstrumentLoadsItAndRendersItAgainAtTheHostRate)
{
    const auto fileLength = readCommitted().buffer.getNumSamples();

    VornalisHalvorandAudioProcessor processor;
    EXPECT_EQ (processor.getEngine().getSamplerEngine().getSamplePath(), installed.getFullPathName());
    EXPECT_EQ (processor.getRenderedSample().getNumSamples(), fileLength);

    processor.prepareToPlay (48000.0, 256);
    // Rendering again scales the length by the rate ratio: 100000 frames at 44.1 kHz become
    // `roundToInt (108843.54)`, which is 108844 frames at 48 kHz.
    EXPECT_EQ (processor.getRenderedSample().getNumSamples(), juce::roundToInt (fileLength * 48000.0 / 44100.0));
}

TEST (DefaultSampleMissing, TheInstrumentIsSilentButWorks)
{
    VornalisHalvorandAudioProcessor processor;
    EXPECT_EQ (processor.getRenderedSample().getNumSamples(), 0);

    processor.prepareToPlay (44100.0, 128);
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
}
} // namespace
