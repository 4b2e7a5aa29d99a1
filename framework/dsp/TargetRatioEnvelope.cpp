/*
 * Keeps TargetRatioEnvelope's coefficients and bases consistent with its rates, ratios and sustain
 * level. Each setter stores its input, recomputes the affected one-pole coefficients, and
 * refreshes the bases that process() adds on each step.
 */
#include "TargetRatioEnvelope.h"

#include <algorithm>
#include <cmath>

namespace juce
{

// The ratios stay above 0: a ratio of 0 would aim exactly at the goal and never reach it.
static constexpr float minimumTargetRatio = 1.0e-9f;

float calculateTargetRatioCoefficient (float rate, float targetRatio) noexcept
{
    if (rate <= 0.0f)
        return 0.0f;

    const auto ratio = (double) targetRatio;
    // With x = (1 + r)(1 - c^n) from 0, x reaches 1 at step n = rate. Example: rate 100, ratio 0.3
    // gives ln(4.333) ≈ 1.466, and exp(-0.01466) ≈ 0.9854.
    return (float) std::exp (-std::log ((1.0 + ratio) / ratio) / (double) rate);
}

void TargetRatioEnvelope::updateAttackBase() noexcept
{
    // The attack aims at 1 + ratio. When the coefficient is 0 (rate <= 0), the base is 1 + ratio,
    // so the first step clamps at 1.
    attackBase = (float) ((1.0 + (double) targetRatioA) * (1.0 - (double) attackCoef));
}

void TargetRatioEnvelope::updateDecayBase() noexcept
{
    // The decay aims at targetRatioDR below the sustain level.
    decayBase = (float) (((double) sustainLevel - (double) targetRatioDR) * (1.0 - (double) decayCoef));
}

void TargetRatioEnvelope::updateReleaseBase() noexcept
{
    // The release aims at targetRatioDR below zero.
    releaseBase = (float) (-(double) targetRatioDR * (1.0 - (double) releaseCoef));
}

void TargetRatioEnvelope::setAttackRate (float samples) noexcept
{
    attackRate = samples;
    attackCoef = calculateTargetRatioCoefficient (samples, targetRatioA);
    updateAttackBase();
}

void TargetRatioEnvelope::setDecayRate (float samples) noexcept
{
    decayRate = samples;
    decayCoef = calculateTargetRatioCoefficient (samples, targetRatioDR);
    updateDecayBase();
}

void TargetRatioEnvelope::setReleaseRate (float samples) noexcept
{
    releaseRate = samples;
    releaseCoef = calculateTargetRatioCoefficient (samples, targetRatioDR);
    updateReleaseBase();
}

void TargetRatioEnvelope::setSustainLevel (float level) noexcept
{
    sustainLevel = level;
    updateDecayBase();
}

void TargetRatioEnvelope::setTargetRatioA (float ratio) noexcept
{
    // The floor keeps the ratio out of a division by zero inside the log.
    targetRatioA = std::max (ratio, minimumTargetRatio);
    attackCoef = calculateTargetRatioCoefficient (attackRate, targetRatioA);
    updateAttackBase();
}

void TargetRatioEnvelope::setTargetRatioDR (float ratio) noexcept
{
    targetRatioDR = std::max (ratio, minimumTargetRatio);
    // Decay and release share targetRatioDR, so both coefficients and both bases are redone.
    decayCoef = calculateTargetRatioCoefficient (decayRate, targetRatioDR);
    releaseCoef = calculateTargetRatioCoefficient (releaseRate, targetRatioDR);
    updateReleaseBase();
    updateDecayBase();
}

} // namespace juce
