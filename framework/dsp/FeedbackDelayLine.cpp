/*
 * Builds and resizes the buffer that the header's process() runs around as a ring, and keeps the
 * delay and write position inside it.
 */
#include "FeedbackDelayLine.h"

#include <algorithm>
#include <cmath>

namespace juce
{

// A requested length below 1 still gives one sample, so the buffer is never empty and getLength()
// - 1 is never negative.
FeedbackDelayLine::FeedbackDelayLine (int length)
    : buffer ((size_t) std::max (1, length), 0.0f)
{
    // Holds the default delay of 70 to the buffer, so a length of 10 gives a delay of 10.
    setDelaySamples (delay);
}

void FeedbackDelayLine::setLength (int newLength)
{
    const auto length = (size_t) std::max (1, newLength);

    if (length == buffer.size())
        return;

    buffer.assign (length, 0.0f);
    // Releases the old capacity when the line shrinks.
    buffer.shrink_to_fit();
    // The old position may lie past the new end, so writing starts again from the front.
    writeIndex = 0;
    lastOutput = 0.0;
    setDelaySamples (delay);
}

void FeedbackDelayLine::setDelaySamples (int newDelay) noexcept
{
    delay = std::clamp (newDelay, 0, getLength());
}

void FeedbackDelayLine::setDelayMs (double milliseconds) noexcept
{
    // 10 ms at 44100 Hz gives floor (441.0) = 441 samples.
    const auto samples = std::floor ((double) sampleRate * milliseconds / 1000.0);
    // A NaN or infinite time gives a delay of 0, a pass-through; clamping in double first keeps
    // the cast to int in range.
    setDelaySamples (std::isfinite (samples) ? (int) std::clamp (samples, 0.0, (double) getLength()) : 0);
}

void FeedbackDelayLine::setWriteIndex (int newWriteIndex) noexcept
{
    writeIndex = std::clamp (newWriteIndex, 0, getLength() - 1);
}

void FeedbackDelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    lastOutput = 0.0;
}

} // namespace juce
