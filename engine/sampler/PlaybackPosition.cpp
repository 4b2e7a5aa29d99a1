/*
 * Turns a read position into a 0..1 playback fraction by flooring it to whole samples and
 * clamping.
 */
#include "PlaybackPosition.h"

#include <cmath>

namespace halvorand
{

float playbackFraction (double readPosition, int length) noexcept
{
    if (length <= 0 || ! std::isfinite (readPosition) || readPosition <= 0.0)
        return 0.0f;

    const auto wholeSamples = std::floor (readPosition);
    // For example, 150.7 of 300 floors to 150, giving 0.5.
    return wholeSamples >= (double) length ? 1.0f : (float) (wholeSamples / (double) length);
}

} // namespace halvorand
