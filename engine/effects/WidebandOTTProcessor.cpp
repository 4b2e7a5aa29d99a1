#include "WidebandOTTProcessor.h"

#include "framework/dsp/VDQSampleGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace halvorand::dsp
{
namespace
{
constexpr float settledEnvelope = 1.0e-15f;
} // namespace

WidebandOTTProcessor::WidebandOTTProcessor()
    : amounts ((size_t) stateChannels)
{
    // The follower is usable before the first prepare, at the base's default settings.
    follower.prepare (sampleRate, stateChannels);

    setThreshold (0.0f);
    setAmount (0.0f);
    setAttack (1.0f);
    setRelease (200.0f);
}

WidebandOTTProcessor::~WidebandOTTProcessor() = default;

//==============================================================================
void WidebandOTTProcessor::PeakFollower::prepare (double rate, int channels)
{
    expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / rate;
    setAttackTime (attackTime);
    setReleaseTime (releaseTime);
    states.assign ((size_t) channels, 0.0f);
}

float WidebandOTTProcessor::PeakFollower::coefficientFor (float ms) const noexcept
{
    return ms < 1.0e-3f ? 0.0f : (float) std::exp (expFactor / ms);
}

void WidebandOTTProcessor::PeakFollower::setAttackTime (float ms) noexcept
{
    attackTime = ms;
    attackCoefficient = coefficientFor (ms);
}

void WidebandOTTProcessor::PeakFollower::setReleaseTime (float ms) noexcept
{
    releaseTime = ms;
    releaseCoefficient = coefficientFor (ms);
}

void WidebandOTTProcessor::PeakFollower::reset (float value) noexcept
{
    std::fill (states.begin(), states.end(), value);
}

//==============================================================================

void WidebandOTTProcessor::setAmount (float amount) noexcept
{
    if (std::isnan (amount))
        return;

    for (auto& smoother : amounts)
        smoother.setTargetValue (juce::jlimit (0.0f, 1.0f, amount));

    // The downward part's ratio R runs from 1 (neutral) to 0.01; read as 1/R : 1 above the
    // threshold, the slope is 1 - R: every decibel over the threshold gives away a fraction
    // 1 - R of itself. (The classic slope 1 - 1/R would turn R < 1 into an expander that
    // raises every over by up to 99 dB per dB.)
    const auto ratio = (double) amount * 0.99 + 0.01;
    auto& curve = compressor.getCurve();
    curve.ratio = (float) ratio;
    curve.slope = (float) (1.0 - ratio);
}

void WidebandOTTProcessor::setAttack (float ms) noexcept
{
    follower.setAttackTime (ms);
    compressor.setAttack (ms);
}

void WidebandOTTProcessor::setRelease (float ms) noexcept
{
    follower.setReleaseTime (ms);
    compressor.setRelease (ms);
}

void WidebandOTTProcessor::setThreshold (float decibels) noexcept
{
    if (std::isnan (decibels))
        return;

    thresholdDecibels = decibels;
    thresholdLinear = decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels * 0.05f);
    compressor.setThreshold (decibels);
}

void WidebandOTTProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);

    stateChannels = juce::jmax (2, (int) spec.numChannels);

    // New coefficients for the rate, every state 0.
    follower.prepare (spec.sampleRate, stateChannels);
    followerAtRest = true;
    compressor.prepare (spec);

    const auto target = amounts.front().getTargetValue();
    amounts.resize ((size_t) stateChannels);

    for (auto& smoother : amounts)
    {
        smoother.setCurrentAndTargetValue (target);
        smoother.reset ((int) std::floor (spec.sampleRate * (double) 0.01f));
    }
}

void WidebandOTTProcessor::reset()
{
    juce::VDQProcessorBase::reset();

    // After a reset the follower starts at full scale: the upward gain starts at unity and
    // rises as the envelope releases, instead of leaping on the first quiet samples.
    follower.reset (1.0f);
    followerAtRest = false;
    compressor.reset();
}

float WidebandOTTProcessor::upwardGain (float threshold, float envelope, float amount) noexcept
{
    if (! (threshold > envelope))
        return 1.0f;

    return liftOf (threshold / (envelope + 9.9999997e-07f), 1.0f - amount);
}

void WidebandOTTProcessor::liftSteadily (int c, const float* in, float* out, int numSamples, float amount) noexcept
{
    const auto threshold = thresholdLinear;
    const auto exponent = 1.0f - amount;

    // At the exponent 1 the lift is the base itself, a division that fits in beside the
    // follower's steps while each waits for the one before it.
    if (exponent == 1.0f)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // A NaN or infinity would stay in the follower for good: it counts as silence.
            const auto x = VDQ::isFiniteSample (in[i]) ? in[i] : 0.0f;
            out[i] = liftedSample (x, follower.processSample (c, x), threshold, exponent);
        }

        return;
    }

    // Otherwise the power would hold the follower up. The follower, serial, runs over a
    // stretch first and leaves its envelopes here, and the lifts of the stretch come after
    // it, several samples at a time.
    alignas (16) std::array<float, maximumRun> envelopes;

    for (int start = 0; start < numSamples; start += maximumRun)
    {
        const auto length = juce::jmin (maximumRun, numSamples - start);
        const auto* x = in + start;
        auto* y = out + start;

        for (int i = 0; i < length; ++i)
        {
            // A NaN or infinity would stay in the follower for good: it counts as silence.
            const auto sample = VDQ::isFiniteSample (x[i]) ? x[i] : 0.0f;
            envelopes[(size_t) i] = follower.processSample (c, sample);
            y[i] = sample;
        }

        liftRun (y, envelopes.data(), length, threshold, exponent);
    }
}

void WidebandOTTProcessor::liftRun (float* x, const float* envelopes, int numSamples, float threshold, float exponent) noexcept
{
    int i = 0;

#if JUCE_USE_SSE_INTRINSICS
    // No base is larger than the one of an envelope at 0, so all are finite unless the
    // threshold lies within a factor 1e6 of the largest float; such a threshold (above about
    // 650 dB) takes the plain loop.
    if (threshold / 9.9999997e-07f <= largestBase)
    {
        // liftedSample() in passes over the run: the bases, their powers, then the gains.
        // Lanes whose envelope is not below the threshold come out as their samples, whatever
        // their base and lift came to.
        jassert (numSamples <= maximumRun);
        alignas (16) std::array<float, maximumRun> lifts;
        const auto thresholds = _mm_set1_ps (threshold);
        const auto offset = _mm_set1_ps (9.9999997e-07f);
        const auto ones = _mm_set1_ps (1.0f);
        const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const auto lanes = numSamples & ~3;

        for (int j = 0; j < lanes; j += 4)
            _mm_store_ps (lifts.data() + j, _mm_div_ps (thresholds, _mm_add_ps (_mm_loadu_ps (envelopes + j), offset)));

        // x^1 is x itself, as in liftedSample().
        if (exponent != 1.0f)
            LiftPower::ofEach (lifts.data(), lanes, exponent);

        for (; i < lanes; i += 4)
        {
            const auto samples = _mm_loadu_ps (x + i);
            const auto lift = _mm_load_ps (lifts.data() + i);
            const auto below = _mm_cmplt_ps (_mm_loadu_ps (envelopes + i), thresholds);

            // jmax (1, t / |x|) is max (t / |x|, 1): both give 1 for a NaN.
            const auto magnitude = _mm_and_ps (samples, magnitudeBits);
            const auto over = _mm_cmpgt_ps (_mm_mul_ps (magnitude, lift), thresholds);
            const auto towardsThreshold = _mm_max_ps (_mm_div_ps (thresholds, magnitude), ones);
            const auto gain = _mm_or_ps (_mm_and_ps (over, towardsThreshold), _mm_andnot_ps (over, lift));
            const auto lifted = _mm_mul_ps (samples, gain);
            _mm_storeu_ps (x + i, _mm_or_ps (_mm_and_ps (below, lifted), _mm_andnot_ps (below, samples)));
        }
    }
#endif

    for (; i < numSamples; ++i)
        x[i] = liftedSample (x[i], envelopes[i], threshold, exponent);
}

void WidebandOTTProcessor::process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    jassert (numOutputChannels <= stateChannels);
    const auto channels = juce::jmin (numOutputChannels, stateChannels);

    if (numSamples <= 0 || channels <= 0)
        return;

    const auto steady = std::none_of (amounts.begin(), amounts.begin() + channels, [] (const auto& a) { return a.isSmoothing(); });

    // Silence through a follower at 0 leaves it at 0 and comes out as silence (whatever the
    // lift, 0 times it is 0): the compressor still sees the block.
    if (followerAtRest && steady && VDQ::allSamplesZero (input, channels, numSamples))
        passSilence (input, output, numSamples, channels);
    else
        liftUpwards (input, output, numSamples, channels, steady);

    compressor.processBlock (input, output, numSamples, juce::jmin (numInputChannels, channels), channels);
}

void WidebandOTTProcessor::passSilence (const float* const* input, float* const* output, int numSamples, int channels) noexcept
{
    for (int c = 0; c < channels; ++c)
        if (output[c] != input[c])
            juce::FloatVectorOperations::copy (output[c], input[c], numSamples);
}

void WidebandOTTProcessor::liftUpwards (const float* const* input, float* const* output, int numSamples, int channels, bool steady) noexcept
{
    followerAtRest = false;

    // Amount 1 on both channels of a pair lifts nothing: only the follower moves, its two
    // channels side by side so that their steps overlap.
    if (steady && channels == 2 && amounts[0].getTargetValue() == 1.0f && amounts[1].getTargetValue() == 1.0f)
        followPair (input, output, numSamples);
    else
        liftEachChannel (input, output, numSamples, channels, steady);

    // A follower releasing through silence would creep into the range where its steps
    // underflow. Once every channel's envelope is below a level that no longer changes the
    // upward gain (it vanishes next to the 1e-6 added to it), they start again from 0.
    const auto settled = std::all_of (follower.states.begin(), follower.states.begin() + channels, [] (float e) { return e < settledEnvelope; });

    if (settled && channels == stateChannels)
    {
        follower.reset (0.0f);
        followerAtRest = true;
    }
}

void WidebandOTTProcessor::followPair (const float* const* input, float* const* output, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // A NaN or infinity would stay in the follower for good: it counts as silence.
        const auto x0 = VDQ::isFiniteSample (input[0][i]) ? input[0][i] : 0.0f;
        const auto x1 = VDQ::isFiniteSample (input[1][i]) ? input[1][i] : 0.0f;
        follower.processSample (0, x0);
        follower.processSample (1, x1);
        output[0][i] = x0;
        output[1][i] = x1;
    }
}

void WidebandOTTProcessor::liftEachChannel (const float* const* input, float* const* output, int numSamples, int channels, bool steady) noexcept
{
    // A channel that would go exactly the way of the first (the same samples in, the same
    // follower state, both amounts standing at the same value: a mono source through a stereo
    // chain) takes the first's output and ends where it does, instead of working out the same
    // lift again. Decided before the first channel runs (in place, its output overwrites it).
    std::array<bool, 8> followsFirst {};
    const auto firstEnvelopeBefore = follower.states[0];

    for (int c = 1; c < juce::jmin (channels, (int) followsFirst.size()); ++c)
    {
        const auto& a = amounts[(size_t) c];
        followsFirst[(size_t) c] = steady && follower.states[(size_t) c] == firstEnvelopeBefore
                                   && a.getTargetValue() == amounts[0].getTargetValue() && a.getCurrentValue() == amounts[0].getCurrentValue()
                                   && std::memcmp (input[c], input[0], sizeof (float) * (size_t) numSamples) == 0;
    }

    for (int c = 0; c < channels; ++c)
    {
        const auto amount = amounts[(size_t) c].getTargetValue();

        if (c < (int) followsFirst.size() && followsFirst[(size_t) c])
            takeFirstChannel (output, c, numSamples);
        else if (steady && amount == 1.0f)
            followOnly (c, input[c], output[c], numSamples);
        else if (steady)
            liftSteadily (c, input[c], output[c], numSamples, amount);
        else
            liftWhileAmountMoves (c, input[c], output[c], numSamples);
    }
}

void WidebandOTTProcessor::takeFirstChannel (float* const* output, int c, int numSamples) noexcept
{
    if (output[c] != output[0])
        juce::FloatVectorOperations::copy (output[c], output[0], numSamples);

    follower.states[(size_t) c] = follower.states[0];
}

void WidebandOTTProcessor::followOnly (int c, const float* in, float* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // A NaN or infinity would stay in the follower for good: it counts as silence.
        const auto x = VDQ::isFiniteSample (in[i]) ? in[i] : 0.0f;
        follower.processSample (c, x);
        out[i] = x;
    }
}

void WidebandOTTProcessor::liftWhileAmountMoves (int c, const float* in, float* out, int numSamples) noexcept
{
    auto& amount = amounts[(size_t) c];
    const auto threshold = thresholdLinear;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto d = amount.getNextValue();

        // A NaN or infinity would stay in the follower for good: it counts as silence.
        const auto x = VDQ::isFiniteSample (in[i]) ? in[i] : 0.0f;
        const auto envelope = follower.processSample (c, x);

        // (An amount of 1 gives the exponent 0: a gain of exactly 1, skipped.)
        out[i] = d != 1.0f ? liftedSample (x, envelope, threshold, 1.0f - d) : x;
    }
}

} // namespace halvorand::dsp
