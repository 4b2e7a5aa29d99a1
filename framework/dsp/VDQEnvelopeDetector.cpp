/*
 * Turns each detector's time and sample rate into its one-pole coefficient, and lets
 * VDQAttRelEnvelope pass settings to its attack, release and second-release detectors. Every
 * setter stores its value and recomputes at once, so the coefficient always follows the latest
 * time and rate.
 */
#include "VDQEnvelopeDetector.h"

#include <cmath>

namespace juce
{

// Standard form only: 10 ms at 44100 Hz gives exp (-1000 / 441000), about 0.99773.
VDQEnvelopeDetector::VDQEnvelopeDetector (float timeMs, double rate)
    : sampleRate (rate),
      time (timeMs),
      coefficient ((float) std::exp (-1000.0 / ((double) timeMs * rate)))
{
}

void VDQEnvelopeDetector::setTimeMs (float ms)
{
    time = ms;
    updateCoefficient();
}

void VDQEnvelopeDetector::setSampleRate (double rate)
{
    sampleRate = rate;
    updateCoefficient();
}

void VDQEnvelopeDetector::updateCoefficient()
{
    // A time of 0 gives 1000 / 0 = infinity, so both forms yield 0: no smoothing.
    const auto t = (double) time * sampleRate;
    // The alternative form leaves 1 % after the time: each of the t / 1000 samples multiplies by
    // 0.01^(1000 / t).
    coefficient = alternativeForm ? (float) std::pow ((double) 0.01f, 1000.0 / t)
                                  : (float) std::exp (-1000.0 / t);
}

//==============================================================================
VDQAttRelEnvelope::VDQAttRelEnvelope (float attackMs, float releaseMs, double sampleRate, float secondReleaseMs)
    : attack (attackMs, sampleRate),
      release (releaseMs, sampleRate),
      secondRelease (secondReleaseMs, sampleRate)
{
    // Off until setSecondReleaseActive turns it on.
    secondRelease.setActive (false);
}

VDQAttRelEnvelope::VDQAttRelEnvelope() : VDQAttRelEnvelope (10.0f, 100.0f, 44100.0, 1000.0f) {}

// clang-format off
void VDQAttRelEnvelope::setAttackMs (float ms)            { attack.setTimeMs (ms); }
float VDQAttRelEnvelope::getAttackMs() const noexcept     { return attack.getTimeMs(); }
void VDQAttRelEnvelope::setReleaseMs (float ms)           { release.setTimeMs (ms); }
void VDQAttRelEnvelope::setSecondReleaseMs (float ms)     { secondRelease.setTimeMs (ms); }
// clang-format on

float VDQAttRelEnvelope::getReleaseMs() const noexcept
{
    return secondReleaseInUse ? secondRelease.getTimeMs() : release.getTimeMs();
}

float VDQAttRelEnvelope::getSecondReleaseMs() const noexcept { return secondRelease.getTimeMs(); }

// clang-format off
void VDQAttRelEnvelope::setAttackActive (bool shouldBeActive)        { attack.setActive (shouldBeActive); }
void VDQAttRelEnvelope::setReleaseActive (bool shouldBeActive)       { release.setActive (shouldBeActive); }
void VDQAttRelEnvelope::setSecondReleaseActive (bool shouldBeActive) { secondRelease.setActive (shouldBeActive); }
// clang-format on

void VDQAttRelEnvelope::setSampleRate (double rate)
{
    attack.setSampleRate (rate);
    release.setSampleRate (rate);
    secondRelease.setSampleRate (rate);
    // Reads holdTime now, truncating to whole samples (5 ms at 48000 Hz gives 240), so a later
    // change of holdTime takes effect only at the next call; the counter restarts so that no count
    // from the old rate runs on.
    holdLength = (int) (getSampleRate() * (double) holdTime / 1000.0);
    holdCounter = 0;
}

double VDQAttRelEnvelope::getSampleRate() const noexcept { return attack.getSampleRate(); }

} // namespace juce
