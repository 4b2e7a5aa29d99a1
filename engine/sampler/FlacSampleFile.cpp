#include "FlacSampleFile.h"
#include "DecodedFrames.h"

#include <FLAC/stream_decoder.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace halvorand
{

const char* const notAFlacStream = "The sample file does not begin with a FLAC stream.";

namespace
{
struct DecoderDeleter
{
    void operator() (FLAC__StreamDecoder* decoder) const noexcept { FLAC__stream_decoder_delete (decoder); }
};

/**
    One decode of a FLAC stream into DecodedFrames, through libFLAC's callbacks. The stream is
    only read, never sought, so that libFLAC cannot wander from where the view begins. The write
    callback ends the decode (libFLAC then stops at once) when the claim is in, when the memory
    bound is passed or when a frame changes the stream's shape.
*/
class FlacDecode
{
public:
    FlacDecode (juce::InputStream& flacStream, double engineSampleRate) : stream (flacStream), engineRate (engineSampleRate) {}

    std::optional<SampleFile> run (juce::String& refusal)
    {
        if (decoder == nullptr
            || FLAC__stream_decoder_init_stream (decoder.get(), read, nullptr, nullptr, nullptr, nullptr, write, metadata, error, this)
                   != FLAC__STREAM_DECODER_INIT_STATUS_OK
            || ! FLAC__stream_decoder_process_until_end_of_metadata (decoder.get()) || ! hasStreamInfo
            || streamInfo.channels == 0 || streamInfo.sample_rate == 0)
        {
            refusal = unreadableSample;
            return std::nullopt;
        }

        const auto claimed = (juce::int64) streamInfo.total_samples;
        const auto channels = (int) streamInfo.channels;
        const auto rate = (double) streamInfo.sample_rate;

        // A claim that cannot fit is refused unread, as a WAV's would be.
        if (claimed > 0)
        {
            refusal = tooLongRefusal (claimed, channels, rate, engineRate > 0.0 ? engineRate : rate);

            if (refusal.isNotEmpty())
                return std::nullopt;
        }

        frames.emplace (channels, rate, claimed, engineRate);
        FLAC__stream_decoder_process_until_end_of_stream (decoder.get());

        if (ranOutOfMemory)
            throw std::bad_alloc();

        refusal = stopReason.isNotEmpty() ? stopReason : frames->getRefusal();

        if (refusal.isEmpty() && ! frames->isComplete() && FLAC__stream_decoder_get_state (decoder.get()) != FLAC__STREAM_DECODER_END_OF_STREAM)
            refusal = unreadableSample;

        if (refusal.isEmpty() && frames->getNumFrames() == 0)
            refusal = unreadableSample;

        if (refusal.isNotEmpty())
            return std::nullopt;

        return frames->take();
    }

private:
    static FlacDecode& of (void* client) noexcept { return *static_cast<FlacDecode*> (client); }

    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
    {
        const auto got = of (client).stream.read (buffer, (int) juce::jmin (*bytes, (size_t) std::numeric_limits<int>::max()));
        *bytes = (size_t) juce::jmax (0, got);

        if (got < 0)
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;

        return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* client)
    {
        // libFLAC passes on STREAMINFO alone unless asked for more.
        if (block->type == FLAC__METADATA_TYPE_STREAMINFO)
        {
            of (client).streamInfo = block->data.stream_info;
            of (client).hasStreamInfo = true;
        }
    }

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const buffer[], void* client)
    {
        // No exception may leave through libFLAC's C code: running out of memory ends the decode
        // and is thrown once libFLAC has returned.
        try
        {
            return of (client).keep (*frame, buffer) ? FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE : FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        catch (const std::bad_alloc&)
        {
            of (client).ranOutOfMemory = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
    }

    // libFLAC recovers from a damaged frame by itself, looking for the next frame's sync code.
    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    /** Whether the decode goes on after this frame. */
    bool keep (const FLAC__Frame& frame, const FLAC__int32* const buffer[])
    {
        if (! frames.has_value())
            return false;

        if (frame.header.channels != streamInfo.channels || frame.header.sample_rate != streamInfo.sample_rate)
        {
            stopReason = changesChannelsOrRate;
            return false;
        }

        const auto length = (int) frame.header.blocksize;
        const auto scale = std::ldexp (1.0f, 1 - (int) frame.header.bits_per_sample);
        converted.setSize (juce::jmin (2, (int) frame.header.channels), length, false, false, true);

        for (int channel = 0; channel < converted.getNumChannels(); ++channel)
        {
            auto* destination = converted.getWritePointer (channel);

            for (int i = 0; i < length; ++i)
                destination[i] = (float) buffer[channel][i] * scale;
        }

        return frames->append (converted.getArrayOfReadPointers(), length) && ! frames->isComplete();
    }

    juce::InputStream& stream;
    const double engineRate;
    const std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder { FLAC__stream_decoder_new() };
    FLAC__StreamMetadata_StreamInfo streamInfo {};
    bool hasStreamInfo = false, ranOutOfMemory = false;
    std::optional<DecodedFrames> frames;
    juce::AudioBuffer<float> converted;
    juce::String stopReason;
};
} // namespace

bool isFlacFile (const juce::File& file)
{
    return juce::FlacAudioFormat().canHandleFile (file);
}

juce::int64 flacStreamStart (juce::InputStream& file)
{
    for (juce::int64 position = 0;;)
    {
        char header[10] {};

        if (! file.setPosition (position) || file.read (header, 4) != 4)
            return -1;

        if (std::memcmp (header, "fLaC", 4) == 0)
            return position;

        if (std::memcmp (header, "ID3", 3) != 0 || file.read (header + 4, 6) != 6)
            return -1;

        // The tag's size after its header, 7 bits a byte (libFLAC ignores the top bits too).
        juce::int64 size = 0;

        for (int i = 6; i < 10; ++i)
            size = (size << 7) | (header[i] & 0x7f);

        const auto hasFooter = (header[5] & 0x10) != 0;
        position += 10 + size + (hasFooter ? 10 : 0);
    }
}

std::optional<SampleFile> decodeFlacFile (juce::InputStream& file, double engineSampleRate, juce::String& refusal)
{
    refusal.clear();
    const auto start = flacStreamStart (file);

    if (start < 0 || ! file.setPosition (start))
    {
        refusal = notAFlacStream;
        return std::nullopt;
    }

    // libFLAC sees the file from the stream's first byte: it steps over nothing before it.
    juce::SubregionStream view (&file, start, -1, false);
    return FlacDecode (view, engineSampleRate).run (refusal);
}

} // namespace halvorand
