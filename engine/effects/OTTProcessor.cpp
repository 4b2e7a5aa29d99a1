/*
 * Builds the OTT stage from a three-band crossover whose band hooks each run a
 * WidebandOTTProcessor in place, wrapped in input gain, output gain and a dry/wet mixer.
 * OTTProcessor::process works on the output buffers in place. For each piece it copies the output
 * to dry, has the input gain write from dry into the output, runs the multiband and the output
 * gain in place, and lets the mixer blend dry back in. The dry buffer's length sets the piece
 * length.
 */
#include "OTTProcessor.h"

namespace halvorand::dsp
{

MultibandOTTProcessor::MultibandOTTProcessor() = default;

MultibandOTTProcessor::~MultibandOTTProcessor() = default;

void MultibandOTTProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    ThreeBandMultibandProcessor::prepare (spec);

    for (auto& band : bandCompressors)
        band.prepare (spec);
}

void MultibandOTTProcessor::reset()
{
    ThreeBandMultibandProcessor::reset();

    for (auto& band : bandCompressors)
        band.reset();
}

void MultibandOTTProcessor::processBand1 (float** band, int numSamples, int channels)
{
    // Each band's compressor reads and writes the same band buffers; index 0 is the low band.
    bandCompressors[0].processBlock (band, band, numSamples, channels, channels);
}

void MultibandOTTProcessor::processBand2 (float** band, int numSamples, int channels)
{
    bandCompressors[1].processBlock (band, band, numSamples, channels, channels);
}

void MultibandOTTProcessor::processBand3 (float** band, int numSamples, int channels)
{
    bandCompressors[2].processBlock (band, band, numSamples, channels, channels);
}

//==============================================================================
OTTProcessor::OTTProcessor()
{
    mixer.setRampTime (0.05f);
    mixer.setMode (VDQ::MixProcessor::linear);

    inputGain.setGainDecibels (0.0f);
    outputGain.setGainDecibels (0.0f);
    mixer.setMix (1.0f);
    mixer.setMix (0.0f);
    // A time of 0 gives every band a 1 ms attack and a 200 ms release.
    setTime (0.0f);

    for (int band = 0; band < MultibandOTTProcessor::numBands; ++band)
        multiband.getBand (band).setThreshold (-100.0f);

    for (int band = 0; band < MultibandOTTProcessor::numBands; ++band)
        multiband.setBandGain (band, 0.0f);

    for (int band = 0; band < MultibandOTTProcessor::numBands; ++band)
    {
        multiband.getBand (band).setAmount (0.995f);
        multiband.getBand (band).setAmount (0.5f);
    }

    // Sized before prepare() with the base's default block size, and to at least one sample, so
    // the piece loop in process() always advances.
    dry.setSize (MultibandOTTProcessor::numChannelsHeld, juce::jmax (1, maximumBlockSize));
}

OTTProcessor::~OTTProcessor() = default;

void OTTProcessor::setTime (float time) noexcept
{
    // Both are linear over 0..1000. A time of 500 gives 1 + 49.5 = 50.5 ms attack and 200 + 4900 =
    // 5100 ms release.
    const auto attack = 1.0f + time * 99.0f / 1000.0f;
    const auto release = 200.0f + time * 9800.0f / 1000.0f;

    for (int band = 0; band < MultibandOTTProcessor::numBands; ++band)
    {
        multiband.getBand (band).setAttack (attack);
        multiband.getBand (band).setRelease (release);
    }
}

void OTTProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);
    inputGain.prepare (spec);
    outputGain.prepare (spec);
    mixer.prepare (spec);
    multiband.prepare (spec);

    dry.setSize (MultibandOTTProcessor::numChannelsHeld, juce::jmax (1, (int) spec.maximumBlockSize));
    dry.clear();
}

void OTTProcessor::reset()
{
    juce::VDQProcessorBase::reset();
    inputGain.reset();
    outputGain.reset();
    mixer.reset();
    multiband.reset();
}

void OTTProcessor::process (float**, float** output, int numSamples, int, int numOutputChannels)
{
    // At most two channels are processed. The input pointers are ignored: the stage works on
    // output in place.
    const auto channels = juce::jmin (numOutputChannels, MultibandOTTProcessor::numChannelsHeld);
    const auto capacity = dry.getNumSamples();

    for (int offset = 0; offset < numSamples; offset += capacity)
    {
        // With capacity 512, a block of 1200 samples runs as pieces of 512, 512 and 176.
        const auto length = juce::jmin (capacity, numSamples - offset);
        float* piece[MultibandOTTProcessor::numChannelsHeld] {};

        for (int c = 0; c < channels; ++c)
        {
            piece[c] = output[c] + offset;
            dry.copyFrom (c, 0, piece[c], length);
        }

        auto** dryChannels = const_cast<float**> (dry.getArrayOfWritePointers());

        // The input gain reads the dry copy and writes the output piece, so dry keeps the unscaled
        // block for the mixer.
        inputGain.processBlock (dryChannels, piece, length, channels, channels);
        multiband.processBlock (piece, piece, length, channels, channels);
        outputGain.processBlock (piece, piece, length, channels, channels);
        mixer.processBlock (dryChannels, piece, length, channels, channels);
    }
}

} // namespace halvorand::dsp
