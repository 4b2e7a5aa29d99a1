#include "OggVorbisSampleFile.h"
#include "DecodedFrames.h"

// The callbacks that vorbisfile.h would define for C's FILE streams are not used.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <limits>

namespace halvorand
{

const char* const damagedOggVorbis = "The sample file is damaged: its Ogg Vorbis stream cannot be decoded.";

namespace
{
juce::InputStream& streamOf (void* source) noexcept
{
    return *static_cast<juce::InputStream*> (source);
}

// libvorbisfile takes an empty read with errno set for a failed one, so errno says which.
size_t readFrom (void* destination, size_t size, size_t count, void* source)
{
    const auto wanted = size > 0 ? juce::jmin (count, (size_t) std::numeric_limits<int>::max() / size) : 0;
    const auto got = streamOf (source).read (destination, (int) (wanted * size));
    errno = got < 0 ? EIO : 0;
    return got > 0 ? (size_t) got / size : 0;
}

/** An open file, cleared (the only call that is safe on a decoder that reported an error) when
    it goes. */
struct OpenVorbisFile
{
    ~OpenVorbisFile() { ov_clear (&file); }

    OggVorbis_File file {};
};

/** Whether the decoder's current stream has the channel count and rate given. */
bool isShaped (OggVorbis_File& file, int channels, long rate)
{
    const auto* info = ov_info (&file, -1);
    return info != nullptr && info->channels == channels && info->rate == rate;
}
} // namespace

bool isOggVorbisFile (const juce::File& file)
{
    return juce::OggVorbisAudioFormat().canHandleFile (file);
}

std::optional<SampleFile> decodeOggVorbisFile (juce::InputStream& stream, double engineSampleRate, juce::String& refusal)
{
    refusal = unreadableSample;
    OpenVorbisFile vorbis;

    // Opened without a seek function, the decoder reads the file as a stream, front to back:
    // the first stream's headers now, a chained stream's headers where it begins. (Opened to
    // seek, it reads the file's end and every stream's headers first, and then leaves itself
    // where it pleases: after a stream whose sound fits one page, at the start of the next.)
    const ov_callbacks callbacks { readFrom, nullptr, nullptr, nullptr };

    if (! stream.setPosition (0) || ov_open_callbacks (&stream, &vorbis.file, nullptr, 0, callbacks) != 0)
        return std::nullopt;

    const auto* info = ov_info (&vorbis.file, -1);

    if (info == nullptr || info->channels <= 0 || info->rate <= 0)
        return std::nullopt;

    const auto channels = info->channels;
    const auto rate = info->rate;
    DecodedFrames frames (channels, (double) rate, 0, engineSampleRate);

    for (auto current = 0;;)
    {
        float** pcm = nullptr;
        auto link = current;
        const auto got = ov_read_float (&vorbis.file, &pcm, 4096, &link);

        if (got == 0)
            break;

        if (got == OV_HOLE)
            continue;

        if (got < 0)
        {
            refusal = damagedOggVorbis;
            return std::nullopt;
        }

        // A chained stream's first frames: JUCE's reader copied the first stream's channel
        // count out of them.
        if (link != current && ! isShaped (vorbis.file, channels, rate))
        {
            refusal = changesChannelsOrRate;
            return std::nullopt;
        }

        current = link;

        if (! frames.append (pcm, (int) got))
        {
            refusal = frames.getRefusal();
            return std::nullopt;
        }
    }

    if (frames.getNumFrames() == 0)
        return std::nullopt;

    refusal.clear();
    return frames.take();
}

} // namespace halvorand
