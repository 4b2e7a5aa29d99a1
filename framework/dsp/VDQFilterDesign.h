#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>

/**
    Coefficient helpers shared by the stereo filter and the dynamic EQ. The filters of both
    keep coefficient objects made at construction and have new values assigned into them, so
    that a coefficient update on the audio thread allocates nothing (JUCE's make* factories
    create a new object on every call).
*/
namespace VDQ::FilterDesign
{

using Coefficients = juce::dsp::IIR::Coefficients<float>;

/** A biquad that passes its input unchanged: the state of every stage before its first design. */
inline Coefficients::Ptr makePassThrough()
{
    return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}

/** Shelves and bells take the square root of their gain: 0 or less would give NaN coefficients. */
inline float designerGain (float gain) noexcept
{
    return std::max (gain, 1.0e-5f);
}

/** Keeps a design frequency in the audible range and clearly below Nyquist: a bilinear
    design at or above Nyquist is unstable (20 kHz at 32 kHz, for one). */
inline float clampFrequency (float frequency, double sampleRate) noexcept
{
    const auto upper = std::min (20000.0f, (float) (0.45 * sampleRate));
    return std::min (std::max (frequency, 20.0f), upper);
}

/** Writes a first-order design as a biquad with zero second-order terms, which filters
    identically. Every stage thus keeps the same filter order, so switching between first-
    and second-order designs never makes juce::dsp::IIR::Filter reallocate its state. */
inline void assign (Coefficients& target, const std::array<float, 4>& firstOrder) noexcept
{
    target = std::array<float, 6> { firstOrder[0], firstOrder[1], 0.0f, firstOrder[2], firstOrder[3], 0.0f };
}

inline void assign (Coefficients& target, const std::array<float, 6>& secondOrder) noexcept
{
    target = secondOrder;
}

constexpr float pi = 3.1415927f;
constexpr float sqrt2 = 1.4142135f;

/** Second-order Butterworth high-pass, already normalised (a0 = 1). */
inline std::array<float, 6> butterworthHighPass (float frequency, double sampleRate) noexcept
{
    const auto k = std::tan (pi * frequency / (float) sampleRate);
    const auto m = 1.0f / (1.0f + sqrt2 * k + k * k);
    return { m, -2.0f * m, m, 1.0f, 2.0f * m * (k * k - 1.0f), m * (1.0f - sqrt2 * k + k * k) };
}

/** Second-order Butterworth low-pass, already normalised (a0 = 1). */
inline std::array<float, 6> butterworthLowPass (float frequency, double sampleRate) noexcept
{
    const auto k = 1.0f / std::tan (pi * frequency / (float) sampleRate);
    const auto m = 1.0f / (1.0f + sqrt2 * k + k * k);
    return { m, 2.0f * m, m, 1.0f, 2.0f * m * (1.0f - k * k), m * (1.0f - sqrt2 * k + k * k) };
}

} // namespace VDQ::FilterDesign
