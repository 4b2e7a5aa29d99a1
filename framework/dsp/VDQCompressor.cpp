/*
 * A stereo compressor built on VDQAttRelEnvelope. Each sample's sidechain is filtered and linked
 * as the larger absolute channel. That level is converted to dB over threshold through a hard or
 * quadratic knee and smoothed by followEnvelope using attack, hold and one of two releases. The
 * result becomes a gain scaled by a smoothed amount, then optional makeup is applied.
 * Program-dependent and adaptive modes rewrite the release time on every sample. setSampleRate
 * redesigns every filter and the smoother.
 */
#include "VDQCompressor.h"
#include "Biquad.h"

#include <algorithm>
#include <cmath>

namespace juce
{
namespace
{
constexpr float tiny = 1.0e-25f;
constexpr float floorDecibels = -100.0f;

float toDecibels (float value) noexcept
{
    // Zero, negative, and anything below -100 dB all give -100.
    return value > 0.0f ? std::max (floorDecibels, 20.0f * std::log10 (value)) : floorDecibels;
}

/** Where a level lies between -46 dB (0.005) and +6 dB (2) on a log scale, 0..1. */
float programPosition (float value) noexcept
{
    // Example: 1.0 gives (0 + 5.298) / 5.991 ≈ 0.884, and 0.2 gives ≈ 0.616.
    return (std::log (value) - std::log (0.005f)) / (std::log (2.0f) - std::log (0.005f));
}
}

//==============================================================================
void VDQCompressor::Section::design (double frequency, double sampleRate) noexcept
{
    computeLowHighPassCoefficients (c.data(), 0, frequency, sampleRate, 1.0);
}

double VDQCompressor::Section::process (double x) noexcept
{
    // Direct form I: c[0..2] multiply inputs, and c[3..4] multiply outputs and are subtracted.
    const auto y = RbjBiquad::flushDenormal (c[0] * x + c[1] * x1 + c[2] * x2 - c[3] * y1 - c[4] * y2);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

//==============================================================================
VDQCompressor::VDQCompressor()
    : programCoefficient (1.0f - std::exp (-1.0f / (programPosition (0.2f) * 44100.0f))),
      programScale (programPosition (1.0f))
{
    // programCoefficient above is fixed for 44100 Hz; setSampleRate does not recompute it.
    setSampleRate (44100.0);
}

void VDQCompressor::setSecondReleaseMs (float ms)
{
    VDQAttRelEnvelope::setSecondReleaseMs (ms);
    adaptiveReleaseMaxMs = ms;
}

void VDQCompressor::setSampleRate (double rate)
{
    VDQAttRelEnvelope::setSampleRate (rate);
    levelDetector.setSampleRate (rate);

    // Linear gain factors of about 0.251 and 3.98, that is -6 dB and +6 dB.
    const auto down = std::pow (10.0f, -0.6f);
    const auto up = std::pow (10.0f, 0.6f);

    for (int channel = 0; channel < 2; ++channel)
    {
        // Indices 0–3 hold mode 1 (200 Hz low cut, 2 kHz high boost); indices 4–7 hold mode 2
        // (both at 650 Hz), each as low shelf then high shelf per channel.
        shelves[(size_t) (channel * 2)].setCoefficients (IIRCoefficients::makeLowShelf (rate, 200.0, 1.0, down));
        shelves[(size_t) (channel * 2 + 1)].setCoefficients (IIRCoefficients::makeHighShelf (rate, 2000.0, 1.0, up));
        shelves[(size_t) (4 + channel * 2)].setCoefficients (IIRCoefficients::makeLowShelf (rate, 650.0, 1.0, down));
        shelves[(size_t) (4 + channel * 2 + 1)].setCoefficients (IIRCoefficients::makeHighShelf (rate, 650.0, 1.0, up));
    }

    amountSmoother.reset (rate, 0.05);

    // Filters designed at another rate would sit at the wrong frequencies.
    designSidechainFilters();
}

void VDQCompressor::setSidechainHighPass (float frequency)
{
    highPassFrequency = frequency;
    designSidechainFilters();
}

void VDQCompressor::setSidechainLowPass (float frequency)
{
    lowPassFrequency = frequency;
    designSidechainFilters();
}

void VDQCompressor::designSidechainFilters()
{
    const auto rate = getSampleRate();

    // A frequency of 0 or below leaves that filter undesigned, and sidechainFilter then skips it.
    if (highPassFrequency > 0.0f)
        for (auto& section : highPass)
            section.design ((double) highPassFrequency, 1.0, 1.0, RbjBiquad::highPass, rate);

    if (lowPassFrequency > 0.0f)
        for (auto& section : lowPass)
            section.design ((double) lowPassFrequency, rate);
}

void VDQCompressor::setAmount (float amount)
{
    // Example: amount 1 gives a -24 dB floor and ratio 0.01; amount 0.5 gives -12 dB and 0.505.
    floorDb = -24.0f * amount;
    setRatio (1.0f - 0.99f * amount);
}

void VDQCompressor::setMakeupGain (bool enabled, bool manual, float scale) noexcept
{
    makeupEnabled = enabled;
    manualMakeup = manual;
    makeupScale = scale;
}

void VDQCompressor::resetGain() noexcept
{
    // tiny rather than 0 keeps the logs and the peak/mean division finite.
    envelope = tiny;
    meanSquare = tiny;
}

//==============================================================================
void VDQCompressor::sidechainFilter (float& left, float& right) noexcept
{
    double l = left, r = right;

    if (highPassFrequency > 0.0f)
    {
        // Sections 0 and 1 cascade for the left channel, sections 2 and 3 for the right.
        l = highPass[1].processSample (highPass[0].processSample (l));
        r = highPass[3].processSample (highPass[2].processSample (r));
    }

    if (lowPassFrequency > 0.0f)
    {
        l = lowPass[1].process (lowPass[0].process (l));
        r = lowPass[3].process (lowPass[2].process (r));
    }

    left = (float) l;
    right = (float) r;

    if (sidechainEqMode == 1 || sidechainEqMode == 2)
    {
        auto* modeShelves = shelves.data() + (sidechainEqMode == 1 ? 0 : 4);
        left = modeShelves[1].processSingleSampleRaw (modeShelves[0].processSingleSampleRaw (left));
        right = modeShelves[3].processSingleSampleRaw (modeShelves[2].processSingleSampleRaw (right));
    }
}

float VDQCompressor::stereoLink (float left, float right) noexcept
{
    sidechainFilter (left, right);
    return std::max (std::abs (left), std::abs (right));
}

void VDQCompressor::processStereoSample (float& left, float& right) noexcept
{
    if (! bypassed)
        computeGainSample (left, right, stereoLink (left, right));
}

void VDQCompressor::processKeyedSample (float& left, float& right, float key) noexcept
{
    // The key feeds both detector channels, so detection follows only the key while the gain still
    // reaches left and right.
    if (! bypassed)
        computeGainSample (left, right, stereoLink (key, key));
}

void VDQCompressor::processMonoSample (float& sample) noexcept
{
    // The gain must reach the sample once: a second reference to it would apply it twice.
    auto copy = sample;
    processStereoSample (sample, copy);
}

void VDQCompressor::processMonoKeyedSample (float& sample, float key) noexcept
{
    auto copy = sample;
    processKeyedSample (sample, copy, key);
}

void VDQCompressor::processBlock (float* const* channels, int numSamples, int numChannels) noexcept
{
    blockGainChange = 0.0f;

    if (numChannels <= 0)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        if (numChannels >= 2)
            processStereoSample (channels[0][i], channels[1][i]);
        else
            processMonoSample (channels[0][i]);

        // Keeps the most negative reduction seen in the block, starting from 0.
        blockGainChange = std::min (blockGainChange, getGainReduction());
    }
}

//==============================================================================
float VDQCompressor::followEnvelope (float level) noexcept
{
    if (envelope < level)
    {
        // A rise also restarts the hold. With no active attack the envelope jumps straight to the
        // level.
        envelope = attack.isActive() ? (envelope - level) * attack.getCoefficient() + level : level;
        holdCounter = holdLength;
        return envelope;
    }

    if (holdCounter > 0)
    {
        --holdCounter;
        return envelope;
    }

    const auto levelDb = toDecibels (level);
    const auto envelopeDb = toDecibels (envelope);

    // Example: level 0.01 (-40 dB) against envelope 0.1 (-20 dB) gives 200, so the second release
    // is used. A ratio below 0.2 uses the first.
    if (secondRelease.isActive() && ! (0.2 > (double) levelDb * 100.0 / (double) envelopeDb))
    {
        envelope = (envelope - level) * secondRelease.getCoefficient() + level;
        secondReleaseInUse = true;
    }
    else
    {
        envelope = release.isActive() ? (envelope - level) * release.getCoefficient() + level : level;
        secondReleaseInUse = false;
    }

    return envelope;
}

void VDQCompressor::computeGainSample (float& left, float& right, float x) noexcept
{
    if (programDependentRelease)
    {
        const auto f = std::max (1.0e-6f, std::pow (std::max (std::abs (left), std::abs (right)), 2.0f));
        meanSquare = (f - meanSquare) * programCoefficient + meanSquare;
        peakSquare = std::max ((f - peakSquare) * programCoefficient + peakSquare, f);
        // The release time falls with the crest factor. A steady signal (peak ≈ mean) gives ≈ 1768
        // ms; peak at 10× the mean gives ≈ 177 ms.
        setReleaseMs (programScale * 2.0f / (peakSquare / meanSquare) * 1000.0f);
    }

    auto over = toDecibels (std::abs (x) + tiny) - threshold;
    bool below = false;

    if (kneeWidth <= 0.0f)
    {
        if (over < 0.0f)
        {
            over = 0.0f;
            below = true;
        }
    }
    else
    {
        const auto half = kneeWidth * 0.5f;

        if (over < -half)
            over = 0.0f;
        else if (over <= half)
            over = (over + half) * (over + half) / (2.0f * kneeWidth) * (1.0f - ratio);
        else
            over *= 1.0f - ratio;
    }

    // over stays above 0, and over == tiny later marks a sample below the knee.
    over += tiny;
    const auto s = followEnvelope (over);

    if (adaptiveRelease)
    {
        // 0.01 ms per sample at 44.1 kHz, scaled by rate. The release grows while over threshold
        // and shrinks otherwise, clamped to [min, second release].
        const auto change = (float) (getSampleRate() * 0.01 / 44100.0);
        const auto t = getReleaseMs() + (over != tiny ? change : -change);
        setReleaseMs (std::clamp (t, adaptiveReleaseMinMs, adaptiveReleaseMaxMs));
    }

    if (softKnee && over > s)
        over -= 24.0f - 24.0f / ((over - s) / 24.0f + 1.0f);
    else
        over = s;

    // Hard knee example: ratio 0.5, over 10 gives g = -5 dB.
    const auto slope = kneeWidth > 0.0f ? -1.0f : ratio - 1.0f;
    auto g = slope * (over - tiny);

    // -100 marks no floor.
    if (floorDb != -100.0f)
        g = std::max (g, floorDb);

    const auto amount = amountSmoother.getNextValue();
    // Example: amount 100 with g -5 gives t = -5 dB, a linear gain of about 0.562.
    const auto t = amount * g / 100.0f;
    gainChange = below ? 0.0f : t;

    const auto linear = t > -100.0f ? std::pow (10.0f, t * 0.05f) : 0.0f;
    left *= linear;
    right *= linear;
    makeupGain (left, right);
}

void VDQCompressor::makeupGain (float& left, float& right) noexcept
{
    if (! makeupEnabled)
        return;

    // getCurrentValue reads the smoother without advancing it. Example: threshold -20, ratio 0.5,
    // amount 100, scale 1 gives 5 dB, about ×1.778.
    const auto dB = manualMakeup
                        ? std::abs (threshold)
                        : amountSmoother.getCurrentValue() * ((1.0f - getRatio()) * std::abs (getThreshold()) * 0.5f) / 100.0f * makeupScale;
    const auto gain = std::pow (10.0f, dB * 0.05f);
    left *= gain;
    right *= gain;
}

} // namespace juce
