#pragma once

// The time constants that the compressor's parts share. Only their sources include this.

#include <juce_core/juce_core.h>

#include <cmath>

namespace ap::dsp
{

/** Steps of the compressor's 10 ms ramps: the float 0.01 widened, as every ramp of the
    framework (440 at 44.1 kHz, 479 at 48 kHz). */
inline int tenMillisecondSteps (double rate) noexcept
{
    return (int) std::floor (rate * (double) 0.01f);
}

/** exp (ln 0.1 / (time x rate)): a one-pole coefficient that falls to 10 % within the time. */
inline float tenPercentCoefficient (float ms, double rate) noexcept
{
    if (ms <= 0.0f || rate <= 0.0)
        return 0.0f;

    return (float) std::exp ((double) std::log (0.1f) / ((double) ms / 1000.0 * rate));
}

} // namespace ap::dsp
