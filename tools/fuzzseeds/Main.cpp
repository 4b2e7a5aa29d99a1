// Writes the seed corpora of the fuzz targets (tests/fuzz/corpus):
//
//     brolk-make-fuzz-seeds <corpus folder>      (e.g. tests/fuzz/corpus)
//
// The seeds are small valid inputs of every kind the targets read (host state chunks, preset
// files, WAV, AIFF, FLAC and Ogg Vorbis samples) and the crafted inputs that once crashed or
// hung the instrument. Run it again when the state layout changes, and commit the result.

#include "CodecFiles.h"

#include "engine/VornalisHalvorandAudioProcessor.h"
#include "framework/core/VDQStateChunk.h"
#include "tests/fuzz/SampleFileInput.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <limits>

namespace
{
void write (const juce::File& file, const void* data, size_t size)
{
    file.getParentDirectory().createDirectory();

    if (! file.replaceWithData (data, size))
    {
        std::cerr << "Cannot write " << file.getFullPathName() << "\n";
        std::exit (1);
    }
}

void writeText (const juce::File& file, const juce::String& text)
{
    write (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String nested (int depth)
{
    juce::String text;

    for (int i = 0; i < depth; ++i)
        text << "<a>";

    for (int i = 0; i < depth; ++i)
        text << "</a>";

    return text;
}

/** The XML documents that both the state and the preset targets start from. */
std::vector<std::pair<juce::String, juce::String>> documents (VornalisHalvorandAudioProcessor& processor)
{
    const auto preset = processor.createPresetXml()->toString();

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto state = VDQ::StateChunk::read (chunk.getData(), (int) chunk.getSize())->toString (juce::XmlElement::TextFormat().singleLine());

    auto withValue = [&preset] (const juce::String& id, const juce::String& value) {
        auto xml = juce::parseXML (preset);
        xml->getChildByAttribute ("id", id)->setAttribute ("value", value);
        return xml->toString();
    };

    auto withAdditional = [&state] (const juce::String& key, const juce::String& value) {
        auto xml = juce::parseXML (state);
        xml->getChildByAttribute ("id", "additional_data")->setAttribute (key, value);
        return xml->toString (juce::XmlElement::TextFormat().singleLine());
    };

    return {
        { "preset.xml", preset },
        { "state.xml", state },
        { "minimal.xml", "<vornalis_brolk/>" },
        { "self-referencing-entity.xml", "<?xml version=\"1.0\"?><!DOCTYPE vornalis_brolk [<!ENTITY a \"x&a;\">]><vornalis_brolk v=\"&a;\"/>" },
        { "entity-in-text.xml", "<!DOCTYPE vornalis_brolk [<!ENTITY a \"&a;&a;\">]><vornalis_brolk>&a;</vornalis_brolk>" },
        { "nested-30000.xml", nested (30000) },
        { "root-in-capitals.xml", state.replace ("vornalis_brolk", "VORNALIS_BROLK") },
        { "values-not-finite.xml", withValue ("paramDrive", "nan").replace ("\"0.0\"", "\"1e99\"") },
        { "values-with-overlong-exponents.xml", withValue ("paramDrive", "1e39000000000").replace ("value=\"100.0\"", "value=\" +5e-39000000000x\"") },
        { "value-repeated.xml", withValue ("paramDrive", "marked").replace ("value=\"marked\"", "value=\"nan\" value=\"1e39000000000\"") },
        { "values-out-of-range.xml", withValue ("paramFilterCutoff", "-5000").replace ("value=\"100.0\"", "value=\"1e6\"") },
        { "keytrack-raw.xml", withValue ("paramFilterKeytrack", "0.47") },
        { "sample-path-climbing.xml", withAdditional ("SAMPLE_PATH_TAG", "../../../../../../etc/passwd.wav") },
        { "sample-path-device.xml", withAdditional ("SAMPLE_PATH_TAG", "/dev/zero.wav") },
        { "preset-path-device.xml", withAdditional ("preset_path", "/dev/zero") },
        { "comments-and-cdata.xml", "<?xml version=\"1.0\"?><!-- x --><vornalis_brolk><![CDATA[<PARAM/>]]><!-- y -->&amp;&#65;</vornalis_brolk>" },
        { "instruction-before-text.xml", "<vornalis_brolk><?pi?>x</vornalis_brolk>" },
    };
}

void writeXmlSeeds (const juce::File& corpus, VornalisHalvorandAudioProcessor& processor)
{
    for (const auto& [name, text] : documents (processor))
    {
        // The preset target takes files as they are; the state target takes the XML text of a
        // chunk (its input is wrapped unless it starts with the chunk's magic).
        writeText (corpus.getChildFile ("preset").getChildFile (name), text);
        writeText (corpus.getChildFile ("state").getChildFile (name), text);
    }

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    write (corpus.getChildFile ("state/state.chunk"), chunk.getData(), chunk.getSize());

    auto longer = chunk;
    const auto huge = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x7ffffff0);
    longer.copyFrom (&huge, 4, 4);
    write (corpus.getChildFile ("state/length-beyond-the-chunk.chunk"), longer.getData(), longer.getSize());
}

juce::AudioBuffer<float> tone (int channels, int frames, double rate)
{
    juce::AudioBuffer<float> buffer (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * (c + 1) * i / rate));

    return buffer;
}

juce::MemoryBlock encoded (const juce::String& name, juce::AudioFormat& format, const juce::AudioBuffer<float>& content, double rate, int bits,
                           const juce::StringPairArray& metadata = {})
{
    juce::MemoryBlock block;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (block, false),
                                                                                 rate, (unsigned int) content.getNumChannels(), bits, metadata, 0));
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (content, 0, content.getNumSamples()))
        {
            std::cerr << "Cannot encode " << name << "\n";
            std::exit (1);
        }
    }

    return block;
}

/** The first samples of the factory 808 (mono, 44.1 kHz). */
juce::AudioBuffer<float> factory808 (int samples)
{
    const auto file = juce::File (BROLK_RESOURCES_DIR).getChildFile ("factory/Samples/Factory/808s - Long/Vornalis - 808 Halves (C).wav");
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr || reader->lengthInSamples < samples)
    {
        std::cerr << "Cannot read the 808 in " << file.getFullPathName() << "\n";
        std::exit (1);
    }

    juce::AudioBuffer<float> buffer (1, samples);
    reader->read (&buffer, 0, samples, 0, true, false);
    return buffer;
}

/** A logarithmic sine sweep from 40 Hz to 0.4 times the rate, a little quieter on each channel. */
juce::AudioBuffer<float> sweep (int channels, int samples, double rate)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    const auto seconds = samples / rate;
    const auto k = std::log (0.4 * rate / 40.0);

    for (int i = 0; i < samples; ++i)
    {
        const auto t = i / rate;
        const auto phase = juce::MathConstants<double>::twoPi * 40.0 * seconds / k * (std::exp (t / seconds * k) - 1.0);

        for (int channel = 0; channel < channels; ++channel)
            buffer.setSample (channel, i, (float) (0.7 * std::pow (0.8, channel) * std::sin (phase)));
    }

    return buffer;
}

/** The channels of the buffers given, one after the other, over the shortest's length. */
juce::AudioBuffer<float> channelsOf (std::initializer_list<juce::AudioBuffer<float>> parts)
{
    int channels = 0, samples = std::numeric_limits<int>::max();

    for (const auto& part : parts)
    {
        channels += part.getNumChannels();
        samples = std::min (samples, part.getNumSamples());
    }

    juce::AudioBuffer<float> all (channels, samples);
    int channel = 0;

    for (const auto& part : parts)
        for (int c = 0; c < part.getNumChannels(); ++c)
            all.copyFrom (channel++, 0, part, c, 0, samples);

    return all;
}

//==============================================================================
/** The sample target's first byte for a file of the extension given, played at 44.1 kHz (else
    at 96 kHz), with a loop or without. */
juce::uint8 played (const char* extension, bool at44100 = false, bool loop = false)
{
    return brolk::fuzz::sampleInputFirstByte (extension, at44100, loop);
}

void writeSampleSeed (const juce::File& corpus, const juce::String& name, juce::uint8 selector, const juce::MemoryBlock& file)
{
    if (file.isEmpty())
    {
        std::cerr << "Cannot make " << name << "\n";
        std::exit (1);
    }

    juce::MemoryBlock seed (&selector, 1);
    seed.append (file.getData(), file.getSize());
    write (corpus.getChildFile ("sample").getChildFile (name), seed.getData(), seed.getSize());
}

void writeSample (const juce::File& corpus, const juce::String& name, juce::uint8 selector, juce::AudioFormat& format,
                  const juce::AudioBuffer<float>& content, double rate, int bits, const juce::StringPairArray& metadata = {})
{
    writeSampleSeed (corpus, name, selector, encoded (name, format, content, rate, bits, metadata));
}

/** Cue points with labels and a note, a loop, an instrument, a broadcast description, Acid
    loop information and text information: JUCE's WAV writer writes them as cue, LIST (adtl and
    INFO), smpl, inst, bext and acid chunks, its AIFF writer as MARK, COMT and INST chunks. */
juce::StringPairArray sampleMetadata()
{
    auto values = juce::WavAudioFormat::createBWAVMetadata ("A tone", "Vornalis", "seed-1", juce::Time (2026, 0, 1, 12, 0), 0, "A=PCM");

    // clang-format off
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>> {
             { "NumCuePoints", "2" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "0" }, { "Cue1Identifier", "2" }, { "Cue1Offset", "100" },
             { "NumCueLabels", "2" }, { "CueLabel0Identifier", "1" }, { "CueLabel0Text", "Attack" }, { "CueLabel1Identifier", "2" }, { "CueLabel1Text", "Tail" },
             { "NumCueNotes", "1" }, { "CueNote0Identifier", "2" }, { "CueNote0Text", "Where it ends" },
             { "NumSampleLoops", "1" }, { "Loop0Start", "10" }, { "Loop0End", "150" }, { "MidiUnityNote", "60" },
             { "LowNote", "48" }, { "HighNote", "72" }, { juce::WavAudioFormat::acidRootSet, "1" }, { juce::WavAudioFormat::acidRootNote, "60" },
             { juce::WavAudioFormat::riffInfoArtist, "Vornalis" } })
        values.set (key, value);
    // clang-format on

    return values;
}

/** The file with chunks (IDs, sizes, bodies) appended and its container's size (RIFF
    little-endian, FORM big-endian) grown to hold them. */
juce::MemoryBlock appended (juce::MemoryBlock file, const juce::MemoryBlock& chunks)
{
    const auto bigEndian = std::memcmp (file.getData(), "FORM", 4) == 0;
    file.append (chunks.getData(), chunks.getSize());
    const auto containerSize = (juce::uint32) file.getSize() - 8;
    const auto sizeBytes = bigEndian ? juce::ByteOrder::swapIfLittleEndian (containerSize) : juce::ByteOrder::swapIfBigEndian (containerSize);
    file.copyFrom (&sizeBytes, 4, 4);
    return file;
}

/** A chunk as a file of the container given holds it; its size says claimedSize when that is given. */
juce::MemoryBlock chunk (const juce::MemoryBlock& file, const char* id, const juce::MemoryBlock& body, juce::int64 claimedSize = -1)
{
    const auto bigEndian = std::memcmp (file.getData(), "FORM", 4) == 0;
    juce::MemoryOutputStream out;
    out.write (id, 4);
    const auto size = (int) (juce::uint32) (claimedSize >= 0 ? claimedSize : (juce::int64) body.getSize());
    bigEndian ? out.writeIntBigEndian (size) : out.writeInt (size);
    out << body;
    out.writeRepeatedByte (0, body.getSize() & 1);
    return out.getMemoryBlock();
}

/** The chunks with the IDs given, as a file that JUCE wrote holds them, in their order. */
juce::MemoryBlock chunksOf (const juce::MemoryBlock& file, std::initializer_list<const char*> ids)
{
    const auto bigEndian = std::memcmp (file.getData(), "FORM", 4) == 0;
    const auto* bytes = static_cast<const char*> (file.getData());
    juce::MemoryBlock found;

    for (size_t position = 12; position + 8 <= file.getSize();)
    {
        const auto size = bigEndian ? juce::ByteOrder::bigEndianInt (bytes + position + 4) : juce::ByteOrder::littleEndianInt (bytes + position + 4);
        const auto next = juce::jmin (file.getSize(), position + 8 + size + (size & 1));

        for (const auto* id : ids)
            if (std::memcmp (bytes + position, id, 4) == 0)
                found.append (bytes + position, next - position);

        position = next;
    }

    return found;
}

juce::MemoryBlock joined (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock all;

    for (const auto& part : parts)
        all.append (part.getData(), part.getSize());

    return all;
}

juce::MemoryBlock cutShort (const juce::MemoryBlock& file, size_t by)
{
    return juce::MemoryBlock (file.getData(), file.getSize() - by);
}

/** The bytes of a string literal, zero bytes inside it included, without its terminator. */
template <size_t size>
juce::MemoryBlock literal (const char (&bytes)[size])
{
    return juce::MemoryBlock (bytes, size - 1);
}

void writeSampleSeeds (const juce::File& corpus)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flacFormat;

    writeSample (corpus, "mono-16.wav", played (".wav"), wav, tone (1, 400, 44100.0), 44100.0, 16);
    writeSample (corpus, "stereo-24.wav", played (".wav", true), wav, tone (2, 300, 48000.0), 48000.0, 24);
    writeSample (corpus, "stereo-8.wav", played (".wav", false, true), wav, tone (2, 200, 22050.0), 22050.0, 8);
    writeSample (corpus, "stereo-16.aif", played (".aif"), aiff, tone (2, 300, 44100.0), 44100.0, 16);
    writeSample (corpus, "mono-24.aiff", played (".aiff", true), aiff, tone (1, 300, 96000.0), 96000.0, 24);
    writeSample (corpus, "stereo-16.flac", played (".flac"), flacFormat, tone (2, 500, 44100.0), 44100.0, 16);
    writeSample (corpus, "mono-24.flac", played (".flac", true, true), flacFormat, tone (1, 500, 48000.0), 48000.0, 24);
    writeSampleSeed (corpus, "stereo.ogg", played (".ogg"), brolk::fuzz::oggVorbisFile ({ tone (2, 2000, 44100.0) }, 44100, 0.4f));

    // Real material in Ogg Vorbis and FLAC, a few hundred milliseconds each (the 808's samples
    // declared at each rate): several channel counts, rates and sample sizes, a chained Ogg file,
    // FLAC files with ID3v2 tags before them and with a seek table. The fuzzer starts from the
    // codecs' structures (Vorbis setup headers, FLAC frames of each kind of header) instead of
    // having to build them. libFLAC 1.4.2 stops at an ID3v2 footer, so the file with one is
    // refused; a change that takes the footer away reaches its frames.
    const auto the808 = factory808 (13230);
    const auto the808AndASweep = channelsOf ({ the808, sweep (1, 13230, 44100.0) });
    writeSampleSeed (corpus, "ogg-808-mono-22050.ogg", played (".ogg"), brolk::fuzz::oggVorbisFile ({ factory808 (6615) }, 22050, 0.2f));
    writeSampleSeed (corpus, "ogg-808-and-sweep-44100.ogg", played (".ogg", true, true), brolk::fuzz::oggVorbisFile ({ the808AndASweep }, 44100, 0.4f));
    writeSampleSeed (corpus, "ogg-sweep-six-channels-48000.ogg", played (".ogg", true), brolk::fuzz::oggVorbisFile ({ sweep (6, 9600, 48000.0) }, 48000, 0.1f));
    writeSampleSeed (corpus, "ogg-chained-808-then-sweep.ogg", played (".ogg"),
                     brolk::fuzz::oggVorbisFile ({ channelsOf ({ factory808 (8820), factory808 (8820) }), sweep (2, 8820, 44100.0) }, 44100, 0.3f));
    writeSampleSeed (corpus, "flac-808-mono-16-44100.flac", played (".flac"), brolk::fuzz::flacFile (the808, 44100, 16, 1152));
    writeSampleSeed (corpus, "flac-sweep-stereo-24-96000.flac", played (".flac", true), brolk::fuzz::flacFile (sweep (2, 9600, 96000.0), 96000, 24, 4096));
    writeSampleSeed (corpus, "flac-808-six-channels-16-48000.flac", played (".flac", false, true),
                     brolk::fuzz::flacFile (channelsOf ({ factory808 (4800), sweep (5, 4800, 48000.0) }), 48000, 16, 576));
    writeSampleSeed (corpus, "flac-808-mono-12-11025.flac", played (".flac", true), brolk::fuzz::flacFile (factory808 (3308), 11025, 12, 192));
    writeSampleSeed (corpus, "flac-with-id3v2.flac", played (".flac"), joined ({ brolk::fuzz::id3v2Tag (3, false), brolk::fuzz::flacFile (channelsOf ({ factory808 (8820), sweep (1, 8820, 44100.0) }), 44100, 16, 4096) }));
    writeSampleSeed (corpus, "flac-with-id3v2-and-footer.flac", played (".flac", true), joined ({ brolk::fuzz::id3v2Tag (4, true), brolk::fuzz::flacFile (factory808 (4410), 44100, 16, 4096) }));
    writeSampleSeed (corpus, "flac-with-seek-table.flac", played (".flac", false, true), brolk::fuzz::flacFile (the808AndASweep, 44100, 16, 2048, true));

    auto poisoned = tone (2, 64, 48000.0);
    poisoned.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 5, std::numeric_limits<float>::infinity());
    poisoned.setSample (0, 9, 1.0e30f);
    writeSample (corpus, "float-not-finite.wav", played (".wav", true), wav, poisoned, 48000.0, 32);

    // A header that promises an hour of data.
    juce::MemoryBlock block;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (block, false), 8000.0, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (tone (2, 16, 8000.0), 0, 16);
    }
    const auto promised = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (8000 * 3600 * 4));
    block.copyFrom (&promised, 40, 4);
    writeSampleSeed (corpus, "header-promises-an-hour.wav", played (".wav"), block);

    // Chunks of metadata, which the readers parse while they are made: whole, cut short as an
    // interrupted copy leaves them, and claiming more than the file holds.
    const auto metadata = sampleMetadata();
    const auto labelled = encoded ("labelled", wav, tone (1, 200, 44100.0), 44100.0, 16, metadata);
    const auto plainWav = encoded ("plain", wav, tone (1, 20, 44100.0), 44100.0, 16);
    auto labelMetadata = metadata;
    labelMetadata.remove (juce::WavAudioFormat::riffInfoArtist); // no LIST of text information after the labels
    const auto labels = chunksOf (encoded ("labels", wav, tone (1, 20, 44100.0), 44100.0, 16, labelMetadata), { "cue ", "LIST" });
    writeSampleSeed (corpus, "wav-with-metadata.wav", played (".wav"), labelled);
    writeSampleSeed (corpus, "wav-labels-cut-short.wav", played (".wav", true), cutShort (appended (plainWav, labels), 20));
    writeSampleSeed (corpus, "wav-labels-before-the-audio-cut-short.wav", played (".wav"), cutShort (labelled, labelled.getSize() - 300));
    writeSampleSeed (corpus, "wav-instrument-claims-4gb.wav", played (".wav"), appended (plainWav, chunk (plainWav, "inst", literal ("<\0\0\0\x7f\x01\x7f"), 0xffffffff)));
    const auto xml = chunk (plainWav, "iXML", literal ("<BWFXML><IXML_VERSION>2.0</IXML_VERSION><ASWG><project>seed</project></ASWG></BWFXML>"));
    writeSampleSeed (corpus, "wav-with-xml.wav", played (".wav", false, true), appended (encoded ("plain", wav, tone (2, 20, 44100.0), 44100.0, 24), xml));

    const auto marked = encoded ("marked", aiff, tone (2, 200, 48000.0), 48000.0, 16, metadata);
    const auto plainAiff = encoded ("plain", aiff, tone (1, 20, 44100.0), 44100.0, 16);
    const auto extras = joined ({ chunk (plainAiff, "APPL", literal ("stocA seed of an Apple chunk")), chunk (plainAiff, "cate", literal ("\0\0\0\x01Rock/Blues")) });
    writeSampleSeed (corpus, "aiff-with-metadata.aiff", played (".aiff"), appended (marked, extras));
    writeSampleSeed (corpus, "aiff-metadata-cut-short.aif", played (".aif"), cutShort (appended (plainAiff, chunksOf (marked, { "MARK", "COMT", "INST" })), 12));
    writeSampleSeed (corpus, "aiff-instrument-claims-4gb.aiff", played (".aiff", true), appended (plainAiff, chunk (plainAiff, "INST", juce::MemoryBlock (20, true), 0xffffffff)));
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: brolk-make-fuzz-seeds <corpus folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto corpus = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    // Over an empty, temporary data folder: nothing installed colours the state.
    const auto sandbox = juce::File::createTempFile ("brolk-seeds");
    setenv ("VDQ_DATA_ROOT", sandbox.getFullPathName().toRawUTF8(), 1);

    {
        VornalisHalvorandAudioProcessor processor;
        processor.setSamplePath ("808s - Long/Vornalis - 808 Halves (C).wav");
        writeXmlSeeds (corpus, processor);
    }

    writeSampleSeeds (corpus);
    sandbox.deleteRecursively();

    std::cout << "Wrote the seed corpora in " << corpus.getFullPathName() << "\n";
    return 0;
}
