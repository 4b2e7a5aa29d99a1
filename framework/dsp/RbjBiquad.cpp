/*
 * Turns a frequency, linear gain, Q and type into the five normalised coefficients that
 * processSample runs with, and stores the settings so setFrequency can design again with only the
 * frequency changed. Filter state is not touched, so a redesign mid-stream carries on from the
 * previous samples.
 */
#include "RbjBiquad.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace juce
{

void RbjBiquad::design (double newFrequency, double newGain, double newQ, int newType, double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // Keeps w below pi so sin w stays positive; for example, 30000 Hz at 48000 Hz becomes 23952
    // Hz.
    frequency = std::min (newFrequency, 0.499 * newSampleRate);
    gain = newGain;
    q = newQ;
    type = newType;

    const auto w = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
    const auto cosW = std::cos (w);
    // At 1000 Hz, 48000 Hz and q 0.7071, w is about 0.1309 and alpha about 0.0923; a larger q
    // gives a smaller alpha.
    const auto alpha = std::sin (w) / (2.0 * q);
    // Used only by the shelves and the bell: a linear gain of 4 gives a = 2.
    const auto a = std::sqrt (gain);

    // An unknown type falls through to these values and ends up as a pass-through (1, 0, 0, 0, 0).
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    // clang-format off
    switch (type)
    {
        case lowPass:
            b0 = (1.0 - cosW) * 0.5; b1 = 1.0 - cosW; b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cosW; a2 = 1.0 - alpha;
            break;
        case highPass:
            b0 = (1.0 + cosW) * 0.5; b1 = -(1.0 + cosW); b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cosW; a2 = 1.0 - alpha;
            break;
        case lowShelf:
        {
            const auto twoRootAAlpha = 2.0 * std::sqrt (a) * alpha;
            b0 = a * ((a + 1.0) - (a - 1.0) * cosW + twoRootAAlpha);
            b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cosW);
            b2 = a * ((a + 1.0) - (a - 1.0) * cosW - twoRootAAlpha);
            a0 = (a + 1.0) + (a - 1.0) * cosW + twoRootAAlpha;
            a1 = -2.0 * ((a - 1.0) + (a + 1.0) * cosW);
            a2 = (a + 1.0) + (a - 1.0) * cosW - twoRootAAlpha;
            break;
        }
        case highShelf:
        {
            const auto twoRootAAlpha = 2.0 * std::sqrt (a) * alpha;
            b0 = a * ((a + 1.0) + (a - 1.0) * cosW + twoRootAAlpha);
            b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW);
            b2 = a * ((a + 1.0) + (a - 1.0) * cosW - twoRootAAlpha);
            a0 = (a + 1.0) - (a - 1.0) * cosW + twoRootAAlpha;
            a1 = 2.0 * ((a - 1.0) - (a + 1.0) * cosW);
            a2 = (a + 1.0) - (a - 1.0) * cosW - twoRootAAlpha;
            break;
        }
        case bandPassPeakGainQ:
            // The same as bandPass scaled by q, so the peak gain equals Q.
            b0 = q * alpha; b1 = 0.0; b2 = -q * alpha;
            a0 = 1.0 + alpha; a1 = -2.0 * cosW; a2 = 1.0 - alpha;
            break;
        case bandPass:
            b0 = alpha; b1 = 0.0; b2 = -alpha;
            a0 = 1.0 + alpha; a1 = -2.0 * cosW; a2 = 1.0 - alpha;
            break;
        case notch:
            b0 = 1.0; b1 = -2.0 * cosW; b2 = 1.0;
            a0 = 1.0 + alpha; a1 = -2.0 * cosW; a2 = 1.0 - alpha;
            break;
        case bell:
            // With gain 1, a is 1, the numerator equals the denominator and the bell passes the
            // signal unchanged.
            b0 = 1.0 + alpha * a; b1 = -2.0 * cosW; b2 = 1.0 - alpha * a;
            a0 = 1.0 + alpha / a; a1 = -2.0 * cosW; a2 = 1.0 - alpha / a;
            break;
        case allPass:
            b0 = 1.0 - alpha; b1 = -2.0 * cosW; b2 = 1.0 + alpha;
            a0 = 1.0 + alpha; a1 = -2.0 * cosW; a2 = 1.0 - alpha;
            break;
        default:
            break;
    }
    // clang-format on

    coefficients = { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

void RbjBiquad::setFrequency (double newFrequency) noexcept
{
    // Clamps tighter than design does, to 0.49 of the stored rate, which is 23520 Hz at 48000 Hz.
    design (std::min (newFrequency, 0.49 * sampleRate), gain, q, type, sampleRate);
}

} // namespace juce
