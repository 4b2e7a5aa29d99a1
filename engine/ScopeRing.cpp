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

    // Sample by sample, each sample first advances the write position (a position beyond the
    // end, left by a prepare that shrank the ring, wraps to 0). So sample i lands at
    // (first + i) mod length, and of a block longer than the ring only the last length samples
    // stay: those are written, in at most two runs, up to the end and then from the start.
    const auto first = writePosition + 1 >= length ? 0 : writePosition + 1;
    const auto skipped = juce::jmax (0, numSamples - length);
    const auto start = (int) (((juce::int64) first + skipped) % length);
    const auto count = numSamples - skipped;
    const auto toEnd = juce::jmin (count, length - start);

    const auto write = [&] (int ringIndex, int sourceIndex, int n) {
        auto* l = leftRing + ringIndex;
        auto* r = rightRing + ringIndex;
        const auto* fromLeft = left + sourceIndex;
        const auto* fromRight = right + sourceIndex;
        int i = 0;

        // Four at a time, so that the loop's own count costs less than the stores.
        for (; i + 4 <= n; i += 4)
        {
            l[i].store (fromLeft[i], std::memory_order_relaxed);
            l[i + 1].store (fromLeft[i + 1], std::memory_order_relaxed);
            l[i + 2].store (fromLeft[i + 2], std::memory_order_relaxed);
            l[i + 3].store (fromLeft[i + 3], std::memory_order_relaxed);
            r[i].store (fromRight[i], std::memory_order_relaxed);
            r[i + 1].store (fromRight[i + 1], std::memory_order_relaxed);
            r[i + 2].store (fromRight[i + 2], std::memory_order_relaxed);
            r[i + 3].store (fromRight[i + 3], std::memory_order_relaxed);
        }

        for (; i < n; ++i)
        {
            l[i].store (fromLeft[i], std::memory_order_relaxed);
            r[i].store (fromRight[i], std::memory_order_relaxed);
        }
    };

    write (start, skipped, toEnd);
    write (0, skipped + toEnd, count - toEnd);

    writePosition = count > toEnd ? count - toEnd - 1 : start + count - 1;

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
