#pragma once

#include "framework/dsp/TargetRatioEnvelope.h"

#include <algorithm>

namespace halvorand
{

/**
    The voices' envelope: the target-ratio attack, decay and release with a hold between
    attack and decay. Lengths are in samples; setLengths() derives the coefficients and bases.
*/
struct HoldEnvelope
{
    enum State : int
    {
        idle = 0,
        attack = 1,
        hold = 2,
        decay = 3,
        sustain = 4,
        release = 5
    };

    /** Sets every stage. A hold that is running keeps the rest of its count unless the new
        hold is shorter; otherwise the counter takes the new length. */
    void setLengths (float attackSamples, float holdSamples, float decaySamples, float newSustainLevel,
                     float releaseSamples) noexcept;

    // clang-format off
    /** Starts a note from silence with the whole hold, also when the previous note was
        released in the middle of its hold. */
    void noteOn() noexcept   { state = attack; output = 0.0f; holdCounter = (int) holdLength; }
    void noteOff() noexcept  { if (state != idle) state = release; }
    /** Silent at once, without a release. */
    void stop() noexcept     { state = idle; output = 0.0f; }
    bool isIdle() const noexcept { return state == idle; }
    /** Idle or sustaining: process() gives the same output until a note starts or ends. */
    bool isStill() const noexcept { return state == idle || state == sustain; }
    // clang-format on

    float process() noexcept
    {
        using Segment = juce::TargetRatioEnvelope;

        switch (state)
        {
            case attack:
                if (Segment::riseTowards (output, attackBase, attackCoefficient, 1.0f))
                    state = hold;
                break;

            case hold:
                if (--holdCounter <= 0)
                {
                    state = decay;
                    holdCounter = (int) holdLength;
                }
                break;

            case decay:
                // A sustain raised above the level the decay has reached is approached over a
                // few milliseconds instead of in one step.
                if (output < sustainLevel)
                {
                    output = std::min (sustainLevel, output + sustainRiseStep);

                    if (output >= sustainLevel)
                        state = sustain;
                }
                else if (Segment::fallTowards (output, decayBase, decayCoefficient, sustainLevel))
                {
                    state = sustain;
                }
                break;

            case release:
                if (Segment::fallTowards (output, releaseBase, releaseCoefficient, 0.0f))
                    state = idle;
                break;

            case idle:
            case sustain:
            default:
                break;
        }

        return output;
    }

    static constexpr float attackTargetRatio = 0.3f;
    static constexpr float decayReleaseTargetRatio = 0.0001f;

    int state = idle;
    float output = 0.0f;
    float attackLength = 0.0f, holdLength = 0.0f, decayLength = 0.0f, releaseLength = 0.0f;
    float attackCoefficient = 0.0f, decayCoefficient = 0.0f, releaseCoefficient = 0.0f;
    float sustainLevel = 1.0f;
    float attackBase = 1.3f, decayBase = 0.9999f, releaseBase = -0.0001f;
    int holdCounter = 0;
    float sustainRiseStep = 1.0f; // per sample; the owner sets it for its rate
};

} // namespace halvorand
