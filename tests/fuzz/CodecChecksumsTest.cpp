// The checksum repair of the sample fuzzer's mutator (tests/fuzz/CodecChecksums.h), judged by
// the libraries that check the checksums: libogg's page sync and libFLAC's decoder.

#include "CodecChecksums.h"
#include "CodecFiles.h"

#include "support/TestMaterial.h"
#include "support/TestNames.h"

#include <FLAC/stream_decoder.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* begin = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (begin, begin + block.getSize());
}

/** Half a second of the 808 at 44.1 kHz, with a sweep on a second channel when asked. */
juce::AudioBuffer<float> material (int channels)
{
    const auto the808 = brolk::test::the808 (44100.0);
    juce::AudioBuffer<float> content (channels, 22050);
    content.copyFrom (0, 0, the808, 0, 0, juce::jmin (22050, the808.getNumSamples()));

    if (channels > 1)
        content.copyFrom (1, 0, brolk::test::sweep (1, 22050, 40.0, 12000.0, 44100.0, 0.5f), 0, 0, 22050);

    return content;
}

/** A stereo Ogg Vorbis file: the identification header on the first page, the comment and
    setup headers on the second, the audio on the pages after. */
const Bytes& realOgg()
{
    static const auto file = bytesOf (brolk::fuzz::oggVorbisFile ({ material (2) }, 44100, 0.4f));
    return file;
}

/** A mono FLAC file in blocks of 576: a frame holds one subframe, so that a change to it moves
    nothing after it within the frame. */
const Bytes& realFlac()
{
    static const auto file = bytesOf (brolk::fuzz::flacFile (material (1), 44100, 16, 576));
    return file;
}

//==============================================================================
/** What libogg makes of the bytes: the pages it accepts (their offsets) and the bytes it skips
    as not a page or a page whose checksum does not match. */
struct OggSync
{
    std::vector<std::size_t> pages;
    std::size_t skipped = 0;
};

OggSync syncOgg (const Bytes& bytes)
{
    ogg_sync_state state;
    ogg_sync_init (&state);
    auto* buffer = ogg_sync_buffer (&state, (long) bytes.size());
    std::memcpy (buffer, bytes.data(), bytes.size());
    ogg_sync_wrote (&state, (long) bytes.size());

    OggSync sync;
    std::size_t position = 0;
    ogg_page page;

    for (long read; (read = ogg_sync_pageseek (&state, &page)) != 0;)
    {
        if (read > 0)
            sync.pages.push_back (position);
        else
            sync.skipped += (std::size_t) -read;

        position += (std::size_t) std::abs (read);
    }

    ogg_sync_clear (&state);
    return sync;
}

//==============================================================================
/** What libFLAC's decoder makes of the bytes, read as the sample readers read a file (seekable,
    so that it goes back to a frame's sync when it drops the frame): the frames it decodes (their
    first sample, their samples, where they end) and the errors it reports. The silent frames
    that libFLAC writes in place of frames it lost are left out. */
struct FlacDecoding
{
    std::size_t metadataEnd = 0;
    std::vector<std::uint64_t> frames;
    std::vector<std::vector<FLAC__int32>> samples;
    std::vector<std::size_t> ends;
    std::vector<FLAC__StreamDecoderErrorStatus> errors;

    bool reported (FLAC__StreamDecoderErrorStatus status) const { return std::find (errors.begin(), errors.end(), status) != errors.end(); }

    /** The samples of the frame that starts at the sample given; empty when none was decoded. */
    std::vector<FLAC__int32> frameAt (std::uint64_t sample) const
    {
        const auto found = std::find (frames.begin(), frames.end(), sample);
        return found != frames.end() ? samples[(std::size_t) (found - frames.begin())] : std::vector<FLAC__int32>();
    }
};

FlacDecoding decodeFlac (const Bytes& bytes)
{
    struct Client
    {
        const Bytes& bytes;
        std::size_t position;
        FLAC__StreamDecoder* decoder;
        FlacDecoding decoding;
    } client { bytes, 0, FLAC__stream_decoder_new(), {} };

    auto read = [] (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* size, void* data) {
        auto& c = *static_cast<Client*> (data);
        *size = std::min (*size, c.bytes.size() - c.position);
        std::memcpy (buffer, c.bytes.data() + c.position, *size);
        c.position += *size;
        return *size > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    };

    auto seek = [] (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data) {
        auto& c = *static_cast<Client*> (data);
        c.position = (std::size_t) std::min<FLAC__uint64> (offset, c.bytes.size());
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    };

    auto tell = [] (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data) {
        *offset = static_cast<Client*> (data)->position;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    };

    auto length = [] (const FLAC__StreamDecoder*, FLAC__uint64* size, void* data) {
        *size = static_cast<Client*> (data)->bytes.size();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    };

    auto atEnd = [] (const FLAC__StreamDecoder*, void* data) -> FLAC__bool {
        auto& c = *static_cast<Client*> (data);
        return c.position >= c.bytes.size();
    };

    auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const channels[], void* data) {
        auto& c = *static_cast<Client*> (data);
        auto silent = true;

        for (unsigned int channel = 0; channel < frame->header.channels && silent; ++channel)
            silent = std::all_of (channels[channel], channels[channel] + frame->header.blocksize, [] (FLAC__int32 sample) { return sample == 0; });

        if (! silent)
        {
            FLAC__uint64 end = 0;
            FLAC__stream_decoder_get_decode_position (c.decoder, &end);
            c.decoding.frames.push_back (frame->header.number.sample_number);
            c.decoding.samples.emplace_back (channels[0], channels[0] + frame->header.blocksize);
            c.decoding.ends.push_back ((std::size_t) end);
        }

        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };

    auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data) {
        static_cast<Client*> (data)->decoding.errors.push_back (status);
    };

    FLAC__stream_decoder_init_stream (client.decoder, read, seek, tell, length, atEnd, write, nullptr, error, &client);
    FLAC__stream_decoder_process_until_end_of_metadata (client.decoder);
    FLAC__uint64 metadataEnd = 0;
    FLAC__stream_decoder_get_decode_position (client.decoder, &metadataEnd);
    client.decoding.metadataEnd = (std::size_t) metadataEnd;
    FLAC__stream_decoder_process_until_end_of_stream (client.decoder);
    FLAC__stream_decoder_delete (client.decoder);
    return client.decoding;
}

/** Where each frame of a file that decodes whole starts: after the metadata, then where the one
    before it ended. */
std::vector<std::size_t> frameStartsOf (const FlacDecoding& decoding)
{
    std::vector<std::size_t> starts { decoding.metadataEnd };
    starts.insert (starts.end(), decoding.ends.begin(), decoding.ends.end() - 1);
    return starts;
}

//==============================================================================
struct OggChange
{
    const char* name;
    std::size_t page;   // the page's index in the file
    std::size_t offset; // from the page's first byte
    std::uint8_t flip;  // the bits changed
};

class AChangedOggPage : public ::testing::TestWithParam<OggChange>
{
};

TEST_P (AChangedOggPage, IsAcceptedWithTheChangeOnceItsChecksumIsSet)
{
    const auto& change = GetParam();
    const auto original = syncOgg (realOgg());
    ASSERT_EQ (original.skipped, 0u);
    ASSERT_GT (original.pages.size(), change.page + 1);

    auto file = realOgg();
    const auto at = original.pages[change.page] + change.offset;
    ASSERT_LT (at, original.pages[change.page + 1]);
    file[at] ^= change.flip;

    // As the fuzzer changed it, libogg drops the page.
    EXPECT_EQ (syncOgg (file).pages.size(), original.pages.size() - 1);

    EXPECT_EQ (brolk::fuzz::repairOggPageChecksums (file.data(), file.size()), (int) original.pages.size());
    const auto repaired = syncOgg (file);
    EXPECT_EQ (repaired.pages, original.pages);
    EXPECT_EQ (repaired.skipped, 0u);
    EXPECT_EQ (file[at], realOgg()[at] ^ change.flip);

    // libogg's own checksum of each page agrees.
    for (std::size_t i = 0; i < repaired.pages.size(); ++i)
    {
        auto* page = file.data() + repaired.pages[i];
        const auto headerSize = 27 + (std::size_t) page[26];
        const auto end = i + 1 < repaired.pages.size() ? repaired.pages[i + 1] : file.size();
        ogg_page view { page, (long) headerSize, page + headerSize, (long) (end - repaired.pages[i] - headerSize) };
        const Bytes before (page + 22, page + 26);
        ogg_page_checksum_set (&view);
        EXPECT_EQ (Bytes (page + 22, page + 26), before) << "page " << i;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (OggPageChecksums, AChangedOggPage, ::testing::Values (
    //         name                           page  offset  flip
    OggChange { "ChannelCountOfTheIdHeader",     0, 28 + 11, 0x04 },
    OggChange { "CodebookInTheSetupHeader",      1,     400, 0x10 },
    OggChange { "GranulePositionOfAnAudioPage",  2,       7, 0x01 },
    OggChange { "AudioPacket",                   3,     200, 0x80 }), brolk::test::RowName());
// clang-format on

//==============================================================================
/** What libFLAC makes of a frame changed as the fuzzer changes one, once its checksums are set. */
enum class FlacOutcome
{
    sameAudio,      // a header field changed to one that means the same: the file decodes as before
    frameDelivered, // the frame changed its length: it is decoded all the same
    headerAccepted  // the header changed its length: it is accepted (what follows is no longer a subframe)
};

struct FlacChange
{
    const char* name;
    std::size_t frame;  // the frame's index in the file
    std::size_t offset; // from the frame's first byte
    std::uint8_t mask;  // the bits changed
    std::uint8_t value; // and what they become
    FlacOutcome outcome;
};

/** The real FLAC file with the frame's byte at the offset given changed. */
Bytes changed (const FlacChange& change, const std::vector<std::size_t>& frameStarts)
{
    auto file = realFlac();
    auto& byte = file[frameStarts[change.frame] + change.offset];
    byte = (std::uint8_t) ((byte & ~change.mask) | (change.value & change.mask));
    return file;
}

/** The bytes repaired with room to grow, as the mutator repairs them. */
Bytes repaired (Bytes file, std::size_t room = 65536)
{
    const auto size = file.size();
    file.resize (size + room);
    file.resize (brolk::fuzz::repairFlacFrameChecksums (file.data(), size, file.size()).size);
    return file;
}

class AChangedFlacFrame : public ::testing::TestWithParam<FlacChange>
{
};

TEST_P (AChangedFlacFrame, IsDecodedOnceItsChecksumsAreSet)
{
    const auto& change = GetParam();
    const auto original = decodeFlac (realFlac());
    ASSERT_TRUE (original.errors.empty());
    ASSERT_GT (original.frames.size(), change.frame + 1);

    // As the fuzzer changed it, libFLAC drops the frame at a checksum.
    const auto file = changed (change, frameStartsOf (original));
    const auto unrepaired = decodeFlac (file);
    EXPECT_TRUE (unrepaired.reported (FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER) || unrepaired.reported (FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH));
    EXPECT_TRUE (unrepaired.frameAt (original.frames[change.frame]).empty());

    const auto decoding = decodeFlac (repaired (file));
    EXPECT_FALSE (decoding.reported (FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER));

    if (change.outcome == FlacOutcome::headerAccepted)
        return;

    // libFLAC reports a frame whose CRC-16 does not match (or whose samples do not fit its
    // sample size) as FRAME_CRC_MISMATCH.
    EXPECT_FALSE (decoding.reported (FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH));
    EXPECT_FALSE (decoding.frameAt (original.frames[change.frame]).empty());

    if (change.outcome == FlacOutcome::sameAudio)
    {
        EXPECT_TRUE (decoding.errors.empty());
        EXPECT_EQ (decoding.frames, original.frames);
        EXPECT_EQ (decoding.samples, original.samples);
        EXPECT_EQ (decoding.ends, original.ends);
    }
}

// The header of each of the file's frames but the last: the sync code (2 bytes), the block size
// and rate codes (0x29: 576, 44.1 kHz), the channels and sample size (0x08: mono, 16 bits), the
// frame number (below 128, one byte), the CRC-8; the subframe's type follows at 6.
// clang-format off
INSTANTIATE_TEST_SUITE_P (FlacFrameChecksums, AChangedFlacFrame, ::testing::Values (
    //          name                                 frame  offset  mask  value  outcome
    FlacChange { "SampleSizeLeftToTheStreamInfo",        2,      3, 0x0e, 0x00, FlacOutcome::sameAudio      },
    FlacChange { "SubframeMadeVerbatim",                 5,      6, 0xff, 0x02, FlacOutcome::frameDelivered },
    FlacChange { "BlockSizeInAByteAfterTheHeader",       3,      2, 0xf0, 0x60, FlacOutcome::headerAccepted },
    FlacChange { "SampleRateInTwoBytesAfterTheHeader",   4,      2, 0x0f, 0x0d, FlacOutcome::headerAccepted }), brolk::test::RowName());
// clang-format on

TEST (AFlacFrameThatGrewOverTheNextOnes, MovesThemOnWholeWhenThereIsRoom)
{
    const auto original = decodeFlac (realFlac());
    ASSERT_TRUE (original.errors.empty());
    ASSERT_GE (original.frames.size(), 12u);

    // The sixth frame's subframe made verbatim: 576 samples of 16 bits stored as they are, which
    // it now takes from the frames after it; its CRC-16 lands in one of them.
    const auto starts = frameStartsOf (original);
    const auto file = changed ({ "", 5, 6, 0xff, 0x02, FlacOutcome::frameDelivered }, starts);
    const auto grownEnd = starts[5] + 7 + 576 * 2 + 2;
    ASSERT_GT (grownEnd, starts[7]);
    ASSERT_LT (grownEnd, file.size());

    for (const auto room : { std::size_t (0), std::size_t (65536) })
    {
        const auto decoding = decodeFlac (repaired (file, room));

        // The changed frame is decoded, then every frame after it as it was; without room, those
        // it grew over are lost.
        EXPECT_FALSE (decoding.frameAt (original.frames[5]).empty());
        std::size_t delivered = 0;

        for (std::size_t frame = 6; frame < original.frames.size(); ++frame)
            delivered += decoding.frameAt (original.frames[frame]) == original.samples[frame];

        if (room > 0)
            EXPECT_EQ (delivered, original.frames.size() - 6);
        else
            EXPECT_LT (delivered, original.frames.size() - 6);
    }
}

//==============================================================================
/** Bytes that the fuzzer may make, each in an allocation of exactly its size (AddressSanitizer
    stops a read or write outside it), and what the repair makes of them. */
struct ArbitraryBytes
{
    const char* name;
    std::function<Bytes()> bytes;
    int oggPages;
    int flacFrames;
    std::vector<std::size_t> changed; // the offsets that the repair may write
};

/** The bytes of a string literal, zero bytes inside it included, without its terminator. */
template <std::size_t size>
Bytes literal (const char (&value)[size])
{
    return Bytes (value, value + size - 1);
}

Bytes joined (std::initializer_list<Bytes> parts)
{
    Bytes all;

    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());

    return all;
}

/** "fLaC" and a STREAMINFO block, marked last (blocks of 4096, 44.1 kHz, stereo, 16 bits): 42
    bytes, after which libFLAC looks for frames. */
Bytes flacStart()
{
    return joined ({ literal ("fLaC\x80\0\0\x22"), Bytes { 0x10, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0xc4, 0x42, 0xf0 }, Bytes (20, 0) });
}

/** Every eighth byte the header of a frame of 8 channels of 32768 samples, whose Rice codes
    (the bytes of the headers that follow) run to the end of the bytes before the frame does:
    each is walked to the end, which the walk's bound cuts short. */
Bytes framesRunningToTheEnd()
{
    auto bytes = flacStart();

    for (int i = 0; i < 2500; ++i)
        for (auto byte : { 0xff, 0xf8, 0xf9, 0x70, 0x00, 0x00, 0x10, 0x00 })
            bytes.push_back ((std::uint8_t) byte);

    return bytes;
}

/** Their headers' CRC-8s, the only bytes that the repair may change. */
std::vector<std::size_t> theirHeaderChecksums()
{
    std::vector<std::size_t> offsets;

    for (std::size_t i = 0; i < 2500; ++i)
        offsets.push_back (42 + 8 * i + 5);

    return offsets;
}

class RepairOfArbitraryBytes : public ::testing::TestWithParam<ArbitraryBytes>
{
};

TEST_P (RepairOfArbitraryBytes, StaysInsideThemAndChangesOnlyChecksums)
{
    const auto& row = GetParam();
    const auto given = row.bytes();

    const auto size = given.size();
    std::unique_ptr<std::uint8_t[]> exact (size > 0 ? new std::uint8_t[size] : nullptr);
    std::copy (given.begin(), given.end(), exact.get());

    EXPECT_EQ (brolk::fuzz::repairOggPageChecksums (exact.get(), size), row.oggPages);
    const auto flac = brolk::fuzz::repairFlacFrameChecksums (exact.get(), size, size);
    EXPECT_EQ (flac.frames, row.flacFrames);
    EXPECT_EQ (flac.size, size);

    for (std::size_t i = 0; i < size; ++i)
    {
        const auto mayChange = std::find (row.changed.begin(), row.changed.end(), i) != row.changed.end();
        EXPECT_TRUE (mayChange || exact[i] == given[i]) << "byte " << i;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (CodecChecksums, RepairOfArbitraryBytes, ::testing::Values (
    ArbitraryBytes { "Nothing",                            [] { return Bytes(); },                                                                        0, 0, {} },
    ArbitraryBytes { "OggCaptureAlone",                    [] { return literal ("OggS"); },                                                               0, 0, {} },
    ArbitraryBytes { "OggHeaderCutInItsSegmentTable",      [] { return joined ({ literal ("OggS"), Bytes (22, 0), Bytes { 5, 1, 1 } }); },                0, 0, {} },
    ArbitraryBytes { "OggBodyShorterThanItsTableClaims",   [] { return joined ({ literal ("OggS"), Bytes (22, 0), Bytes { 2, 255, 1 }, Bytes (255, 7) }); }, 0, 0, {} },
    ArbitraryBytes { "OggPageOfNoSegmentsAtTheEnd",        [] { return joined ({ Bytes (3, 9), literal ("OggS"), Bytes (23, 0) }); },                     1, 0, { 25, 26, 27, 28 } },
    ArbitraryBytes { "OggCaptureInsideACutPage",           [] { return joined ({ literal ("OggS"), Bytes (22, 0), Bytes { 1, 200 }, literal ("OggS"), Bytes (23, 0) }); }, 1, 0, { 50, 51, 52, 53 } },
    ArbitraryBytes { "FlacMarkerAlone",                    [] { return literal ("fLaC"); },                                                               0, 0, {} },
    ArbitraryBytes { "FlacStreamInfoCutShort",             [] { return literal ("fLaC\x80\0\0\x22\x10\0\x10"); },                                         0, 0, {} },
    ArbitraryBytes { "FlacStreamInfoShorterThanItsFields", [] { return joined ({ literal ("fLaC\x80\0\0\x02\x10\0"), literal ("\xff\xf8\xc9\x18\0\0\0") }); }, 0, 0, {} },
    ArbitraryBytes { "FlacTagLongerThanTheFile",           [] { return joined ({ literal ("ID3\x04\0\0\x7f\x7f\x7f\x7f"), flacStart() }); },               0, 0, {} },
    ArbitraryBytes { "FlacTagCutInItsHeader",              [] { return literal ("ID3\x04\0\0\x7f"); },                                                    0, 0, {} },
    ArbitraryBytes { "FlacTagWithAFooter",                 [] { return joined ({ literal ("ID3\x04\0\x10\0\0\0\0"), literal ("3DI\x04\0\x10\0\0\0\0"), flacStart(), literal ("\xff\xf8\x19\x08\0\0\0\0\0\0\0") }); }, 0, 0, {} },
    ArbitraryBytes { "FlacSyncCodeInTheLastTwoBytes",      [] { return joined ({ flacStart(), literal ("\xff\xf8") }); },                                 0, 0, {} },
    ArbitraryBytes { "FlacHeaderCutBeforeItsFrameNumber",  [] { return joined ({ flacStart(), literal ("\xff\xf8\xc9\x18") }); },                         0, 0, {} },
    ArbitraryBytes { "FlacHeaderCutInItsFrameNumber",      [] { return joined ({ flacStart(), literal ("\xff\xf8\xc9\x18\xc2") }); },                     0, 0, {} },
    ArbitraryBytes { "FlacHeaderCutBeforeItsChecksum",     [] { return joined ({ flacStart(), literal ("\xff\xf8\x69\x18\x00\x10") }); },                 0, 0, {} },
    ArbitraryBytes { "FlacSubframesRunPastTheEnd",         [] { return joined ({ flacStart(), literal ("\xff\xf8\xc9\x18\x00\x00\x02\x12\x34") }); },     0, 0, { 47 } },
    ArbitraryBytes { "FlacWastedBitsRunToTheEnd",          [] { return joined ({ flacStart(), literal ("\xff\xf8\xc9\x18\x00\x00\x01"), Bytes (300, 0) }); }, 0, 0, { 47 } },
    ArbitraryBytes { "FlacEscapedResidualClaimingMore",    [] { return joined ({ flacStart(), literal ("\xff\xf8\xc9\x18\x00\x00\x10\x03\xff\xff") }); }, 0, 0, { 47 } },
    ArbitraryBytes { "FlacConstantFrameEndingInItsCrc",    [] { return joined ({ flacStart(), literal ("\xff\xf8\x19\x08\x00\x00\x00\x00\x00") }); },     0, 0, { 47 } },
    ArbitraryBytes { "FlacConstantFrameWhole",             [] { return joined ({ flacStart(), literal ("\xff\xf8\x19\x08\x00\x00\x00\x00\x00\x00\x00") }); }, 0, 1, { 47, 51, 52 } },
    ArbitraryBytes { "FlacFramesRunningToTheEnd",          framesRunningToTheEnd,                                                                         0, 0, theirHeaderChecksums() }), brolk::test::RowName());
// clang-format on

//==============================================================================
TEST (CodecChecksumRepair, LeavesAValidFileCutAnywhereAsItIsUpToWhereItWasCut)
{
    // An Ogg file is left whole; a FLAC file up to the frame in which it was cut. libFLAC looks
    // for frames again inside a frame that runs into the end of the file, and so does the
    // repair, which may take a sync code in that frame's residual for a frame of its own.
    const auto flacStarts = frameStartsOf (decodeFlac (realFlac()));

    for (const auto* file : { &realOgg(), &realFlac() })
    {
        for (std::size_t cut = 0; cut <= file->size(); cut += cut < 200 ? 1 : 37)
        {
            std::unique_ptr<std::uint8_t[]> exact (new std::uint8_t[juce::jmax<std::size_t> (1, cut)]);
            std::copy (file->begin(), file->begin() + (std::ptrdiff_t) cut, exact.get());
            auto whole = cut;

            if (file == &realOgg())
            {
                brolk::fuzz::repairOggPageChecksums (exact.get(), cut);
            }
            else
            {
                ASSERT_EQ (brolk::fuzz::repairFlacFrameChecksums (exact.get(), cut, cut).size, cut);
                const auto after = std::upper_bound (flacStarts.begin(), flacStarts.end(), cut);
                whole = after == flacStarts.begin() ? cut : *(after - 1);
            }

            ASSERT_TRUE (std::equal (file->begin(), file->begin() + (std::ptrdiff_t) whole, exact.get())) << "cut at " << cut;
        }
    }
}

} // namespace
