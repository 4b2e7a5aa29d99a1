/*
 * Runs a dynamic bell or shelf one sample at a time. The detector input is either the own signal
 * or an attached side chain, and it is band-filtered. The band's level in dB above the threshold
 * drives an attack, hold and two-stage release follower. That envelope, capped by the range and
 * offset by the static gain, sets the main filter's gain. Detector filters use smoothed frequency
 * and Q while the main filter uses the raw values, and coefficients are reassigned in place.
 * prepare() sets envelope rates, smoothers and designs, so it runs before processing.
 */
#include "DynamicEQProcessor.h"

#include "framework/dsp/VDQFilterDesign.h"

#include <cmath>

namespace VDQ
{

namespace
{
// Added before logs and used as the envelope floor, so log10 never sees zero.
constexpr float tiny = 1.0e-25f;
constexpr float floorDecibels = -100.0f;

// 20 log10 with the -100 dB floor used for every level comparison.
float toDecibels (float value) noexcept
{
    // Example: 0.001 gives -60 dB; 0 or below gives the -100 dB floor.
    return value > 0.0f ? std::max (floorDecibels, 20.0f * std::log10 (value)) : floorDecibels;
}
} // namespace

// Both channel filters share one coefficient object, so one assignment redesigns both; they start
// as pass-through.
DynamicEQProcessor::FilterPair::FilterPair()
    : coefficients (FilterDesign::makePassThrough()),
      filters { Filter (coefficients), Filter (coefficients) }
{
}

DynamicEQProcessor::DynamicEQProcessor() = default;

void DynamicEQProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);

    for (auto& envelope : envelopes)
        envelope.setSampleRate (spec.sampleRate);

    for (auto* smoother : { &frequencySmoother, &qSmoother })
    {
        smoother->reset (spec.sampleRate, 0.05f);
        // Jumps both smoothers to their targets, so preparing starts without a 50 ms glide.
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    }

    // Marks the cached main design stale so updateMainFilter designs for the new rate.
    mainDesignType = -1;
    updateSidechainFilters();
    updateMainFilter();
}

void DynamicEQProcessor::reset()
{
    juce::VDQProcessorBase::reset();

    // Envelopes restart at tiny, matching the floor added to every over value.
    envelopeState.fill (tiny);

    for (auto& envelope : envelopes)
    {
        envelope.holdCounter = 0;
        envelope.secondReleaseInUse = false;
    }

    for (auto* pair : { &main, &detectorShelf, &detectorHighPass, &detectorLowPass })
        pair->reset();
}

void DynamicEQProcessor::setFrequency (float hz) noexcept
{
    frequency = hz;
    // The main filter uses hz at once; only the detector band glides through the smoother.
    frequencySmoother.setTargetValue (hz);
}

void DynamicEQProcessor::setQ (float newQ) noexcept
{
    q = newQ;
    qSmoother.setTargetValue (newQ);
}

// Owners hand over their settings every sample; a detector only recomputes (two exp calls
// per channel) when its time really changes.
void DynamicEQProcessor::setAttackMs (float ms)
{
    for (auto& envelope : envelopes)
        if (envelope.getAttackMs() != ms)
            envelope.setAttackMs (ms);
}

void DynamicEQProcessor::setReleaseMs (float ms)
{
    for (auto& envelope : envelopes)
        if (envelope.release.getTimeMs() != ms)
            envelope.setReleaseMs (ms);
}

void DynamicEQProcessor::setSidechain (const float* const* channels, int channelCount, int sourceMode) noexcept
{
    sidechain = channels;
    // Detaching with nullptr forces the count to 0.
    numSidechainChannels = channels != nullptr ? channelCount : 0;
    sidechainSourceMode = sourceMode;
}

std::array<float, 6> DynamicEQProcessor::designShelfOrBell (float hz, float quality, float gain) const noexcept
{
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto f = FilterDesign::clampFrequency (hz, sampleRate);
    const auto g = FilterDesign::designerGain (gain);

    // clang-format off
    switch (type)
    {
        case lowShelf:  return Design::makeLowShelf (sampleRate, f, quality, g);
        case highShelf: return Design::makeHighShelf (sampleRate, f, quality, g);
        default:        return Design::makePeakFilter (sampleRate, f, quality, g);
    }
    // clang-format on
}

void DynamicEQProcessor::updateSidechainFilters() noexcept
{
    const auto bf = frequencySmoother.getNextValue();
    const auto qd = qSmoother.getNextValue();

    if (sidechainShelfMode)
    {
        // 10^-2.5 is -50 dB as an amplitude; processDynamicSample subtracts the input from this
        // filter's output to get the removed band.
        FilterDesign::assign (*detectorShelf.coefficients, designShelfOrBell (bf, qd, std::pow (10.0f, -2.5f)));
        return;
    }

    // The band edges of a bell of this Q around bf.
    const auto w = std::sqrt (1.0f + 1.0f / (4.0f * qd * qd)) + 1.0f / (2.0f * qd);
    const auto lower = FilterDesign::clampFrequency (bf / w, sampleRate);
    const auto upper = FilterDesign::clampFrequency (bf * w, sampleRate);

    FilterDesign::assign (*detectorHighPass.coefficients, FilterDesign::butterworthHighPass (lower, sampleRate));
    FilterDesign::assign (*detectorLowPass.coefficients, FilterDesign::butterworthLowPass (upper, sampleRate));
}

void DynamicEQProcessor::updateMainFilter() noexcept
{
    // Exact comparison: any change in type, frequency, Q or gain leads to a redesign.
    if (mainDesignType == type && mainDesign == std::array<float, 3> { frequency, q, linearGain })
        return;

    FilterDesign::assign (*main.coefficients, designShelfOrBell (frequency, q, linearGain));
    mainDesignType = type;
    mainDesign = { frequency, q, linearGain };
}

float DynamicEQProcessor::followEnvelope (float over, int channel) noexcept
{
    auto& s = envelopeState[(size_t) channel];
    auto& envelope = envelopes[(size_t) channel];

    if (over > s)
    {
        // A rise pulls the state toward over through the attack coefficient, or jumps to it when
        // attack is inactive, and reloads the hold.
        s = envelope.attack.isActive() ? (s - over) * envelope.attack.getCoefficient() + over : over;
        envelope.holdCounter = envelope.holdLength;
        return s;
    }

    // While over stays below the state, the hold keeps the state frozen for holdLength samples.
    if (envelope.holdCounter > 0)
    {
        --envelope.holdCounter;
        return s;
    }

    const auto mo = toDecibels (over);
    const auto ms = toDecibels (s);

    // The second release runs unless the ratio of the two dB values, in percent, is below 0.2;
    // example: over 0.5 (-6 dB) against state 2 (+6 dB) gives -100, so the first release is used.
    if (envelope.secondRelease.isActive() && ! (0.2 > (double) mo * 100.0 / (double) ms))
    {
        s = (s - over) * envelope.secondRelease.getCoefficient() + over;
        envelope.secondReleaseInUse = true;
    }
    else
    {
        s = envelope.release.isActive() ? (s - over) * envelope.release.getCoefficient() + over : over;
        envelope.secondReleaseInUse = false;
    }

    return s;
}

float DynamicEQProcessor::processDynamicSample (float x, int sampleIndex, int channel) noexcept
{
    jassert (channel == 0 || channel == 1);

    // Each call advances both smoothers a step, so with two channels they advance twice per sample
    // frame.
    if (frequencySmoother.isSmoothing() || qSmoother.isSmoothing() || dirty)
    {
        updateSidechainFilters();
        dirty = false;
    }

    auto a = x;

    if (externalSidechain && sidechain != nullptr)
    {
        // Mode 1 feeds side-chain channel 0 to both channels, mode 2 the matching channel if it
        // exists; otherwise the own input stays.
        if (sidechainSourceMode == firstSidechainChannel && numSidechainChannels > 0)
            a = sidechain[0][sampleIndex];
        else if (sidechainSourceMode == sameSidechainChannel && channel < numSidechainChannels)
            a = sidechain[channel][sampleIndex];
    }

    // What the -50 dB bell removes from the detector input is the band itself.
    const auto c = sidechainShelfMode
                       ? detectorShelf.filters[(size_t) channel].processSample (a) - a
                       : detectorLowPass.filters[(size_t) channel].processSample (
                           detectorHighPass.filters[(size_t) channel].processSample (a));

    const auto level = std::max (floorDecibels, 20.0f * std::log10 (std::abs (c) + tiny));
    // Example: level -10 dB with threshold -20 dB gives over of 10.
    const auto over = std::max (0.0f, level - threshold) + tiny;
    const auto s = followEnvelope (over, channel);

    auto r = range;
    const auto m = s - tiny;
    // The range is capped by the envelope: range -12 with state 5 cuts 5 dB, with state 20 cuts 12
    // dB.
    r = r >= 0.0f ? std::min (r, m) : std::max (r, -m);
    r += staticGain;
    // Example: r of -6 gives about 0.501; at or below -100 dB the gain is 0.
    linearGain = r > floorDecibels ? std::pow (10.0f, r * 0.05f) : 0.0f;

    updateMainFilter();

    // Listen outputs the detector band instead of the equalised signal.
    return listen ? c : main.filters[(size_t) channel].processSample (x);
}

void DynamicEQProcessor::process (float**, float** output, int numSamples, int, int numOutputChannels)
{
    const auto channels = std::min (numOutputChannels, 2);

    // Sample-major order keeps both channels on the same sample index; output is processed in
    // place, for at most two channels.
    for (int i = 0; i < numSamples; ++i)
        for (int j = 0; j < channels; ++j)
            output[j][i] = processDynamicSample (output[j][i], i, j);
}

} // namespace VDQ
