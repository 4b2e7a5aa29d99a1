/*
 * Builds sample files byte by byte for tests of the sample reader. It writes well-formed WAV, AIFF
 * and AIFC files of any channel count and depth, and RIFF or FORM files whose chunks are cut
 * short, oversized or contradictory. Each case table pairs a test name and a file name with a
 * layout or a byte builder, plus the refusal text a test expects, which is empty where the file
 * should load. The write functions read the audio of the808, a WAV of 16 or 24-bit integers, with
 * readIntegerWav. They then give it to the builders at twice its rate and write the bytes into the
 * folder given, returning an empty File when that audio cannot be read.
 */
#include "RawSampleFiles.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <limits>

namespace brolk::test
{
namespace
{
void writeText (juce::OutputStream& out, const char* fourCharacters)
{
    // Writes exactly four bytes and no terminator, so every ID passed in must have at least four
    // characters.
    out.write (fourCharacters, 4);
}

/** An AIFF's rate: an 80-bit extended float, big-endian (a whole number of hertz here). */
void writeExtendedRate (juce::OutputStream& out, double rate)
{
    // The rate is truncated to whole hertz. The loop finds the index of its highest set bit: 96000
    // lies between 2^16 and 2^17, so the exponent is 16, stored as 16383 + 16.
    const auto hertz = (juce::uint64) rate;
    auto exponent = 0;

    while ((hertz >> (exponent + 1)) != 0)
        ++exponent;

    out.writeShortBigEndian ((short) (16383 + exponent));
    // Shifts the highest set bit up to bit 63, where an extended float keeps its explicit integer
    // bit. For 96000 that is a shift of 47.
    out.writeInt64BigEndian ((juce::int64) (hertz << (63 - exponent)));
}

/** The samples of a WAV file of 16 or 24-bit integers, as the 808 is committed (the host
    tests have no audio format readers of their own); empty for anything else. */
juce::AudioBuffer<float> readIntegerWav (const juce::File& file, double& sampleRate)
{
    juce::MemoryBlock bytes;

    // Fewer than 12 bytes cannot hold the RIFF header skipped below, and more than INT_MAX bytes
    // are refused. Either case gives an empty buffer.
    if (! file.loadFileAsData (bytes) || bytes.getSize() < 12 || bytes.getSize() > (size_t) std::numeric_limits<int>::max())
        return {};

    juce::MemoryInputStream in (bytes, false);
    // Skips the 12-byte RIFF header (ID, size and form type) without checking it, and walks the
    // chunks from there.
    in.setPosition (12);
    int channels = 0, bits = 0;

    while (in.getNumBytesRemaining() >= 8)
    {
        char type[4];
        in.read (type, 4);
        // The size is read as unsigned, so a size with its top bit set becomes a large length
        // rather than a negative one. next adds the pad byte that follows an odd-sized chunk.
        const auto length = (juce::int64) (juce::uint32) in.readInt();
        const auto next = in.getPosition() + length + (length & 1);

        if (std::memcmp (type, "fmt ", 4) == 0)
        {
            // Skips the format tag. After channels and rate, the 6 bytes skipped are the byte rate
            // and block align that come before the bits per sample.
            in.skipNextBytes (2);
            channels = in.readShort();
            sampleRate = in.readInt();
            in.skipNextBytes (6);
            bits = in.readShort();
        }
        else if (std::memcmp (type, "data", 4) == 0 && channels > 0 && (bits == 16 || bits == 24))
        {
            const auto bytesPerSample = bits / 8;
            // Frames come from the smaller of the claimed size and the bytes left, so a data chunk
            // cut short yields fewer frames. For example, 1000 bytes of 16-bit stereo give 1000 /
            // 4 = 250 frames.
            const auto frames = (int) (juce::jmin (length, in.getNumBytesRemaining()) / (bytesPerSample * channels));
            juce::AudioBuffer<float> samples (channels, frames);

            for (int i = 0; i < frames; ++i)
            {
                for (int c = 0; c < channels; ++c)
                {
                    // Zeroed three-byte buffer; a 16-bit sample fills only the first two bytes.
                    char sample[3] {};
                    in.read (sample, bytesPerSample);
                    const auto value = bits == 16 ? (int) (juce::int16) juce::ByteOrder::littleEndianShort (sample) : juce::ByteOrder::littleEndian24Bit (sample);
                    // Divides by 2^(bits - 1), which is 32768 for 16 bits, so values span -1 to
                    // just under 1.
                    samples.setSample (c, i, (float) value / (float) (1 << (bits - 1)));
                }
            }

            return samples;
        }

        // A data chunk met before fmt, or one of an unsupported depth, is stepped over like any
        // other chunk.
        in.setPosition (next);
    }

    // No usable data chunk was found, so the result is an empty buffer, which both write functions
    // treat as failure.
    return {};
}

bool isBigEndian (const SampleFileLayout& layout)
{
    // WAV is always little-endian whatever layout.littleEndian says. AIFF and AIFC are big-endian
    // unless littleEndian is set.
    return layout.container != SampleFileLayout::Container::wav && ! layout.littleEndian;
}

void writeFrames (juce::OutputStream& out, const SampleFileLayout& layout, const juce::AudioBuffer<float>& content)
{
    const auto bits = layout.bitsPerSample;
    const auto bigEndian = isBigEndian (layout);
    // With 24000 bits and 2 channels, a frame is 6000 bytes.
    const auto frameBytes = (size_t) layout.channels * (size_t) bits / 8;
    // Depths the writer cannot encode (float other than 32 bits, or integers other than 8, 16, 24
    // or 32 bits) still get frames of the right size, filled with zeros, so they match the sizes
    // the headers state.
    const auto carriesValues = layout.floatingPoint ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    // The largest positive value of the depth, e.g. 8388607 for 24 bits.
    const auto largest = (double) ((1LL << (bits - 1)) - 1);

    for (int i = 0; i < content.getNumSamples(); ++i)
    {
        if (! carriesValues)
        {
            out.writeRepeatedByte (0, frameBytes);
            continue;
        }

        for (int c = 0; c < layout.channels; ++c)
        {
            // Channels beyond the content's count repeat its last channel, so a mono source fills
            // every one of 2881 channels.
            const auto value = content.getSample (juce::jmin (c, content.getNumChannels() - 1), i);

            if (layout.floatingPoint)
            {
                bigEndian ? out.writeFloatBigEndian (value) : out.writeFloat (value);
                continue;
            }

            // 16 bits as the 808 is made (in float); a WAV's 8 bits are unsigned.
            const auto scaled = bits == 16 ? (double) juce::roundToInt (value * 32767.0f) : std::round ((double) value * largest);
            // Clamped to the depth's range. At 16 bits, 1.0 gives 32767 and -1.0 gives -32767,
            // while values past ±1 stop at 32767 or -32768.
            auto sample = (juce::int64) juce::jlimit (-largest - 1.0, largest, scaled);

            if (bits == 8 && layout.container == SampleFileLayout::Container::wav)
                sample += 128;

            for (int b = 0; b < bits / 8; ++b)
                out.writeByte ((char) (sample >> (8 * (bigEndian ? bits / 8 - 1 - b : b))));
        }
    }
}

//==============================================================================
// Chunks as the files that carry them are laid out: an ID, a size (little-endian in RIFF,
// big-endian in AIFF), the body and a pad byte when the size is odd.

juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body, bool bigEndian, juce::int64 claimedSize = -1)
{
    juce::MemoryOutputStream out;
    writeText (out, id);
    // A claimed size replaces the real one in the header only; the body written is always the real
    // one. The cast keeps the bit pattern, so a claim of 0xffffffff is written as those four
    // bytes.
    const auto size = (int) (juce::uint32) (claimedSize >= 0 ? claimedSize : (juce::int64) body.getSize());
    bigEndian ? out.writeIntBigEndian (size) : out.writeInt (size);
    out << body;
    // The pad byte follows the real body's length, not the claimed size.
    out.writeRepeatedByte (0, body.getSize() & 1);
    return out.getMemoryBlock();
}

juce::MemoryBlock joined (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock all;

    for (const auto& part : parts)
        all.append (part.getData(), part.getSize());

    return all;
}

/** A RIFF or FORM file of the chunks given: its header's size covers them. */
juce::MemoryBlock container (bool aiff, std::initializer_list<juce::MemoryBlock> chunks)
{
    // The header's size counts the form type and every chunk. A fmt chunk (8 + 16 bytes) and a
    // data chunk of 100 bytes (8 + 100) give a RIFF size of 4 + 24 + 108 = 136.
    return chunk (aiff ? "FORM" : "RIFF", joined ({ juce::MemoryBlock (aiff ? "AIFF" : "WAVE", 4), joined (chunks) }), aiff);
}

juce::MemoryBlock sixteenBitFrames (const juce::AudioBuffer<float>& content, bool bigEndian)
{
    juce::MemoryOutputStream out;
    // The layout is given positionally (container, channels, 16 bits, integer). The container is
    // chosen only to pick the byte order through isBigEndian.
    writeFrames (out, { bigEndian ? SampleFileLayout::Container::aiff : SampleFileLayout::Container::wav, content.getNumChannels(), 16, false }, content);
    return out.getMemoryBlock();
}

juce::MemoryBlock wavFormat (int channels, double sampleRate)
{
    juce::MemoryOutputStream out;
    // Format tag 1 and 16 bits, to match the 16-bit frames of wavAudio. Byte rate and block align
    // assume 2 bytes a sample: stereo at 96000 Hz gives 384000 and 4.
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) sampleRate * channels * 2);
    out.writeShort ((short) (channels * 2));
    out.writeShort (16);
    return chunk ("fmt ", out.getMemoryBlock(), false);
}

juce::MemoryBlock wavAudio (const juce::AudioBuffer<float>& content)
{
    return chunk ("data", sixteenBitFrames (content, false), false);
}

/** Two cue points, at the start and halfway, and their labels (the second label takes 18 bytes:
    a file cut 20 bytes short ends inside the first). */
juce::MemoryBlock cuePointsAndLabels (int frames)
{
    juce::MemoryOutputStream cues, labels;
    cues.writeInt (2);
    writeText (labels, "adtl");

    // Each cue point is six ints: identifier, position, the chunk ID "data", two zeros and the
    // position again. Each label is its identifier followed by the text with its terminator.
    for (const auto& [identifier, position, text] : { std::tuple (1, 0, "Attack"), std::tuple (2, frames / 2, "Tail") })
    {
        cues.writeInt (identifier);
        cues.writeInt (position);
        writeText (cues, "data");
        cues.writeInt (0);
        cues.writeInt (0);
        cues.writeInt (position);

        juce::MemoryOutputStream label;
        label.writeInt (identifier);
        // "Attack" makes a body of 4 + 7 = 11 bytes, padded to a 20-byte labl chunk. "Tail" makes
        // 4 + 5 = 9 bytes, giving 8 + 9 + 1 = 18.
        label.write (text, std::strlen (text) + 1);
        labels << chunk ("labl", label.getMemoryBlock(), false);
    }

    return joined ({ chunk ("cue ", cues.getMemoryBlock(), false), chunk ("LIST", labels.getMemoryBlock(), false) });
}

juce::MemoryBlock cutShort (juce::MemoryBlock bytes, size_t by)
{
    // by must not exceed the block's size. The container's header still claims the bytes cut away.
    bytes.setSize (bytes.getSize() - by);
    return bytes;
}

juce::MemoryBlock wavWithWholeCueLabels (const juce::AudioBuffer<float>& content, double sampleRate)
{
    return container (false, { wavFormat (content.getNumChannels(), sampleRate), wavAudio (content), cuePointsAndLabels (content.getNumSamples()) });
}

juce::MemoryBlock wavWithCueLabelsCutShort (const juce::AudioBuffer<float>& content, double sampleRate)
{
    // Cutting 20 bytes removes the whole 18-byte Tail label and the last 2 bytes of the Attack
    // label (its terminator and pad byte).
    return cutShort (wavWithWholeCueLabels (content, sampleRate), 20);
}

/** 64 bytes: the format, then a list of labels that claims 1000 bytes, the first label's header
    and the start of its text. */
juce::MemoryBlock wavOf64BytesWhoseLabelsClaim1000Bytes (const juce::AudioBuffer<float>& content, double sampleRate)
{
    juce::MemoryOutputStream label;
    label.writeInt (1);
    writeText (label, "Tail");
    // The labl chunk claims 22 bytes but holds 8, the identifier and "Tail" with no terminator.
    // The file totals 12 + 24 for fmt + 8 + 20 for LIST = 64 bytes.
    const auto labels = joined ({ juce::MemoryBlock ("adtl", 4), chunk ("labl", label.getMemoryBlock(), false, 22) });
    return container (false, { wavFormat (content.getNumChannels(), sampleRate), chunk ("LIST", labels, false, 1000) });
}

/** An instrument chunk (unity note, detune, gain, key and velocity ranges: 7 bytes) whose size
    says 4 GB. */
juce::MemoryBlock instrumentClaiming4GB (bool aiff)
{
    // Seven bytes. For AIFF, 13 zero bytes follow to make a 20-byte body.
    const char body[] { 60, 0, 0, 0, 127, 1, 127 };
    const auto bytes = aiff ? joined ({ juce::MemoryBlock (body, sizeof (body)), juce::MemoryBlock (13, true) }) : juce::MemoryBlock (body, sizeof (body));
    // The claim is 0xffffffff. The pad byte that chunk adds after the odd 7-byte WAV body is cut
    // off again, so the chunk ends right after its body; the even AIFF body has no pad to cut.
    return cutShort (chunk (aiff ? "INST" : "inst", bytes, aiff, 0xffffffff), bytes.getSize() & 1);
}

juce::MemoryBlock wavWhoseInstrumentChunkClaims4GB (const juce::AudioBuffer<float>& content, double sampleRate)
{
    return container (false, { wavFormat (content.getNumChannels(), sampleRate), wavAudio (content), instrumentClaiming4GB (false) });
}

/** 69 bytes: the format, the instrument chunk that claims 4 GB, then five frames of audio. */
juce::MemoryBlock wavOf69BytesWhoseInstrumentChunkClaims4GB (const juce::AudioBuffer<float>& content, double sampleRate)
{
    juce::AudioBuffer<float> five (content.getNumChannels(), 5);

    // Copies the first five frames, so the content must hold at least five.
    for (int c = 0; c < content.getNumChannels(); ++c)
        five.copyFrom (c, 0, content, c, 0, 5);

    // For mono content the total is 12 + 24 for fmt + 15 for the instrument chunk + 8 + 10 for
    // five 16-bit frames = 69 bytes. More channels make it longer. The data chunk lies inside the
    // span that the instrument chunk claims.
    return container (false, { wavFormat (content.getNumChannels(), sampleRate), instrumentClaiming4GB (false), wavAudio (five) });
}

juce::MemoryBlock wavWithASelfReferencingEntityInItsXml (const juce::AudioBuffer<float>& content, double sampleRate)
{
    // The entity a is defined in terms of itself. The chunk holds the text's UTF-8 bytes with no
    // terminator.
    const juce::String xml ("<?xml version=\"1.0\"?><!DOCTYPE BWFXML [<!ENTITY a \"x&a;\">]><BWFXML>&a;</BWFXML>");
    return container (false, { wavFormat (content.getNumChannels(), sampleRate), wavAudio (content),
                               chunk ("iXML", juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8()), false) });
}

juce::MemoryBlock wavWhoseAudioIsCutShort (const juce::AudioBuffer<float>& content, double sampleRate)
{
    const auto whole = container (false, { wavFormat (content.getNumChannels(), sampleRate), wavAudio (content) });
    // Drops the second half of the file, so the data chunk ends early whenever the audio is most
    // of the file. The RIFF and data headers still claim the full sizes.
    return cutShort (whole, whole.getSize() / 2);
}

/** A common chunk that claims the frames given (those of the content unless given) and a sound
    chunk of the content whose samples begin the offset given after its fields. */
juce::MemoryBlock aiffCommonAndSound (const juce::AudioBuffer<float>& content, double sampleRate, int claimedFrames = -1, int offset = 0)
{
    // An 18-byte body: channels, frame count, a depth of 16 and the 10-byte rate.
    juce::MemoryOutputStream common;
    common.writeShortBigEndian ((short) content.getNumChannels());
    common.writeIntBigEndian (claimedFrames >= 0 ? claimedFrames : content.getNumSamples());
    common.writeShortBigEndian (16);
    writeExtendedRate (common, sampleRate);

    juce::MemoryOutputStream sound;
    // No bytes are inserted for the offset, so a nonzero offset points past the samples that
    // follow.
    sound.writeIntBigEndian (offset);
    sound.writeIntBigEndian (0); // block size
    sound << sixteenBitFrames (content, true);

    return joined ({ chunk ("COMM", common.getMemoryBlock(), true), chunk ("SSND", sound.getMemoryBlock(), true) });
}

juce::MemoryBlock aiffWhoseInstrumentChunkClaims4GB (const juce::AudioBuffer<float>& content, double sampleRate)
{
    return container (true, { aiffCommonAndSound (content, sampleRate), instrumentClaiming4GB (true) });
}

/** Two markers and two comments after the sound, the comments cut short. */
juce::MemoryBlock aiffWithCommentsCutShort (const juce::AudioBuffer<float>& content, double sampleRate)
{
    juce::MemoryOutputStream markers, comments;
    markers.writeShortBigEndian (2);
    comments.writeShortBigEndian (2);

    for (const auto& [identifier, position, text] : { std::tuple (1, 0, "Attack"), std::tuple (2, content.getNumSamples() / 2, "Tail of the drop") })
    {
        markers.writeShortBigEndian ((short) identifier);
        markers.writeIntBigEndian (position);
        // Each name is a length byte and text, padded so that the two together are even. "Attack"
        // takes 1 + 6 = 7 bytes, padded to 8; "Tail of the drop" takes 1 + 16, padded to 18.
        markers.writeByte ((char) std::strlen (text));
        markers.write (text, std::strlen (text) + ((std::strlen (text) + 1) & 1));

        // Each comment is a timestamp of 0, the marker's identifier, the text's length and the
        // text padded to an even length.
        comments.writeIntBigEndian (0);
        comments.writeShortBigEndian ((short) identifier);
        comments.writeShortBigEndian ((short) std::strlen (text));
        comments.write (text, std::strlen (text) + (std::strlen (text) & 1));
    }

    // COMT is the last chunk, so cutting 12 bytes leaves only the first 4 of the 16 bytes of "Tail
    // of the drop".
    return cutShort (container (true, { aiffCommonAndSound (content, sampleRate), chunk ("MARK", markers.getMemoryBlock(), true),
                                        chunk ("COMT", comments.getMemoryBlock(), true) }),
                     12);
}
juce::MemoryBlock aiffWhoseCommonChunkClaimsTwiceTheFramesItsSoundHolds (const juce::AudioBuffer<float>& content, double sampleRate)
{
    // Claims twice the frames the sound chunk holds.
    return container (true, { aiffCommonAndSound (content, sampleRate, 2 * content.getNumSamples()) });
}

/** The sound chunk's offset puts its samples 256 MB past its end, and past the end of the file. */
juce::MemoryBlock aiffWhoseAudioStartsPastTheEndOfTheFile (const juce::AudioBuffer<float>& content, double sampleRate)
{
    // 256 << 20 is 268435456 bytes, i.e. 256 MB.
    return container (true, { aiffCommonAndSound (content, sampleRate, -1, 256 << 20) });
}

//==============================================================================
/** The file with its RIFF or FORM size grown by that many bytes: it counts chunks after the
    audio that the file does not hold. */
juce::MemoryBlock counting (juce::MemoryBlock file, int moreBytes)
{
    // Bytes 4 to 7 hold the container's size. The file counts as AIFF only when it starts with
    // "FORM"; anything else is read as little-endian RIFF.
    auto* size = static_cast<char*> (file.getData()) + 4;
    const auto aiff = std::memcmp (file.getData(), "FORM", 4) == 0;
    // Adds as unsigned, so a RIFF size of 136 grows by 1008 to 1144.
    const auto grown = (int) ((aiff ? juce::ByteOrder::bigEndianInt (size) : juce::ByteOrder::littleEndianInt (size)) + (juce::uint32) moreBytes);
    // The stream writes over those four bytes in place, inside the block that is returned.
    juce::MemoryOutputStream out (size, 4);
    aiff ? out.writeIntBigEndian (grown) : out.writeInt (grown);
    return file;
}

/** Room for a list of labels of 1000 bytes after the audio. */
constexpr int chunksStillToCome = 8 + 1000;

juce::MemoryBlock wavThatEndsAfterItsAudio (const juce::AudioBuffer<float>& content, double sampleRate)
{
    // The file ends right after its data chunk, but its header claims 1008 bytes more.
    return counting (container (false, { wavFormat (content.getNumChannels(), sampleRate), wavAudio (content) }), chunksStillToCome);
}

/** The WAV with 2000 chunks of padding of two bytes after its audio: a walk over them takes
    a few thousand reads. */
juce::MemoryBlock wavWithPaddingThatEndsAfterIt (const juce::AudioBuffer<float>& content, double sampleRate)
{
    juce::MemoryOutputStream padding;

    // Each padding chunk is 8 + 2 = 10 bytes, 20000 bytes in all.
    for (int i = 0; i < 2000; ++i)
        padding << chunk ("PAD ", juce::MemoryBlock (2, true), false);

    return counting (container (false, { wavFormat (content.getNumChannels(), sampleRate), wavAudio (content), padding.getMemoryBlock() }),
                     chunksStillToCome);
}

juce::MemoryBlock aiffThatEndsAfterItsAudio (const juce::AudioBuffer<float>& content, double sampleRate)
{
    return counting (container (true, { aiffCommonAndSound (content, sampleRate) }), chunksStillToCome);
}

/** "LIST", a size of 1000, "adtl" and "labl": the first 16 bytes of a list of cue labels. */
juce::MemoryBlock theStartOfALabelList()
{
    juce::MemoryOutputStream out;
    writeText (out, "LIST");
    // The list claims 1000 bytes, of which only "adtl" and "labl" follow. No size comes after the
    // labl ID.
    out.writeInt (1000);
    writeText (out, "adtl");
    writeText (out, "labl");
    return out.getMemoryBlock();
}
} // namespace

juce::File writeSampleFile (const juce::File& file, const SampleFileLayout& layout, const juce::AudioBuffer<float>& content,
                            double sampleRate)
{
    // A frame is channels × bits / 8 bytes: 2881 channels of 16 bits take 5762 bytes. dataBytes is
    // that times the frame count, and an odd total gets one pad byte.
    const auto frameBytes = (juce::int64) layout.channels * layout.bitsPerSample / 8;
    const auto dataBytes = frameBytes * content.getNumSamples();
    const auto pad = (int) (dataBytes & 1);

    juce::MemoryOutputStream out;

    if (layout.container == SampleFileLayout::Container::wav)
    {
        writeText (out, "RIFF");
        // The RIFF size is 4 for the form type, 8 + 16 for fmt, and 8 for the data header, then
        // the data and its pad.
        out.writeInt ((int) (4 + 8 + 16 + 8 + dataBytes + pad));
        writeText (out, "WAVE");
        writeText (out, "fmt ");
        out.writeInt (16);
        // Format tag 3 for float samples, 1 for integers.
        out.writeShort (layout.floatingPoint ? 3 : 1);
        out.writeShort ((short) layout.channels);
        out.writeInt ((int) sampleRate);
        out.writeInt ((int) (sampleRate * (double) frameBytes));
        out.writeShort ((short) frameBytes);
        out.writeShort ((short) layout.bitsPerSample);
        writeText (out, "data");
        out.writeInt ((int) dataBytes);
    }
    else
    {
        // An AIFC's version, and its compression type with an empty name (a byte of length and a
        // pad byte).
        const auto aifc = layout.container == SampleFileLayout::Container::aifc;
        // The common chunk's body is 18 bytes, plus 4 for the compression type and 2 for its empty
        // name in AIFC.
        const auto commonBytes = aifc ? 18 + 4 + 2 : 18;

        writeText (out, "FORM");
        // The FORM size is 4 for the form type, 12 for FVER in AIFC, the common chunk's header and
        // body, 8 for the SSND header, and 8 for its offset and block-size fields, then the data
        // and pad.
        out.writeIntBigEndian ((int) (4 + (aifc ? 12 : 0) + 8 + commonBytes + 8 + 8 + dataBytes + pad));
        writeText (out, aifc ? "AIFC" : "AIFF");

        if (aifc)
        {
            writeText (out, "FVER");
            out.writeIntBigEndian (4);
            out.writeIntBigEndian ((int) 0xa2805140);
        }

        writeText (out, "COMM");
        out.writeIntBigEndian (commonBytes);
        out.writeShortBigEndian ((short) layout.channels);
        out.writeIntBigEndian (content.getNumSamples());
        out.writeShortBigEndian ((short) layout.bitsPerSample);
        writeExtendedRate (out, sampleRate);

        if (aifc)
        {
            // Float layouts are labelled fl32 whatever their byte order. Integer layouts get sowt
            // when little-endian and NONE otherwise.
            const auto* compression = layout.littleEndian ? "sowt" : "NONE";
            writeText (out, layout.floatingPoint ? "fl32" : compression);
            // One zero short supplies the empty name's zero length byte and its pad byte.
            out.writeShort (0);
        }

        writeText (out, "SSND");
        // The SSND size counts the 8 bytes of offset and block size before the samples.
        out.writeIntBigEndian ((int) (8 + dataBytes));
        out.writeIntBigEndian (0); // offset
        out.writeIntBigEndian (0); // block size
    }

    writeFrames (out, layout, content);
    out.writeRepeatedByte (0, (size_t) pad);

    // The folder is created before the file is written into it.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

// Each row gives a name, a file name, a layout (container, channels, bits, float) and the refusal
// expected, which is empty when the file should load.
std::vector<ChannelCountCase> channelCountCases()
{
    using Container = SampleFileLayout::Container;

    // clang-format off
    return {
        { "MonoWav",                     "mono.wav",       { Container::wav,  1,    16,    false }, "" },
        { "StereoAiff",                  "stereo.aiff",    { Container::aiff, 2,    16,    false }, "" },
        { "FourChannelFloatWav",         "four.wav",       { Container::wav,  4,    32,    true },  "" },
        { "WavOf2881ChannelsOf16Bits",   "2881.wav",       { Container::wav,  2881, 16,    false }, "The sample has 2881 channels, more than the 256 that one sample may have." },
        { "FloatWavOf1441Channels",      "1441.wav",       { Container::wav,  1441, 32,    true },  "The sample has 1441 channels, more than the 256 that one sample may have." },
        { "AiffOf3000Channels",          "3000.aiff",      { Container::aiff, 3000, 16,    false }, "The sample has 3000 channels, more than the 256 that one sample may have." },
        { "StereoAiffOf24000BitSamples", "24000 bit.aiff", { Container::aiff, 2,    24000, false }, "The sample cannot be read as audio." },
    };
    // clang-format on
}

juce::File writeChannelCountFile (const ChannelCountCase& c, const juce::File& the808, const juce::File& folder)
{
    auto sampleRate = 0.0;
    auto content = readIntegerWav (the808, sampleRate);

    if (content.getNumSamples() == 0)
        return {};

    // Files that should be refused are cut to one frame with their channels kept, so 3000 channels
    // or 24000-bit samples stay small on disk.
    if (juce::String (c.refusal).isNotEmpty())
        content.setSize (content.getNumChannels(), 1, true);

    // Written at twice the source's rate, e.g. 44100 Hz becomes 88200 Hz.
    return writeSampleFile (folder.getChildFile (c.fileName), c.layout, content, sampleRate * 2.0);
}

std::vector<ChunkCase> chunkCases()
{
    constexpr auto cutShort = "The sample file is cut short: it ends before its audio.";

    // clang-format off
    return {
        { "WavWithWholeCueLabels",                     "labelled.wav",         wavWithWholeCueLabels,                     "" },
        { "WavWithCueLabelsCutShort",                  "labels cut.wav",       wavWithCueLabelsCutShort,                  "" },
        { "WavOf64BytesWhoseLabelsClaim1000Bytes",     "64 bytes.wav",         wavOf64BytesWhoseLabelsClaim1000Bytes,     cutShort },
        { "WavWhoseInstrumentChunkClaims4GB",          "instrument.wav",       wavWhoseInstrumentChunkClaims4GB,          "" },
        { "WavOf69BytesWhoseInstrumentChunkClaims4GB", "69 bytes.wav",         wavOf69BytesWhoseInstrumentChunkClaims4GB, cutShort },
        { "WavWithASelfReferencingEntityInItsXml",     "entity.wav",           wavWithASelfReferencingEntityInItsXml,     "" },
        { "WavWhoseAudioIsCutShort",                   "half.wav",             wavWhoseAudioIsCutShort,                   "The sample file is cut short: its audio runs past the end of the file." },
        { "AiffWhoseInstrumentChunkClaims4GB",         "instrument.aiff",      aiffWhoseInstrumentChunkClaims4GB,         "" },
        { "AiffWithCommentsCutShort",                  "comments cut.aiff",    aiffWithCommentsCutShort,                  "" },
        { "AiffWhoseCommonChunkClaimsTwiceTheFramesItsSoundHolds", "claims twice.aiff", aiffWhoseCommonChunkClaimsTwiceTheFramesItsSoundHolds, "The sample file is damaged: it claims more audio than its audio chunk holds." },
        { "AiffWhoseAudioStartsPastTheEndOfTheFile",   "offset past.aiff",     aiffWhoseAudioStartsPastTheEndOfTheFile,   "The sample file is damaged: its audio starts past the end of its audio chunk." },
        { "WavThatEndsAfterItsAudio",                  "ends after audio.wav", wavThatEndsAfterItsAudio,                  "" },
        { "AiffThatEndsAfterItsAudio",                 "ends after audio.aiff", aiffThatEndsAfterItsAudio,                "" },
    };
    // clang-format on
}

juce::File writeChunkCaseFile (const ChunkCase& c, const juce::File& the808, const juce::File& folder)
{
    auto sampleRate = 0.0;
    const auto content = readIntegerWav (the808, sampleRate);

    if (content.getNumSamples() == 0)
        return {};

    // The builders also get twice the source rate, as the channel-count files do.
    const auto bytes = c.bytes (content, sampleRate * 2.0);
    const auto file = folder.getChildFile (c.fileName);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

// Each file's header already claims 1008 bytes past its end. The fourth entry builds the tail that
// those bytes are meant for.
std::vector<AppendedTail> appendedTails()
{
    // clang-format off
    return {
        { "WavThenALabelListThatClaims1000Bytes", "labels appended.wav",     wavThatEndsAfterItsAudio,  theStartOfALabelList },
        { "WavWithPaddingThenALabelList",         "padding then labels.wav", wavWithPaddingThatEndsAfterIt, theStartOfALabelList },
        { "WavThenAnInstrumentChunkThatClaims4GB", "instrument appended.wav", wavThatEndsAfterItsAudio,  [] { return instrumentClaiming4GB (false); } },
        { "AiffThenAnInstrumentChunkThatClaims4GB", "instrument appended.aiff", aiffThatEndsAfterItsAudio, [] { return instrumentClaiming4GB (true); } },
    };
    // clang-format on
}

juce::File writeAppendedTailFile (const AppendedTail& c, const juce::File& the808, const juce::File& folder)
{
    // Writes only the file through writeChunkCaseFile with an empty refusal; the tail is not
    // written here.
    return writeChunkCaseFile ({ c.name, c.fileName, c.bytes, "" }, the808, folder);
}

} // namespace brolk::test
