#include "framework/dsp/TargetRatioEnvelope.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>

using juce::TargetRatioEnvelope;

namespace
{

/** Steps until the envelope leaves `state`, capped so a stuck segment fails instead of hanging. */
int stepsInState (TargetRatioEnvelope& envelope, int state)
{
    int steps = 0;

    while (envelope.state == state && steps < 1000000)
    {
        envelope.process();
        ++steps;
    }

    return steps;
}

TargetRatioEnvelope envelopeWith (float attack, float decay, float sustain, float release)
{
    TargetRatioEnvelope envelope;
    envelope.setAttackRate (attack);
    envelope.setDecayRate (decay);
    envelope.setSustainLevel (sustain);
    envelope.setReleaseRate (release);
    return envelope;
}

} // namespace

TEST (TargetRatioEnvelope, ConstructedBasesMatchTheirDefinitions)
{
    TargetRatioEnvelope envelope;
    EXPECT_EQ (envelope.state, TargetRatioEnvelope::idle);
    EXPECT_FLOAT_EQ (envelope.attackBase, 1.3f);
    EXPECT_FLOAT_EQ (envelope.decayBase, 0.9999f);
    EXPECT_FLOAT_EQ (envelope.releaseBase, -0.0001f);
}

TEST (TargetRatioEnvelope, CoefficientIsZeroForRatesOfZeroOrLess)
{
    EXPECT_EQ (juce::calculateTargetRatioCoefficient (0.0f, 0.3f), 0.0f);
    EXPECT_EQ (juce::calculateTargetRatioCoefficient (-5.0f, 0.3f), 0.0f);

    // After R steps the distance to the aim has shrunk by ratio / (1 + ratio).
    const auto c = (double) juce::calculateTargetRatioCoefficient (441.0f, 0.3f);
    EXPECT_NEAR (std::pow (c, 441.0), 0.3 / 1.3, 1.0e-5);
}

// The float recursion ends a segment within a step of its rate: full-scale falls to 0 take
// one step more than the rate, slow attacks too, and a decay to a sustain above 0 ends early
// because the segment is shaped for a full-scale fall (0: see LongDecaySettlesAHairAboveSustain).
struct SegmentCase
{
    float rate;
    int attackSteps;
    int fallToZeroSteps;
    int decayToHalfSteps;
};

class TargetRatioSegments : public ::testing::TestWithParam<SegmentCase>
{};

TEST_P (TargetRatioSegments, AttackEndsAtExactlyOneAfterThePinnedStepCount)
{
    const auto [rate, attackSteps, fallSteps, halfSteps] = GetParam();
    auto envelope = envelopeWith (rate, rate, 0.0f, rate);
    envelope.noteOn();

    for (int i = 1; i < attackSteps; ++i)
    {
        envelope.process();
        ASSERT_LT (envelope.output, 1.0f) << "step " << i;
        ASSERT_EQ (envelope.state, TargetRatioEnvelope::attack);
    }

    EXPECT_EQ (envelope.process(), 1.0f);
    EXPECT_EQ (envelope.state, TargetRatioEnvelope::decay);
}

TEST_P (TargetRatioSegments, DecayAndReleaseTakeThePinnedStepCounts)
{
    const auto [rate, attackSteps, fallSteps, halfSteps] = GetParam();

    auto toZero = envelopeWith (0.0f, rate, 0.0f, rate);
    toZero.noteOn();
    toZero.process();
    EXPECT_EQ (stepsInState (toZero, TargetRatioEnvelope::decay), fallSteps);
    EXPECT_EQ (toZero.state, TargetRatioEnvelope::sustain);
    EXPECT_EQ (toZero.output, 0.0f);

    if (halfSteps > 0)
    {
        auto toHalf = envelopeWith (0.0f, rate, 0.5f, rate);
        toHalf.noteOn();
        toHalf.process();
        EXPECT_EQ (stepsInState (toHalf, TargetRatioEnvelope::decay), halfSteps);
        EXPECT_EQ (toHalf.output, 0.5f);
    }

    auto released = envelopeWith (0.0f, 0.0f, 1.0f, rate);
    released.noteOn();
    released.process();
    released.process();
    ASSERT_EQ (released.state, TargetRatioEnvelope::sustain);
    released.noteOff();
    EXPECT_EQ (stepsInState (released, TargetRatioEnvelope::release), fallSteps);
    EXPECT_EQ (released.state, TargetRatioEnvelope::idle);
    EXPECT_EQ (released.output, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates, TargetRatioSegments,
                          ::testing::Values (SegmentCase { 1.0f, 1, 1, 1 },
                                             SegmentCase { 10.0f, 10, 10, 10 },
                                             SegmentCase { 100.0f, 100, 101, 93 },
                                             SegmentCase { 441.0f, 441, 442, 408 },
                                             SegmentCase { 1000.0f, 1000, 1001, 926 },
                                             SegmentCase { 4410.0f, 4411, 4411, 4080 },
                                             SegmentCase { 44100.0f, 44131, 44096, 0 }),
                          [] (const auto& row) { return "Rate" + brolk::test::numberName (row.param.rate); });

TEST (TargetRatioEnvelope, LongDecaySettlesAHairAboveSustain)
{
    // Near a sustain of 0.5 the step of a one-second decay, 1e-4 x (1 - c), is below half a
    // float ulp: the recursion stops moving just above the sustain level and never switches
    // to the sustain state. Audibly it is the sustain (0.0003 dB off).
    auto envelope = envelopeWith (0.0f, 44100.0f, 0.5f, 44100.0f);
    envelope.noteOn();

    for (int i = 0; i < 200000; ++i)
        envelope.process();

    EXPECT_EQ (envelope.state, TargetRatioEnvelope::decay);
    EXPECT_GT (envelope.output, 0.5f);
    EXPECT_LT (envelope.output, 0.5002f);

    const auto settled = envelope.output;
    envelope.process();
    EXPECT_EQ (envelope.output, settled);

    // A release still ends: near 0 the float steps are fine enough.
    envelope.noteOff();
    EXPECT_EQ (stepsInState (envelope, TargetRatioEnvelope::release), 40779);
    EXPECT_EQ (envelope.output, 0.0f);
}

TEST (TargetRatioEnvelope, ZeroLengthStagesJumpToTheirGoalInOneStep)
{
    TargetRatioEnvelope envelope; // all rates 0
    envelope.setSustainLevel (0.25f);
    envelope.noteOn();

    EXPECT_EQ (envelope.process(), 1.0f);
    EXPECT_EQ (envelope.state, TargetRatioEnvelope::decay);
    EXPECT_EQ (envelope.process(), 0.25f);
    EXPECT_EQ (envelope.state, TargetRatioEnvelope::sustain);

    envelope.noteOff();
    EXPECT_EQ (envelope.process(), 0.0f);
    EXPECT_EQ (envelope.state, TargetRatioEnvelope::idle);
}

TEST (TargetRatioEnvelope, SustainHoldsUntilReleasedAndSustainZeroIsNotIdle)
{
    auto envelope = envelopeWith (10.0f, 10.0f, 0.0f, 10.0f);
    envelope.noteOn();

    for (int i = 0; i < 1000; ++i)
        envelope.process();

    EXPECT_EQ (envelope.state, TargetRatioEnvelope::sustain);
    EXPECT_EQ (envelope.output, 0.0f);

    auto held = envelopeWith (10.0f, 10.0f, 0.6f, 10.0f);
    held.noteOn();

    for (int i = 0; i < 1000; ++i)
        ASSERT_GE (held.process(), i < 10 ? 0.0f : 0.6f);

    EXPECT_EQ (held.state, TargetRatioEnvelope::sustain);
    EXPECT_EQ (held.output, 0.6f);
}

TEST (TargetRatioEnvelope, RetriggerRestartsFromSilenceAndIdleIgnoresNoteOff)
{
    auto envelope = envelopeWith (100.0f, 100.0f, 0.5f, 100.0f);
    envelope.noteOff();
    EXPECT_EQ (envelope.state, TargetRatioEnvelope::idle);

    envelope.noteOn();
    for (int i = 0; i < 50; ++i)
        envelope.process();

    envelope.noteOn();
    EXPECT_EQ (envelope.output, 0.0f);
    EXPECT_EQ (envelope.state, TargetRatioEnvelope::attack);
}

TEST (TargetRatioEnvelope, RatioSettersKeepAFloorAndTheBasesConsistent)
{
    auto envelope = envelopeWith (100.0f, 200.0f, 0.5f, 300.0f);
    envelope.setTargetRatioDR (0.0f);
    EXPECT_EQ (envelope.targetRatioDR, 1.0e-9f);
    EXPECT_EQ (envelope.decayCoef, juce::calculateTargetRatioCoefficient (200.0f, 1.0e-9f));
    EXPECT_EQ (envelope.releaseCoef, juce::calculateTargetRatioCoefficient (300.0f, 1.0e-9f));
    EXPECT_FLOAT_EQ (envelope.decayBase, (float) ((0.5 - 1.0e-9) * (1.0 - envelope.decayCoef)));
    EXPECT_FLOAT_EQ (envelope.releaseBase, (float) (-1.0e-9 * (1.0 - envelope.releaseCoef)));

    envelope.setTargetRatioA (-1.0f);
    EXPECT_EQ (envelope.targetRatioA, 1.0e-9f);
    EXPECT_EQ (envelope.attackCoef, juce::calculateTargetRatioCoefficient (100.0f, 1.0e-9f));

    // A large ratio gives a nearly straight attack: half way after half the steps.
    envelope.setTargetRatioA (100.0f);
    envelope.noteOn();
    for (int i = 0; i < 50; ++i)
        envelope.process();
    EXPECT_NEAR (envelope.output, 0.5f, 0.01f);
}
