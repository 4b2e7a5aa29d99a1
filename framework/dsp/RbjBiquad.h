#pragma once

#include <cstdint>
#include <cstring>

namespace juce
{

/**
    One second-order section with the RBJ cookbook designs, run in direct form I in double.
    The stereoizer's all-pass network and side high-pass and the framework compressor's side-chain
    filters are made of these.

    Types: 0 low-pass, 1 high-pass, 2 low shelf, 3 high shelf, 4 band-pass (peak gain Q),
    5 band-pass (0 dB peak), 6 notch, 7 bell, 8 all-pass. Gain is linear (shelves and bell).
*/
class RbjBiquad
{
public:
    enum Type
    {
        lowPass = 0,
        highPass,
        lowShelf,
        highShelf,
        bandPassPeakGainQ,
        bandPass,
        notch,
        bell,
        allPass
    };

    /** Designs the section; the frequency is kept below 0.499 x the rate. */
    void design (double frequency, double gain, double q, int type, double sampleRate) noexcept;

    /** Designs again at the given frequency (at most 0.49 x the stored rate) with the stored
        gain, Q and type. */
    void setFrequency (double frequency) noexcept;

    /** Direct form I. Denormal (and zero) input and output are flushed to 0, so a decaying tail
        never slows the processor down. */
    double processSample (double x) noexcept
    {
        x = flushDenormal (x);
        const auto& c = coefficients;
        const auto y = flushDenormal (c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** Clears the four state values; the design stays. */
    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    // clang-format off
    double getFrequency() const noexcept  { return frequency; }
    double getGain() const noexcept       { return gain; }
    double getQ() const noexcept          { return q; }
    int getType() const noexcept          { return type; }
    double getSampleRate() const noexcept { return sampleRate; }
    // clang-format on

    /** The normalised coefficients b0, b1, b2, a1, a2 (a0 = 1). */
    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    const Coefficients& getCoefficients() const noexcept { return coefficients; }

    /** A value whose exponent bits are all zero (a denormal or a zero) becomes 0. */
    static double flushDenormal (double value) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return (bits & 0x7ff0000000000000ull) == 0 ? 0.0 : value;
    }

private:
    double frequency = 1000.0, gain = 1.0, q = 0.70710678118654752, sampleRate = 44100.0;
    int type = lowPass;
    Coefficients coefficients;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

} // namespace juce
