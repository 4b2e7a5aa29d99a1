/*
 * Builds Ogg Vorbis, FLAC and ID3v2 bytes in memory: the first two by driving libvorbis, libogg
 * and libFLAC directly, the tag by writing its bytes by hand. The Ogg writer encodes each buffer
 * as its own logical stream and appends every page to one output stream, so several buffers chain
 * end to end. The FLAC writer sends the encoder's output through write, seek and tell callbacks
 * into a growing memory block with a cursor, so the encoder can go back and patch earlier bytes
 * when it finishes. A refused Vorbis setup or a failed FLAC encode yields an empty block.
 */
#include "CodecFiles.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>
#include <vorbis/vorbisenc.h>

#include <cstring>
#include <vector>

namespace brolk::fuzz
{

juce::MemoryBlock oggVorbisFile (std::initializer_list<juce::AudioBuffer<float>> streams, long sampleRate, float quality)
{
    juce::MemoryOutputStream out;
    // Pre-incremented for each stream, so the first gets serial 1 and the second 2; streams
    // chained in one file need distinct serials.
    int serial = 0;

    for (const auto& content : streams)
    {
        vorbis_info info;
        vorbis_info_init (&info);

        if (vorbis_encode_init_vbr (&info, content.getNumChannels(), sampleRate, quality) != 0)
        {
            vorbis_info_clear (&info);
            // A refused setup discards the whole file, including streams already written to out.
            return {};
        }

        vorbis_comment comment;
        vorbis_comment_init (&comment);
        vorbis_comment_add_tag (&comment, "TITLE", "A seed");

        vorbis_dsp_state dsp;
        vorbis_block block;
        ogg_stream_state stream;
        vorbis_analysis_init (&dsp, &info);
        vorbis_block_init (&dsp, &block);
        ogg_stream_init (&stream, ++serial);

        ogg_page page;
        // Drains pages with the libogg call given, writing each page's header and then its body.
        auto writePages = [&] (auto next) {
            while (next (&stream, &page) != 0)
            {
                out.write (page.header, (size_t) page.header_len);
                out.write (page.body, (size_t) page.body_len);
            }
        };

        // Emits a page only once about 1024 bytes of packets are buffered, so pages come out
        // smaller than the library's default.
        auto fullPage = [] (ogg_stream_state* s, ogg_page* p) { return ogg_stream_pageout_fill (s, p, 1024); };

        // The three headers, on pages of their own as the format asks.
        ogg_packet identification, comments, setup;
        vorbis_analysis_headerout (&dsp, &comment, &identification, &comments, &setup);

        for (auto* header : { &identification, &comments, &setup })
            ogg_stream_packetin (&stream, header);

        // Flushing here pushes the headers out before any audio packet goes in, so no audio shares
        // their pages.
        writePages (ogg_stream_flush);

        auto** buffer = vorbis_analysis_buffer (&dsp, content.getNumSamples());

        for (int channel = 0; channel < content.getNumChannels(); ++channel)
            std::memcpy (buffer[channel], content.getReadPointer (channel), sizeof (float) * (size_t) content.getNumSamples());

        vorbis_analysis_wrote (&dsp, content.getNumSamples());
        // Writing zero samples marks the end of the stream, so blockout then returns the final
        // blocks.
        vorbis_analysis_wrote (&dsp, 0);

        while (vorbis_analysis_blockout (&dsp, &block) == 1)
        {
            vorbis_analysis (&block, nullptr);
            vorbis_bitrate_addblock (&block);

            for (ogg_packet packet; vorbis_bitrate_flushpacket (&dsp, &packet) == 1;)
            {
                ogg_stream_packetin (&stream, &packet);
                writePages (fullPage);
            }
        }

        // Emits the packets left below the fill threshold, ending with the last page.
        writePages (ogg_stream_flush);

        ogg_stream_clear (&stream);
        vorbis_block_clear (&block);
        vorbis_dsp_clear (&dsp);
        vorbis_comment_clear (&comment);
        vorbis_info_clear (&info);
    }

    return out.getMemoryBlock();
}

juce::MemoryBlock flacFile (const juce::AudioBuffer<float>& content, unsigned int sampleRate, unsigned int bitsPerSample, unsigned int blockSize,
                            bool withSeekTable)
{
    // position is the write cursor; the seek callback moves it back, and later writes then
    // overwrite bytes instead of appending.
    struct Output
    {
        juce::MemoryBlock bytes;
        size_t position = 0;
    } output;

    auto write = [] (const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t size, unsigned int, unsigned int, void* data) {
        auto& o = *static_cast<Output*> (data);

        // The block grows only when a write runs past its end: writing 18 bytes at position 42 of
        // a 100-byte block leaves its size at 100.
        if (o.position + size > o.bytes.getSize())
            o.bytes.setSize (o.position + size);

        o.bytes.copyFrom (buffer, (int) o.position, size);
        o.position += size;
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    };

    auto seek = [] (const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data) {
        static_cast<Output*> (data)->position = (size_t) offset;
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    };

    auto tell = [] (const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data) {
        *offset = static_cast<Output*> (data)->position;
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    };

    const auto frames = (unsigned int) content.getNumSamples();
    const auto channels = (unsigned int) content.getNumChannels();
    auto* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels (encoder, channels);
    FLAC__stream_encoder_set_bits_per_sample (encoder, bitsPerSample);
    FLAC__stream_encoder_set_sample_rate (encoder, sampleRate);
    FLAC__stream_encoder_set_compression_level (encoder, 5);
    FLAC__stream_encoder_set_blocksize (encoder, blockSize);
    FLAC__stream_encoder_set_total_samples_estimate (encoder, frames);

    std::vector<FLAC__StreamMetadata*> metadata;

    if (withSeekTable)
    {
        auto* table = FLAC__metadata_object_new (FLAC__METADATA_TYPE_SEEKTABLE);
        // One point every blockSize samples: 13230 frames with a block of 2048 give points at 0,
        // 2048, ... 12288, seven in all, whose offsets the encoder fills in.
        FLAC__metadata_object_seektable_template_append_spaced_points_by_samples (table, blockSize, frames);
        FLAC__metadata_object_seektable_template_sort (table, true);

        auto* comment = FLAC__metadata_object_new (FLAC__METADATA_TYPE_VORBIS_COMMENT);
        FLAC__StreamMetadata_VorbisComment_Entry title;
        FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair (&title, "TITLE", "A seed");
        FLAC__metadata_object_vorbiscomment_append_comment (comment, title, false);

        auto* padding = FLAC__metadata_object_new (FLAC__METADATA_TYPE_PADDING);
        padding->length = 64;

        metadata = { table, comment, padding };
        FLAC__stream_encoder_set_metadata (encoder, metadata.data(), (unsigned int) metadata.size());
    }

    // Full scale for the bit depth: 16 bits give 32767 and 12 bits give 2047; samples clipped to
    // -1..1 then round to within that range.
    const auto largest = (float) ((1 << (bitsPerSample - 1)) - 1);
    std::vector<FLAC__int32> interleaved;

    for (unsigned int i = 0; i < frames; ++i)
        for (unsigned int channel = 0; channel < channels; ++channel)
            interleaved.push_back (juce::roundToInt (juce::jlimit (-1.0f, 1.0f, content.getSample ((int) channel, (int) i)) * largest));

    // The && chain stops at the first failing step, and the encoder is deleted either way, before
    // the metadata objects it was given.
    const auto made = FLAC__stream_encoder_init_stream (encoder, write, seek, tell, nullptr, &output) == FLAC__STREAM_ENCODER_INIT_STATUS_OK
                      && FLAC__stream_encoder_process_interleaved (encoder, interleaved.data(), frames)
                      && FLAC__stream_encoder_finish (encoder);

    FLAC__stream_encoder_delete (encoder);

    for (auto* block : metadata)
        FLAC__metadata_object_delete (block);

    return made ? output.bytes : juce::MemoryBlock();
}

juce::MemoryBlock id3v2Tag (int version, bool withFooter)
{
    // Writes the value as four 7-bit bytes, high byte first, so no byte has its top bit set: 300
    // becomes 00 00 02 2C.
    auto syncsafe = [] (juce::MemoryOutputStream& out, int value) {
        for (int shift = 21; shift >= 0; shift -= 7)
            out.writeByte ((char) ((value >> shift) & 0x7f));
    };

    juce::MemoryOutputStream frames;

    for (const auto& [id, text] : { std::pair { "TIT2", "A seed" }, std::pair { "TPE1", "Vornalis" } })
    {
        // Counts the encoding byte plus the text without a terminator, so "A seed" gives 7.
        const auto size = (int) std::strlen (text) + 1;
        frames.write (id, 4);

        // Version 4 frame sizes are syncsafe; version 3 frame sizes are plain big-endian 32-bit
        // integers.
        if (version == 4)
            syncsafe (frames, size);
        else
            frames.writeIntBigEndian (size);

        frames.writeShort (0);
        frames.writeByte (0); // ISO-8859-1
        frames.write (text, std::strlen (text));
    }

    juce::MemoryOutputStream tag;
    // Bit 0x10 of the header flags announces the footer.
    const char flags = withFooter ? 0x10 : 0;
    tag.write ("ID3", 3);
    tag.writeByte ((char) version);
    tag.writeByte (0);
    tag.writeByte (flags);
    // The size covers only the frames; it excludes the 10-byte header and the footer.
    syncsafe (tag, (int) frames.getDataSize());
    tag << frames.getMemoryBlock();

    if (withFooter)
    {
        // The footer repeats the header's version, flags and size under the reversed identifier.
        tag.write ("3DI", 3);
        tag.writeByte ((char) version);
        tag.writeByte (0);
        tag.writeByte (flags);
        syncsafe (tag, (int) frames.getDataSize());
    }

    return tag.getMemoryBlock();
}

} // namespace brolk::fuzz
