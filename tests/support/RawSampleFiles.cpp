#include "RawSampleFiles.h"

#include <cstring>
#include <limits>

namespace brolk::test
{
namespace
{
void writeText (juce::OutputStream& out, const char* fourCharacters)
{
    out.write (fourCharacters, 4);
}

/** An AIFF's rate: an 80-bit extended float, big-endian (a whole number of hertz here). */
void writeExtendedRate (juce::OutputStream& out, double rate)
{
    const auto hertz = (juce::uint64) rate;
    auto exponent = 0;

    while ((hertz >> (exponent + 1)) != 0)
        ++exponent;

    out.writeShortBigEndian ((short) (16383 + exponent));
    out.writeInt64BigEndian ((juce::int64) (hertz << (63 - exponent)));
}

/** The samples of a WAV file of 16 or 24-bit integers, as the 808 is committed (the host
    tests have no audio format readers of their own); empty for anything else. */
juce::AudioBuffer<float> readIntegerWav (const juce::File& file, double& sampleRate)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || bytes.getSize() < 12 || bytes.getSize() > (size_t) std::numeric_limits<int>::max())
        return {};

    juce::MemoryInputStream in (bytes, false);
    in.setPosition (12);
    int channels = 0, bits = 0;

    while (in.getNumBytesRemaining() >= 8)
    {
        char type[4];
        in.read (type, 4);
        const auto length = (juce::int64) (juce::uint32) in.readInt();
        const auto next = in.getPosition() + length + (length & 1);

        if (std::memcmp (type, "fmt ", 4) == 0)
        {
            in.skipNextBytes (2);
            channels = in.readShort();
            sampleRate = in.readInt();
            in.skipNextBytes (6);
            bits = in.readShort();
        }
        else if (std::memcmp (type, "data", 4) == 0 && channels > 0 && (bits == 16 || bits == 24))
        {
            const auto bytesPerSample = bits / 8;
            const auto frames = (int) (juce::jmin (length, in.getNumBytesRemaining()) / (bytesPerSample * channels));
            juce::AudioBuffer<float> samples (channels, frames);

            for (int i = 0; i < frames; ++i)
            {
                for (int c = 0; c < channels; ++c)
                {
                    char sample[3] {};
                    in.read (sample, bytesPerSample);
                    const auto value = bits == 16 ? (int) (juce::int16) juce::ByteOrder::littleEndianShort (sample) : juce::ByteOrder::littleEndian24Bit (sample);
                    samples.setSample (c, i, (float) value / (float) (1 << (bits - 1)));
                }
            }

            return samples;
        }

        in.setPosition (next);
    }

    return {};
}

void writeFrames (juce::OutputStream& out, const SampleFileLayout& layout, const juce::AudioBuffer<float>& content)
{
    const auto bigEndian = layout.container == SampleFileLayout::Container::aiff;
    const auto frameBytes = (size_t) layout.channels * (size_t) layout.bitsPerSample / 8;
    const auto carriesValues = layout.bitsPerSample == 16 || (layout.floatingPoint && layout.bitsPerSample == 32);

    for (int i = 0; i < content.getNumSamples(); ++i)
    {
        if (! carriesValues)
        {
            out.writeRepeatedByte (0, frameBytes);
            continue;
        }

        for (int c = 0; c < layout.channels; ++c)
        {
            const auto value = content.getSample (juce::jmin (c, content.getNumChannels() - 1), i);

            const auto sample = (short) juce::jlimit (-32768, 32767, juce::roundToInt (value * 32767.0f));

            if (layout.floatingPoint && bigEndian)
                out.writeFloatBigEndian (value);
            else if (layout.floatingPoint)
                out.writeFloat (value);
            else if (bigEndian)
                out.writeShortBigEndian (sample);
            else
                out.writeShort (sample);
        }
    }
}
} // namespace

juce::File writeSampleFile (const juce::File& file, const SampleFileLayout& layout, const juce::AudioBuffer<float>& content,
                            double sampleRate)
{
    const auto frameBytes = (juce::int64) layout.channels * layout.bitsPerSample / 8;
    const auto dataBytes = frameBytes * content.getNumSamples();
    const auto pad = (int) (dataBytes & 1);

    juce::MemoryOutputStream out;

    if (layout.container == SampleFileLayout::Container::wav)
    {
        writeText (out, "RIFF");
        out.writeInt ((int) (4 + 8 + 16 + 8 + dataBytes + pad));
        writeText (out, "WAVE");
        writeText (out, "fmt ");
        out.writeInt (16);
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
        writeText (out, "FORM");
        out.writeIntBigEndian ((int) (4 + 8 + 18 + 8 + 8 + dataBytes + pad));
        writeText (out, "AIFF");
        writeText (out, "COMM");
        out.writeIntBigEndian (18);
        out.writeShortBigEndian ((short) layout.channels);
        out.writeIntBigEndian (content.getNumSamples());
        out.writeShortBigEndian ((short) layout.bitsPerSample);
        writeExtendedRate (out, sampleRate);
        writeText (out, "SSND");
        out.writeIntBigEndian ((int) (8 + dataBytes));
        out.writeIntBigEndian (0); // offset
        out.writeIntBigEndian (0); // block size
    }

    writeFrames (out, layout, content);
    out.writeRepeatedByte (0, (size_t) pad);

    file.getParentDirectory().createDirectory();
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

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

    if (juce::String (c.refusal).isNotEmpty())
        content.setSize (content.getNumChannels(), 1, true);

    return writeSampleFile (folder.getChildFile (c.fileName), c.layout, content, sampleRate * 2.0);
}

} // namespace brolk::test
