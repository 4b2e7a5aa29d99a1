#include "BrazovHeatProcessor.h"

#include "framework/dsp/VDQSampleGuard.h"

#include <cmath>

namespace halvorand
{

namespace
{
/** Runs fn (offset, length) over the block in pieces of at most the given size. */
template <typename Function>
void inPieces (int numSamples, int pieceSize, Function&& fn)
{
    for (int offset = 0; offset < numSamples; offset += pieceSize)
        fn (offset, juce::jmin (pieceSize, numSamples - offset));
}
} // namespace

BrazovHeatProcessor::BrazovHeatProcessor()
{
    // The curve-3 parameters the instrument sets: thresholds 1.0 and 0.1, slopes 10^0.
    tanhCurve.positiveThreshold = 1.0f;
    tanhCurve.negativeThreshold = 0.1f;
    tanhCurve.positiveSlope = 1.0f;
    tanhCurve.negativeSlope = 1.0f;

    // Ready before the first prepare, for blocks of the base's default size.
    oversamplingBlockSize = juce::jmax (1, maximumBlockSize);

    applyPendingDrive();
}

BrazovHeatProcessor::~BrazovHeatProcessor() = default;

float BrazovHeatProcessor::gainForDrive (float drivePercent) noexcept
{
    const auto decibels = drivePercent * 10.0f / 100.0f;
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

float BrazovHeatProcessor::softClip (float x, float amount) noexcept
{
    const auto h = 0.5f * amount;
    const auto k = (h + h) / (1.0f - h);
    return (k + 1.0f) * x / (std::abs (x) * k + 1.0f);
}

float BrazovHeatProcessor::quadraticSoftClip (float d) noexcept
{
    constexpr auto third = 0.33333334f;
    constexpr auto twoThirds = 0.6666667f;

    if (d > twoThirds)
        return 0.5f;

    if (d > third)
        return 0.5f * (3.0f - (2.0f - 3.0f * d) * (2.0f - 3.0f * d)) / 3.0f;

    if (d < -twoThirds)
        return -0.5f;

    if (d < -third)
        return -0.5f * (3.0f - (3.0f * d + 2.0f) * (3.0f * d + 2.0f)) / 3.0f;

    return 2.0f * d * 0.5f;
}

float BrazovHeatProcessor::exponentialClip (float d) noexcept
{
    return d > 0.0f ? 1.0f - std::exp (-d) : std::exp (d) - 1.0f;
}

void BrazovHeatProcessor::applyPendingDrive() noexcept
{
    const auto requested = drive.load();

    if (requested == appliedDrive)
        return;

    appliedDrive = requested;

    // A value outside the parameter's range (or no number at all) is held to the range: the
    // curve's k grows without bound as the amount nears 2.
    const auto percent = std::isnan (requested) ? 0.0f : juce::jlimit (0.0f, 100.0f, requested);

    driveGain = gainForDrive (percent);
    tanhDriveGain = driveGain;
    driveAmount.setTargetValue (percent / 100.0f);
}

void BrazovHeatProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);
    tanhCurve.prepare (spec);

    oversamplingBlockSize = juce::jmax (1, (int) spec.maximumBlockSize);
    oversampler.reset();
    alignedDryOversampler.reset();
    oversamplingAtRest = true;

    applyPendingDrive();

    // 10 ms worth of steps at the base rate (the float 0.01 widened): the ramp jumps to its
    // target here.
    driveAmount.reset ((int) std::floor ((double) 0.01f * spec.sampleRate));
}

void BrazovHeatProcessor::reset()
{
    juce::VDQProcessorBase::reset();
    tanhCurve.reset();
    oversampler.reset();
    alignedDryOversampler.reset();
    oversamplingAtRest = true;
}

void BrazovHeatProcessor::oversampleAndShape (float* const* channels, int channelCount, int numSamples) noexcept
{
    using Lanes = HalfBandOversampler::Lanes;
    const auto one = Lanes::all (1.0f);
    const auto unshaped = [] (auto x) { return x; };

    if (driveAmount.isSmoothing() && mode == 0)
    {
        // Curve 0 along the ramp: softClip() with the amount of each up-sampled sample, the
        // even one's taken first.
        const auto half = Lanes::all (0.5f);

        oversampler.process (channels, channelCount, numSamples, [this, half, one] (auto x) {
            const auto even = driveAmount.getNextValue();
            const auto odd = driveAmount.getNextValue();
            const auto h = half * Lanes::evenOdd (even, odd);
            const auto k = (h + h) / (one - h);
            return (k + one) * x / (x.abs() * k + one);
        });

        return;
    }

    // The other curves do not follow the ramp (their gain follows the drive at once), but
    // the ramp still advances by one step per up-sampled sample.
    if (driveAmount.isSmoothing())
        for (int i = 0; i < 2 * numSamples; ++i)
            driveAmount.getNextValue();

    switch (mode)
    {
        case 0:
        {
            // A steady drive: curve 0 with its strength worked out once (as softClip() does
            // per sample). At k = 0 it is (0 + 1) x / (|x| 0 + 1) = x for every finite x:
            // nothing to shape.
            const auto h = 0.5f * driveAmount.getTargetValue();
            const auto k = (h + h) / (1.0f - h);

            if (k == 0.0f)
                return oversampler.process (channels, channelCount, numSamples, unshaped);

            const auto kLanes = Lanes::all (k), kPlusOne = Lanes::all (k + 1.0f);
            return oversampler.process (channels, channelCount, numSamples, [kLanes, kPlusOne, one] (auto x) {
                return kPlusOne * x / (x.abs() * kLanes + one);
            });
        }
        case 1:
            return oversampler.process (channels, channelCount, numSamples, [gain = driveGain] (auto x) {
                return x.map ([gain] (float v) { return quadraticSoftClip (gain * v); });
            });
        case 2:
            return oversampler.process (channels, channelCount, numSamples, [gain = driveGain] (auto x) {
                return x.map ([gain] (float v) { return exponentialClip (gain * v); });
            });
        case 3:
            return oversampler.process (channels, channelCount, numSamples, [this] (auto x) {
                return x.map ([this] (float v) { return tanhCurve.shape (tanhDriveGain * v); });
            });
        default:
            return oversampler.process (channels, channelCount, numSamples, unshaped);
    }
}

void BrazovHeatProcessor::process (float**, float** output, int numSamples, int, int numOutputChannels)
{
    applyPendingDrive();

    jassert (numOutputChannels <= maximumChannels);
    const auto channels = juce::jmin (numOutputChannels, maximumChannels);

    if (numSamples <= 0 || channels <= 0)
        return;

    // Silence through filters that hold nothing, with no ramp to advance, is silence.
    const auto steady = ! driveAmount.isSmoothing();
    const auto silent = steady && VDQ::allSamplesZero (output, channels, numSamples);

    if (silent && oversamplingAtRest)
        return;

    oversamplingAtRest = false;

    // A NaN or infinity would stay in the oversampling filters for good: it is silence here.
    VDQ::clearNonFiniteSamples (output, channels, numSamples);

    inPieces (numSamples, oversamplingBlockSize, [&] (int offset, int length) {
        float* piece[maximumChannels] {};

        for (int c = 0; c < channels; ++c)
            piece[c] = output[c] + offset;

        oversampleAndShape (piece, channels, length);
    });

    // Enormous finite input can still overflow inside the filters: start them again.
    if (VDQ::clearNonFiniteSamples (output, channels, numSamples))
    {
        oversampler.reset();
    }
    else if (silent && VDQ::allSamplesZero (output, channels, numSamples))
    {
        // A whole block of silence in and out: the tail has died (the filters snap what is
        // left of it to 0 after each block). Clearing them makes that exact.
        oversampler.reset();
        oversamplingAtRest = true;
    }
}

void BrazovHeatProcessor::processAlignedDry (float**, float** output, int numSamples, int, int numOutputChannels)
{
    jassert (numOutputChannels <= maximumChannels);
    const auto channels = juce::jmin (numOutputChannels, maximumChannels);

    if (numSamples <= 0 || channels <= 0)
        return;

    VDQ::clearNonFiniteSamples (output, channels, numSamples);

    inPieces (numSamples, oversamplingBlockSize, [&] (int offset, int length) {
        float* piece[maximumChannels] {};

        for (int c = 0; c < channels; ++c)
            piece[c] = output[c] + offset;

        alignedDryOversampler.process (piece, channels, length, [] (auto x) { return x; });
    });

    if (VDQ::clearNonFiniteSamples (output, channels, numSamples))
        alignedDryOversampler.reset();
}

} // namespace halvorand
