/*
 * Feeds a whole file held in memory to the system's codec libraries and records what they
 * accepted, as 32-bit FNV-1a digests. codecReach picks reachIntoOgg or reachIntoFlac by the
 * extension, and that function fills one CodecReach. logCodecReach formats that result as one line
 * and appends it to the file that BROLK_FUZZ_REACH names. The Ogg path syncs pages from the buffer
 * and passes the first stream's packets to libvorbis until its three headers are in or one is
 * refused. The FLAC path drives a stream decoder through callbacks that read from a FlacInput
 * cursor, and digests each frame that has a nonzero sample.
 */
#include "CodecReach.h"

#include <FLAC/stream_decoder.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace brolk::fuzz
{
namespace
{
/** FNV-1a, never 0 (which says that nothing was digested). */
struct Digest
{
    // The FNV-1a offset basis; each add folds bytes into it with the 32-bit FNV prime, so the same
    // bytes give the same digest in every run and process.
    std::uint32_t value = 2166136261u;

    Digest& add (const void* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            value = (value ^ static_cast<const std::uint8_t*> (data)[i]) * 16777619u;

        return *this;
    }

    // Mapping 0 to 1 keeps a real digest apart from the 0 that setupHeader holds when no setup
    // header was seen.
    std::uint32_t result() const { return value != 0 ? value : 1; }
};

void reachIntoOgg (const std::uint8_t* bytes, std::size_t size, CodecReach& reach)
{
    ogg_sync_state sync;
    ogg_sync_init (&sync);
    // The whole input is handed to libogg at once, so the loop below only drains pages and never
    // refills the buffer.
    std::memcpy (ogg_sync_buffer (&sync, (long) size), bytes, size);
    ogg_sync_wrote (&sync, (long) size);

    ogg_stream_state stream;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init (&info);
    vorbis_comment_init (&comment);
    auto headersFailed = false;

    ogg_page page;

    // A return of 0 means no complete page is left; a negative one means libogg skipped bytes to
    // find the next capture pattern, which is no page and is passed over.
    for (int found; (found = ogg_sync_pageout (&sync, &page)) != 0;)
    {
        if (found < 0)
            continue;

        reach.oggPages.push_back (Digest().add (page.header, (std::size_t) page.header_len).add (page.body, (std::size_t) page.body_len).result());

        // The stream is set up from the first accepted page only, so pages of another serial
        // number fail ogg_stream_pagein: they are counted as pages but give no header.
        if (reach.oggPages.size() == 1)
            ogg_stream_init (&stream, ogg_page_serialno (&page));

        // The headers of the first stream only; its audio packets are left to the product.
        if (headersFailed || reach.vorbisHeaders == 3 || ogg_stream_pagein (&stream, &page) != 0)
            continue;

        // Packets stop once the third header is in or one is refused, since libvorbis takes the
        // identification, comment and setup headers only in that order.
        for (ogg_packet packet; ! headersFailed && reach.vorbisHeaders < 3 && ogg_stream_packetout (&stream, &packet) == 1;)
        {
            // Two headers already taken make this packet the third, the setup header; it is
            // digested whether or not libvorbis then accepts it.
            if (reach.vorbisHeaders == 2)
                reach.setupHeader = Digest().add (packet.packet, (std::size_t) packet.bytes).result();

            if (vorbis_synthesis_headerin (&info, &comment, &packet) == 0)
                ++reach.vorbisHeaders;
            else
                headersFailed = true;
        }
    }

    // The stream was initialised only when a page was found, so clearing it needs the same
    // condition.
    if (! reach.oggPages.empty())
        ogg_stream_clear (&stream);

    vorbis_comment_clear (&comment);
    vorbis_info_clear (&info);
    ogg_sync_clear (&sync);
}

// Cursor over the input that every decoder callback reaches through its client-data pointer.
struct FlacInput
{
    const std::uint8_t* bytes;
    std::size_t size, position;
    CodecReach& reach;
};

void reachIntoFlac (const std::uint8_t* bytes, std::size_t size, CodecReach& reach)
{
    auto read = [] (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* wanted, void* data) {
        auto& input = *static_cast<FlacInput*> (data);
        *wanted = std::min (*wanted, input.size - input.position);
        std::memcpy (buffer, input.bytes + input.position, *wanted);
        input.position += *wanted;
        return *wanted > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    };

    auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const channels[], void* data) {
        // The silence that libFLAC writes in place of frames it lost is no frame it decoded.
        auto silent = true;

        // The loop stops at the first channel that has a nonzero sample, so a frame counts as
        // silent only when every channel's block is all zeros.
        for (unsigned int channel = 0; channel < frame->header.channels && silent; ++channel)
            silent = std::all_of (channels[channel], channels[channel] + frame->header.blocksize, [] (FLAC__int32 sample) { return sample == 0; });

        if (silent)
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;

        Digest samples;

        for (unsigned int channel = 0; channel < frame->header.channels; ++channel)
            samples.add (channels[channel], sizeof (FLAC__int32) * frame->header.blocksize);

        static_cast<FlacInput*> (data)->reach.flacFrames.push_back (samples.result());
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };

    // Seekable, as the readers' streams are: libFLAC goes back to a frame's sync through it when
    // it drops the frame.
    auto seek = [] (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data) {
        auto& input = *static_cast<FlacInput*> (data);
        // Keeping position at most size keeps read's size - position from wrapping below zero.
        input.position = (std::size_t) std::min<FLAC__uint64> (offset, input.size);
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    };

    auto tell = [] (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data) {
        *offset = static_cast<FlacInput*> (data)->position;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    };

    auto length = [] (const FLAC__StreamDecoder*, FLAC__uint64* total, void* data) {
        *total = static_cast<FlacInput*> (data)->size;
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    };

    auto atEnd = [] (const FLAC__StreamDecoder*, void* data) -> FLAC__bool {
        const auto& input = *static_cast<FlacInput*> (data);
        return input.position >= input.size;
    };

    // Errors are not recorded: only frames that reach write count.
    auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};

    FlacInput input { bytes, size, 0, reach };
    auto* decoder = FLAC__stream_decoder_new();

    // With no metadata callback, metadata blocks are not reported; when initialisation fails
    // nothing is decoded and flacFrames stays empty.
    if (FLAC__stream_decoder_init_stream (decoder, read, seek, tell, length, atEnd, write, nullptr, error, &input) == FLAC__STREAM_DECODER_INIT_STATUS_OK)
        FLAC__stream_decoder_process_until_end_of_stream (decoder);

    FLAC__stream_decoder_delete (decoder);
}
} // namespace

CodecReach codecReach (const char* extension, const std::uint8_t* bytes, std::size_t size)
{
    CodecReach reach;

    // The comparison is exact, dot and case included, so ".OGG" or ".oga" give an empty reach.
    if (std::strcmp (extension, ".ogg") == 0)
        reachIntoOgg (bytes, size, reach);
    else if (std::strcmp (extension, ".flac") == 0)
        reachIntoFlac (bytes, size, reach);

    return reach;
}

void logCodecReach (const char* extension, const std::uint8_t* bytes, std::size_t size)
{
    // The log is opened once per process, on the first call, and kept open; when the variable is
    // unset or the open fails, the descriptor is -1 and every call returns at once.
    static const int log = [] {
        const auto* path = std::getenv ("BROLK_FUZZ_REACH");
        return path != nullptr ? ::open (path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
    }();

    if (log < 0)
        return;

    const auto reach = codecReach (extension, bytes, size);
    // Skipping the first character drops the dot, so ".ogg" starts the line with "ogg".
    std::string line = extension + 1;
    // Sixteen bytes hold the longest word, ten decimal digits or eight hex digits, with its
    // terminator.
    char word[16];

    auto add = [&] (const char* separator, std::uint32_t value, const char* format) {
        std::snprintf (word, sizeof (word), format, value);
        line += separator;
        line += word;
    };

    add (" ", (std::uint32_t) reach.vorbisHeaders, "%" PRIu32);
    add (" ", reach.setupHeader, "%08" PRIx32);

    // Both lists are written, each behind its label, even when empty, so an Ogg line ends with a
    // bare "frames:".
    for (const auto* digests : { &reach.oggPages, &reach.flacFrames })
    {
        line += digests == &reach.oggPages ? " pages:" : " frames:";

        for (std::size_t i = 0; i < digests->size(); ++i)
            add (i == 0 ? "" : ",", (*digests)[i], "%08" PRIx32);
    }

    line += "\n";

    // One write per line on an O_APPEND descriptor puts the line at the file's end; anything short
    // of the whole line aborts the process.
    if (::write (log, line.data(), line.size()) != (ssize_t) line.size())
        std::abort();
}

} // namespace brolk::fuzz
