#pragma once

#include "Biquad.h"

#include <functional>

namespace juce
{

/** Rational approximations of sin, cos and tan in float (x in radians), accurate to about
    1e-5 over 0 to pi (tan over 0 to pi / 2), which is all an EQ design needs. */
namespace FastTrig
{
float sin (float x) noexcept;
float cos (float x) noexcept;
float tan (float x) noexcept;
float cot (float x) noexcept;
}

/**
    The EQ's coefficient designs on the fast approximations, all normalised by their a0. With
    w = 2 pi f / rate, c = cot (w / 2), A = sqrt (gain), alpha = sin (w) / (2 Q) and
    beta = sqrt (A) sin (w) / Q.

    Out-of-range settings are brought into range first: the frequency to 1 Hz .. 0.49 x rate,
    Q to at least 0.01 and the gain to at least 1e-5, so no design divides by zero.
*/
namespace EQDesigns
{
using Function = BiquadCoefficients (*) (float frequency, float q, float gain, float sampleRate);

/** A bell that boosts by gain at f (gain > 1 raises the numerator's damping, gain < 1 the
        denominator's); gain 1 gives b = a, a flat response. */
BiquadCoefficients bell (float frequency, float q, float gain, float sampleRate);
BiquadCoefficients notch (float frequency, float q, float gain, float sampleRate);
BiquadCoefficients lowShelf (float frequency, float q, float gain, float sampleRate);
BiquadCoefficients highShelf (float frequency, float q, float gain, float sampleRate);
BiquadCoefficients lowPass (float frequency, float q, float gain, float sampleRate);
BiquadCoefficients highPass (float frequency, float q, float gain, float sampleRate);
}

/**
    A Biquad whose frequency, Q and gain ramp linearly over 500 samples, and whose coefficients
    come from an exchangeable updater called with the current (frequency, Q, gain). It is
    switched on and off with a crossfade over one block.

    It starts at 1000 Hz, Q 0.707 and gain 1 with the bell installed (a flat response), at
    48000 Hz, and switched off (processBlock leaves the samples alone).

    Not thread-safe: configure it on the thread that processes, or before processing starts.
*/
class EQFilter : public Biquad
{
public:
    using CoefficientUpdater = std::function<void (float frequency, float q, float gain)>;

    /** An updater that designs with one of EQDesigns at the filter's rate and installs the result. */
    struct DesignUpdater
    {
        EQFilter& filter;
        EQDesigns::Function design;

        void operator() (float frequency, float q, float gain) const;
    };

    EQFilter();
    ~EQFilter() override = default;

    /** Clears the state, stores the rate, moves each ramp on by one chunk of 500 steps (or to its
        target when fewer remain) and designs for the current values. */
    void reset (double newSampleRate) override;

    /** Does nothing while switched off. Switched on, it filters in place, moving the ramps one
        step per sample while any of them moves. Being switched on or off, it crossfades between
        the dry and the filtered signal over the block (from the state it leaves to the one it
        enters), then stays in the new state. */
    void processBlock (float* samples, int numSamples) noexcept override;

    /** New targets: ramped over 500 samples once reset has run, applied at once before. */
    void setFrequency (float hz);
    void setQ (float q);
    void setGain (float linearGain);

    // clang-format off
    float getFrequency() const noexcept   { return frequency.current; }
    float getQ() const noexcept           { return q.current; }
    float getGain() const noexcept        { return gain.current; }

    /** Installs an updater (an empty one keeps the current) and designs with it at once. */
    void setCoefficientUpdater (CoefficientUpdater updater);
    void useDesign (EQDesigns::Function design)   { setCoefficientUpdater (DesignUpdater { *this, design }); }

    /** Switches the filter on or off at the start of the next block, with a one-block crossfade. */
    void setEnabled (bool shouldBeEnabled) noexcept;
    bool isEnabled() const noexcept       { return filtering != switching; }
    // clang-format on

    float getEQSampleRate() const noexcept { return eqSampleRate; }

private:
    struct Ramp
    {
        explicit Ramp (float value) noexcept : current (value), target (value) {}

        void setTarget (float newTarget) noexcept;
        void advance() noexcept;
        void skip (int numSteps) noexcept;
        bool isMoving() const noexcept { return countdown > 0; }

        float current, target;
        int countdown = 0;
        float step = 0.0f;
        int steps = 500;
    };

    void setTarget (Ramp& ramp, float value);
    void updateCoefficients();
    void filterWithRamps (float* samples, int numSamples, int mix) noexcept;

    Ramp frequency { 1000.0f };
    Ramp q { 0.707f };
    Ramp gain { 1.0f };
    CoefficientUpdater updater;

    // filtering alone: on; switching alone: being switched on; both: being switched off.
    bool filtering = false;
    bool switching = false;
    bool hasBeenReset = false;
    float eqSampleRate = 48000.0f;
};

} // namespace juce
