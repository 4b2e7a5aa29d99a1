#pragma once

#include <array>
#include <functional>

namespace juce
{

/** Normalised second-order coefficients (a0 = 1). The default passes the input unchanged. */
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

/**
    One second-order section in transposed direct form II, in float. Each state update passes
    through an exchangeable shaping function (the identity unless the owner installs another,
    for example a soft clipper for a filter that saturates as it resonates).

    Not thread-safe: configure it on the thread that processes, or before processing starts.
*/
class Biquad
{
public:
    Biquad();
    Biquad (const Biquad&) = default;
    Biquad& operator= (const Biquad&) = default;
    virtual ~Biquad() = default;

    /** Clears the state and stores the rate; the coefficients stay. */
    virtual void reset (double newSampleRate);

    /** y = b0 x + s1; s1 = shape (b1 x + s2 - a1 y); s2 = shape (b2 x - a2 y). */
    virtual float processSample (float x) noexcept;

    /** processSample on each sample, in place. */
    virtual void processBlock (float* samples, int numSamples) noexcept;

    void setCoefficients (const BiquadCoefficients& newCoefficients) noexcept;
    BiquadCoefficients getCoefficients() const noexcept;

    /** Installs the state-shaping function; an empty one restores the identity. */
    void setStateShaper (std::function<float (float)> shaper);

    double getSampleRate() const noexcept { return sampleRate; }

    /** s1 and s2 (the first entry is not used by a second-order section). */
    const std::array<float, 3>& getState() const noexcept { return state; }

protected:
    double sampleRate = 48000.0;
    std::array<float, 3> a { 1.0f, 0.0f, 0.0f };
    std::array<float, 3> b { 1.0f, 0.0f, 0.0f };
    std::array<float, 3> state {};
    std::function<float (float)> shape;
    int order = 2;
};

/**
    RBJ cookbook low-pass (type 0) or high-pass (type 1) coefficients in double, normalised by
    a0, written to out as b0, b1, b2, a1, a2. Any other type writes a section that passes its
    input unchanged.
*/
void computeLowHighPassCoefficients (double* out, int type, double frequency, double sampleRate, double q) noexcept;

} // namespace juce
