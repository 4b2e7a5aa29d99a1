#include "FeedbackDelayLine.h"

#include <algorithm>
#include <cmath>

namespace juce
{

FeedbackDelayLine::FeedbackDelayLine (int length)
    : buffer ((size_t) std::max (1, length), 0.0f)
{
    setDelaySamples (delay);
}

void FeedbackDelayLine::setDelaySamples (int newDelay) noexcept
{
    delay = std::clamp (newDelay, 0, getLength());
}

void FeedbackDelayLine::setDelayMs (double milliseconds) noexcept
{
    const auto samples = std::floor ((double) sampleRate * milliseconds / 1000.0);
    setDelaySamples (std::isfinite (samples) ? (int) std::clamp (samples, 0.0, (double) getLength()) : 0);
}

double FeedbackDelayLine::process (double x) noexcept
{
    if (delay == 0)
        return x;

    const auto length = getLength();
    writeIndex = (writeIndex + 1) % length;

    auto readIndex = writeIndex - delay;
    if (readIndex < 0)
        readIndex += length;

    lastOutput = (double) buffer[(size_t) readIndex];
    buffer[(size_t) writeIndex] = (float) (lastOutput * feedback + x);
    return lastOutput;
}

void FeedbackDelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    lastOutput = 0.0;
}

} // namespace juce
