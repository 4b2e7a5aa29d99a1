// A sample file's chunks, judged before a reader is made for it. JUCE 7.0.5's WAV and AIFF
// readers parse every chunk of metadata they know while they are made and believe the sizes the
// file gives: the loader walks the file once and has them read a canonical file written from
// the walk (its format and audio chunks, the audio read from the file within the range the walk
// found), plays a file whose broken tail comes after its audio, and refuses one cut short before
// the end of its audio, an AIFF that claims more audio than it holds and a file of more chunks
// than any sample has. Files that the readers read whole read the same samples as before: with
// their metadata, RF64, AIFC, WAVE formats of more than 16 bits, a missing pad byte at the very
// end (the factory 808), FLAC and Ogg Vorbis.

#include "SampleFixtures.h"
#include "engine/sampler/SampleFile.h"
#include "engine/sampler/SampleFileChunks.h"
#include "framework/core/VDQFileChecks.h"
#include "support/CodecSampleFiles.h"
#include "support/Deadline.h"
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

/** What the reader of the format reads of the stream: its first two channels (those that a
    sample keeps), every frame. Empty when it makes no reader. */
juce::AudioBuffer<float> readByJuce (juce::AudioFormat& format, juce::InputStream* stream, double* sampleRate = nullptr)
{
    const std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream, true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> read (juce::jmin (2, (int) reader->numChannels), (int) reader->lengthInSamples);
    reader->read (&read, 0, read.getNumSamples(), 0, true, true);

    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;

    return read;
}

/** The canonical file that a walk of the bytes writes, whole. */
juce::MemoryBlock canonicalFileOf (const juce::MemoryBlock& bytes)
{
    auto chunks = examine (bytes);
    EXPECT_TRUE (chunks.canonical.has_value()) << chunks.refusal;

    if (! chunks.canonical.has_value())
        return {};

    halvorand::SampleFileView view (std::make_unique<juce::MemoryInputStream> (bytes, false), std::move (*chunks.canonical));
    juce::MemoryBlock whole;
    view.readIntoMemoryBlock (whole);
    return whole;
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
    {
        const auto size = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + position + 4);
        position += 8 + size + (size & 1);
    }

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
TEST (SampleFileChunks, EveryChunkOfMetadataThatJuceWritesIsLeftOutOfTheCanonicalFile)
{
    const auto content = sweep (2, 6000, 40.0, 8000.0, 44100.0);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    struct Written
    {
        const char* name;
        juce::MemoryBlock bare, withMetadata;
        size_t padding; // what the bare file holds besides its header, format and audio
    };

    // JUCE's WAV writer writes a chunk of padding (JUNK, 8 + 52 bytes) before the format, to make
    // room for an RF64 header; a bare AIFF is the canonical file itself.
    // clang-format off
    const Written files[] {
        { "wav",  written (wav, content, 44100.0, 24, {}),  written (wav, content, 44100.0, 24, wavMetadata()),  60 },
        { "aiff", written (aiff, content, 44100.0, 16, {}), written (aiff, content, 44100.0, 16, aiffMetadata()), 0 },
    };
    // clang-format on

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);
        ASSERT_GT (f.withMetadata.getSize(), f.bare.getSize()) << "the metadata is written";

        // The same canonical file, of the header, the format and the audio.
        const auto canonical = canonicalFileOf (f.withMetadata);
        EXPECT_EQ (canonical, canonicalFileOf (f.bare));
        EXPECT_EQ (canonical.getSize(), f.bare.getSize() - f.padding);

        juce::String refusal;
        const auto bare = readOrEmpty (writeBytes (juce::String ("bare.") + f.name, f.bare), refusal);
        ASSERT_EQ (bare.getNumSamples(), content.getNumSamples()) << refusal;
        EXPECT_TRUE (identical (readOrEmpty (writeBytes (juce::String ("metadata.") + f.name, f.withMetadata), refusal), bare)) << refusal;
    }
}

TEST (SampleFileChunks, TheViewReadsItsHeadAudioAndTailWhereverItsReadsFallAndNotesAudioTheFileNoLongerHolds)
{
    const juce::MemoryBlock file ("....abcdefgh....", 16);
    const auto canonical = [] {
        return halvorand::CanonicalSampleFile { juce::MemoryBlock ("HEAD", 4), { 4, 12 }, juce::MemoryBlock ("T", 1) };
    };
    const juce::String expected ("HEADabcdefghT");

    for (const auto pieceSize : { 1, 3, 5, 13, 100 })
    {
        halvorand::SampleFileView view (std::make_unique<juce::MemoryInputStream> (file, false), canonical());
        juce::String seen;
        char piece[100];

        for (int got; (got = view.read (piece, pieceSize)) > 0;)
            seen += juce::String (piece, (size_t) got);

        EXPECT_EQ (seen, expected) << "in pieces of " << pieceSize;
        EXPECT_TRUE (view.isExhausted());
        EXPECT_FALSE (view.audioCameBackShort());
    }

    halvorand::SampleFileView view (std::make_unique<juce::MemoryInputStream> (file, false), canonical());
    EXPECT_EQ (view.getTotalLength(), expected.length());
    ASSERT_TRUE (view.setPosition (2));
    char piece[8];
    ASSERT_EQ (view.read (piece, 8), 8);
    EXPECT_EQ (juce::String (piece, 8), "ADabcdef") << "from inside the head";
    ASSERT_TRUE (view.setPosition (10));
    ASSERT_EQ (view.read (piece, 8), 3);
    EXPECT_EQ (juce::String (piece, 3), "ghT") << "from inside the audio";

    // The file as it was cut after its walk, inside its audio.
    const juce::MemoryBlock cut ("....abcd", 8);
    halvorand::SampleFileView ofTheCutFile (std::make_unique<juce::MemoryInputStream> (cut, false), canonical());
    juce::MemoryBlock whole;
    ofTheCutFile.readIntoMemoryBlock (whole);
    EXPECT_EQ (whole, juce::MemoryBlock ("HEADabcd\0\0\0\0T", 13)) << "as long as the walk found it";
    EXPECT_TRUE (ofTheCutFile.audioCameBackShort());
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

/** Ogg Vorbis in a WAV file: a format chunk whose tag says Ogg Vorbis (mode 1) and an Ogg
    Vorbis stream as its audio, which JUCE's WAV reader hands, with the whole file, to its Ogg
    Vorbis reader. */
juce::MemoryBlock oggVorbisInAWav()
{
    const auto ogg = oggVorbis();
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (4 + 8 + 16 + 8 + ogg.getSize() + (ogg.getSize() & 1)));
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort ((short) 0x674f);
    out.writeShort (2);
    out.writeInt (44100);
    out.writeInt (44100 * 4);
    out.writeShort (4);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt ((int) ogg.getSize());
    out << ogg;
    out.writeRepeatedByte (0, ogg.getSize() & 1);
    return out.getMemoryBlock();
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
    { "OggVorbisInAWavFile",                          oggVorbisInAWav,                                                 "wav",  "",            sweepFrames },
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

//==============================================================================
// Every WAV, BWF, RF64, AIFF and AIFC file that JUCE's readers read whole reads the same
// samples through its canonical file as JUCE's reader reads from the file itself: files that
// JUCE writes with every chunk of metadata it writes, of every width of sample it reads, mono,
// stereo and six channels (JUCE writes a WAVE_FORMAT_EXTENSIBLE format for them), audio of an
// odd length with its pad byte, and AIFC's compressions that JUCE reads.

namespace
{
struct PlayingFile
{
    const char* name;
    juce::MemoryBlock (*bytes)();
    const char* extension;
};

/** The sweep, of the channels and frames given, written by JUCE's writer of the format. */
template <typename Format>
juce::MemoryBlock writtenByJuce (int channels, int frames, int bits, const juce::StringPairArray& metadata)
{
    Format format;
    return written (format, sweep (channels, frames, 40.0, 8000.0, 44100.0), 44100.0, bits, metadata);
}

/** The sweep written byte by byte in a layout that JUCE's writers do not write. */
juce::MemoryBlock writtenByHand (SampleFileLayout layout, int frames)
{
    const auto file = writeSampleFile (fixtureFolder().getChildFile ("by hand"), layout, sweep (layout.channels, frames, 40.0, 8000.0, 44100.0), 44100.0);
    return bytesOf (file);
}

using Container = SampleFileLayout::Container;

// clang-format off
const PlayingFile playingFiles[] {
    { "Wav8BitMonoOfAnOddLengthWithEveryChunkJuceWrites",    [] { return writtenByJuce<juce::WavAudioFormat> (1, 6001, 8, wavMetadata()); },   "wav" },
    { "Wav16BitStereoWithEveryChunkJuceWrites",              [] { return writtenByJuce<juce::WavAudioFormat> (2, 6000, 16, wavMetadata()); },  "wav" },
    { "Wav24BitMonoOfAnOddLengthWithEveryChunkJuceWrites",   [] { return writtenByJuce<juce::WavAudioFormat> (1, 6001, 24, wavMetadata()); },  "wav" },
    { "Wav24BitSixChannelsWithEveryChunkJuceWrites",         [] { return writtenByJuce<juce::WavAudioFormat> (6, 6000, 24, wavMetadata()); },  "wav" },
    { "Wav32BitFloatStereoWithEveryChunkJuceWrites",         [] { return writtenByJuce<juce::WavAudioFormat> (2, 6000, 32, wavMetadata()); },  "wav" },
    { "Bwf16BitStereo",                                      [] { return writtenByJuce<juce::WavAudioFormat> (2, 6000, 16, juce::WavAudioFormat::createBWAVMetadata ("A sweep", "Vornalis", "sweep-1", juce::Time (2026, 0, 1, 12, 0), 0, "A=PCM,F=44100")); }, "bwf" },
    { "Rf64Of24BitStereoWithEveryChunkJuceWrites",           [] { return asRf64 (writtenByJuce<juce::WavAudioFormat> (2, 6000, 24, wavMetadata())); }, "wav" },
    { "Wav32BitIntegerStereo",                               [] { return writtenByHand ({ Container::wav,  2, 32, false, false }, 6000); },   "wav" },
    { "Aiff8BitMonoOfAnOddLengthWithEveryChunkJuceWrites",   [] { return writtenByJuce<juce::AiffAudioFormat> (1, 6001, 8, aiffMetadata()); }, "aiff" },
    { "Aiff16BitStereoWithEveryChunkJuceWrites",             [] { return writtenByJuce<juce::AiffAudioFormat> (2, 6000, 16, aiffMetadata()); }, "aiff" },
    { "Aiff24BitSixChannelsWithEveryChunkJuceWrites",        [] { return writtenByJuce<juce::AiffAudioFormat> (6, 6000, 24, aiffMetadata()); }, "aif" },
    { "Aiff32BitIntegerStereo",                              [] { return writtenByHand ({ Container::aiff, 2, 32, false, false }, 6000); },   "aiff" },
    { "Aifc24BitMonoOfAnOddLengthUncompressed",              [] { return writtenByHand ({ Container::aifc, 1, 24, false, false }, 6001); },   "aif" },
    { "Aifc16BitStereoLittleEndian",                         [] { return writtenByHand ({ Container::aifc, 2, 16, false, true }, 6000); },    "aif" },
    { "Aifc32BitFloatStereo",                                [] { return writtenByHand ({ Container::aifc, 2, 32, true, false }, 6000); },    "aif" },
};
// clang-format on

class PlayingSampleFiles : public ::testing::TestWithParam<PlayingFile>
{};
} // namespace

TEST_P (PlayingSampleFiles, ReadThroughTheirCanonicalFileWhatJuceReadsFromTheFileItself)
{
    const auto& c = GetParam();
    const auto bytes = c.bytes();
    const auto file = writeBytes (juce::String ("plays.") + c.extension, bytes);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (c.extension);
    ASSERT_NE (format, nullptr);

    auto rate = 0.0;
    const auto expected = readByJuce (*format, new juce::MemoryInputStream (bytes, true), &rate);
    ASSERT_GE (expected.getNumSamples(), 6000);
    ASSERT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.1f) << "the sweep, not silence";

    juce::String refusal;
    const auto read = halvorand::readSampleFile (file, 48000.0, refusal);
    ASSERT_TRUE (read.has_value()) << refusal;
    EXPECT_EQ (read->sampleRate, rate);
    EXPECT_TRUE (identical (read->buffer, expected));
}

INSTANTIATE_TEST_SUITE_P (Table, PlayingSampleFiles, ::testing::ValuesIn (playingFiles), RowName());

//==============================================================================
// A file that another program changes between the walk and the reader (a sync tool resuming a
// copy in place, a sample editor saving, another user's script in the shared User folder): the
// reader reads the canonical file that the walk wrote, so what is appended after the walk is
// never parsed. JUCE 7.0.5's WAV reader walked the list of labels appended to a WAV for good;
// it allocated an instrument chunk appended to a WAV or an AIFF at the 4 GB that it claims.

namespace
{
class SampleFilesAppendedAfterTheirWalk : public ::testing::TestWithParam<AppendedTail>
{};
} // namespace

TEST_P (SampleFilesAppendedAfterTheirWalk, ReadOnlyWhatTheWalkSaw)
{
    const auto& c = GetParam();
    const auto folder = fixtureFolder().getChildFile ("appended");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (juce::File::createFileWithoutCheckingPath (c.fileName).getFileExtension());
    ASSERT_NE (format, nullptr);

    // The load's steps, as readSampleFile takes them: the file opened once and walked, the tail
    // appended, then the reader made of what the walk wrote and read.
    const auto loadWhileTheTailIsAppended = [&] {
        const auto file = writeAppendedTailFile (c, factory808, folder);
        auto stream = VDQ::openRegularFile (file);
        auto chunks = halvorand::examineSampleFileChunks (*stream);
        const auto tail = c.tail();
        juce::FileOutputStream (file).write (tail.getData(), tail.getSize());

        if (! chunks.canonical.has_value())
            return juce::AudioBuffer<float>();

        return readByJuce (*format, new halvorand::SampleFileView (std::move (stream), std::move (*chunks.canonical)));
    };

    juce::AudioBuffer<float> read;
    ASSERT_TRUE (finishesWithin (1000, [&] {
        limitAddressSpace (1LL << 30);
        read = loadWhileTheTailIsAppended();
    })) << "the load would hang or end this process too";

    read = loadWhileTheTailIsAppended();

    // What the file held before its tail, as JUCE's reader reads it.
    const auto before = writeAppendedTailFile (c, factory808, folder);
    const auto expected = readByJuce (*format, new juce::MemoryInputStream (bytesOf (before), true));
    ASSERT_GT (expected.getNumSamples(), 100000);
    EXPECT_TRUE (identical (read, expected));
}

INSTANTIATE_TEST_SUITE_P (Table, SampleFilesAppendedAfterTheirWalk, ::testing::ValuesIn (appendedTails()), RowName());

//==============================================================================
// A WAV of a second of audio followed by thousands of chunks of one byte: a 100 MB file of them
// took JUCE's reader 77 s to walk, and the walk before it 131 MiB to note their positions. The
// walk reads the headers through a buffer, a few KiB at a time, and refuses a file of more
// chunks than any sample has before it has read more than some thousands of headers.

namespace
{
/** A stream of the bytes given that counts what is read of it. */
class CountedReads final : public juce::InputStream
{
public:
    explicit CountedReads (const juce::MemoryBlock& bytes) : source (bytes, false) {}

    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    bool isExhausted() override { return source.isExhausted(); }
    juce::int64 getPosition() override { return source.getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source.setPosition (newPosition); }

    int read (void* destination, int maximumBytes) override
    {
        const auto got = source.read (destination, maximumBytes);
        ++reads;
        bytesRead += got;
        return got;
    }

    int reads = 0;
    juce::int64 bytesRead = 0;

private:
    juce::MemoryInputStream source;
};

/** A WAV of its format, a second of the sweep and cue chunks of one byte (and a pad byte), as
    many as make its chunks the count given. */
juce::MemoryBlock wavOfChunks (int chunks)
{
    const auto content = sweep (1, 44100, 40.0, 8000.0, 44100.0);
    const auto oneByteChunks = (juce::int64) chunks - 2;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (4 + 8 + 16 + 8 + 2 * content.getNumSamples() + 10 * oneByteChunks));
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (44100);
    out.writeInt (44100 * 2);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (2 * content.getNumSamples());

    for (int i = 0; i < content.getNumSamples(); ++i)
        out.writeShort ((short) juce::roundToInt (content.getSample (0, i) * 32767.0f));

    for (juce::int64 i = 0; i < oneByteChunks; ++i)
    {
        out.write ("cue ", 4);
        out.writeInt (1);
        out.writeShort (0);
    }

    return out.getMemoryBlock();
}

struct ManyChunks
{
    const char* name;
    int chunks;
    const char* refusal; // empty: the file plays
};

// clang-format off
const ManyChunks manyChunks[] {
    { "AsManyAsASampleMayHave",     halvorand::maximumSampleFileChunks,     "" },
    { "OneMoreThanASampleMayHave",  halvorand::maximumSampleFileChunks + 1, "The sample file is made of more chunks than any sample has." },
    { "TenMegabytesOfOneByteChunks", 1000000,                               "The sample file is made of more chunks than any sample has." },
};
// clang-format on

class SampleFilesOfManyChunks : public ::testing::TestWithParam<ManyChunks>
{};
} // namespace

TEST_P (SampleFilesOfManyChunks, AreWalkedInAFewReadsAndRefusedPastTheBound)
{
    const auto& c = GetParam();
    const auto bytes = wavOfChunks (c.chunks);

    CountedReads stream (bytes);
    const auto chunks = halvorand::examineSampleFileChunks (stream);
    EXPECT_EQ (chunks.refusal, c.refusal);

    // The headers of 4096 chunks of one byte (and its pad byte) are 40 KiB: the walk reads them
    // in some KiB at a time, whatever the length of the file.
    EXPECT_LE (stream.bytesRead, 64 * 1024) << "of " << bytes.getSize();
    EXPECT_LE (stream.reads, 32);

    juce::String refusal;
    const auto read = halvorand::readSampleFile (writeBytes ("chunks.wav", bytes), 48000.0, refusal);
    EXPECT_EQ (refusal, c.refusal);
    EXPECT_EQ (read.has_value() ? read->buffer.getNumSamples() : 0, juce::String (c.refusal).isEmpty() ? 44100 : 0);
}

INSTANTIATE_TEST_SUITE_P (Table, SampleFilesOfManyChunks, ::testing::ValuesIn (manyChunks), RowName());
