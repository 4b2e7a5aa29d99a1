#pragma once

namespace juce
{

/**
    Time constant of a one-pole envelope follower. It does no processing: while it is active
    its owner applies y = (y - x) * getCoefficient() + x, otherwise takes x unchanged.

    The standard form decays to 1/e within the time, the alternative form to 1 %. The owner
    chooses the form by writing alternativeForm and calling updateCoefficient().
*/
class VDQEnvelopeDetector
{
public:
    VDQEnvelopeDetector (float timeMs, double sampleRate);
    virtual ~VDQEnvelopeDetector() = default;

    virtual void setTimeMs (float ms);
    // clang-format off
    virtual float getTimeMs() const noexcept          { return time; }
    virtual void setSampleRate (double rate);
    virtual double getSampleRate() const noexcept     { return sampleRate; }
    virtual void setActive (bool shouldBeActive) noexcept { active = shouldBeActive; }
    virtual void updateCoefficient();

    bool isActive() const noexcept                    { return active; }
    float getCoefficient() const noexcept             { return coefficient; }
    // clang-format on

    bool active = true;
    bool alternativeForm = false;

private:
    double sampleRate;
    float time;
    float coefficient;
};

/**
    Attack, release and second-release time constants of an envelope follower, with a hold
    time. The envelope logic lives in the owners, which read the three detectors.
*/
class VDQAttRelEnvelope
{
public:
    VDQAttRelEnvelope (float attackMs, float releaseMs, double sampleRate, float secondReleaseMs);
    VDQAttRelEnvelope();
    virtual ~VDQAttRelEnvelope() = default;

    virtual void setAttackMs (float ms);
    virtual float getAttackMs() const noexcept;
    virtual void setReleaseMs (float ms);
    virtual void setSecondReleaseMs (float ms);

    /** The release in effect: the second release while it is in use. */
    virtual float getReleaseMs() const noexcept;
    virtual float getSecondReleaseMs() const noexcept;
    virtual void setAttackActive (bool shouldBeActive);
    virtual void setReleaseActive (bool shouldBeActive);
    virtual void setSecondReleaseActive (bool shouldBeActive);
    virtual void setSampleRate (double rate);
    virtual double getSampleRate() const noexcept;

    float holdTime = 0.0f;
    int holdLength = 0;
    int holdCounter = 0;
    VDQEnvelopeDetector attack, release, secondRelease;
    bool secondReleaseInUse = false;
};

} // namespace juce
