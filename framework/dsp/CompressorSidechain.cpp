/*
 * Turns a side-chain block into compressor gains in place. It applies a ramped input gain, then an
 * optional owned filter, copies the result into the monitor buffer, detects peak or RMS levels,
 * links stereo by the louder channel, and lets the gain computer read those levels and write the
 * gains. prepare() sizes the monitor, the gain ramp and the RMS coefficient from the spec, so it
 * runs before processSidechain(). setFilter() prepares a new filter with the settings already
 * held.
 */
#include "CompressorSidechain.h"
#include "CompressorTimeConstants.h"

#include <cmath>

namespace ap::dsp
{

CompressorSidechain::CompressorSidechain()
{
    // Driven through processSidechain(), never faded through processBlock().
    setRunsSampleBySample (true);

    // Gives the monitor a size before any prepare(), so getMonitor() has a buffer from
    // construction on.
    monitor.setSize (2, maximumBlockSize);
    monitor.clear();
}

CompressorSidechain::~CompressorSidechain() = default;

void CompressorSidechain::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);
    gainComputer.prepare (spec);

    if (filter != nullptr)
        filter->prepare (spec);

    sidechainGain.reset (tenMillisecondSteps (sampleRate));
    // Jumps to the target, so a gain set before preparing applies at once instead of ramping from
    // the old value.
    sidechainGain.setCurrentAndTargetValue (sidechainGain.getTargetValue());

    // At least one channel and one sample, even for a zero spec.
    monitor.setSize (juce::jmax (1, (int) spec.numChannels), juce::jmax (1, (int) spec.maximumBlockSize));
    monitor.clear();
    monitorChannels = monitorSamples = 0;

    // The coefficient depends on the rate, so it is remade here; a zero RMS time gives 0.
    rmsCoefficient = tenPercentCoefficient (rmsTime, sampleRate);
}

void CompressorSidechain::reset()
{
    juce::VDQProcessorBase::reset();
    gainComputer.reset();

    if (filter != nullptr)
        filter->reset();

    rmsState = 0.0f;
}

void CompressorSidechain::setSidechainGain (float linearGain) noexcept
{
    // Non-finite gains are ignored and the previous target stays.
    if (std::isfinite (linearGain))
        sidechainGain.setTargetValue (linearGain);
}

void CompressorSidechain::setRmsTime (float ms) noexcept
{
    // Negative times become 0, which selects peak detection below.
    rmsTime = ms > 0.0f ? ms : 0.0f;
    rmsCoefficient = tenPercentCoefficient (rmsTime, sampleRate);
}

void CompressorSidechain::setFilter (std::unique_ptr<juce::VDQProcessorBase> newFilter)
{
    filter = std::move (newFilter);

    if (filter != nullptr)
        filter->prepare (juce::dsp::ProcessSpec { sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize),
                                                  (juce::uint32) juce::jmax (1, numChannels) });
}

void CompressorSidechain::processSidechain (juce::AudioBuffer<float>& signal, juce::AudioBuffer<float>& gains,
                                            int channels, int numSamples) noexcept
{
    jassert (channels <= signal.getNumChannels() && numSamples <= signal.getNumSamples());
    auto** data = const_cast<float**> (signal.getArrayOfWritePointers());

    // Skips the multiply only when the gain rests at unity; a steady 0.5 still scales every
    // sample.
    if (sidechainGain.isSmoothing() || sidechainGain.getTargetValue() != 1.0f)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto g = sidechainGain.getNextValue();

            for (int c = 0; c < channels; ++c)
                data[c][i] *= g;
        }
    }

    if (filter != nullptr)
        filter->processBlock (data, data, numSamples, channels, channels);

    monitorChannels = juce::jmin (channels, monitor.getNumChannels());
    // The copy is clipped to the monitor's size: four channels into a two-channel monitor copy
    // only the first two.
    monitorSamples = juce::jmin (numSamples, monitor.getNumSamples());

    for (int c = 0; c < monitorChannels; ++c)
        monitor.copyFrom (c, 0, data[c], monitorSamples);

    if (rmsTime > 0.0f)
    {
        // One mean-square state runs through every channel and sample.
        const auto a = rmsCoefficient;

        for (int c = 0; c < channels; ++c)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = data[c][i];
                // One-pole mean square: with a = 0 it is just x squared; a NaN or infinity
                // restarts the state from 0, so later samples are not poisoned.
                rmsState = x * x * (1.0f - a) + a * rmsState;

                if (! std::isfinite (rmsState))
                    rmsState = 0.0f;

                data[c][i] = std::sqrt (rmsState);
            }
        }
    }
    else
    {
        // Peak detection is the plain absolute value.
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::abs (data[c], data[c], numSamples);
    }

    // Stereo link: both channels follow the louder one, so the image does not move.
    if (channels == 2)
    {
        // Example: L 0.3 and R 0.5 both become 0.5.
        juce::FloatVectorOperations::max (data[0], data[0], data[1], numSamples);
        juce::FloatVectorOperations::copy (data[1], data[0], numSamples);
    }

    // The gain computer reads the detected levels left in signal.
    gainComputer.computeGains (signal, gains, channels, numSamples);
}

} // namespace ap::dsp
