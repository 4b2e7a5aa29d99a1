#include "SampleFile.h"
#include "FlacSampleFile.h"
#include "OggVorbisSampleFile.h"
#include "SampleFileChunks.h"
#include "SampleFolders.h"
#include "SamplePath.h"

#include <cmath>
#include <limits>

namespace halvorand
{
namespace
{
bool isUncompressed (const juce::AudioFormatReader& reader)
{
    const auto& format = reader.getFormatName();
    return format == "WAV file" || format == "AIFF file";
}

constexpr const char* unreadable = "The sample cannot be read as audio.";

bool hasPlayableShape (const juce::AudioFormatReader& reader)
{
    const auto rate = reader.sampleRate;
    const auto frames = reader.lengthInSamples;

    // JUCE's WAV and AIFF readers step through the data in whole frames of
    // channels x bits / 8 bytes: a header that claims fewer than 8 bits per sample makes that
    // 0, and the AIFF reader divides by it (the host dies of a floating-point exception). They
    // convert samples of up to 32 bits; a wider one (the AIFF reader takes any) could make a
    // frame too wide to read with few channels (see maximumSampleChannels).
    return reader.numChannels > 0
           && std::isfinite (rate) && rate > 0.0
           && frames > 0
           && frames < (juce::int64) std::numeric_limits<int>::max()
           && (! isUncompressed (reader) || (reader.bitsPerSample >= 8 && reader.bitsPerSample <= 32));
}

/** Why the reader's samples may not be read, decided before any is; empty when they may. */
juce::String shapeRefusal (const juce::AudioFormatReader& reader)
{
    if (reader.numChannels > (unsigned int) maximumSampleChannels)
        return "The sample has " + juce::String (reader.numChannels) + " channels, more than the "
               + juce::String (maximumSampleChannels) + " that one sample may have.";

    return hasPlayableShape (reader) ? juce::String() : juce::String (unreadable);
}

// JUCE's WAV and AIFF readers fill a truncated data chunk with silence; such a file is damaged.
// The bytes are those that the reader reads (of the canonical file, as long as its walk found it).
bool holdsItsUncompressedData (const juce::AudioFormatReader& reader, juce::int64 fileBytes)
{
    if (! isUncompressed (reader))
        return true;

    // In double: a crafted header's frame and channel counts overflow a 64-bit product.
    const auto dataBytes = (double) reader.lengthInSamples * (double) reader.numChannels * (double) (reader.bitsPerSample / 8);
    return dataBytes <= (double) fileBytes;
}

/** Samples that are not finite become 0 and larger ones are clamped to largestSampleMagnitude. */
void limitMagnitudes (juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* data = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            data[i] = std::isfinite (data[i]) ? juce::jlimit (-largestSampleMagnitude, largestSampleMagnitude, data[i]) : 0.0f;
    }
}

/** A decoded file, limited as a read one is (see readOpenedSampleFile). */
std::optional<SampleFile> madeSafe (std::optional<SampleFile> file)
{
    if (file.has_value())
        limitMagnitudes (file->buffer);

    return file;
}

/** The formats that samples are read in. JUCE's reader for a file is chosen by its extension,
    so the extensions these formats claim are the one list of sample files. */
void registerSampleFormats (juce::AudioFormatManager& formats)
{
    formats.registerBasicFormats();
}

/** JUCE's WAV and AIFF readers, which read the canonical file that a walk wrote of the file
    (SampleFileChunks.h) and never the file itself. */
bool readsTheCanonicalFile (const juce::File& file)
{
    return juce::WavAudioFormat().canHandleFile (file) || juce::AiffAudioFormat().canHandleFile (file);
}

/** What the file's reader reads: JUCE's WAV and AIFF readers the canonical file that the walk
    wrote (nothing when it wrote none: the file is no WAV or AIFF), the other readers the file. */
std::unique_ptr<juce::InputStream> readersInput (const juce::File& file, std::unique_ptr<juce::InputStream> opened,
                                                 std::optional<CanonicalSampleFile> canonical)
{
    if (! readsTheCanonicalFile (file))
        return opened;

    if (! canonical.has_value())
        return {};

    return std::make_unique<SampleFileView> (std::move (opened), std::move (*canonical));
}

/** A reader over the opened file from the formats that claim its extension, tried in turn as
    JUCE's AudioFormatManager does with a file; it then owns the stream. */
std::unique_ptr<juce::AudioFormatReader> createReader (juce::AudioFormatManager& formats, const juce::File& file,
                                                       std::unique_ptr<juce::InputStream> stream)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (! format->canHandleFile (file) || ! stream->setPosition (0))
            continue;

        if (std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.get(), false)); reader != nullptr)
        {
            stream.release();
            return reader;
        }
    }

    return {};
}

} // namespace

const char* const unreadableSample = unreadable;

juce::String getSampleFileExtensions()
{
    static const auto list = [] {
        juce::AudioFormatManager formats;
        registerSampleFormats (formats);

        juce::StringArray extensions;

        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
            for (const auto& extension : formats.getKnownFormat (i)->getFileExtensions())
                extensions.addIfNotAlreadyThere (extension.trimCharactersAtStart (".").toLowerCase());

        return extensions.joinIntoString (";");
    }();

    return list;
}

juce::int64 heldSampleBytes (juce::int64 frames, int channels, double fileSampleRate, double engineSampleRate)
{
    if (frames <= 0 || channels <= 0 || ! (fileSampleRate > 0.0) || ! (engineSampleRate > 0.0))
        return 0;

    const auto bytesPerValue = (double) sizeof (float);
    const auto asRead = (double) frames * (double) juce::jmin (2, channels) * bytesPerValue;
    const auto atEngineRate = std::ceil ((double) frames * engineSampleRate / fileSampleRate) * 2.0 * bytesPerValue;

    // The full sample, the current rendering and the one that replaces it (a rendering is at
    // most as long as the full sample).
    const auto total = asRead + 3.0 * atEngineRate;
    return total < 9.0e18 ? (juce::int64) total : std::numeric_limits<juce::int64>::max();
}

juce::String tooLongRefusal (juce::int64 frames, int channels, double fileSampleRate, double engineSampleRate)
{
    const auto bytes = heldSampleBytes (frames, channels, fileSampleRate, engineSampleRate);

    if (bytes <= maximumHeldSampleBytes)
        return {};

    constexpr auto mebibyte = 1024.0 * 1024.0;
    return "The sample is too long: at " + juce::String (juce::roundToInt (engineSampleRate)) + " Hz it would take "
           + juce::String (juce::roundToInt ((double) bytes / mebibyte)) + " MiB of memory, more than the "
           + juce::String (juce::roundToInt ((double) maximumHeldSampleBytes / mebibyte)) + " MiB that one sample may take.";
}

namespace
{
/** readSampleFile once the file is open: its chunks, its reader, its shape, length and samples. */
std::optional<SampleFile> readOpenedSampleFile (const juce::File& file, std::unique_ptr<juce::InputStream> stream,
                                                double engineSampleRate, juce::String& refusal)
{
    // The WAV and AIFF readers parse the file's chunks of metadata while they are made,
    // believing the sizes written in them: they read a canonical file written from one walk of
    // its chunks instead, and a file cut short before the end of its audio is refused here (see
    // SampleFileChunks.h).
    auto chunks = examineSampleFileChunks (*stream);

    if (chunks.refusal.isNotEmpty())
    {
        refusal = chunks.refusal;
        return std::nullopt;
    }

    // FLAC and Ogg Vorbis are decoded by their codecs, once, front to back (JUCE's readers of
    // them take the claimed length, and seek). A WAV whose format is Ogg Vorbis is the Ogg
    // stream that JUCE's WAV reader would hand, whole, to its Ogg reader.
    if (isFlacFile (file))
        return madeSafe (decodeFlacFile (*stream, engineSampleRate, refusal));

    if (isOggVorbisFile (file) || chunks.isOggVorbisInWav)
        return madeSafe (decodeOggVorbisFile (*stream, engineSampleRate, refusal));

    juce::AudioFormatManager formats;
    registerSampleFormats (formats);

    auto input = readersInput (file, std::move (stream), std::move (chunks.canonical));
    const auto* view = dynamic_cast<const SampleFileView*> (input.get());
    const auto fileBytes = input != nullptr ? input->getTotalLength() : 0;
    const auto reader = input != nullptr ? createReader (formats, file, std::move (input)) : nullptr;
    refusal = reader != nullptr ? shapeRefusal (*reader) : juce::String (unreadable);

    if (refusal.isEmpty() && ! holdsItsUncompressedData (*reader, fileBytes))
        refusal = unreadable;

    if (refusal.isNotEmpty())
        return std::nullopt;

    const auto channels = (int) reader->numChannels;
    const auto frames = reader->lengthInSamples;
    refusal = tooLongRefusal (frames, channels, reader->sampleRate, engineSampleRate > 0.0 ? engineSampleRate : reader->sampleRate);

    if (refusal.isNotEmpty())
        return std::nullopt;

    SampleFile result;
    result.sampleRate = reader->sampleRate;
    result.buffer.setSize (juce::jmin (2, channels), (int) frames);

    if (! reader->read (&result.buffer, 0, result.buffer.getNumSamples(), 0, true, true))
    {
        refusal = unreadable;
        return std::nullopt;
    }

    // The file was cut after its walk: what was read ends in silence that the file never held.
    if (view != nullptr && view->audioCameBackShort())
    {
        refusal = cutWhileItWasRead;
        return std::nullopt;
    }

    // Before the sample is resampled: what is not finite would spread through the resampler's
    // filter, and values near the largest float overflow in it. What the engine plays is
    // limited again once it is resampled (see resampleToRate).
    limitMagnitudes (result.buffer);
    return result;
}
} // namespace

std::optional<SampleFile> readSampleFile (const juce::File& file, double engineSampleRate, juce::String& refusal)
{
    refusal.clear();

    // Opened once, and read through what was opened.
    auto stream = openSampleFile (file, SampleFolders::getRoot(), refusal);

    if (stream == nullptr)
        return std::nullopt;

    // A read that fails (a network drive that dropped, a bad sector) ends the stream as the
    // file's end would, for whichever walk, reader or decoder reads it: what they make of that
    // (a sample with a silent tail, a file cut short) is not the file. The failure is the reason.
    const auto readFailure = stream->getReadFailure();
    auto read = readOpenedSampleFile (file, std::move (stream), engineSampleRate, refusal);

    if (readFailure->errorNumber != 0)
    {
        refusal = getUnreadableSampleRefusal (readFailure->errorNumber);
        return std::nullopt;
    }

    return read;
}

std::optional<SampleFile> readSampleFile (const juce::File& file)
{
    juce::String refusal;
    return readSampleFile (file, 0.0, refusal);
}

juce::AudioBuffer<float> resampleToRate (const SampleFile& file, double engineSampleRate)
{
    const auto& source = file.buffer;
    const auto channels = juce::jmin (2, source.getNumChannels());

    if (channels <= 0 || ! (file.sampleRate > 0.0) || ! (engineSampleRate > 0.0) || ! std::isfinite (engineSampleRate))
        return {};

    juce::AudioBuffer<float> full;

    if (file.sampleRate == engineSampleRate)
    {
        full.setSize (2, source.getNumSamples());

        for (int channel = 0; channel < channels; ++channel)
            full.copyFrom (channel, 0, source, channel, 0, source.getNumSamples());
    }
    else
    {
        const auto ratio = file.sampleRate / engineSampleRate;
        const auto exactLength = (double) source.getNumSamples() / ratio;

        if (! (exactLength < (double) std::numeric_limits<int>::max()))
            return {};

        const auto length = juce::roundToInt (exactLength);
        full.setSize (2, length);
        full.clear();

        // The sources only read the file's buffer; they need a writable view of it all the same.
        juce::AudioBuffer<float> view (const_cast<float* const*> (source.getArrayOfReadPointers()), channels, source.getNumSamples());
        juce::MemoryAudioSource memory (view, false);
        juce::ResamplingAudioSource resampler (&memory, false, channels);
        resampler.setResamplingRatio (ratio);
        resampler.prepareToPlay (length, engineSampleRate);
        resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&full, 0, length));
        resampler.releaseResources();
    }

    if (channels == 1)
        full.copyFrom (1, 0, full, 0, 0, full.getNumSamples());

    // What the engine plays: a resampler rings where the file's samples are clamped (a file
    // driven into the limit comes out some 5 dB above it at another rate).
    limitMagnitudes (full);
    return full;
}

} // namespace halvorand
