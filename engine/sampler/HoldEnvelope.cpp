/*
 * Derives the coefficient and base that process() gives each target-ratio segment from each
 * stage's length in samples. It also fits a running hold's counter to the new hold length.
 */
#include "HoldEnvelope.h"

#include <algorithm>

namespace halvorand
{

void HoldEnvelope::setLengths (float attackSamples, float holdSamples, float decaySamples, float newSustainLevel,
                               float releaseSamples) noexcept
{
    attackLength = attackSamples;
    attackCoefficient = juce::calculateTargetRatioCoefficient (attackLength, attackTargetRatio);
    attackBase = (attackTargetRatio + 1.0f) * (1.0f - attackCoefficient);

    holdLength = holdSamples;
    // A running hold with 300 samples left and a new hold of 200 drops to 200; with 100 left it
    // keeps 100.
    holdCounter = state == hold ? std::min (holdCounter, (int) holdLength) : (int) holdLength;

    sustainLevel = newSustainLevel;
    decayLength = decaySamples;
    decayCoefficient = juce::calculateTargetRatioCoefficient (decayLength, decayReleaseTargetRatio);
    // Depends on sustainLevel, so it must be computed after sustainLevel is assigned above.
    decayBase = (sustainLevel - decayReleaseTargetRatio) * (1.0f - decayCoefficient);

    releaseLength = releaseSamples;
    releaseCoefficient = juce::calculateTargetRatioCoefficient (releaseLength, decayReleaseTargetRatio);
    releaseBase = -decayReleaseTargetRatio * (1.0f - releaseCoefficient);
}

} // namespace halvorand
