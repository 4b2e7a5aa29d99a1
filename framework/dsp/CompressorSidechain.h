#pragma once

#include "framework/dsp/CompressorGainComputer.h"

#include <memory>

namespace ap::dsp
{

/** The side-chain path of the compressor: gain, filter, monitor, detection, stereo link and
    the gain computer. */
class CompressorSidechain : public juce::VDQProcessorBase
{
public:
    CompressorSidechain();
    ~CompressorSidechain() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;

    /** Turns the side-chain signal (changed in place) into the gains. */
    void processSidechain (juce::AudioBuffer<float>& sidechain, juce::AudioBuffer<float>& gains,
                           int channels, int numSamples) noexcept;

    /** Linear side-chain gain, ramped over 10 ms once prepared. */
    void setSidechainGain (float linearGain) noexcept;

    /** RMS detection with this window; 0 or less detects peaks. */
    void setRmsTime (float ms) noexcept;

    /** A filter in the side chain (owned; prepared with the side chain). Not while processing. */
    void setFilter (std::unique_ptr<juce::VDQProcessorBase> newFilter);

    // clang-format off
    /** The side-chain signal after gain and filter, of the last block: channels and length. */
    const juce::AudioBuffer<float>& getMonitor() const noexcept  { return monitor; }
    int getMonitorChannels() const noexcept                      { return monitorChannels; }
    int getMonitorSamples() const noexcept                       { return monitorSamples; }

    CompressorGainComputer& getGainComputer() noexcept             { return gainComputer; }
    const CompressorGainComputer& getGainComputer() const noexcept { return gainComputer; }
    // clang-format on

private:
    juce::LinearSmoothedValue<float> sidechainGain { 1.0f };
    std::unique_ptr<juce::VDQProcessorBase> filter;
    juce::AudioBuffer<float> monitor;
    int monitorChannels = 0, monitorSamples = 0;
    float rmsTime = 0.0f, rmsCoefficient = 0.0f, rmsState = 0.0f;
    CompressorGainComputer gainComputer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorSidechain)
};

} // namespace ap::dsp
