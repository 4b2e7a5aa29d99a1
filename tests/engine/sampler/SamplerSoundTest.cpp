/*
 * Tests SamplerSound and the readSampleFile reader: channel mapping, resampling to the engine
 * rate, refusal of bad files and rates without touching the held state, region clamping, and the
 * render callback that receives a copy. The RenderedSampleHandOver tests cover how voices take the
 * current rendering: getRendered must neither allocate nor lock, a replaced rendering is kept
 * alive by the sound until releaseRetiredRenderings runs on the loader's side, and a reader racing
 * a publisher only ever sees complete renderings. Fixtures are written to fixtureFolder, and
 * damaged files are built by cutting or altering a good WAV.
 */
#include "SampleFixtures.h"
#include "engine/sampler/SampleFile.h"
#include "support/AllocationCounter.h"
#include "support/LockRecorder.h"
#include "support/RawSampleFiles.h"
#include "support/TestMaterial.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>

using namespace brolk::test;

namespace
{
// Channel c is filled with the constant 0.1 * (c + 1), that is 0.1, 0.2, 0.3 for three channels,
// so a test can tell which source channel ended up where.
juce::AudioBuffer<float> distinctChannels (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.1f * (float) (c + 1));

    return buffer;
}

TEST (SamplerSound, AMonoFilePlaysOnBothChannels)
{
    const auto sound = loadedSound (writeFixture ("mono.wav", ramp (1, 300), 44100.0), 44100.0);
    const auto& buffer = sound->getRendered()->buffer;

    ASSERT_EQ (buffer.getNumChannels(), 2);
    ASSERT_EQ (buffer.getNumSamples(), 300);

    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));

    // The right channel carries the same ramp, ending at its full value of 1.0.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 299), 1.0f);
}

TEST (SamplerSound, AFileWithThreeChannelsContributesItsFirstTwo)
{
    const auto sound = loadedSound (writeFixture ("three.wav", distinctChannels (3, 200), 44100.0), 44100.0);
    const auto& buffer = sound->getRendered()->buffer;

    ASSERT_EQ (buffer.getNumChannels(), 2);
    // Channels 0 and 1 map straight through; the third channel, at 0.3, is dropped.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 100), 0.1f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 100), 0.2f);
}

// expectedLength is fileLength * engineRate / fileRate, e.g. 9600 * 48000 / 96000 = 4800.
struct RateCase
{
    double fileRate, engineRate;
    int fileLength, expectedLength;
};

class Resampling : public ::testing::TestWithParam<RateCase>
{
};

TEST_P (Resampling, KeepsTheWholeSampleAndItsPitch)
{
    const auto& c = GetParam();
    const auto frequency = 441.0;
    const auto file = writeFixture ("rate-" + juce::String (c.fileRate) + "-" + juce::String (c.engineRate) + ".wav",
                                    sine (1, c.fileLength, frequency, c.fileRate, 0.5f), c.fileRate);

    const auto sound = loadedSound (file, c.engineRate);
    const auto& buffer = sound->getRendered()->buffer;

    ASSERT_EQ (buffer.getNumSamples(), c.expectedLength);
    EXPECT_DOUBLE_EQ (sound->getSampleRate(), c.engineRate);

    // Same tone at the new rate: compare with a reference sine over the settled middle part.
    const auto reference = sine (1, c.expectedLength, frequency, c.engineRate, 0.5f);
    // Only samples from a quarter to three quarters of the length are compared, e.g. 1200 to 3599
    // of 4800, skipping the ends where the resampler is still settling.
    const auto middle = c.expectedLength / 4;
    float largestError = 0.0f;

    for (int i = middle; i < 3 * middle; ++i)
        largestError = juce::jmax (largestError, std::abs (buffer.getSample (0, i) - reference.getSample (0, i)));

    // A 441 Hz sine at the new rate must stay within 0.05 of the reference, which fails if the
    // pitch or timing shifted.
    EXPECT_LT (largestError, 0.05f);

    // The end of the sound is there, not cut off.
    EXPECT_GT (rms (buffer, 0, c.expectedLength - c.expectedLength / 20), 0.2f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (SamplerSound, Resampling,
                          ::testing::Values (RateCase { 96000.0, 48000.0, 9600, 4800 },
                                             RateCase { 44100.0, 48000.0, 44100, 48000 },
                                             RateCase { 44100.0, 96000.0, 44100, 96000 },
                                             RateCase { 48000.0, 44100.0, 4800, 4410 },
                                             RateCase { 44100.0, 44100.0, 4410, 4410 }),
                          [] (const auto& row)
                          { return "From" + brolk::test::numberName (row.param.fileRate) + "To" + brolk::test::numberName (row.param.engineRate); });
// clang-format on

TEST (SamplerSound, ARateChangeResamplesTheHeldSampleEvenWhenItsFileHasGone)
{
    const auto file = writeFixture ("gone.wav", sine (1, 44100, 441.0, 44100.0, 0.5f), 44100.0);
    const auto sound = loadedSound (file, 44100.0);
    // With the file gone, the resample below can only come from the sample the sound holds in
    // memory.
    ASSERT_TRUE (file.deleteFile());

    EXPECT_TRUE (sound->setEngineSampleRate (96000.0));
    // 44100 samples at 44100 Hz become exactly 96000 at 96000 Hz.
    EXPECT_EQ (sound->getRendered()->buffer.getNumSamples(), 96000);
    EXPECT_DOUBLE_EQ (sound->getSampleRate(), 96000.0);
}

TEST (SamplerSound, ARefusedRateKeepsTheOldOne)
{
    const auto sound = loadedSound (writeFixture ("keep-rate.wav", dc (1, 1000, 0.5f), 44100.0), 44100.0);

    // Zero, negative, NaN and infinite rates must each be refused by both calls, even when the
    // file itself is readable, and leave rate and rendering untouched.
    for (const auto rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        EXPECT_FALSE (sound->setEngineSampleRate (rate));
        EXPECT_FALSE (sound->loadFile (writeFixture ("keep-rate.wav", dc (1, 1000, 0.5f), 44100.0), rate));
        EXPECT_DOUBLE_EQ (sound->getSampleRate(), 44100.0);
        EXPECT_EQ (sound->getRendered()->buffer.getNumSamples(), 1000);
    }
}

//==============================================================================
juce::File writeBytes (const juce::String& name, const juce::MemoryBlock& bytes)
{
    // Writes raw bytes, so damaged files can be made that an audio writer would never produce.
    const auto file = fixtureFolder().getChildFile (name);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

juce::MemoryBlock firstBytesOf (const juce::File& file, size_t count)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // Keeps only the first count bytes, or the whole file when it is shorter.
    bytes.setSize (juce::jmin (count, bytes.getSize()));
    return bytes;
}

// Builds one kind of unusable input by name; the good two-channel WAV is written first as the
// source for the cut and altered kinds, and an unknown name gives a default File.
juce::File badFile (const juce::String& kind)
{
    const auto good = writeFixture ("good-source.wav", dc (2, 4000, 0.25f), 44100.0);

    if (kind == "missing")
        return fixtureFolder().getChildFile ("does-not-exist.wav");

    if (kind == "folder")
        return fixtureFolder();

    if (kind == "text")
    {
        const auto file = fixtureFolder().getChildFile ("text.wav");
        file.replaceWithText ("this is not audio at all, just some words in a file");
        return file;
    }

    if (kind == "header-cut")
        return writeBytes ("header-cut.wav", firstBytesOf (good, 30));

    if (kind == "data-cut")
        return writeBytes ("data-cut.wav", firstBytesOf (good, (size_t) good.getSize() / 2));

    if (kind == "empty-file")
        return writeBytes ("empty-file.wav", {});

    if (kind == "zero-frames")
        return writeFixture ("zero-frames.wav", juce::AudioBuffer<float> (2, 0), 44100.0);

    if (kind == "flipped-bytes")
    {
        auto bytes = firstBytesOf (good, (size_t) good.getSize());
        // Every byte of the first 44 is XORed with the same mask, garbling the header while the
        // sample data stays intact.
        for (size_t i = 0; i < 44; ++i)
            static_cast<char*> (bytes.getData())[i] ^= 0x5a;
        return writeBytes ("flipped-bytes.wav", bytes);
    }

    return {};
}

class BadFiles : public ::testing::TestWithParam<const char*>
{
};

TEST_P (BadFiles, AreRefusedAndLeaveTheSoundAsItWas)
{
    const auto sound = loadedSound (writeFixture ("before.wav", ramp (1, 700), 44100.0), 44100.0);
    const auto before = sound->getRendered();

    int callbacks = 0;
    sound->onSampleRendered = [&callbacks] (juce::AudioBuffer<float>) { ++callbacks; };

    // 48000 differs from the loaded rate, so a failed load that still adopted the rate would be
    // caught below.
    EXPECT_FALSE (sound->loadFile (badFile (GetParam()), 48000.0));

    EXPECT_EQ (sound->getRendered(), before);
    EXPECT_DOUBLE_EQ (sound->getSampleRate(), 44100.0);
    // Still loaded, because the old sample is kept.
    EXPECT_TRUE (sound->isLoaded());
    EXPECT_EQ (callbacks, 0);

    // The held sample is still the old one: a later render gives the same samples.
    sound->render();
    EXPECT_EQ (sound->getRendered()->buffer.getNumSamples(), 700);
    EXPECT_FLOAT_EQ (sound->getRendered()->buffer.getSample (1, 699), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (SamplerSound, BadFiles,
                          ::testing::Values ("missing", "folder", "text", "header-cut", "data-cut", "empty-file", "zero-frames", "flipped-bytes"),
                          brolk::test::TextName());

TEST (SamplerSound, IsSilentUntilAFileLoads)
{
    halvorand::SamplerSound sound;
    int callbacks = 0;
    sound.onSampleRendered = [&callbacks] (juce::AudioBuffer<float>) { ++callbacks; };

    sound.render();
    EXPECT_FALSE (sound.loadFile (badFile ("missing"), 44100.0));

    // Even with nothing loaded, getRendered gives an empty rendering rather than null, so readers
    // need no null check.
    ASSERT_NE (sound.getRendered(), nullptr);
    EXPECT_EQ (sound.getRendered()->buffer.getNumSamples(), 0);
    EXPECT_FALSE (sound.isLoaded());
    EXPECT_EQ (callbacks, 0);
}

TEST (SampleFile, ReadsTheBasicFormatsOfThisPlatform)
{
    const auto content = sine (2, 4410, 441.0, 44100.0, 0.5f);

    for (auto* format : std::initializer_list<juce::AudioFormat*> { new juce::AiffAudioFormat(), new juce::FlacAudioFormat(), new juce::OggVorbisAudioFormat() })
    {
        // Takes ownership of the format created in the initializer list for this pass of the loop.
        const std::unique_ptr<juce::AudioFormat> owner (format);
        const auto file = fixtureFolder().getChildFile ("format" + format->getFileExtensions()[0]);
        file.deleteFile();

        {
            // The deepest bit depth the format offers, to keep rounding error small.
            const auto bits = format->getPossibleBitDepths().getLast();
            // The writer lives only in this block, so it is finished and the file is complete
            // before it is read.
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, bits, {}, 0));
            ASSERT_NE (writer, nullptr) << format->getFormatName();
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (content, 0, content.getNumSamples()));
        }

        const auto read = halvorand::readSampleFile (file);
        ASSERT_TRUE (read.has_value()) << format->getFormatName();
        EXPECT_EQ (read->sampleRate, 44100.0);
        EXPECT_EQ (read->buffer.getNumChannels(), 2);
        // A 64-sample tolerance allows formats such as Ogg Vorbis that may pad or trim frames.
        EXPECT_NEAR (read->buffer.getNumSamples(), 4410, 64) << format->getFormatName();
        EXPECT_NEAR (rms (read->buffer, 0), rms (content, 0), 0.02f) << format->getFormatName();
    }
}

TEST (SampleFile, HasAtMost256ChannelsOfWhichTheFirstTwoAreKept)
{
    const auto content = sweep (2, 480, 100.0, 4000.0, 48000.0);
    SampleFileLayout layout;
    juce::String refusal;

    layout.channels = 256;
    const auto read = halvorand::readSampleFile (writeSampleFile (fixtureFolder().getChildFile ("256.wav"), layout, content, 48000.0), 48000.0, refusal);
    ASSERT_TRUE (read.has_value()) << refusal;
    EXPECT_EQ (read->buffer.getNumChannels(), 2);
    ASSERT_EQ (read->buffer.getNumSamples(), 480);
    // The tolerance allows one step of 16-bit rounding.
    EXPECT_NEAR (read->buffer.getSample (1, 123), content.getSample (1, 123), 1.0f / 32767.0f);

    layout.channels = 257;
    EXPECT_FALSE (halvorand::readSampleFile (writeSampleFile (fixtureFolder().getChildFile ("257.wav"), layout, content, 48000.0), 48000.0, refusal));
    // The refusal text names the channel count and the limit of 256.
    EXPECT_EQ (refusal, "The sample has 257 channels, more than the 256 that one sample may have.");
}

//==============================================================================
TEST (SamplerSound, EveryRenderCallsBackOnceWithACopyOfTheRendering)
{
    halvorand::SamplerSound sound;
    std::vector<juce::AudioBuffer<float>> received;
    sound.onSampleRendered = [&received] (juce::AudioBuffer<float> b) { received.push_back (std::move (b)); };

    ASSERT_TRUE (sound.loadFile (writeFixture ("callback.wav", ramp (1, 2000), 44100.0), 44100.0));
    // loadFile itself renders once and calls back.
    ASSERT_EQ (received.size(), 1u);

    sound.setFadeIn (0.5);
    sound.render();
    ASSERT_EQ (received.size(), 2u);

    const auto& rendered = sound.getRendered()->buffer;
    ASSERT_EQ (received.back().getNumSamples(), rendered.getNumSamples());

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            ASSERT_EQ (received.back().getSample (c, i), rendered.getSample (c, i));

    // A copy: changing it does not touch what the voices play.
    received.back().clear();
    EXPECT_NE (sound.getRendered()->buffer.getSample (0, 1999), 0.0f);
}

TEST (SamplerSound, RegionSettingsAreClampedToTheUnitRange)
{
    halvorand::SamplerSound sound;
    sound.setStart (1.5f);
    sound.setLength (-0.5);
    sound.setFadeIn (std::numeric_limits<double>::quiet_NaN());
    sound.setFadeOut (7.0);
    sound.setLoop (-1.0);

    const auto region = sound.getRegion();
    // Each setting is clamped to 0 to 1: 1.5 becomes 1, -0.5 becomes 0, NaN becomes 0, 7 becomes 1
    // and -1 becomes 0.
    EXPECT_EQ (region.start, 1.0f);
    EXPECT_EQ (region.length, 0.0);
    EXPECT_EQ (region.fadeIn, 0.0);
    EXPECT_EQ (region.fadeOut, 1.0);
    EXPECT_EQ (region.loop, 0.0);
}

//==============================================================================
TEST (RenderedSampleHandOver, TakingTheCurrentRenderingAllocatesNothing)
{
    const auto sound = loadedSound (writeFixture ("take.wav", ramp (1, 500), 44100.0), 44100.0);

    // Any allocation made while taking the rendering would be counted.
    AllocationCounter counter;
    const auto taken = sound->getRendered();
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_EQ (taken->buffer.getNumSamples(), 500);
}

TEST (RenderedSampleHandOver, AReaderThatLetsGoLastNeverFreesTheRendering)
{
    const auto sound = loadedSound (writeFixture ("retire.wav", ramp (1, 500), 44100.0), 44100.0);

    auto playing = sound->getRendered(); // a voice holds the rendering
    std::weak_ptr<const halvorand::RenderedSample> watch (playing);

    sound->setLength (0.5);
    sound->render(); // a new rendering replaces it

    playing.reset(); // the voice lets go of the last reader's reference
    // The sound still holds the retired rendering, so the reader letting go last does not free it.
    EXPECT_FALSE (watch.expired()) << "freed by the reader";

    // Freeing happens only here, on the loader's side.
    sound->releaseRetiredRenderings(); // the loader's side frees it
    EXPECT_TRUE (watch.expired());
}

TEST (RenderedSampleHandOver, TakingTheCurrentRenderingTakesNoLock)
{
    // LockRecorder cannot record locks under ThreadSanitizer, so the test is skipped there.
    if (! LockRecorder::isAvailable())
        GTEST_SKIP() << "locks are not recorded under ThreadSanitizer";

    const auto sound = loadedSound (writeFixture ("no-lock.wav", ramp (1, 500), 44100.0), 44100.0);

    // Rendered on another thread too, so that a lock the publisher shares would be one the
    // reader could wait on.
    std::thread ([&sound] { sound->setLength (0.5); sound->render(); }).join();

    // Counts locks taken while it exists.
    LockRecorder recorder;
    const auto taken = sound->getRendered();
    EXPECT_EQ (recorder.count(), 0u);
    // The render on the other thread is visible: 500 * 0.5 = 250 samples.
    EXPECT_EQ (taken->buffer.getNumSamples(), 250);
}

TEST (RenderedSampleHandOver, AReaderRacingThePublisherAlwaysTakesAWholeRendering)
{
    // The publisher renders two lengths in turn and lets retired renderings go while a reader
    // takes whatever is current: every rendering taken is one of the two, complete.
    const auto sound = loadedSound (writeFixture ("race.wav", ramp (1, 1000), 44100.0), 44100.0);
    // Maps each rendered length, 250 and 750, to its exact samples, so a rendering can be checked
    // by its length alone.
    std::map<int, juce::AudioBuffer<float>> expected;

    for (const auto length : { 0.25, 0.75 })
    {
        sound->setLength (length);
        sound->render();
        const auto& buffer = sound->getRendered()->buffer;
        expected[buffer.getNumSamples()] = buffer;
    }

    std::atomic<bool> done { false };

    std::thread publisher ([&] {
        for (int i = 0; i < 400; ++i)
        {
            sound->setLength (i % 2 == 0 ? 0.25 : 0.75);
            sound->render();
            // Releasing retired renderings while the reader runs means memory is freed during the
            // race, not only at the end.
            sound->releaseRetiredRenderings();
        }

        done = true;
    });

    const auto matches = [&expected] (const juce::AudioBuffer<float>& buffer) {
        const auto reference = expected.find (buffer.getNumSamples());

        if (reference == expected.end())
            return false;

        for (int c = 0; c < 2; ++c)
            if (std::memcmp (buffer.getReadPointer (c), reference->second.getReadPointer (c), sizeof (float) * (size_t) buffer.getNumSamples()) != 0)
                return false;

        return true;
    };

    int taken = 0, broken = 0;

    // Runs until the publisher is done, but takes at least one rendering even if the publisher
    // finished first.
    while (! done.load() || taken == 0)
    {
        const auto rendering = sound->getRendered();
        broken += matches (rendering->buffer) ? 0 : 1;
        ++taken;
    }

    publisher.join();
    EXPECT_EQ (broken, 0) << "of " << taken;

    sound->releaseRetiredRenderings();
    // The last pass, i = 399, is odd and sets 0.75, so 1000 * 0.75 = 750 samples.
    EXPECT_EQ (sound->getRendered()->buffer.getNumSamples(), 750);
}
} // namespace
