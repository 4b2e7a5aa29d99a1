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
    bool isIdle() const noexcept { return state == idle; }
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

    /** process() for a run of samples into out; true when the output stood still through the
        whole run (idle or sustaining), so that every value is out[0]. */
    bool processRun (float* out, int numSamples) noexcept
    {
        using Segment = juce::TargetRatioEnvelope;
        const auto still = state == idle || state == sustain;

        // The same steps as process(), a stage at a time: a stage's loop runs until the run
        // ends or the stage does, and the next stage takes over at the next sample.
        for (int i = 0; i < numSamples;)
        {
            switch (state)
            {
                case attack:
                    while (i < numSamples)
                    {
                        const auto arrived = Segment::riseTowards (output, attackBase, attackCoefficient, 1.0f);
                        out[i++] = output;

                        if (arrived)
                        {
                            state = hold;
                            break;
                        }
                    }
                    break;

                case hold:
                    while (i < numSamples)
                    {
                        out[i++] = output;

                        if (--holdCounter <= 0)
                        {
                            state = decay;
                            holdCounter = (int) holdLength;
                            break;
                        }
                    }
                    break;

                case decay:
                    while (i < numSamples)
                    {
                        bool arrived;

                        if (output < sustainLevel)
                        {
                            output = std::min (sustainLevel, output + sustainRiseStep);
                            arrived = output >= sustainLevel;
                        }
                        else
                        {
                            arrived = Segment::fallTowards (output, decayBase, decayCoefficient, sustainLevel);
                        }

                        out[i++] = output;

                        if (arrived)
                        {
                            state = sustain;
                            break;
                        }
                    }
                    break;

                case release:
                    while (i < numSamples)
                    {
                        const auto arrived = Segment::fallTowards (output, releaseBase, releaseCoefficient, 0.0f);
                        out[i++] = output;

                        if (arrived)
                        {
                            state = idle;
                            break;
                        }
                    }
                    break;

                case idle:
                case sustain:
                default:
                    std::fill (out + i, out + numSamples, output);
                    i = numSamples;
                    break;
            }
        }

        return still;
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
    // clang-format off
    float sustainRiseStep = 1.0f;   // per sample; the owner sets it for its rate
    // clang-format on
};

} // namespace halvorand
