// A sample file's chunks, judged before a reader is made for it. JUCE 7.0.5's WAV and AIFF
// readers parse every chunk of metadata they know while they are made and believe the sizes the
// file gives: the loader shows them those chunks under an ID they do not know, plays a file
// whose broken tail comes after its audio, and refuses one cut short before the end of its
// audio. Files that the readers read whole play as they did: with their metadata, RF64, WAVE
// formats of more than 16 bits, a missing pad byte at the very end (the factory 808), FLAC and
// Ogg Vorbis.

#include "SampleFixtures.h"
#include "engine/sampler/SampleFile.h"
#include "engine/sampler/SampleFileChunks.h"
#include "support/CodecSampleFiles.h"
#include "support/RawSampleFiles.h"
#include "support/TestMaterial.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>
#include <string_view>

using namespace brolk::test;

namespace
{
const juce::File factory808 = juce::File (BROLK_RESOURCES_DIR).getChildFile ("factory/Samples/Factory/808s - Long/Vornalis - 808 Halves (C).wav");

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

juce::File writeBytes (const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto file = fixtureFolder().getChildFile (name);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

halvorand::SampleFileChunks examine (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    return halvorand::examineSampleFileChunks (in);
}

/** The IDs at the positions given. */
juce::StringArray idsAt (const juce::MemoryBlock& bytes, const std::vector<juce::int64>& positions)
{
    juce::StringArray ids;

    for (const auto position : positions)
        ids.add (juce::String (static_cast<const char*> (bytes.getData()) + position, 4));

    return ids;
}

/** A file written by JUCE's own writer for the format, with the metadata given. */
juce::MemoryBlock written (juce::AudioFormat& format, const juce::AudioBuffer<float>& content, double sampleRate, int bits,
                           const juce::StringPairArray& metadata)
{
    juce::MemoryBlock block;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (block, false), sampleRate,
                                                                                 (unsigned int) content.getNumChannels(), bits, metadata, 0));
        EXPECT_NE (writer, nullptr);

        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (content, 0, content.getNumSamples());
    }
    return block;
}

juce::AudioBuffer<float> readOrEmpty (const juce::File& file, juce::String& refusal)
{
    const auto read = halvorand::readSampleFile (file, 48000.0, refusal);
    return read.has_value() ? read->buffer : juce::AudioBuffer<float>();
}

/** Cue points with labels and notes, loops, an instrument, a broadcast description, Acid loop
    information and text information: every chunk of metadata that JUCE's WAV writer writes. */
juce::StringPairArray wavMetadata()
{
    auto values = juce::WavAudioFormat::createBWAVMetadata ("An 808 for the tests", "Vornalis", "808-1", juce::Time (2026, 0, 1, 12, 0), 0, "A=PCM,F=44100");

    // clang-format off
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>> {
             { "NumCuePoints", "2" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "0" }, { "Cue1Identifier", "2" }, { "Cue1Offset", "2000" },
             { "NumCueLabels", "2" }, { "CueLabel0Identifier", "1" }, { "CueLabel0Text", "Attack" }, { "CueLabel1Identifier", "2" }, { "CueLabel1Text", "Tail" },
             { "NumCueNotes", "1" }, { "CueNote0Identifier", "2" }, { "CueNote0Text", "Where the drop ends" },
             { "NumSampleLoops", "1" }, { "Loop0Start", "100" }, { "Loop0End", "3000" }, { "MidiUnityNote", "36" },
             { "LowNote", "24" }, { "HighNote", "48" }, { juce::WavAudioFormat::acidRootSet, "1" }, { juce::WavAudioFormat::acidRootNote, "36" },
             { juce::WavAudioFormat::acidBeats, "1" }, { juce::WavAudioFormat::riffInfoArtist, "Vornalis" } })
        values.set (key, value);
    // clang-format on

    return values;
}

/** Markers with their names, comments and an instrument: what JUCE's AIFF writer writes. */
juce::StringPairArray aiffMetadata()
{
    juce::StringPairArray values;

    // clang-format off
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>> {
             { "NumCuePoints", "2" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "0" }, { "Cue1Identifier", "2" }, { "Cue1Offset", "2000" },
             { "NumCueLabels", "2" }, { "CueLabel0Identifier", "1" }, { "CueLabel0Text", "Attack" }, { "CueLabel1Identifier", "2" }, { "CueLabel1Text", "Tail" },
             { "NumCueNotes", "1" }, { "CueNote0Identifier", "2" }, { "CueNote0Text", "Where the drop ends" }, { "MidiUnityNote", "36" } })
        values.set (key, value);
    // clang-format on

    return values;
}

/** The file as RF64: "RF64" with a size of -1, a "ds64" chunk with the sizes, and a data chunk
    whose own size is -1, as recorders write files that may pass 4 GB. */
juce::MemoryBlock asRf64 (const juce::MemoryBlock& riff)
{
    const auto* bytes = static_cast<const char*> (riff.getData());
    juce::int64 position = 12;

    while (std::memcmp (bytes + position, "data", 4) != 0)
        position += 8 + juce::ByteOrder::littleEndianInt (bytes + position + 4);

    const auto dataSize = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + position + 4);

    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVE", 4);
    out.write ("ds64", 4);
    out.writeInt (28);
    out.writeInt64 ((juce::int64) riff.getSize() + 36 - 8);
    out.writeInt64 (dataSize);
    out.writeInt64 (0);
    out.writeInt (0);
    out.write (bytes + 12, (size_t) (position - 12));
    out.write ("data", 4);
    out.writeInt (-1);
    out.write (bytes + position + 8, riff.getSize() - (size_t) position - 8);
    return out.getMemoryBlock();
}

/** A FLAC file's first metadata block, no longer the last, followed by a seek table whose size
    says 16 MB and 36 bytes of it. */
juce::MemoryBlock withASeekTableClaiming16MB (const juce::MemoryBlock& flac)
{
    const auto* bytes = static_cast<const juce::uint8*> (flac.getData());
    const auto firstBlock = 4 + ((bytes[5] << 16) | (bytes[6] << 8) | bytes[7]);

    juce::MemoryOutputStream out;
    out.write ("fLaC", 4);
    out.writeByte ((char) (bytes[4] & 0x7f));
    out.write (bytes + 5, (size_t) firstBlock - 1);
    const juce::uint8 seekTable[] { 0x83, 0xff, 0xff, 0xff };
    out.write (seekTable, sizeof (seekTable));
    out.writeRepeatedByte (0, 36);
    return out.getMemoryBlock();
}

juce::MemoryBlock firstBytes (juce::MemoryBlock bytes, size_t count)
{
    bytes.setSize (count);
    return bytes;
}

/** The file up to its data chunk's header. */
juce::MemoryBlock upToItsAudio (const juce::MemoryBlock& bytes)
{
    const auto* begin = static_cast<const char*> (bytes.getData());
    const auto* end = begin + bytes.getSize();
    const std::string_view data ("data");
    return firstBytes (bytes, (size_t) (std::search (begin, end, data.begin(), data.end()) - begin));
}

class SampleFileChunkCases : public ::testing::TestWithParam<ChunkCase>
{};
} // namespace

//==============================================================================
TEST_P (SampleFileChunkCases, PlayTheirWholeAudioOrAreRefusedWithTheirReason)
{
    const auto& c = GetParam();
    const auto file = writeChunkCaseFile (c, factory808, fixtureFolder().getChildFile ("chunks"));
    ASSERT_TRUE (file.existsAsFile());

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
    EXPECT_EQ (read->sampleRate, 2.0 * the808->sampleRate) << "declared at twice the 808's rate";
    ASSERT_EQ (read->buffer.getNumSamples(), the808->buffer.getNumSamples()) << "every frame, and nothing of the broken tail";

    // The 808 as the file holds it, in 16 bits.
    auto expected = the808->buffer;

    for (int i = 0; i < expected.getNumSamples(); ++i)
        expected.setSample (0, i, (float) juce::roundToInt (expected.getSample (0, i) * 32767.0f) / 32768.0f);

    EXPECT_TRUE (identical (read->buffer, expected));
}

INSTANTIATE_TEST_SUITE_P (Table, SampleFileChunkCases, ::testing::ValuesIn (chunkCases()), RowName());

//==============================================================================
TEST (SampleFileChunks, EveryChunkOfMetadataThatJuceWritesIsHiddenAndTheAudioReadsAsWithoutIt)
{
    const auto content = sweep (2, 6000, 40.0, 8000.0, 44100.0);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    struct Written
    {
        const char* name;
        juce::MemoryBlock bare, withMetadata;
        juce::StringArray hidden;
    };

    // clang-format off
    const Written files[] {
        // 24 bits: a WAVE_FORMAT_EXTENSIBLE format chunk.
        { "wav", written (wav, content, 44100.0, 24, {}), written (wav, content, 44100.0, 24, wavMetadata()),
          { "bext", "smpl", "inst", "cue ", "LIST", "LIST", "acid" } },
        { "aiff", written (aiff, content, 44100.0, 16, {}), written (aiff, content, 44100.0, 16, aiffMetadata()),
          { "MARK", "COMT", "INST" } },
    };
    // clang-format on

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);
        const auto chunks = examine (f.withMetadata);
        EXPECT_TRUE (chunks.refusal.isEmpty()) << chunks.refusal;

        auto hidden = idsAt (f.withMetadata, chunks.hiddenIds);
        auto expected = f.hidden;
        hidden.sort (false);
        expected.sort (false);
        EXPECT_EQ (hidden, expected);
        EXPECT_TRUE (examine (f.bare).hiddenIds.empty());

        juce::String refusal;
        const auto bare = readOrEmpty (writeBytes (juce::String ("bare.") + f.name, f.bare), refusal);
        ASSERT_EQ (bare.getNumSamples(), content.getNumSamples()) << refusal;
        EXPECT_TRUE (identical (readOrEmpty (writeBytes (juce::String ("metadata.") + f.name, f.withMetadata), refusal), bare)) << refusal;
    }
}

TEST (SampleFileChunks, TheReaderSeesHiddenIdsAsJunkHoweverItsReadsFallAcrossThem)
{
    const juce::MemoryBlock file ("RIFFsizeWAVEcue abcdLIST1234", 28);
    const std::vector<juce::int64> hidden { 12, 20 };
    const juce::String expected ("RIFFsizeWAVEJUNKabcdJUNK1234");

    for (const auto pieceSize : { 1, 3, 5, 28, 100 })
    {
        const auto stream = halvorand::hideChunks (std::make_unique<juce::MemoryInputStream> (file, false), hidden);
        juce::String seen;
        char piece[100];

        for (int got; (got = stream->read (piece, pieceSize)) > 0;)
            seen += juce::String (piece, (size_t) got);

        EXPECT_EQ (seen, expected) << "in pieces of " << pieceSize;
    }

    const auto stream = halvorand::hideChunks (std::make_unique<juce::MemoryInputStream> (file, false), hidden);
    ASSERT_TRUE (stream->setPosition (22));
    char piece[4];
    ASSERT_EQ (stream->read (piece, 4), 4);
    EXPECT_EQ (juce::String (piece, 4), "NK12") << "from inside a hidden ID";
}

//==============================================================================
// What JUCE's readers read today keeps playing, and a file cut short before its audio is refused
// before a reader is made.

namespace
{
struct FileKind
{
    const char* name;
    juce::MemoryBlock (*bytes)();
    const char* extension;
    const char* refusal; // empty: the file plays
    int frames;          // when it plays
};

constexpr int sweepFrames = 6000;

juce::AudioBuffer<float> sweepContent()
{
    return sweep (2, sweepFrames, 40.0, 8000.0, 44100.0);
}

juce::MemoryBlock wavOf16Bits()
{
    juce::WavAudioFormat wav;
    return written (wav, sweepContent(), 44100.0, 16, {});
}

juce::MemoryBlock flac()
{
    juce::FlacAudioFormat format;
    return written (format, sweepContent(), 44100.0, 16, {});
}

juce::MemoryBlock oggVorbis()
{
    juce::OggVorbisAudioFormat format;
    return written (format, sweepContent(), 44100.0, 16, {});
}

constexpr auto cutShort = "The sample file is cut short: it ends before its audio.";
constexpr auto audioCutShort = "The sample file is cut short: its audio runs past the end of the file.";

// clang-format off
const FileKind fileKinds[] {
    { "The808WithoutThePadByteAfterItsOddSizedAudio", [] { return bytesOf (factory808); },                             "wav",  "",            123479 },
    { "Rf64",                                         [] { return asRf64 (wavOf16Bits()); },                           "wav",  "",            sweepFrames },
    { "Rf64WhoseAudioRunsPastTheEnd",                 [] { auto f = asRf64 (wavOf16Bits()); return firstBytes (f, f.getSize() - 2); }, "wav", audioCutShort, 0 },
    { "WavCutInsideItsFormatChunk",                   [] { return firstBytes (wavOf16Bits(), 30); },                   "wav",  cutShort,      0 },
    { "WavCutBetweenItsFormatAndItsAudio",            [] { return upToItsAudio (wavOf16Bits()); },                     "wav",  cutShort,      0 },
    { "Flac",                                         flac,                                                            "flac", "",            sweepFrames },
    { "FlacCutInsideItsStreamInfo",                   [] { return firstBytes (flac(), 30); },                          "flac", cutShort,      0 },
    { "FlacWhoseSeekTableClaims16MB",                 [] { return withASeekTableClaiming16MB (flac()); },              "flac", cutShort,      0 },
    { "FlacBehindATagWhoseSeekTableClaims16MB",       [] { return afterAnId3TagWithAFooter (withASeekTableClaiming16MB (flac())); }, "flac", cutShort, 0 },
    { "OggVorbis",                                    oggVorbis,                                                       "ogg",  "",            sweepFrames },
};
// clang-format on

class SampleFileKinds : public ::testing::TestWithParam<FileKind>
{};
} // namespace

TEST_P (SampleFileKinds, PlayAsTheirReadersReadThemOrAreRefusedWhenCutShort)
{
    const auto& c = GetParam();
    const auto file = writeBytes (juce::String ("kind.") + c.extension, c.bytes());

    juce::String refusal;
    const auto read = halvorand::readSampleFile (file, 48000.0, refusal);

    if (juce::String (c.refusal).isNotEmpty())
    {
        EXPECT_FALSE (read.has_value());
        EXPECT_EQ (refusal, c.refusal);
        return;
    }

    ASSERT_TRUE (read.has_value()) << refusal;
    EXPECT_EQ (read->buffer.getNumSamples(), c.frames);
    EXPECT_GT (read->buffer.getMagnitude (0, read->buffer.getNumSamples()), 0.1f);
}

INSTANTIATE_TEST_SUITE_P (Table, SampleFileKinds, ::testing::ValuesIn (fileKinds), RowName());

TEST (SampleFileChunks, Rf64ReadsAsTheRiffFileItWasMadeFrom)
{
    juce::String refusal;
    const auto riff = readOrEmpty (writeBytes ("riff.wav", wavOf16Bits()), refusal);
    ASSERT_EQ (riff.getNumSamples(), sweepFrames) << refusal;
    EXPECT_TRUE (identical (readOrEmpty (writeBytes ("rf64.wav", asRf64 (wavOf16Bits())), refusal), riff)) << refusal;
}
