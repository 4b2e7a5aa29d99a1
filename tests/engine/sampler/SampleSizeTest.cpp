// What one sample may take: its copies (as read, at the engine's rate, and its renderings)
// must stay below a stated limit, which on Linux is the difference between a refusal with a
// reason and the out-of-memory killer ending the host.

#include "SampleFixtures.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "engine/sampler/SampleFile.h"
#include "support/CodecSampleFiles.h"
#include "support/FactoryDataRoot.h"
#include "support/TestMaterial.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include <unistd.h>

using namespace brolk::test;

namespace
{
// A file at 1 kHz grows 192 times at 192 kHz: 120000 frames (240 KB on disk) take about
// 128 MiB at 44.1 kHz and about 530 MiB at 192 kHz.
constexpr int lowRateFrames = 120000;
constexpr double lowRate = 1000.0;

juce::File lowRateFile()
{
    static const auto file = [] {
        const auto f = fixtureFolder().getChildFile ("one-kilohertz.wav");
        writeWav (f, sine (1, lowRateFrames, 50.0, lowRate, 0.5f), lowRate, 16);
        return f;
    }();
    return file;
}
} // namespace

TEST (SampleSize, TheHeldCopiesAreTheFileTheFullSampleAndTwoRenderings)
{
    // Stereo at the file's own rate: 8 bytes a frame as read, 8 for the full sample, 16 for two renderings.
    EXPECT_EQ (halvorand::heldSampleBytes (1000, 2, 48000.0, 48000.0), 32000);
    // Mono read, stereo from then on.
    EXPECT_EQ (halvorand::heldSampleBytes (1000, 1, 48000.0, 48000.0), 28000);
    // Six channels: only two are kept.
    EXPECT_EQ (halvorand::heldSampleBytes (1000, 6, 48000.0, 48000.0), 32000);
    // Twice the rate, twice the copies at the engine's rate.
    EXPECT_EQ (halvorand::heldSampleBytes (1000, 2, 24000.0, 48000.0), 8000 + 3 * 16000);
    // Beyond any machine: no overflow.
    EXPECT_GT (halvorand::heldSampleBytes (std::numeric_limits<int>::max() - 1, 2, 1.0, 384000.0), halvorand::maximumHeldSampleBytes);

    EXPECT_TRUE (halvorand::tooLongRefusal (lowRateFrames, 1, lowRate, 44100.0).isEmpty());
    EXPECT_EQ (halvorand::tooLongRefusal (lowRateFrames, 1, lowRate, 192000.0),
               "The sample is too long: at 192000 Hz it would take 528 MiB of memory, more than the 512 MiB that one sample may take.");
}

TEST (SampleSize, ASampleTooLongForTheEngineRateIsRefusedWithItsReason)
{
    const auto sound = loadedSound (writeFixture ("short-before.wav", ramp (1, 700), 192000.0), 192000.0);
    const auto before = sound->getRendered();

    EXPECT_FALSE (sound->loadFile (lowRateFile(), 192000.0));

    EXPECT_EQ (sound->getRendered(), before);
    EXPECT_TRUE (sound->getLastRefusal().startsWith ("The sample is too long")) << sound->getLastRefusal();

    // The same file fits at 44.1 kHz.
    EXPECT_TRUE (sound->loadFile (lowRateFile(), 44100.0));
    EXPECT_EQ (sound->getRendered()->buffer.getNumSamples(), lowRateFrames * 441 / 10);
    EXPECT_TRUE (sound->getLastRefusal().isEmpty());
}

TEST (SampleSize, ARateAtWhichTheSampleNoLongerFitsSilencesItUntilOneFitsAgain)
{
    const auto sound = loadedSound (lowRateFile(), 48000.0);
    ASSERT_EQ (sound->getRendered()->buffer.getNumSamples(), lowRateFrames * 48);

    // Not the old rate's samples at the new rate's speed (the wrong pitch): silence and a reason.
    EXPECT_FALSE (sound->setEngineSampleRate (192000.0));
    EXPECT_EQ (sound->getRendered()->buffer.getNumSamples(), 0);
    EXPECT_DOUBLE_EQ (sound->getSampleRate(), 192000.0);
    EXPECT_TRUE (sound->getLastRefusal().startsWith ("The sample is too long"));

    EXPECT_TRUE (sound->setEngineSampleRate (44100.0));
    EXPECT_EQ (sound->getRendered()->buffer.getNumSamples(), lowRateFrames * 441 / 10);
    EXPECT_TRUE (sound->getLastRefusal().isEmpty());
}

TEST (SampleSize, SamplesThatAreNotFiniteOrFarTooLoudAreMadeSafe)
{
    juce::AudioBuffer<float> content (2, 6);
    const float left[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         1.0e30f, -1.0e30f, 0.5f };
    const float right[] { -0.25f, 2.0f, -15.0f, 16.5f, 0.0f, std::numeric_limits<float>::denorm_min() };
    content.copyFrom (0, 0, left, 6);
    content.copyFrom (1, 0, right, 6);

    const auto read = halvorand::readSampleFile (writeFixture ("poisoned.wav", content, 48000.0));
    ASSERT_TRUE (read.has_value());

    const float expectedLeft[] { 0.0f, 0.0f, 0.0f, 16.0f, -16.0f, 0.5f };
    const float expectedRight[] { -0.25f, 2.0f, -15.0f, 16.0f, 0.0f, std::numeric_limits<float>::denorm_min() };

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (read->buffer.getSample (0, i), expectedLeft[i]) << i;
        EXPECT_EQ (read->buffer.getSample (1, i), expectedRight[i]) << i;
    }
}

//==============================================================================
// The clamp holds for what the engine plays: the sample at the engine's rate. A file driven
// into it has flat tops, around which a resampler rings; at another rate than the file's the
// engine's copy went more than 5 dB past the clamp.

struct LoudSample
{
    const char* name;
    std::function<juce::AudioBuffer<float> (double rate)> material; // driven far past the clamp
    double fileRate, engineRate;
    bool rateChange; // loaded at the file's rate first, then the host prepares at the engine's
};

class LoudSamplesAtAnotherRate : public ::testing::TestWithParam<LoudSample>
{};

TEST_P (LoudSamplesAtAnotherRate, StayWithinTheClampWhereTheEnginePlaysThem)
{
    const auto& c = GetParam();
    const auto loud = c.material (c.fileRate);
    const auto file = writeFixture (juce::String (c.name) + ".wav", loud, c.fileRate);

    const auto sound = loadedSound (file, c.rateChange ? c.fileRate : c.engineRate);
    ASSERT_TRUE (sound->isLoaded()) << sound->getLastRefusal();

    if (c.rateChange)
    {
        ASSERT_TRUE (sound->setEngineSampleRate (c.engineRate));
    }

    const auto full = sound->getFullBuffer();
    const auto& rendering = sound->getRendered()->buffer;
    ASSERT_NEAR ((double) full->getNumSamples(), loud.getNumSamples() * c.engineRate / c.fileRate, 1.0);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_LE (full->getMagnitude (channel, 0, full->getNumSamples()), halvorand::largestSampleMagnitude) << "channel " << channel;
        EXPECT_LE (rendering.getMagnitude (channel, 0, rendering.getNumSamples()), halvorand::largestSampleMagnitude) << "channel " << channel;
    }

    // Driven into the clamp, and otherwise the material: its level is that of the clamped file.
    auto clamped = loud;

    for (int i = 0; i < clamped.getNumSamples(); ++i)
        clamped.setSample (0, i, juce::jlimit (-halvorand::largestSampleMagnitude, halvorand::largestSampleMagnitude, clamped.getSample (0, i)));

    EXPECT_GT (full->getMagnitude (0, 0, full->getNumSamples()), 0.95f * halvorand::largestSampleMagnitude);
    EXPECT_NEAR (rms (*full, 0) / rms (clamped, 0), 1.0f, 0.03f);
}

namespace
{
/** The 808 and a sweep 36 dB louder than they are made: +30 dBFS and more at their peaks. */
juce::AudioBuffer<float> louder (juce::AudioBuffer<float> material)
{
    material.applyGain (64.0f);
    return material;
}
} // namespace

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, LoudSamplesAtAnotherRate, ::testing::Values (
    LoudSample { "The808From44k1To48k",            [] (double r) { return louder (the808 (r)); },                        44100.0, 48000.0, false },
    LoudSample { "The808From96kTo44k1",            [] (double r) { return louder (the808 (r)); },                        96000.0, 44100.0, false },
    LoudSample { "ASweepFrom44k1To48k",            [] (double r) { return louder (sweep (1, (int) r, 30.0, 12000.0, r)); }, 44100.0, 48000.0, false },
    LoudSample { "ASweepFrom96kTo44k1",            [] (double r) { return louder (sweep (1, (int) r, 30.0, 12000.0, r)); }, 96000.0, 44100.0, false },
    LoudSample { "The808PreparedFrom44k1To48k",    [] (double r) { return louder (the808 (r)); },                        44100.0, 48000.0, true },
    LoudSample { "ASweepPreparedFrom96kTo44k1",    [] (double r) { return louder (sweep (1, (int) r, 30.0, 12000.0, r)); }, 96000.0, 44100.0, true }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
// A file's header says how many frames it holds; JUCE's FLAC and Ogg Vorbis readers believe it
// and fill what the file does not deliver with silence. The memory a sample takes follows what
// the file delivers: a small file that claims a long sample is as long as what it holds.

namespace
{
/** The file given, changed in memory by the function given. */
bool changeFile (const juce::File& file, const std::function<bool (juce::MemoryBlock&)>& change)
{
    juce::MemoryBlock bytes;
    return file.loadFileAsData (bytes) && change (bytes) && file.replaceWithData (bytes.getData(), bytes.getSize());
}

/** Sets the frames that a FLAC file's STREAMINFO claims. */
bool claimFlacFramesIn (const juce::File& flac, juce::uint64 frames)
{
    return changeFile (flac, [frames] (juce::MemoryBlock& bytes) { return claimFlacFrames (bytes, frames); });
}

/** Sets the frames that an Ogg file claims, the granule position of its last page. */
bool claimOggFramesIn (const juce::File& ogg, juce::uint64 frames)
{
    return changeFile (ogg, [frames] (juce::MemoryBlock& bytes) { return claimOggFrames (bytes, frames); });
}

juce::int64 statusBytes (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string name;
    juce::int64 kibibytes = 0;

    while (status >> name)
        if (name == field && status >> kibibytes)
            return kibibytes * 1024;

    return -1;
}

/** How far the process's resident memory rose above where it stood while the work ran: the
    kernel's high-water mark, which writing 5 to clear_refs sets back to the present. What a
    buffer takes only counts once it is written, as a read writes it. */
juce::int64 peakGrowth (const std::function<void()>& work)
{
    {
        std::ofstream reset ("/proc/self/clear_refs");
        reset << "5";
    }

    const auto before = statusBytes ("VmRSS:");
    work();
    return statusBytes ("VmHWM:") - before;
}

constexpr double recordedRate = 48000.0;
constexpr juce::int64 mebibyte = 1024 * 1024;

// The decoder's own buffers and whatever else a load touches besides the sample's copies.
constexpr juce::int64 besidesTheCopies = 16 * mebibyte;
} // namespace

struct ClaimingFile
{
    const char* name;
    const char* fileName;
    std::function<std::unique_ptr<juce::AudioFormat>()> format;
    std::function<bool (const juce::File&, juce::uint64)> claim;
    int paddedFrames; // what the encoder adds to the last block, which the decoder delivers
    float tolerance;  // of the level, for the lossy format
};

class ClaimingFiles : public ::testing::TestWithParam<ClaimingFile>
{};

TEST_P (ClaimingFiles, TakeTheMemoryOfWhatTheyHoldAndAreAsLongAsWhatIsDecoded)
{
    const auto& c = GetParam();

    // Three seconds of the loop's left channel in a file whose header claims 18,000,000 frames
    // (6 minutes 15 s): believed, the copies of that would fit the bound at 48 kHz, some 480 MiB
    // for a file of a few dozen KB.
    const auto loop = stereoLoop (recordedRate, 3.0);
    juce::AudioBuffer<float> material (1, loop.getNumSamples());
    material.copyFrom (0, 0, loop, 0, 0, loop.getNumSamples());
    const auto format = c.format();
    const auto file = writeInFormat (*format, c.fileName, material, recordedRate);
    ASSERT_TRUE (c.claim (file, 18000000));
    ASSERT_TRUE (halvorand::tooLongRefusal (18000000, 1, recordedRate, recordedRate).isEmpty());

    {
        const std::unique_ptr<juce::AudioFormatReader> believer (format->createReaderFor (new juce::FileInputStream (file), true));
        ASSERT_NE (believer, nullptr);
        ASSERT_EQ (believer->lengthInSamples, 18000000) << "JUCE's reader believes the claim";
    }

    halvorand::SamplerSound::Ptr sound;
    const auto peak = peakGrowth ([&] { sound = loadedSound (file, recordedRate); });
    ASSERT_TRUE (sound->isLoaded()) << sound->getLastRefusal();
    RecordProperty ("peakGrowthKiB", (int) (peak / 1024));
    EXPECT_LT (peak, halvorand::heldSampleBytes (material.getNumSamples() + c.paddedFrames, 1, recordedRate, recordedRate) + besidesTheCopies)
        << "the load rose by " << peak / mebibyte << " MiB";

    const auto full = sound->getFullBuffer();
    ASSERT_GE (full->getNumSamples(), material.getNumSamples()) << "the sample is as long as what was decoded";
    ASSERT_LE (full->getNumSamples(), material.getNumSamples() + c.paddedFrames) << "the sample is as long as what was decoded";
    EXPECT_NEAR (rms (*full, 0, 0, material.getNumSamples()), rms (material, 0), c.tolerance);
    EXPECT_NEAR (rms (*full, 0, material.getNumSamples() - 4800, 4800), rms (material, 0, material.getNumSamples() - 4800), c.tolerance)
        << "the loop's last 0.1 s";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, ClaimingFiles, ::testing::Values (
    ClaimingFile { "Flac",      "claims-more.flac", [] { return std::make_unique<juce::FlacAudioFormat>(); },      claimFlacFramesIn, 0,    0.001f },
    ClaimingFile { "OggVorbis", "claims-more.ogg",  [] { return std::make_unique<juce::OggVorbisAudioFormat>(); }, claimOggFramesIn,  4096, 0.01f }),
    brolk::test::RowName());
// clang-format on

TEST_P (ClaimingFiles, ThatTellTheTruthKeepTheirLengthThoughTheyEndInSilence)
{
    const auto& c = GetParam();

    // Two seconds of the loop's left channel, then two of digital silence, as a sample that
    // rings out and is cut long.
    const auto loop = stereoLoop (recordedRate, 2.0);
    juce::AudioBuffer<float> material (1, 2 * loop.getNumSamples());
    material.clear();
    material.copyFrom (0, 0, loop, 0, 0, loop.getNumSamples());
    const auto format = c.format();
    const auto file = writeInFormat (*format, c.fileName, material, recordedRate);

    const std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (new juce::FileInputStream (file), true));
    ASSERT_NE (reader, nullptr);
    ASSERT_GE (reader->lengthInSamples, material.getNumSamples());

    juce::String refusal;
    const auto read = halvorand::readSampleFile (file, recordedRate, refusal);
    ASSERT_TRUE (read.has_value()) << refusal;
    EXPECT_EQ (read->buffer.getNumSamples(), reader->lengthInSamples) << "what the file claims and holds";
    EXPECT_NEAR (rms (read->buffer, 0, 0, loop.getNumSamples()), rms (loop, 0), c.tolerance);
    EXPECT_EQ (read->buffer.getMagnitude (0, loop.getNumSamples() + 4800, material.getNumSamples() - loop.getNumSamples() - 4800), 0.0f);
}

TEST (SampleSize, AFlacThatDeliversNoFrameIsRefusedWhateverItsHeaderClaims)
{
    // The 808's FLAC cut after its STREAMINFO block, which is marked as the last block of
    // metadata, so that the file is whole but for its frames: the header still claims the
    // 808's frames, the file holds none. (Cut before the rest of its metadata, it is refused
    // as cut short before it is decoded.)
    juce::FlacAudioFormat flac;
    const auto file = writeInFormat (flac, "header-only.flac", brolk::test::the808 (recordedRate), recordedRate);
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 4 + 4 + 34), 0);

    {
        juce::FileOutputStream header (file);
        ASSERT_TRUE (header.openedOk());
        ASSERT_TRUE (header.setPosition (4));
        header.writeByte ((char) 0x80); // STREAMINFO (type 0), the last block of metadata
    }

    juce::String refusal;
    EXPECT_FALSE (halvorand::readSampleFile (file, recordedRate, refusal).has_value()) << "not the claimed length of silence";
    EXPECT_EQ (refusal, "The sample cannot be read as audio.");
}

//==============================================================================
// A FLAC stream is read from where it begins, and only there: after nothing, or after ID3v2
// tags (with their footers). libFLAC itself steps over stray bytes before it, so that a stream
// behind one zero byte, or behind a tag whose flags promise a footer that is not there,
// escaped the count of its frames and was taken at its claim (and libFLAC found no stream
// behind a tag with its footer). A FLAC that does not begin where the tags end is refused.

namespace
{
struct FlacBehindOtherBytes
{
    const char* name;
    juce::MemoryBlock (*put) (const juce::MemoryBlock& flac);
    const char* refusal; // empty: what the stream holds plays
};

class FlacStreamsBehindOtherBytes : public ::testing::TestWithParam<FlacBehindOtherBytes>
{};
} // namespace

TEST_P (FlacStreamsBehindOtherBytes, TakeTheMemoryOfWhatTheyDeliver)
{
    const auto& c = GetParam();

    // Three seconds of the loop's left channel, claiming 18,000,000 frames (see ClaimingFiles).
    const auto loop = stereoLoop (recordedRate, 3.0);
    juce::AudioBuffer<float> material (1, loop.getNumSamples());
    material.copyFrom (0, 0, loop, 0, 0, loop.getNumSamples());
    auto flac = flacOf (material, recordedRate);
    ASSERT_TRUE (claimFlacFrames (flac, 18000000));

    const auto bytes = c.put (flac);
    const auto file = fixtureFolder().getChildFile ("behind.flac");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    halvorand::SamplerSound::Ptr sound;
    const auto peak = peakGrowth ([&] { sound = loadedSound (file, recordedRate); });
    RecordProperty ("peakGrowthKiB", (int) (peak / 1024));
    const auto plays = juce::String (c.refusal).isEmpty();
    const auto delivered = plays ? material.getNumSamples() : 0;
    EXPECT_LT (peak, halvorand::heldSampleBytes (delivered, 1, recordedRate, recordedRate) + besidesTheCopies)
        << "the load rose by " << peak / mebibyte << " MiB";

    if (! plays)
    {
        EXPECT_FALSE (sound->isLoaded());
        EXPECT_EQ (sound->getLastRefusal(), c.refusal);
        return;
    }

    ASSERT_TRUE (sound->isLoaded()) << sound->getLastRefusal();
    const auto full = sound->getFullBuffer();
    ASSERT_EQ (full->getNumSamples(), material.getNumSamples()) << "as long as what was decoded";
    EXPECT_NEAR (rms (*full, 0), rms (material, 0), 0.001f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, FlacStreamsBehindOtherBytes, ::testing::Values (
    FlacBehindOtherBytes { "AStrayByte",                 afterAStrayByte,               "The sample file does not begin with a FLAC stream." },
    FlacBehindOtherBytes { "AnId3TagMissingItsFooter",   afterAnId3TagMissingItsFooter, "The sample file does not begin with a FLAC stream." },
    FlacBehindOtherBytes { "AnId3TagWithAFooter",        afterAnId3TagWithAFooter,      "" }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
// FLAC holds a block of 65,535 silent frames in less than 20 bytes: a file of a megabyte holds
// some 20 hours of silence at 48 kHz, whatever its header claims. Its frames are decoded up to its claim
// and no further, and a file that claims nothing (as an encoder that streamed writes) is held
// to the memory bound as its frames arrive. Counting every frame took a restore 11 s.

namespace
{
/** The bytes that the process read from files (and pipes) while the work ran: what libFLAC
    was given to decode. */
juce::int64 bytesReadBy (const std::function<void()>& work)
{
    const auto readSoFar = [] {
        std::ifstream io ("/proc/self/io");
        std::string name;
        juce::int64 bytes = -1;

        while (io >> name)
            if (name == "rchar:" && io >> bytes)
                break;

        return bytes;
    };

    const auto before = readSoFar();
    work();
    return readSoFar() - before;
}

struct SilenceClaim
{
    const char* name;
    bool claimsItsSound; // else it claims nothing
    const char* refusal; // empty: the sound plays
};

class FlacsOfHoursOfSilence : public ::testing::TestWithParam<SilenceClaim>
{};
} // namespace

TEST_P (FlacsOfHoursOfSilence, DecodeTheirClaimOrUpToTheBoundAndNoFurther)
{
    const auto& c = GetParam();

    // The 808, then 60,000 blocks of 65,535 silent frames (1 MB), each of at least 16 bytes.
    const auto the808 = brolk::test::the808 (recordedRate);
    auto flac = flacOf (the808, recordedRate);
    const auto soundBytes = (juce::int64) flac.getSize();
    constexpr int silentBlocks = 60000, silentBlockFrames = 65535, silentBlockBytes = 16;
    appendSilentFlacFrames (flac, 1, (juce::uint64) the808.getNumSamples(), silentBlocks);
    ASSERT_GE ((juce::int64) flac.getSize() - soundBytes, (juce::int64) silentBlocks * silentBlockBytes);
    ASSERT_TRUE (claimFlacFrames (flac, c.claimsItsSound ? (juce::uint64) the808.getNumSamples() : 0));

    const auto file = fixtureFolder().getChildFile ("hours of silence.flac");
    ASSERT_TRUE (file.replaceWithData (flac.getData(), flac.getSize()));

    juce::String refusal;
    std::optional<halvorand::SampleFile> read;
    juce::int64 bytesRead = 0;
    const auto peak = peakGrowth ([&] { bytesRead = bytesReadBy ([&] { read = halvorand::readSampleFile (file, recordedRate, refusal); }); });
    RecordProperty ("bytesRead", (int) bytesRead);
    RecordProperty ("peakGrowthKiB", (int) (peak / 1024));

    // libFLAC decodes what it is given: what was read past the sound bounds the silent frames
    // that were decoded. It reads 8 KiB at a time, and may have read once more than it needed.
    const auto silentFramesDecoded = juce::jmax ((juce::int64) 0, bytesRead - soundBytes) / silentBlockBytes * silentBlockFrames;
    const auto framesToTheBound = (juce::int64) halvorand::maximumHeldSampleBytes / halvorand::heldSampleBytes (1, 1, recordedRate, recordedRate);
    const auto allowed = c.claimsItsSound ? (juce::int64) 0 : framesToTheBound;
    EXPECT_LE (silentFramesDecoded, allowed + 2 * 8192 / silentBlockBytes * silentBlockFrames)
        << bytesRead << " bytes read, of " << flac.getSize() << ": of the " << (juce::int64) silentBlocks * silentBlockFrames << " silent frames";

    if (juce::String (c.refusal).isNotEmpty())
    {
        EXPECT_FALSE (read.has_value());
        EXPECT_TRUE (refusal.startsWith (c.refusal)) << refusal;
        EXPECT_LT (peak, halvorand::maximumHeldSampleBytes) << "the load rose by " << peak / mebibyte << " MiB";
        return;
    }

    ASSERT_TRUE (read.has_value()) << refusal;
    EXPECT_EQ (read->buffer.getNumSamples(), the808.getNumSamples()) << "the claim, no frame more";
    EXPECT_NEAR (rms (read->buffer, 0), rms (the808, 0), 0.001f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, FlacsOfHoursOfSilence, ::testing::Values (
    SilenceClaim { "ThatClaimTheirSound", true,  "" },
    SilenceClaim { "ThatClaimNothing",    false, "The sample is too long" }),
    brolk::test::RowName());
// clang-format on

TEST (SampleSize, ARealFlacOf390SecondsLoadsWholeWithinTheBound)
{
    // A long mono recording at 48 kHz, which fits the bound: a sweep over all of it, so that
    // the end of the sample tells whether the whole was read.
    constexpr int frames = 390 * (int) recordedRate;
    ASSERT_LE (halvorand::heldSampleBytes (frames, 1, recordedRate, recordedRate), halvorand::maximumHeldSampleBytes);

    juce::FlacAudioFormat flac;
    const auto file = [&] {
        const auto content = sweep (1, frames, 30.0, 3000.0, recordedRate);
        return writeInFormat (flac, "long.flac", content, recordedRate);
    }();
    ASSERT_NE (file, juce::File());

    halvorand::SamplerSound::Ptr sound;
    const auto peak = peakGrowth ([&] { sound = loadedSound (file, recordedRate); });
    ASSERT_TRUE (sound->isLoaded()) << sound->getLastRefusal();
    RecordProperty ("peakGrowthKiB", (int) (peak / 1024));

    const auto full = sound->getFullBuffer();
    ASSERT_EQ (full->getNumSamples(), frames);
    const auto sineRms = 0.5f / std::sqrt (2.0f);
    EXPECT_NEAR (rms (*full, 0, 0, (int) recordedRate), sineRms, 0.01f) << "the first second";
    EXPECT_NEAR (rms (*full, 0, frames - (int) recordedRate, (int) recordedRate), sineRms, 0.01f) << "the last second";

    EXPECT_LT (peak, halvorand::maximumHeldSampleBytes) << "the load rose by " << peak / mebibyte << " MiB";
}

//==============================================================================
// A new rate resamples the sample that is held, in the host's prepare, while no audio runs. The
// copies at the old rate go before those at the new rate are made, so that the change holds
// no more than a load at the new rate: the bound that refuses a sample too long for a rate
// holds through the change too (a 390 s sample that fits at 48 kHz took half as much again).

struct RateChange
{
    const char* name;
    double fromRate, toRate;
    bool notesPlayed; // the voices have played the rendering at the old rate
};

class SampleRateChanges : public ::testing::TestWithParam<RateChange>
{};

namespace
{
/** Two notes held and released, as a producer tries the sample; returns the peak level. */
float playTwoNotes (VornalisHalvorandAudioProcessor& processor)
{
    juce::AudioBuffer<float> block (2, 512);
    auto peak = 0.0f;

    for (int b = 0; b < 40; ++b)
    {
        juce::MidiBuffer midi;

        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        else if (b == 4)
            midi.addEvent (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 100), 0);
        else if (b == 20)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

        block.clear();
        processor.processBlock (block, midi);
        peak = juce::jmax (peak, block.getMagnitude (0, block.getNumSamples()));
    }

    return peak;
}

juce::int64 bytesOf (const juce::AudioBuffer<float>* buffer)
{
    return buffer != nullptr ? (juce::int64) buffer->getNumChannels() * buffer->getNumSamples() * (juce::int64) sizeof (float) : 0;
}
} // namespace

TEST_P (SampleRateChanges, HoldNoMoreThanTheBoundOfALoadAtTheNewRate)
{
    const auto& c = GetParam();
    FactoryDataRoot root;

    // Four seconds of the stereo loop, recorded at 48 kHz.
    constexpr double fileRate = 48000.0;
    const auto loop = stereoLoop (fileRate, 4.0);
    const auto file = root.userSamples().getChildFile ("loop.wav");
    ASSERT_TRUE (writeWav (file, loop, fileRate));

    VornalisHalvorandAudioProcessor processor;
    processor.prepareToPlay (c.fromRate, 512);
    ASSERT_TRUE (processor.setSamplePath (file.getFullPathName()));

    if (c.notesPlayed)
    {
        ASSERT_GT (playTwoNotes (processor), 0.05f);
    }

    auto& sound = processor.getEngine().getSamplerEngine().getSound();
    const std::weak_ptr<const juce::AudioBuffer<float>> oldFull = sound.getFullBuffer();
    const std::weak_ptr<const halvorand::RenderedSample> oldRendering = sound.getRendered();

    // The moment the rendering at the new rate is handed on, its last copy made: the file as
    // read, the sample and its rendering at the new rate, the copy handed on, and whatever of
    // the old rate is still kept.
    juce::int64 held = -1;
    processor.onSampleRendered = [&] (juce::AudioBuffer<float> handedOn) {
        const auto stillKeptFull = oldFull.lock();
        const auto stillKeptRendering = oldRendering.lock();
        held = bytesOf (&loop) + bytesOf (sound.getFullBuffer().get()) + bytesOf (&sound.getRendered()->buffer) + bytesOf (&handedOn)
               + bytesOf (stillKeptFull.get()) + bytesOf (stillKeptRendering != nullptr ? &stillKeptRendering->buffer : nullptr);
    };

    processor.prepareToPlay (c.toRate, 512);
    processor.onSampleRendered = nullptr;

    ASSERT_GE (held, 0) << "the new rate renders the sample again";
    EXPECT_LE (held, halvorand::heldSampleBytes (loop.getNumSamples(), loop.getNumChannels(), fileRate, c.toRate))
        << "held at once: " << held << " bytes";
    EXPECT_TRUE (oldFull.expired() && oldRendering.expired()) << "nothing of the old rate is kept";

    EXPECT_GT (playTwoNotes (processor), 0.05f) << "the loop plays at the new rate";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SampleRateChanges, ::testing::Values (
    RateChange { "DownTo44k1",            48000.0, 44100.0, false },
    RateChange { "DownTo44k1AfterNotes",  48000.0, 44100.0, true },
    RateChange { "UpTo96kAfterNotes",     44100.0, 96000.0, true }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
// A host prepares the instrument again at the rate it already has when it restarts its audio
// engine, changes its block size or bounces offline. The sample held is already at that rate:
// such a prepare rises no higher than the load of the sample did, however the voices have
// played it (a voice keeps the rendering it played until its next note).

struct SameRatePrepare
{
    const char* name;
    int blockSize;
    bool offline;
    bool notesPlayed;
};

class SameRatePrepares : public ::testing::TestWithParam<SameRatePrepare>
{};

namespace
{
/** A mono sweep of 390 seconds at 48 kHz, nearly as long as the bound lets such a file be
    (399 s): each copy of it at the engine's rate (143 MiB) lies far above what the allocator
    keeps for reuse, so that what is freed leaves the resident memory at once. */
juce::File longMonoSample()
{
    static const auto file = [] {
        const auto f = fixtureFolder().getChildFile ("long-sweep.wav");
        writeWav (f, sweep (1, 390 * (int) recordedRate, 30.0, 3000.0, recordedRate), recordedRate, 16);
        return f;
    }();
    return file;
}

/** How far the resident memory rose above baseline while the work ran (the kernel's
    high-water mark, set back to the present first). */
juce::int64 peakAbove (juce::int64 baseline, const std::function<void()>& work)
{
    {
        std::ofstream reset ("/proc/self/clear_refs");
        reset << "5";
    }

    work();
    return statusBytes ("VmHWM:") - baseline;
}
} // namespace

TEST_P (SameRatePrepares, RiseNoHigherThanTheLoadOfTheSample)
{
    const auto& c = GetParam();
    const auto file = longMonoSample(); // in the test process's own folder, written once
    ASSERT_TRUE (file.existsAsFile());
    FactoryDataRoot root;

    VornalisHalvorandAudioProcessor processor;
    processor.prepareToPlay (recordedRate, 512);

    const auto baseline = statusBytes ("VmRSS:");
    const auto loadPeak = peakAbove (baseline, [&] { ASSERT_TRUE (processor.setSamplePath (file.getFullPathName())); });

    if (c.notesPlayed)
    {
        ASSERT_GT (playTwoNotes (processor), 0.05f);
    }

    processor.setNonRealtime (c.offline);
    const auto preparePeak = peakAbove (baseline, [&] { processor.prepareToPlay (recordedRate, c.blockSize); });
    RecordProperty ("loadPeakKiB", (int) (loadPeak / 1024));
    RecordProperty ("preparePeakKiB", (int) (preparePeak / 1024));

    // What a prepare itself needs besides the sample (the stages' buffers) is a few MiB at most.
    EXPECT_LE (preparePeak, loadPeak + 4 * mebibyte)
        << "the prepare rose to " << preparePeak / mebibyte << " MiB above where the load began, the load to " << loadPeak / mebibyte;

    EXPECT_GT (playTwoNotes (processor), 0.05f) << "the sample plays after the prepare";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SameRatePrepares, ::testing::Values (
    SameRatePrepare { "EngineRestart",           512,  false, false },
    SameRatePrepare { "EngineRestartAfterNotes", 512,  false, true },
    SameRatePrepare { "NewBlockSizeAfterNotes",  128,  false, true },
    SameRatePrepare { "OfflineBounceAfterNotes", 2048, true,  true }),
    brolk::test::RowName());
// clang-format on
