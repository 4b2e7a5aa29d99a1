#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace VDQ
{

/** True when the value is neither NaN nor infinite (an integer test of the exponent bits, so
    that a loop over a whole channel vectorises). */
inline bool isFiniteSample (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return (bits & 0x7f800000u) != 0x7f800000u;
}

/** True when every sample of the channels is finite. Audio thread, allocation-free. */
inline bool allSamplesFinite (const float* const* channels, int numChannels, int numSamples) noexcept
{
    std::uint32_t nonFinite = 0;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* data = channels[c];

        for (int i = 0; i < numSamples; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, data + i, sizeof (bits));
            nonFinite |= (std::uint32_t) ((bits & 0x7f800000u) == 0x7f800000u);
        }
    }

    return nonFinite == 0;
}

/** True when every sample of the channels is +0.0 exactly (its bits all clear; -0.0 does not
    count, so that a stage that skips a silent block gives the very bits it would have given).
    Audio thread, allocation-free. */
inline bool allSamplesZero (const float* const* channels, int numChannels, int numSamples) noexcept
{
    std::uint32_t any = 0;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* data = channels[c];

        for (int i = 0; i < numSamples; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, data + i, sizeof (bits));
            any |= bits;
        }
    }

    return any == 0;
}

/**
    Replaces every NaN or infinite sample of the channels by silence and tells whether there was
    one. Audio thread, allocation-free.

    A stage with recursive state (filters, envelopes) calls it where a non-finite value would
    otherwise settle in that state and silence or poison everything after it for good.
*/
inline bool clearNonFiniteSamples (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (allSamplesFinite (channels, numChannels, numSamples))
        return false;

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            if (! isFiniteSample (channels[c][i]))
                channels[c][i] = 0.0f;

    return true;
}

} // namespace VDQ
