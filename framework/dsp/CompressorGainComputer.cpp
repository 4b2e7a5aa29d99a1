#include "CompressorGainComputer.h"
#include "CompressorTimeConstants.h"
#include "Log2Exp2.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace ap::dsp
{

namespace
{
/** log2 (10) in double: 10^y is 2^(y log2 (10)). */
constexpr double log2Of10 = 3.32192809488736234787;
} // namespace

CompressorGainComputer::CompressorGainComputer()
    : thresholds (2)
{
    // Driven through computeGains(), never faded through processBlock().
    setRunsSampleBySample (true);

    setCurve (std::make_unique<ClassicGainComputerCurve>());
    setEnvelope (std::make_unique<StereoAREnvelope>());
    gainSmoothingStates.resize (2, 0.0f);
}

CompressorGainComputer::~CompressorGainComputer() = default;

juce::dsp::ProcessSpec CompressorGainComputer::currentSpec() const noexcept
{
    return { sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), (juce::uint32) juce::jmax (1, numChannels) };
}

void CompressorGainComputer::preparePart (juce::VDQProcessorBase* part)
{
    if (part != nullptr)
        part->prepare (currentSpec());
}

void CompressorGainComputer::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);

    // One threshold per channel, all with the same target.
    const auto channels = juce::jmax<size_t> (2, (size_t) spec.numChannels);
    const auto target = thresholds.front().getTargetValue();
    thresholds.resize (channels);

    for (auto& threshold : thresholds)
    {
        threshold.reset (tenMillisecondSteps (sampleRate));
        threshold.setCurrentAndTargetValue (target);
    }

    preparePart (curveBlock);
    preparePart (envelopeBlock);
    preparePart (extraStageBlock);

    gainSmoothingStates.assign (channels, 0.0f);
    gainSmoothingCoefficient = tenPercentCoefficient (gainSmoothingTime, sampleRate);
}

void CompressorGainComputer::reset()
{
    juce::VDQProcessorBase::reset();

    for (auto* part : { curveBlock, envelopeBlock, extraStageBlock })
        if (part != nullptr)
            part->reset();

    std::fill (gainSmoothingStates.begin(), gainSmoothingStates.end(), 0.0f);
}

void CompressorGainComputer::setThreshold (float decibels) noexcept
{
    if (! std::isfinite (decibels))
        return;

    for (auto& threshold : thresholds)
        threshold.setTargetValue (decibels);
}

float CompressorGainComputer::getCurrentThreshold (int channel) const noexcept
{
    return thresholds[(size_t) juce::jlimit (0, (int) thresholds.size() - 1, channel)].getCurrentValue();
}

void CompressorGainComputer::setGainSmoothingTime (float ms) noexcept
{
    gainSmoothingTime = ms > 0.0f ? ms : 0.0f;
    gainSmoothingCoefficient = tenPercentCoefficient (gainSmoothingTime, sampleRate);
}

void CompressorGainComputer::setCurve (std::unique_ptr<GainComputerCurve> newCurve)
{
    curve = std::move (newCurve);
    curveBlock = dynamic_cast<juce::VDQProcessorBase*> (curve.get());
    const auto* added = curve.get();
    classicCurve = added != nullptr && typeid (*added) == typeid (ClassicGainComputerCurve) ? static_cast<ClassicGainComputerCurve*> (curve.get()) : nullptr;
    preparePart (curveBlock);
}

void CompressorGainComputer::setEnvelope (std::unique_ptr<EnvelopeBase> newEnvelope)
{
    envelope = std::move (newEnvelope);
    envelopeBlock = dynamic_cast<juce::VDQProcessorBase*> (envelope.get());
    const auto* added = envelope.get();
    basicEnvelope = added != nullptr && typeid (*added) == typeid (StereoBasicEnvelope) ? static_cast<StereoBasicEnvelope*> (envelope.get()) : nullptr;
    arEnvelope = added != nullptr && typeid (*added) == typeid (StereoAREnvelope) ? static_cast<StereoAREnvelope*> (envelope.get()) : nullptr;
    preparePart (envelopeBlock);
}

void CompressorGainComputer::setExtraStage (std::unique_ptr<GainComputerStage> newStage)
{
    extraStage = std::move (newStage);
    extraStageBlock = dynamic_cast<juce::VDQProcessorBase*> (extraStage.get());
    preparePart (extraStageBlock);
}

bool CompressorGainComputer::channelFollowsFirst (const juce::AudioBuffer<float>& detector, int channel, int numSamples) const noexcept
{
    if (curve == nullptr || ! curve->treatsChannelsAlike() || extraStage != nullptr)
        return false;

    const auto& first = thresholds.front();
    const auto& threshold = thresholds[(size_t) channel];

    if (first.isSmoothing() || threshold.isSmoothing() || first.getCurrentValue() != threshold.getCurrentValue())
        return false;

    if (gainSmoothingTime > 0.0f && gainSmoothingStates[(size_t) channel] != gainSmoothingStates[0])
        return false;

    if (envelope != nullptr && ! envelope->channelsAgree (0, channel))
        return false;

    return std::memcmp (detector.getReadPointer (0), detector.getReadPointer (channel), sizeof (float) * (size_t) numSamples) == 0;
}

bool CompressorGainComputer::givesUnityGains (int channels) const noexcept
{
    if (curve == nullptr || ! curve->changesNothing() || extraStage != nullptr)
        return false;

    if (envelope != nullptr && ! envelope->isAtRest())
        return false;

    for (int c = 0; c < channels; ++c)
        if (thresholds[(size_t) c].isSmoothing() || (gainSmoothingTime > 0.0f && gainSmoothingStates[(size_t) c] != 0.0f))
            return false;

    return true;
}

float CompressorGainComputer::levelDecibels (float x) noexcept
{
    if (! (x > 0.0f))
        return -100.0f;

    return juce::jmax (-100.0f, 20.0f * std::log10 (x));
}

float CompressorGainComputer::levelSurelyAtOrBelow (double decibels) noexcept
{
    // 0 dB is full scale exactly: log10f (1) is +0, and below 1 it cannot come out positive
    // (an error of a few ulps never turns the sign of a normal result).
    if (decibels == 0.0)
        return 1.0f;

    // (A NaN, which no level compares at or below.)
    if (! (decibels > -99.0))
        return std::numeric_limits<float>::quiet_NaN();

    // Otherwise 1e-4 below the level (0.00087 dB): more than log10f's few ulps, the rounding of
    // 20 x and the float conversion here can add together, even at 770 dB.
    return (float) (std::pow (10.0, decibels / 20.0) * (1.0 - 1.0e-4));
}

float CompressorGainComputer::gainFromReduction (float reductionDb) noexcept
{
    // No change is the common case (below the threshold): 10^0 without the pow.
    if (reductionDb == 0.0f)
        return 1.0f;

    const auto decibels = -reductionDb;

    if (! (decibels > -100.0f))
        return 0.0f;

    return VDQ::Log2Exp2::exp2Of ((double) (juce::jmin (decibels, 100.0f) * 0.05f) * log2Of10);
}

void CompressorGainComputer::gainsFromReductions (float* values, int numValues) noexcept
{
    int i = 0;

#if JUCE_USE_SSE_INTRINSICS
    const auto signBit = _mm_set1_ps (-0.0f);
    const auto bottom = _mm_set1_ps (-100.0f), top = _mm_set1_ps (100.0f), twentieth = _mm_set1_ps (0.05f);
    const auto log2Of10s = _mm_set1_pd (log2Of10);

    for (; i + 4 <= numValues; i += 4)
    {
        const auto decibels = _mm_xor_ps (_mm_loadu_ps (values + i), signBit);

        // jmin (decibels, 100) x 0.05 where the decibels lie above -100. The lanes at or below it
        // (or NaN: _mm_max_ps() gives its second operand then) take -100 into the power, whose
        // result they throw away for 0. A reduction of 0 needs no lane of its own: 2^(+-0)
        // comes out as exactly 1, as the plain form's early out gives it.
        const auto y = _mm_mul_ps (_mm_min_ps (_mm_max_ps (decibels, bottom), top), twentieth);
        const auto low = VDQ::Log2Exp2::exp2OfPair (_mm_mul_pd (_mm_cvtps_pd (y), log2Of10s));
        const auto high = VDQ::Log2Exp2::exp2OfPair (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (y, y)), log2Of10s));
        const auto gains = _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high));
        _mm_storeu_ps (values + i, _mm_and_ps (_mm_cmpgt_ps (decibels, bottom), gains));
    }
#endif

    for (; i < numValues; ++i)
        values[i] = gainFromReduction (values[i]);
}

void CompressorGainComputer::computeGains (const juce::AudioBuffer<float>& detector, juce::AudioBuffer<float>& gainBuffer,
                                           int numDetectorChannels, int numSamples) noexcept
{
    const auto channels = juce::jmin (numDetectorChannels, (int) thresholds.size(), gainBuffer.getNumChannels());
    jassert (channels == numDetectorChannels);
    jassert (numSamples <= gainBuffer.getNumSamples());

    lastGainsUnity = true;

    if (givesUnityGains (channels))
    {
        // Every sample would come out as a reduction of 0 dB, a gain of exactly 1, and leave
        // every state as it is: the levels need not even be measured.
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (gainBuffer.getWritePointer (c), 1.0f, numSamples);

        return;
    }

    const auto a = gainSmoothingCoefficient;

    // A channel that would go exactly the way of the first (a stereo link gives every channel
    // the same levels) takes the first's gains and ends where it does.
    std::array<bool, 8> followsFirst {};

    for (int c = 1; c < juce::jmin (channels, (int) followsFirst.size()); ++c)
        followsFirst[(size_t) c] = channelFollowsFirst (detector, c, numSamples);

    for (int c = 0; c < channels; ++c)
    {
        const auto* in = detector.getReadPointer (c);
        auto* out = gainBuffer.getWritePointer (c);
        auto& threshold = thresholds[(size_t) c];

        if (c < (int) followsFirst.size() && followsFirst[(size_t) c])
        {
            juce::FloatVectorOperations::copy (out, gainBuffer.getReadPointer (0), numSamples);
            gainSmoothingStates[(size_t) c] = gainSmoothingStates[0];

            if (envelope != nullptr)
                envelope->copyChannel (0, c);

            continue;
        }

        if (classicCurve != nullptr && extraStage == nullptr && gainSmoothingTime <= 0.0f && ! threshold.isSmoothing())
        {
            if (basicEnvelope != nullptr)
            {
                lastGainsUnity = computeStandardGains (*basicEnvelope, in, out, c, numSamples) && lastGainsUnity;
                continue;
            }

            if (arEnvelope != nullptr)
            {
                lastGainsUnity = computeStandardGains (*arEnvelope, in, out, c, numSamples) && lastGainsUnity;
                continue;
            }
        }

        lastGainsUnity = false;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto over = levelDecibels (in[i]) - threshold.getNextValue();
            auto g = curve != nullptr ? curve->computeGain (c, over) : over;

            if (gainSmoothingTime > 0.0f)
            {
                auto& state = gainSmoothingStates[(size_t) c];
                state = g * g * (1.0f - a) + a * state;

                if (! std::isfinite (state))
                    state = 0.0f;

                g = std::sqrt (state);
            }

            if (envelope != nullptr)
            {
                envelope->setChannelState (c, over);
                g = envelope->processSample (c, g);
            }

            if (extraStage != nullptr)
                g = extraStage->process (c, g, over);

            out[i] = gainFromReduction (g);
        }
    }
}

template <typename ChannelEnvelope>
bool CompressorGainComputer::computeStandardGains (MultiChannelEnvelope<ChannelEnvelope>& channelEnvelopes, const float* in, float* out,
                                                   int c, int numSamples) noexcept
{
    if (numSamples <= 0)
        return true;

    // A threshold that stands still gives its target on every sample.
    const auto threshold = thresholds[(size_t) c].getTargetValue();
    auto& classic = *classicCurve;

    // At or below this level the level over the threshold is sure to lie at or below the
    // curve's lower knee edge, where it gives exactly 0: no log10f needed.
    const auto quiet = levelSurelyAtOrBelow ((double) threshold - (double) classic.halfKnee);

    // The envelope owns the level over the threshold of the last sample.
    channelEnvelopes.setChannelState (c, levelDecibels (in[numSamples - 1]) - threshold);
    auto& follower = channelEnvelopes.getChannelEnvelope (c);

    // From a state of 0, a gain change of 0 leaves the envelope at +0 (the steps are (0 - s) c
    // with s = +-0): a block whose loudest level is quiet gives gains of exactly 1. (A NaN,
    // which the maximum may pass over, reads as -100 dB, quiet as well.)
    if (follower.getState() == 0.0f && juce::FloatVectorOperations::findMaximum (in, numSamples) <= quiet)
    {
        follower.setState (0.0f);
        juce::FloatVectorOperations::fill (out, 1.0f, numSamples);
        return true;
    }

    // First the curve, sample by sample (the calls of log10f do not wait on each other),
    // keeping where the first change comes.
    auto firstChange = numSamples;

    for (int i = 0; i < numSamples; ++i)
    {
        auto g = 0.0f;

        if (! (in[i] <= quiet))
            g = classic.ClassicGainComputerCurve::computeGain (c, levelDecibels (in[i]) - threshold);

        out[i] = g;

        if (g != 0.0f && firstChange == numSamples)
            firstChange = i;
    }

    // Then the envelope, from the first change when it starts at 0.
    auto start = 0;

    if (follower.getState() == 0.0f)
    {
        start = firstChange;

        if (start > 0)
            follower.setState (0.0f);
    }

    if (start == numSamples)
    {
        juce::FloatVectorOperations::fill (out, 1.0f, numSamples);
        return true;
    }

    for (int i = start; i < numSamples; ++i)
        out[i] = follower.next (out[i]);

    // Last the gains, several at a time.
    gainsFromReductions (out, numSamples);

    return false;
}

} // namespace ap::dsp
