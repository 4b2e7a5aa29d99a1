// FLAC and Ogg Vorbis samples, decoded once, front to back, by their codecs. JUCE 7.0.5's readers
// of them took the length the file claims and seeked wherever a read started: behind a setup
// header that libvorbis 1.3.7 could not build, the read after the first error divided by zero
// (the host died of SIGFPE), a chained Ogg file whose second stream has fewer channels was read
// with the first one's channel count (SIGSEGV), and a FLAC was counted by decoding all of it,
// however little it claimed. Each file here plays its sound or is refused with its reason, in
// a child process first, where a crash ends only the child.

#include "SampleFixtures.h"
#include "engine/sampler/OggVorbisSampleFile.h"
#include "engine/sampler/SampleFile.h"
#include "support/CodecSampleFiles.h"
#include "support/Deadline.h"
#include "support/TestMaterial.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace brolk::test;

namespace
{
const juce::File factory808 = juce::File (BROLK_RESOURCES_DIR).getChildFile ("factory/Samples/Factory/808s - Long/Vornalis - 808 Halves (C).wav");

constexpr int oneSecond = 1000;

class CodecSampleFiles : public ::testing::TestWithParam<ChunkCase>
{};
} // namespace

TEST_P (CodecSampleFiles, PlayTheirSoundOrAreRefusedWithTheirReasonWithoutCrashing)
{
    const auto& c = GetParam();
    const auto file = writeChunkCaseFile (c, factory808, fixtureFolder().getChildFile ("codecs"));
    ASSERT_TRUE (file.existsAsFile());

    ASSERT_TRUE (finishesWithin (oneSecond, [&] {
        juce::String refusal;
        halvorand::readSampleFile (file, 48000.0, refusal);
    })) << "the read would end or hang this process too";

    juce::String refusal;
    const auto read = halvorand::readSampleFile (file, 48000.0, refusal);

    if (juce::String (c.refusal).isNotEmpty())
    {
        EXPECT_FALSE (read.has_value());
        EXPECT_EQ (refusal, c.refusal);
        return;
    }

    ASSERT_TRUE (read.has_value()) << refusal;
    const auto the808 = halvorand::readSampleFile (factory808);
    ASSERT_TRUE (the808.has_value());
    const auto& expected = the808->buffer;
    const auto frames = expected.getNumSamples();
    EXPECT_EQ (read->sampleRate, 2.0 * the808->sampleRate) << "declared at twice the 808's rate";
    ASSERT_EQ (read->buffer.getNumSamples(), frames) << "every frame, and no frame more than the file claims";

    // The lossy format keeps the level, of the whole and of the last tenth of a second (the
    // second stream of a chained file).
    const auto tenth = frames / 10;
    EXPECT_NEAR (rms (read->buffer, 0), rms (expected, 0), 0.01f);
    EXPECT_NEAR (rms (read->buffer, 0, frames - tenth, tenth), rms (expected, 0, frames - tenth, tenth), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Table, CodecSampleFiles, ::testing::ValuesIn (codecCases()), RowName());

//==============================================================================
// One byte of the setup header changed, its page's checksum made right again, as a damaged
// download or a fuzzer makes it: of 200 such files, JUCE's reader crashed the host on 85.

TEST (OggVorbisSetupHeaders, WithAnyOneByteChangedArePlayedOrRefusedAndNeverCrash)
{
    // 0.4 s of the stereo loop at 48 kHz, about 5 KB.
    const auto ogg = oggVorbisOf (stereoLoop (48000.0, 0.4), 48000.0);
    const auto setup = oggSetupHeader (ogg);
    ASSERT_GT (setup.getLength(), 1000);

    struct Change
    {
        int index;
        juce::uint8 value;
    };

    std::vector<Change> changes;
    juce::Random random (44);

    while (changes.size() < 200)
        if (const auto index = random.nextInt ((int) setup.getLength()), value = random.nextInt (256);
            value != static_cast<const juce::uint8*> (ogg.getData())[setup.getStart() + index])
            changes.push_back ({ index, (juce::uint8) value });

    const auto folder = fixtureFolder().getChildFile ("setup headers");
    ASSERT_TRUE (folder.createDirectory());

    const auto readEach = [&] (const std::function<void (const Change&, const std::optional<halvorand::SampleFile>&, const juce::String&)>& check) {
        for (const auto& change : changes)
        {
            // Said first: a crash names the change that caused it.
            std::fprintf (stderr, "Byte %d of the setup header set to 0x%02x.\n", change.index, change.value);
            const auto bytes = withSetupHeaderByte (ogg, change.index, change.value);
            const auto file = folder.getChildFile ("changed.ogg");
            file.replaceWithData (bytes.getData(), bytes.getSize());

            juce::String refusal;
            const auto read = halvorand::readSampleFile (file, 48000.0, refusal);
            check (change, read, refusal);
        }
    };

    ASSERT_TRUE (finishesWithin (20 * oneSecond, [&] { readEach ([] (auto&, auto&, auto&) {}); })) << "a read ended the child";

    int played = 0, refused = 0;
    readEach ([&] (const Change& change, const std::optional<halvorand::SampleFile>& read, const juce::String& refusal) {
        EXPECT_NE (read.has_value(), refusal.isNotEmpty()) << "byte " << change.index << ": played, or refused with a reason";
        ++(read.has_value() ? played : refused);
    });

    RecordProperty ("played", played);
    RecordProperty ("refused", refused);
}

//==============================================================================
// What plays, plays as JUCE's readers read it, bit for bit, where they read it whole.

namespace
{
struct CodecRead
{
    const char* name;
    juce::MemoryBlock (*bytes)();
    std::unique_ptr<juce::AudioFormat> (*format)();
};

std::unique_ptr<juce::AudioFormat> flacFormat()
{
    return std::make_unique<juce::FlacAudioFormat>();
}

std::unique_ptr<juce::AudioFormat> oggVorbisFormat()
{
    return std::make_unique<juce::OggVorbisAudioFormat>();
}

juce::MemoryBlock writtenInBits (juce::AudioFormat& format, const juce::AudioBuffer<float>& content, int bits)
{
    juce::MemoryBlock bytes;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0,
                                                                                 (unsigned int) content.getNumChannels(), bits, {}, 0));

        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (content, 0, content.getNumSamples());
    }
    return bytes;
}

// clang-format off
const CodecRead codecReads[] {
    { "FlacOf16Bits",                [] { juce::FlacAudioFormat f; return writtenInBits (f, stereoLoop (48000.0, 4.0), 16); },                   flacFormat },
    { "FlacOf24Bits",                [] { juce::FlacAudioFormat f; return writtenInBits (f, stereoLoop (48000.0, 4.0), 24); },                   flacFormat },
    { "OggVorbis",                   [] { return oggVorbisOf (stereoLoop (48000.0, 4.0), 48000.0); },                                              oggVorbisFormat },
    { "ChainedOggVorbisThatAgree",   [] { return chained (oggVorbisOf (stereoLoop (48000.0, 2.0), 48000.0), oggVorbisOf (sweep (2, 96000, 40.0, 4000.0, 48000.0), 48000.0)); }, oggVorbisFormat },
};
// clang-format on

class CodecReads : public ::testing::TestWithParam<CodecRead>
{};
} // namespace

TEST_P (CodecReads, AreBitForBitWhatJucesReaderReads)
{
    const auto& c = GetParam();
    const auto bytes = c.bytes();
    const auto file = fixtureFolder().getChildFile (juce::String ("bit for bit.") + (c.format()->getFileExtensions()[0].substring (1)));
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    const std::unique_ptr<juce::AudioFormatReader> reader (c.format()->createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> expected ((int) reader->numChannels, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&expected, 0, expected.getNumSamples(), 0, true, true));

    juce::String refusal;
    const auto read = halvorand::readSampleFile (file, 48000.0, refusal);
    ASSERT_TRUE (read.has_value()) << refusal;
    EXPECT_EQ (read->sampleRate, reader->sampleRate);
    EXPECT_TRUE (identical (read->buffer, expected)) << read->buffer.getNumSamples() << " frames read, " << expected.getNumSamples() << " by JUCE";
}

INSTANTIATE_TEST_SUITE_P (Table, CodecReads, ::testing::ValuesIn (codecReads), RowName());

//==============================================================================
// A WAV file whose format says Ogg Vorbis carries an Ogg stream, which JUCE's WAV reader hands
// whole (from the file's first byte) to its Ogg Vorbis reader. The decoder reads it so as well.

TEST (OggVorbisInsideAWav, DecodesAsJucesWavReaderReadsIt)
{
    const auto ogg = oggVorbisOf (stereoLoop (48000.0, 2.0), 48000.0);

    // "RIFF", "WAVE", a format chunk of the tag 0x674f (Ogg Vorbis, mode 1), and the Ogg file as
    // the data chunk.
    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    wav.writeInt (4 + 8 + 16 + 8 + (int) ogg.getSize());
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort ((short) 0x674f);
    wav.writeShort (2);
    wav.writeInt (48000);
    wav.writeInt (48000 * 4);
    wav.writeShort (4);
    wav.writeShort (16);
    wav.write ("data", 4);
    wav.writeInt ((int) ogg.getSize());
    wav << ogg;

    const std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (wav.getMemoryBlock(), true), true));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->getFormatName(), juce::OggVorbisAudioFormat().getFormatName()) << "handed to the Ogg Vorbis reader";
    juce::AudioBuffer<float> expected ((int) reader->numChannels, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&expected, 0, expected.getNumSamples(), 0, true, true));

    juce::MemoryInputStream stream (wav.getData(), wav.getDataSize(), false);
    juce::String refusal;
    const auto read = halvorand::decodeOggVorbisFile (stream, 48000.0, refusal);
    ASSERT_TRUE (read.has_value()) << refusal;
    EXPECT_TRUE (identical (read->buffer, expected));
}
