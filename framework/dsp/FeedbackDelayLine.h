#pragma once

#include <cstddef>
#include <vector>

namespace juce
{

/**
    A whole-sample delay with feedback, in the stereoizer's comb filters. The buffer (188200
    samples by default, enough for more than 1.9 s at 96 kHz) is made at construction or by
    setLength(), so changing the delay never allocates.
*/
class FeedbackDelayLine
{
public:
    static constexpr int defaultLength = 188200;

    explicit FeedbackDelayLine (int length = defaultLength);

    /** Gives the line room for delays up to newLength samples. Allocates (not on the audio
        thread) when the length changes, and then starts from silence with the delay held to
        the new length; the same length keeps everything. */
    void setLength (int newLength);

    /** Clamped to [0, length]. A delay of 0 passes the input straight through. */
    void setDelaySamples (int newDelay) noexcept;
    // clang-format off
    int getDelaySamples() const noexcept     { return delay; }

    /** Sets the delay from a time at the stored sample rate: floor (rate x ms / 1000). */
    void setDelayMs (double milliseconds) noexcept;

    void setSampleRate (int newSampleRate) noexcept { sampleRate = newSampleRate; }
    int getSampleRate() const noexcept       { return sampleRate; }
    // clang-format on

    void setFeedback (double newFeedback) noexcept { feedback = newFeedback; }

    double process (double x) noexcept
    {
        if (delay == 0)
            return x;

        const auto length = getLength();

        if (++writeIndex >= length)
            writeIndex = 0;

        auto readIndex = writeIndex - delay;

        if (readIndex < 0)
            readIndex += length;

        lastOutput = (double) buffer[(std::size_t) readIndex];
        buffer[(std::size_t) writeIndex] = (float) (lastOutput * feedback + x);
        return lastOutput;
    }

    /** Clears the buffer; the delay and the write position stay. */
    void clear() noexcept;

    int getLength() const noexcept { return (int) buffer.size(); }

    /** For a caller that runs the line over a block itself, with the write position held in a
        local (the stereoizer's side chain): the samples and the newest frame's position. */
    // clang-format off
    float* getSamples() noexcept             { return buffer.data(); }
    int getWriteIndex() const noexcept       { return writeIndex; }
    double getFeedback() const noexcept      { return feedback; }
    // clang-format on
    /** Held to [0, length). */
    void setWriteIndex (int newWriteIndex) noexcept;

private:
    int sampleRate = 44100;
    int delay = 70;
    double feedback = 0.0;
    double lastOutput = 0.0;
    int writeIndex = 0;
    std::vector<float> buffer;
};

} // namespace juce
