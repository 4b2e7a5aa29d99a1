#pragma once

#include "RbjBiquad.h"

namespace juce
{

/**
    A one-pole low-pass in double: y = (1 - c) y' + c x with c = 1 - exp (-2 pi f / rate).
    Used as a smoother (the stereoizer's output fade) and as a gentle tone filter. Denormal
    input and output are flushed to 0.
*/
class OnePoleSmoother
{
public:
    explicit OnePoleSmoother (int sampleRate = 44100, double cutoff = 1000.0) noexcept;

    /** Keeps the cutoff and recomputes the coefficient for the new rate. */
    void setSampleRate (int newSampleRate) noexcept;
    void setCutoff (double frequency) noexcept;

    double process (double x) noexcept
    {
        state = RbjBiquad::flushDenormal (oneMinusC * state + c * RbjBiquad::flushDenormal (x));
        return state;
    }

    void reset (double value = 0.0) noexcept { state = value; }

    // clang-format off
    int getSampleRate() const noexcept      { return sampleRate; }
    double getCutoff() const noexcept       { return cutoff; }
    double getCoefficient() const noexcept  { return c; }
    double getState() const noexcept        { return state; }
    // clang-format on

private:
    int sampleRate;
    double cutoff;
    double c = 0.0, oneMinusC = 1.0;
    double state = 0.0;
};

} // namespace juce
