#include "BrazovHeatProcessor.h"

#include "framework/dsp/VDQSampleGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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
    oversampling.initProcessing ((size_t) oversamplingBlockSize);
    alignedDryOversampling.initProcessing ((size_t) oversamplingBlockSize);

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
    oversampling.initProcessing ((size_t) oversamplingBlockSize);
    alignedDryOversampling.initProcessing ((size_t) oversamplingBlockSize);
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
    oversampling.reset();
    alignedDryOversampling.reset();
    oversamplingAtRest = true;
}

float BrazovHeatProcessor::shapeSample (float x, float amount) const noexcept
{
    // clang-format off
    switch (mode)
    {
        case 0:  return softClip (x, amount);
        case 1:  return quadraticSoftClip (driveGain * x);
        case 2:  return exponentialClip (driveGain * x);
        case 3:  return tanhCurve.shape (tanhDriveGain * x);
        default: return x;
    }
    // clang-format on
}

template <typename Curve>
void BrazovHeatProcessor::shapeChannels (juce::dsp::AudioBlock<float>& upsampled, Curve&& curve) noexcept
{
    // A channel that holds the same samples as the first (a mono source through the stereo
    // chain) takes the first's shaped samples instead of going through the curve again.
    // Decided before the first is shaped in place.
    const auto numChannels = juce::jmin (upsampled.getNumChannels(), (size_t) maximumChannels);
    const auto numSamples = upsampled.getNumSamples();
    std::array<bool, maximumChannels> likeFirst {};

    for (size_t c = 1; c < numChannels; ++c)
        likeFirst[c] = std::memcmp (upsampled.getChannelPointer (c), upsampled.getChannelPointer (0), sizeof (float) * numSamples) == 0;

    for (size_t c = 0; c < upsampled.getNumChannels(); ++c)
    {
        auto* data = upsampled.getChannelPointer (c);

        if (c < numChannels && likeFirst[c])
        {
            std::copy_n (upsampled.getChannelPointer (0), numSamples, data);
            continue;
        }

        for (size_t i = 0; i < numSamples; ++i)
            data[i] = curve (data[i]);
    }
}

void BrazovHeatProcessor::shape (juce::dsp::AudioBlock<float>& upsampled) noexcept
{
    const auto channels = (int) upsampled.getNumChannels();
    const auto samples = (int) upsampled.getNumSamples();

    if (! driveAmount.isSmoothing())
    {
        // A steady drive: one curve for the whole block, channel by channel.
        const auto amount = driveAmount.getTargetValue();

        if (mode == 0)
        {
            // Curve 0 with its strength worked out once (as softClip() does per sample). At
            // k = 0 it is (0 + 1) x / (|x| 0 + 1) = x for every finite x: nothing to do.
            const auto h = 0.5f * amount;
            const auto k = (h + h) / (1.0f - h);

            if (k != 0.0f)
                shapeChannels (upsampled, [k] (float x) { return (k + 1.0f) * x / (std::abs (x) * k + 1.0f); });

            return;
        }

        shapeChannels (upsampled, [this, amount] (float x) { return shapeSample (x, amount); });
        return;
    }

    for (int i = 0; i < samples; ++i)
    {
        const auto amount = driveAmount.getNextValue();

        for (int c = 0; c < channels; ++c)
        {
            auto* data = upsampled.getChannelPointer ((size_t) c);
            data[i] = shapeSample (data[i], amount);
        }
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
        juce::dsp::AudioBlock<float> block (output, (size_t) channels, (size_t) offset, (size_t) length);
        auto upsampled = oversampling.processSamplesUp (block);
        shape (upsampled);
        oversampling.processSamplesDown (block);
    });

    // Enormous finite input can still overflow inside the filters: start them again.
    if (VDQ::clearNonFiniteSamples (output, channels, numSamples))
    {
        oversampling.reset();
    }
    else if (silent && VDQ::allSamplesZero (output, channels, numSamples))
    {
        // A whole block of silence in and out: the tail has died (the filters snap what is
        // left of it to 0 after each block). Clearing them makes that exact.
        oversampling.reset();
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
        juce::dsp::AudioBlock<float> block (output, (size_t) channels, (size_t) offset, (size_t) length);
        alignedDryOversampling.processSamplesUp (block);
        alignedDryOversampling.processSamplesDown (block);
    });

    if (VDQ::clearNonFiniteSamples (output, channels, numSamples))
        alignedDryOversampling.reset();
}

} // namespace halvorand
