#include "ScopeRing.h"

namespace halvorand
{

ScopeRing::ScopeRing() = default;

ScopeRing::~ScopeRing() = default;

void ScopeRing::prepare (int samplesPerChannel)
{
    const auto newLength = juce::jmax (0, samplesPerChannel);
    auto newSamples = std::make_unique<std::atomic<float>[]> ((size_t) (numChannels * newLength));

    for (int i = 0; i < numChannels * newLength; ++i)
        newSamples[(size_t) i].store (0.0f, std::memory_order_relaxed);

    const juce::ScopedLock lock (resizeLock);
    samples = std::move (newSamples);
    length = newLength;
    silentSamples = newLength;
}

void ScopeRing::push (const float* const* data, int numSamples, int numDataChannels) noexcept
{
    if (numSamples <= 0 || length <= 0 || numDataChannels <= 0)
        return;

    const auto* left = data[0];
    const auto* right = numDataChannels == 2 ? data[1] : data[0];
    const auto silent = juce::FloatVectorOperations::findMinAndMax (left, numSamples) == juce::Range<float>()
                        && juce::FloatVectorOperations::findMinAndMax (right, numSamples) == juce::Range<float>();

    // Silence written over a ring that holds only silence only moves the write position.
    if (silent && silentSamples >= length)
    {
        writePosition = (int) (((juce::int64) writePosition + numSamples) % length);
        return;
    }

    auto* leftRing = samples.get();
    auto* rightRing = samples.get() + length;

    for (int i = 0; i < numSamples; ++i)
    {
        if (++writePosition >= length)
            writePosition = 0;

        leftRing[writePosition].store (left[i], std::memory_order_relaxed);
        rightRing[writePosition].store (right[i], std::memory_order_relaxed);
    }

    silentSamples = silent ? silentSamples + numSamples : 0;
}

void ScopeRing::clear() noexcept
{
    for (int i = 0; i < numChannels * length; ++i)
        samples[(size_t) i].store (0.0f, std::memory_order_relaxed);

    silentSamples = length;
}

void ScopeRing::copyTo (juce::AudioBuffer<float>& destination) const
{
    const juce::ScopedLock lock (resizeLock);

    destination.setSize (numChannels, length, false, false, true);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* source = samples.get() + channel * length;
        auto* target = destination.getWritePointer (channel);

        for (int i = 0; i < length; ++i)
            target[i] = source[i].load (std::memory_order_relaxed);
    }
}

} // namespace halvorand
