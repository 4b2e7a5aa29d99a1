/*
 * Runs one float second-order section whose state updates pass through a replaceable shaper, and
 * computes RBJ low- and high-pass coefficients in double.
 */
#include "Biquad.h"

#include <cmath>

namespace juce
{

Biquad::Biquad()
{
    // Installing the identity here means processSample can always call shape without a check.
    setStateShaper ({});
}

void Biquad::reset (double newSampleRate)
{
    state.fill (0.0f);
    sampleRate = newSampleRate;
}

float Biquad::processSample (float x) noexcept
{
    // The output uses the old s1 before it is overwritten, and s1 then takes in the old s2, so
    // these three lines must run in this order.
    const auto y = b[0] * x + state[1];
    state[1] = shape (b[1] * x + state[2] - a[1] * y);
    state[2] = shape (b[2] * x - a[2] * y);
    return y;
}

void Biquad::processBlock (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = processSample (samples[i]);
}

void Biquad::setCoefficients (const BiquadCoefficients& c) noexcept
{
    b = { c.b0, c.b1, c.b2 };
    a = { 1.0f, c.a1, c.a2 };
}

BiquadCoefficients Biquad::getCoefficients() const noexcept
{
    return { b[0], b[1], b[2], a[1], a[2] };
}

void Biquad::setStateShaper (std::function<float (float)> shaper)
{
    shape = shaper ? std::move (shaper) : [] (float value) { return value; };
}

//==============================================================================
void computeLowHighPassCoefficients (double* out, int type, double frequency, double sampleRate, double q) noexcept
{
    if (type != 0 && type != 1)
    {
        // Only the two pass types are defined; anything else must not leave 0 / 0 behind.
        out[0] = 1.0;
        out[1] = out[2] = out[3] = out[4] = 0.0;
        return;
    }

    const auto w = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
    const auto cosW = std::cos (w);
    const auto alpha = std::sin (w) / (2.0 * q);
    const auto a0 = 1.0 + alpha;

    // Example: at a quarter of the sample rate cosW is 0, so the low pass has b0 = 0.5 and b1 = 1,
    // and the high pass has b0 = 0.5 and b1 = -1. In both cases b2 equals b0.
    const auto b0 = type == 0 ? (1.0 - cosW) * 0.5 : (1.0 + cosW) * 0.5;
    const auto b1 = type == 0 ? 1.0 - cosW : -(1.0 + cosW);

    out[0] = b0 / a0;
    out[1] = b1 / a0;
    out[2] = b0 / a0;
    out[3] = -2.0 * cosW / a0;
    out[4] = (1.0 - alpha) / a0;
}

} // namespace juce
