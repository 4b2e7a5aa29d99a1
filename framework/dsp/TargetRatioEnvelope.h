#pragma once

namespace juce
{

/** One-pole coefficient of a segment of `rate` samples that aims past its goal by
    `targetRatio`: exp (-ln ((1 + ratio) / ratio) / rate), 0 for rate <= 0. */
float calculateTargetRatioCoefficient (float rate, float targetRatio) noexcept;

/**
    Exponential ADSR whose segments aim past their goal by a target ratio and are clamped on
    reaching it, so a segment ends after about `rate` steps while keeping an exponential shape
    (large ratios bend it towards a line).

    The fields are public because voices write them directly and run the per-sample step
    inline; process() is that step for owners that do not need their own variant. The bases
    are derived values: the setters keep them consistent with rates, ratios and sustain.
*/
class TargetRatioEnvelope
{
public:
    enum State : int
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4
    };

    void setAttackRate (float samples) noexcept;
    void setDecayRate (float samples) noexcept;
    void setReleaseRate (float samples) noexcept;
    void setSustainLevel (float level) noexcept;
    void setTargetRatioA (float ratio) noexcept;
    void setTargetRatioDR (float ratio) noexcept;

    // clang-format off
    /** Starts a note: attack from silence (a retriggered envelope restarts from 0). */
    void noteOn() noexcept         { state = attack; output = 0.0f; }

    /** Ends a note with a tail: any sounding stage moves to release. */
    void noteOff() noexcept        { if (state != idle) state = release; }
    // clang-format on

    /** One step of a rising segment towards goal; true once it has arrived (clamped there). */
    static bool riseTowards (float& value, float base, float coefficient, float goal) noexcept
    {
        value = base + value * coefficient;

        if (value < goal)
            return false;

        value = goal;
        return true;
    }

    /** One step of a falling segment towards goal; true once it has arrived (clamped there). */
    static bool fallTowards (float& value, float base, float coefficient, float goal) noexcept
    {
        value = base + value * coefficient;

        if (value > goal)
            return false;

        value = goal;
        return true;
    }

    /** Advances one sample and returns the new output. */
    float process() noexcept
    {
        // clang-format off
        switch (state)
        {
            case attack:   if (riseTowards (output, attackBase, attackCoef, 1.0f)) state = decay; break;
            case decay:    if (fallTowards (output, decayBase, decayCoef, sustainLevel)) state = sustain; break;
            case release:  if (fallTowards (output, releaseBase, releaseCoef, 0.0f)) state = idle; break;
            case idle:
            case sustain:
            default:       break;
        }
        // clang-format on

        return output;
    }

    int state = idle;
    float output = 0.0f;
    float attackRate = 0.0f;
    float decayRate = 0.0f;
    float releaseRate = 0.0f;
    float attackCoef = 0.0f;
    float decayCoef = 0.0f;
    float releaseCoef = 0.0f;
    float sustainLevel = 1.0f;
    float targetRatioA = 0.3f;
    float targetRatioDR = 0.0001f;
    float attackBase = 1.3f;
    float decayBase = 0.9999f;
    float releaseBase = -0.0001f;

private:
    void updateAttackBase() noexcept;
    void updateDecayBase() noexcept;
    void updateReleaseBase() noexcept;
};

} // namespace juce
