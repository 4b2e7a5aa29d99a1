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

/** A second-order design (b0, b1, b2, a0, a1, a2) normalised to the five values a biquad
    runs on (b0, b1, b2, a1, a2), exactly as juce::dsp::IIR::Coefficients normalises it: each
    value times 1 / a0 (0 when a0 is 0). */
inline std::array<float, 5> normalised (const std::array<float, 6>& design) noexcept
{
    const auto a0 = design[3];
    const auto a0Inv = a0 != 0.0f ? 1.0f / a0 : 0.0f;
    return { design[0] * a0Inv, design[1] * a0Inv, design[2] * a0Inv, design[4] * a0Inv, design[5] * a0Inv };
}

/** A first-order design (b0, b1, a0, a1) as a biquad with zero second-order terms, which
    filters identically. Every stage thus keeps the same filter order, so switching between
    first- and second-order designs never makes juce::dsp::IIR::Filter reallocate its state. */
inline std::array<float, 6> asSecondOrder (const std::array<float, 4>& firstOrder) noexcept
{
    return { firstOrder[0], firstOrder[1], 0.0f, firstOrder[2], firstOrder[3], 0.0f };
}

/** Writes normalised values into a biquad coefficient object in place. The object holds five
    values from its construction on (every object here is made as a biquad), so this only
    overwrites them: no allocation, and none of the array bookkeeping of assigning a new
    design through Coefficients::operator=, which gives the same values. */
inline void assign (Coefficients& target, const std::array<float, 5>& values) noexcept
{
    jassert (target.coefficients.size() == 5);
    std::copy (values.begin(), values.end(), target.getRawCoefficients());
}

inline void assign (Coefficients& target, const std::array<float, 4>& firstOrder) noexcept
{
    assign (target, normalised (asSecondOrder (firstOrder)));
}

inline void assign (Coefficients& target, const std::array<float, 6>& secondOrder) noexcept
{
    assign (target, normalised (secondOrder));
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
