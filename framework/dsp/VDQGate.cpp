/*
 * Gates a mono signal in place, one sample at a time: a magnitude at or above the linear threshold
 * moves the gain towards openGain and reloads the hold, and only after the hold runs out does the
 * release pull the gain towards 0.
 */
#include "VDQGate.h"

#include <cmath>

namespace juce
{

VDQGate::VDQGate() : VDQAttRelEnvelope (1.0f, 100.0f, 44100.0, 1000.0f) {}

void VDQGate::setThresholdDb (float dB)
{
    thresholdDb = dB;
    // -20 dB gives 0.1; a threshold of 0 lets every sample pass the >= test.
    thresholdLinear = dB <= floorDb ? 0.0f : std::pow (10.0f, dB * 0.05f);
}

void VDQGate::resetGain() noexcept
{
    gainState = 1.0e-25f;
    open = false;
}

float VDQGate::processSample (float x) noexcept
{
    if (std::abs (x) >= thresholdLinear)
    {
        gainState = attack.isActive() ? (gainState - openGain) * attack.getCoefficient() + openGain : openGain;
        holdCounter = holdLength;
        open = true;
    }
    else if (holdCounter > 0)
    {
        --holdCounter;
    }
    else
    {
        gainState = release.isActive() ? gainState * release.getCoefficient() : 0.0f;
        open = false;

        // A closed gate's gain would otherwise decay into denormals.
        if (gainState < 1.0e-20f)
            gainState = 0.0f;
    }

    return x * gainState;
}

void VDQGate::processBlock (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = processSample (samples[i]);
}

} // namespace juce
