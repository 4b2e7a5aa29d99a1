#pragma once

#include "VDQEnvelopeDetector.h"

namespace juce
{

/**
    A noise gate on the attack, release and hold of VDQAttRelEnvelope (1 ms, 100 ms, hold 0 by
    default, at 44100 Hz). Each sample whose magnitude reaches the threshold opens it: the gain
    rises towards 1 with the attack coefficient and the hold counter reloads; below the
    threshold, once the hold has run out, the gain falls towards 0 with the release coefficient.
    A threshold at or below -100 dB keeps the gate open. It starts closed.

    Not thread-safe: set it up on the thread that processes, or before processing starts.
*/
class VDQGate : public VDQAttRelEnvelope
{
public:
    VDQGate();

    /** Stores the threshold and its linear value 10^(dB / 20) (0 at or below -100 dB). */
    virtual void setThresholdDb (float dB);
    // clang-format off
    virtual float getThresholdDb() const noexcept   { return thresholdDb; }

    /** Closes the gate at once. */
    virtual void resetGain() noexcept;

    float getThresholdLinear() const noexcept       { return thresholdLinear; }
    float getGain() const noexcept                  { return gainState; }
    bool isOpen() const noexcept                    { return open; }
    // clang-format on

    float processSample (float x) noexcept;
    void processBlock (float* samples, int numSamples) noexcept;

private:
    float thresholdDb = 0.0f;
    float thresholdLinear = 1.0f;
    float gainState = 1.0e-25f;
    bool open = false;
    float openGain = 1.0f;
    float floorDb = -100.0f;
};

} // namespace juce
