/*
 * Checks the envelope detector's coefficient in both of its forms, and the attack/release envelope
 * that owns three such detectors. The default form gives c = exp(-1000 / (ms x rate)), which falls
 * to 1/e over the set time, while the alternative form falls to 0.01. Setters must recompute the
 * coefficient, and a rate change must reach every detector and resize the hold.
 */
#include "framework/dsp/VDQEnvelopeDetector.h"

#include <gtest/gtest.h>

#include <cmath>

using juce::VDQAttRelEnvelope;
using juce::VDQEnvelopeDetector;

TEST (VDQEnvelopeDetector, TenMillisecondsAt44100InBothForms)
{
    // In the default form, exp(-1000 / (10 x 44100)) = exp(-1/441), about 0.997735.
    VDQEnvelopeDetector detector (10.0f, 44100.0);
    EXPECT_NEAR (detector.getCoefficient(), 0.997735f, 1.0e-6f);
    EXPECT_TRUE (detector.isActive());

    detector.alternativeForm = true;
    detector.updateCoefficient();
    // In the alternative form, 0.01^(1/441) is about 0.989612.
    EXPECT_NEAR (detector.getCoefficient(), 0.989612f, 1.0e-6f);
}

TEST (VDQEnvelopeDetector, ReachesItsDecayPointWithinTheTime)
{
    // One owner step y = (y - x) c + x from 1 towards 0, for exactly the time's samples.
    for (const bool alternative : { false, true })
    {
        VDQEnvelopeDetector detector (20.0f, 48000.0);
        detector.alternativeForm = alternative;
        detector.updateCoefficient();

        double y = 1.0;
        // 20 ms at 48 kHz is 960 samples, and multiplying by c that many times traces the fall
        // from 1 toward 0.
        for (int i = 0; i < 960; ++i)
            y = y * detector.getCoefficient();

        EXPECT_NEAR (y, alternative ? 0.01 : std::exp (-1.0), 1.0e-4) << alternative;
    }
}

TEST (VDQEnvelopeDetector, ZeroTimeMeansNoSmoothingInBothForms)
{
    VDQEnvelopeDetector detector (10.0f, 44100.0);
    // A time of 0 gives a coefficient of 0 in both forms, so the output equals the input at once.
    detector.setTimeMs (0.0f);
    EXPECT_EQ (detector.getCoefficient(), 0.0f);

    detector.alternativeForm = true;
    detector.updateCoefficient();
    EXPECT_EQ (detector.getCoefficient(), 0.0f);
}

TEST (VDQEnvelopeDetector, SettersRecomputeAndActiveLeavesTheCoefficient)
{
    VDQEnvelopeDetector detector (10.0f, 44100.0);
    detector.setSampleRate (48000.0);
    EXPECT_EQ (detector.getSampleRate(), 48000.0);
    EXPECT_FLOAT_EQ (detector.getCoefficient(), (float) std::exp (-1000.0 / (10.0 * 48000.0)));

    detector.setTimeMs (100.0f);
    EXPECT_EQ (detector.getTimeMs(), 100.0f);
    const auto coefficient = detector.getCoefficient();
    EXPECT_FLOAT_EQ (coefficient, (float) std::exp (-1000.0 / (100.0 * 48000.0)));

    // Deactivating flips only the flag and keeps the coefficient computed for 100 ms.
    detector.setActive (false);
    EXPECT_FALSE (detector.isActive());
    EXPECT_EQ (detector.getCoefficient(), coefficient);
}

TEST (VDQAttRelEnvelope, DefaultsAndTheReleaseInEffect)
{
    VDQAttRelEnvelope envelope;
    EXPECT_EQ (envelope.getAttackMs(), 10.0f);
    EXPECT_EQ (envelope.getReleaseMs(), 100.0f);
    EXPECT_EQ (envelope.getSecondReleaseMs(), 1000.0f);
    EXPECT_EQ (envelope.getSampleRate(), 44100.0);
    EXPECT_TRUE (envelope.attack.isActive());
    EXPECT_TRUE (envelope.release.isActive());
    EXPECT_FALSE (envelope.secondRelease.isActive());

    envelope.secondReleaseInUse = true;
    // With secondReleaseInUse set, the release in effect is the second release's 1000 ms rather
    // than the 100 ms one.
    EXPECT_EQ (envelope.getReleaseMs(), 1000.0f);

    envelope.setAttackActive (false);
    envelope.setSecondReleaseActive (true);
    EXPECT_FALSE (envelope.attack.isActive());
    EXPECT_TRUE (envelope.secondRelease.isActive());
}

TEST (VDQAttRelEnvelope, SampleRateReachesEveryDetectorAndSizesTheHold)
{
    VDQAttRelEnvelope envelope (1.0f, 50.0f, 44100.0, 500.0f);
    envelope.holdTime = 20.0f;
    envelope.holdCounter = 7;
    envelope.setSampleRate (48000.0);

    // A 20 ms hold at 48 kHz is 960 samples, and the rate change also resets the running hold
    // count.
    EXPECT_EQ (envelope.holdLength, 960);
    EXPECT_EQ (envelope.holdCounter, 0);

    for (auto* detector : { &envelope.attack, &envelope.release, &envelope.secondRelease })
    {
        EXPECT_EQ (detector->getSampleRate(), 48000.0);
        // Each detector keeps its own time and gets its coefficient recomputed for the new rate.
        EXPECT_FLOAT_EQ (detector->getCoefficient(),
                         (float) std::exp (-1000.0 / ((double) detector->getTimeMs() * 48000.0)));
    }
}
