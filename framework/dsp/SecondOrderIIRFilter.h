#pragma once

#include <vector>

namespace juce
{

/**
    A second-order section whose coefficients are given for 48000 Hz together with the analogue
    prototype they came from (its Q, its numerator weights and its pre-warp angle), so that
    prepare can derive them again for any other rate by the bilinear transform:

        K = tan (angle x 48000 / rate), w = 1 / (K^2 + K / Q + 1)
        b0 = w (c2 K^2 + c1 K / Q + c0), b1 = 2 w (c2 K^2 - c0), b2 = w (c2 K^2 + c0 - c1 K / Q)
        a1 = 2 w (K^2 - 1),               a2 = w (K^2 + 1 - K / Q)

    with c0, c1 and c2 the constant, first-order and second-order weights (so c2 = 1 alone is a
    low-pass, c0 = 1 alone a high-pass, c1 = 1 alone a band-pass). The angle is pi x f0 / 48000
    for a section tuned to f0. Runs in transposed direct form II in double, one state per channel.
*/
class SecondOrderIIRFilter
{
public:
    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    SecondOrderIIRFilter (Coefficients at48kHz, double q, double constantWeight, double firstOrderWeight,
                          double secondOrderWeight, double preWarpAngle);
    virtual ~SecondOrderIIRFilter() = default;

    /** Sizes and clears the channel states; at exactly 48000 Hz takes the given coefficients
        unchanged, at any other rate derives them again. */
    virtual void prepare (double sampleRate, int numChannels);

    /** One sample of one channel (0 .. numChannels - 1 of the last prepare). */
    double processSample (int channel, double x) noexcept;

    /** In place, channel by channel; channels beyond the prepared count are left alone. */
    void processBlock (float* const* channels, int numChannels, int numSamples) noexcept;

    // clang-format off
    const Coefficients& getCoefficients() const noexcept { return active; }
    int getNumChannels() const noexcept                 { return numPreparedChannels; }
    // clang-format on

private:
    Coefficients stored, active;
    double q, c0, c1, c2, angle;
    int numPreparedChannels = 0;
    std::vector<double> s1, s2;
};

} // namespace juce
