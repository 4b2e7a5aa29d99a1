#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace halvorand
{

/**
    The two-channel ring that the stereo scope draws: the audio thread writes it, the editor
    copies it.

    The samples are relaxed atomics, so a copy taken while the audio thread writes is free of
    data races (it may hold values of two blocks, which the scope does not mind), and the audio
    thread never waits. Only prepare() and copyTo() take the lock: a copy never sees the ring
    while it is resized. push() and clear() are never called during prepare() (a host does not
    process while it prepares).
*/
class ScopeRing
{
public:
    static constexpr int numChannels = 2;

    ScopeRing();
    ~ScopeRing();

    /** Sizes the ring to the given number of samples per channel and clears it. The write
        position is kept (it wraps on the next sample when it lies beyond the new end). */
    void prepare (int samplesPerChannel);

    /** Audio thread. Writes the block as if sample by sample: a mono block feeds both channels.
        Each sample first advances the write position, so the first after construction lands at
        1. (It writes in at most two runs, up to the end of the ring and then from its start.) */
    void push (const float* const* data, int numSamples, int numDataChannels) noexcept;

    /** Audio thread. */
    void clear() noexcept;

    /** Any thread but the audio thread: the whole ring as it is, resized to fit. */
    void copyTo (juce::AudioBuffer<float>& destination) const;

    // clang-format off
    int getNumSamples() const noexcept    { return length; }
    int getWritePosition() const noexcept { return writePosition; }   // audio thread: where the last sample went
    // clang-format on

private:
    mutable juce::CriticalSection resizeLock;
    std::unique_ptr<std::atomic<float>[]> samples; // channel after channel
    int length = 0;
    int writePosition = 0;
    int silentSamples = 0; // how many of the samples written last were silent (both channels)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopeRing)
};

} // namespace halvorand
