/*
 * Designs biquads from rational approximations of sin, cos and tan, and runs one filter whose
 * frequency, Q and gain glide linearly. Through a stored updater, it redesigns the coefficients
 * each sample while any of those values moves. Before the first reset(), setters apply at once;
 * after it they ramp. Turning the filter on or off cross-fades over one processBlock() call and
 * clears the filter memory.
 */
#include "EQFilter.h"

#include <algorithm>
#include <cmath>

namespace juce
{

//==============================================================================
float FastTrig::sin (float x) noexcept
{
    // A rational function in x squared; at x = 0 it reduces to x, as sin does.
    const auto x2 = x * x;
    return -x * (((479249.0f * x2 - 52785430.0f) * x2 + 1.6406359e9f) * x2 - 1.151134e10f)
           / (((18361.0f * x2 + 3177720.0f) * x2 + 2.779207e8f) * x2 + 1.151134e10f);
}

float FastTrig::cos (float x) noexcept
{
    const auto x2 = x * x;
    // At x = 0 this gives 1.
    return -(((14615.0f * x2 - 1075032.0f) * x2 + 1.84716e7f) * x2 - 39251520.0f)
           / (((127.0f * x2 + 16632.0f) * x2 + 1154160.0f) * x2 + 39251520.0f);
}

float FastTrig::tan (float x) noexcept
{
    const auto x2 = x * x;
    // At x = 0 this reduces to x.
    return x * (((x2 - 378.0f) * x2 + 17325.0f) * x2 - 135135.0f)
           / (((28.0f * x2 - 3150.0f) * x2 + 62370.0f) * x2 - 135135.0f);
}

float FastTrig::cot (float x) noexcept
{
    return 1.0f / tan (x);
}

//==============================================================================
namespace
{
constexpr float pi = 3.1415927f;

struct Design
{
    float w, q, gain;
};

Design sanitise (float frequency, float q, float gain, float sampleRate) noexcept
{
    // Example: 30 kHz at 48 kHz is clamped to 23.52 kHz; Q and gain get floors so later divisions
    // and roots stay finite. std::clamp needs 0.49 times the rate to be at least 1.
    const auto f = std::clamp (frequency, 1.0f, 0.49f * sampleRate);
    return { 2.0f * pi * f / sampleRate, std::max (q, 0.01f), std::max (gain, 1.0e-5f) };
}

BiquadCoefficients normalise (float b0, float b1, float b2, float a0, float a1, float a2) noexcept
{
    // Dividing by a0 leaves five coefficients, with a0 implied as 1.
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

BiquadCoefficients shelf (float frequency, float q, float gain, float sampleRate, bool high) noexcept
{
    const auto d = sanitise (frequency, q, gain, sampleRate);
    // Shelves use the square root of the linear gain as A; beta sets the transition slope from Q.
    const auto A = std::sqrt (d.gain);
    const auto cosW = FastTrig::cos (d.w);
    const auto beta = std::sqrt (A) * FastTrig::sin (d.w) / d.q;
    const auto s = high ? -1.0f : 1.0f; // the high shelf mirrors the signs of the cos terms

    return normalise (A * ((A + 1.0f) - s * (A - 1.0f) * cosW + beta),
                      s * 2.0f * A * ((A - 1.0f) - s * (A + 1.0f) * cosW),
                      A * ((A + 1.0f) - s * (A - 1.0f) * cosW - beta),
                      (A + 1.0f) + s * (A - 1.0f) * cosW + beta,
                      -s * 2.0f * ((A - 1.0f) + s * (A + 1.0f) * cosW),
                      (A + 1.0f) + s * (A - 1.0f) * cosW - beta);
}
}

BiquadCoefficients EQDesigns::bell (float frequency, float q, float gain, float sampleRate)
{
    const auto d = sanitise (frequency, q, gain, sampleRate);
    // The bell is built on c = cot(w/2), the bilinear transform's frequency term.
    const auto c = FastTrig::cot (d.w * 0.5f);
    const auto c2 = c * c;

    // A cut widens the poles' damping, a boost the zeros'.
    const auto e = d.gain < 1.0f ? c / d.q / d.gain : c / d.q;
    // Example: gain 2 gives g = 2c/q and e = c/q; gain 0.5 swaps them, mirroring the curve.
    const auto g = d.gain > 1.0f ? c / d.q * d.gain : c / d.q;

    return normalise (g + c2 + 1.0f, 2.0f * (1.0f - c2), c2 - g + 1.0f,
                      e + c2 + 1.0f, 2.0f * (1.0f - c2), c2 - e + 1.0f);
}

BiquadCoefficients EQDesigns::notch (float frequency, float q, float gain, float sampleRate)
{
    const auto d = sanitise (frequency, q, gain, sampleRate);
    const auto alpha = FastTrig::sin (d.w) / (2.0f * d.q);
    const auto cosW = FastTrig::cos (d.w);

    // Numerator 1, -2cos w, 1 puts the zeros on the unit circle at w, nulling that frequency.
    return normalise (1.0f, -2.0f * cosW, 1.0f, 1.0f + alpha, -2.0f * cosW, 1.0f - alpha);
}

BiquadCoefficients EQDesigns::lowShelf (float frequency, float q, float gain, float sampleRate)
{
    return shelf (frequency, q, gain, sampleRate, false);
}

BiquadCoefficients EQDesigns::highShelf (float frequency, float q, float gain, float sampleRate)
{
    return shelf (frequency, q, gain, sampleRate, true);
}

BiquadCoefficients EQDesigns::lowPass (float frequency, float q, float gain, float sampleRate)
{
    const auto d = sanitise (frequency, q, gain, sampleRate);
    const auto c = FastTrig::cot (d.w * 0.5f);
    const auto c2 = c * c;

    return normalise (1.0f, 2.0f, 1.0f, c / d.q + c2 + 1.0f, 2.0f * (1.0f - c2), c2 - c / d.q + 1.0f);
}

BiquadCoefficients EQDesigns::highPass (float frequency, float q, float gain, float sampleRate)
{
    const auto d = sanitise (frequency, q, gain, sampleRate);
    const auto c = FastTrig::cot (d.w * 0.5f);
    const auto c2 = c * c;

    // Same poles as the low-pass; the numerator c squared times 1, -2, 1 puts both zeros at DC.
    return normalise (c2, -2.0f * c2, c2, c / d.q + c2 + 1.0f, 2.0f * (1.0f - c2), c2 - c / d.q + 1.0f);
}

//==============================================================================
void EQFilter::Ramp::setTarget (float newTarget) noexcept
{
    target = newTarget;
    // Example with 4 steps: current 100 and target 200 give a step of 25; a target equal to
    // current starts no ramp.
    countdown = newTarget == current ? 0 : steps;
    step = countdown > 0 ? (target - current) / (float) steps : 0.0f;
}

void EQFilter::Ramp::advance() noexcept
{
    if (countdown <= 0)
        return;

    --countdown;
    // The last step lands exactly on the target, so rounding in the steps never leaves it off.
    current = countdown == 0 ? target : current + step;
}

void EQFilter::Ramp::skip (int numSteps) noexcept
{
    // Example: with 10 steps left, skipping 4 leaves 6; skipping more than remain ends on the
    // target.
    if (countdown > numSteps)
    {
        current += step * (float) numSteps;
        countdown -= numSteps;
    }
    else
    {
        current = target;
        countdown = 0;
    }
}

//==============================================================================
void EQFilter::DesignUpdater::operator() (float f, float newQ, float newGain) const
{
    // Designs at the EQ's own float rate and hands the result to the biquad.
    filter.setCoefficients (design (f, newQ, newGain, filter.getEQSampleRate()));
}

EQFilter::EQFilter()
{
    // A 48 kHz default and a bell design give the filter coefficients before the first reset.
    Biquad::reset (48000.0);
    useDesign (EQDesigns::bell);
}

void EQFilter::reset (double newSampleRate)
{
    // The rate first: the design below must be made for the new rate.
    Biquad::reset (newSampleRate);
    eqSampleRate = (float) newSampleRate;
    // From now on setters ramp instead of jumping.
    hasBeenReset = true;

    for (auto* ramp : { &frequency, &q, &gain })
        ramp->skip (500);

    updateCoefficients();
}

void EQFilter::setTarget (Ramp& ramp, float value)
{
    if (hasBeenReset)
    {
        ramp.setTarget (value);
        return;
    }

    // Before the first reset there is nothing to glide from, so the value applies at once and the
    // filter is redesigned.
    ramp.current = ramp.target = value;
    ramp.countdown = 0;
    updateCoefficients();
}

// clang-format off
void EQFilter::setFrequency (float hz)        { setTarget (frequency, hz); }
void EQFilter::setQ (float newQ)              { setTarget (q, newQ); }
void EQFilter::setGain (float linearGain)     { setTarget (gain, linearGain); }
// clang-format on

void EQFilter::setCoefficientUpdater (CoefficientUpdater newUpdater)
{
    // An empty updater is ignored and the previous one kept; coefficients are still refreshed.
    if (newUpdater)
        updater = std::move (newUpdater);

    updateCoefficients();
}

void EQFilter::updateCoefficients()
{
    if (updater)
        updater (frequency.current, q.current, gain.current);
}

void EQFilter::setEnabled (bool shouldBeEnabled) noexcept
{
    if (shouldBeEnabled == isEnabled())
        return;

    // Either starts a switch or takes back one that has not begun yet.
    switching = ! switching;
}

void EQFilter::filterWithRamps (float* samples, int numSamples, int mix) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Coefficients are redesigned per sample only while some ramp moves; all three ramps
        // advance together.
        if (frequency.isMoving() || q.isMoving() || gain.isMoving())
        {
            frequency.advance();
            q.advance();
            gain.advance();
            updateCoefficients();
        }

        const auto input = samples[i];
        const auto filtered = processSample (input);
        // Position runs from 0 to (n-1)/n; a 4-sample fade-out weights the dry input 0, 0.25, 0.5
        // and 0.75.
        const auto position = (float) i / (float) numSamples;

        if (mix == 0)
            samples[i] = filtered;
        else if (mix < 0)
            samples[i] = position * input + (1.0f - position) * filtered;
        else
            samples[i] = position * filtered + (1.0f - position) * input;
    }
}

void EQFilter::processBlock (float* samples, int numSamples) noexcept
{
    // Off and not switching: the block passes untouched.
    if (! filtering && ! switching)
        return;

    if (filtering && ! switching)
    {
        filterWithRamps (samples, numSamples, 0);
        return;
    }

    if (filtering)
    {
        // Fading out goes from filtered to dry; then the memory is cleared and the filter stops.
        filterWithRamps (samples, numSamples, -1);
        filtering = switching = false;
        reset (getSampleRate());
        return;
    }

    // Fading in clears the memory first so the filter starts from silence, then goes from dry to
    // filtered.
    reset (getSampleRate());
    filterWithRamps (samples, numSamples, 1);
    filtering = true;
    switching = false;
}

} // namespace juce
