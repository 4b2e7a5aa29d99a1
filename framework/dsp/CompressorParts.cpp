/*
 * Implements the compressor's exchangeable parts: the classic curve that maps dB over the
 * threshold to dB of reduction, a gain stage that multiplies audio by per-sample gains, and two
 * one-pole followers. BasicEnvelope works in milliseconds and bakes its coefficients in when a
 * time is set. AREnvelope works in seconds and recomputes on prepare. The stereo wrappers hold one
 * follower per channel.
 */
#include "CompressorParts.h"

namespace ap::dsp
{

// The parts are blocks for their prepare and reset only: their owner calls them directly and
// never runs them through processBlock(), so they keep the small crossfade scratch of
// construction instead of one sized to the block.
ClassicGainComputerCurve::ClassicGainComputerCurve()
{
    setRunsSampleBySample (true);
}

ClassicGainComputerCurve::~ClassicGainComputerCurve() = default;

float ClassicGainComputerCurve::computeGain (int, float x) noexcept
{
    // At the threshold itself (x = 0 with no knee) the first branch holds: no change.
    if (x <= -halfKnee)
        return 0.0f;

    // The width test keeps a zero knee from dividing by zero. Example: S = 0.75, W = 6 (B = 3), x
    // = 0 gives 0.75 x 0.5 x 9 / 6 = 0.5625 dB. At x = 3 it gives 2.25, the same as S x 3, so the
    // knee meets the straight part.
    if (x <= halfKnee && kneeWidth > 0.0f)
        return slope * 0.5f * (x + halfKnee) * (x + halfKnee) / kneeWidth;

    return slope * x;
}

void ClassicGainComputerCurve::setRatio (float newRatio) noexcept
{
    ratio = newRatio;
    // Ratio 4 gives S = 0.75 and ratio 1 gives 0. Ratio 0 also gives 0, which avoids 1/0 and makes
    // changesNothing() true.
    slope = newRatio != 0.0f ? 1.0f - 1.0f / newRatio : 0.0f;
}

void ClassicGainComputerCurve::setKneeWidth (float widthDb) noexcept
{
    // Clamping keeps B non-negative, so computeGain()'s tests at -B and +B stay in order.
    kneeWidth = juce::jmax (0.0f, widthDb);
    halfKnee = kneeWidth * 0.5f;
}

//==============================================================================
CompressorVCAGainStage::CompressorVCAGainStage()
{
    setRunsSampleBySample (true);
}

CompressorVCAGainStage::~CompressorVCAGainStage() = default;

void CompressorVCAGainStage::applyGain (juce::dsp::AudioBlock<float>& block, const juce::AudioBuffer<float>& gains) noexcept
{
    const auto channels = juce::jmin ((int) block.getNumChannels(), gains.getNumChannels());
    // Both counts take the smaller side, so neither buffer is read past its end; block channels
    // without gains stay untouched.
    const auto samples = juce::jmin ((int) block.getNumSamples(), gains.getNumSamples());

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::multiply (block.getChannelPointer ((size_t) c), gains.getReadPointer (c), samples);
}

//==============================================================================
float BasicEnvelope::coefficientFor (double rate, float ms, bool alternativeForm) noexcept
{
    // Single precision, as the times are set; a negative time counts as 0 (an instant step).
    const auto samples = (float) rate * juce::jmax (0.0f, ms) / 1000.0f;

    // At 48 kHz and 10 ms, samples = 480: c = 1 - exp (-1/480) is about 0.0021, and the
    // alternative form gives about 0.0095. A time of 0 makes 1/samples infinite, so both forms
    // give c = 1.
    return alternativeForm ? 1.0f - std::pow (0.01f, 1.0f / samples)
                           : 1.0f - std::exp (-1.0f / samples);
}

BasicEnvelope::BasicEnvelope()
    : attackCoefficient (coefficientFor (sampleRate, 10.0f, false)),
      releaseCoefficient (coefficientFor (sampleRate, 100.0f, false))
{
    setRunsSampleBySample (true);
}

BasicEnvelope::~BasicEnvelope() = default;

void BasicEnvelope::reset()
{
    juce::VDQProcessorBase::reset();
    state = 0.0f;
}

void BasicEnvelope::setAttackTime (float ms) noexcept
{
    attackTime = ms;
    // Uses the rate held now; a later prepare() does not change this coefficient.
    attackCoefficient = coefficientFor (sampleRate, ms, attackForm);
}

void BasicEnvelope::setReleaseTime (float ms) noexcept
{
    releaseTime = ms;
    releaseCoefficient = coefficientFor (sampleRate, ms, releaseForm);
}

void BasicEnvelope::copySettingsFrom (const BasicEnvelope& other) noexcept
{
    attackTime = other.attackTime;
    releaseTime = other.releaseTime;
    attackForm = other.attackForm;
    releaseForm = other.releaseForm;
    attackCoefficient = other.attackCoefficient;
    // Coefficients are copied rather than recomputed, so channel envelopes added in prepare match
    // the first even before any time is set again.
    releaseCoefficient = other.releaseCoefficient;
}

//==============================================================================
AREnvelope::AREnvelope()
{
    setRunsSampleBySample (true);
    updateCoefficients();
}

AREnvelope::~AREnvelope() = default;

void AREnvelope::prepare (double newSampleRate, int newMaximumBlockSize)
{
    juce::VDQProcessorBase::prepare (newSampleRate, newMaximumBlockSize);
    // Runs after the base prepare, so the coefficients use the new rate.
    updateCoefficients();
}

void AREnvelope::setAttackTime (float seconds) noexcept
{
    attackTime = seconds;
    updateCoefficients();
}

void AREnvelope::setReleaseTime (float seconds) noexcept
{
    releaseTime = seconds;
    updateCoefficients();
}

void AREnvelope::updateCoefficients() noexcept
{
    // Seconds become milliseconds, always in the exp form.
    attackCoefficient = BasicEnvelope::coefficientFor (sampleRate, attackTime * 1000.0f, false);
    releaseCoefficient = BasicEnvelope::coefficientFor (sampleRate, releaseTime * 1000.0f, false);
}

void AREnvelope::copySettingsFrom (const AREnvelope& other) noexcept
{
    attackTime = other.attackTime;
    releaseTime = other.releaseTime;
    updateCoefficients();
}

//==============================================================================
StereoAREnvelope::StereoAREnvelope() = default;

StereoAREnvelope::~StereoAREnvelope() = default;

StereoBasicEnvelope::StereoBasicEnvelope() = default;

StereoBasicEnvelope::~StereoBasicEnvelope() = default;

void StereoBasicEnvelope::setAttack (float ms) noexcept
{
    // Only the envelopes that exist now are set; ones added by a later prepare copy the first's
    // settings.
    for (int i = 0; i < getNumChannelEnvelopes(); ++i)
        getChannelEnvelope (i).setAttackTime (ms);
}

void StereoBasicEnvelope::setRelease (float ms) noexcept
{
    for (int i = 0; i < getNumChannelEnvelopes(); ++i)
        getChannelEnvelope (i).setReleaseTime (ms);
}

} // namespace ap::dsp
