/*
 * Builds the standard compressor by handing a classic curve and a stereo attack/release envelope
 * to the gain computer, keeping raw pointers to both so that the setters and the make-up estimate
 * can still reach them.
 */
#include "BasicCompressor.h"

#include <cmath>

namespace ap::dsp
{

BasicCompressor::BasicCompressor()
{
    auto newCurve = std::make_unique<ClassicGainComputerCurve>();
    // The pointer is taken before the move, because the unique_ptr is empty afterwards.
    classicCurve = newCurve.get();
    getGainComputer().setCurve (std::move (newCurve));

    auto newEnvelope = std::make_unique<StereoBasicEnvelope>();
    basicEnvelope = newEnvelope.get();
    getGainComputer().setEnvelope (std::move (newEnvelope));

    setGainStage (std::make_unique<CompressorVCAGainStage>());

    setAttack (10.0f);
    setRelease (100.0f);
    classicCurve->ratio = 1.0f;
    classicCurve->kneeWidth = 0.0f;
}

BasicCompressor::~BasicCompressor() = default;

void BasicCompressor::setAttack (float ms) noexcept
{
    basicEnvelope->setAttack (ms);
}

void BasicCompressor::setRelease (float ms) noexcept
{
    basicEnvelope->setRelease (ms);
}

float BasicCompressor::autoMakeupGain()
{
    const auto threshold = getGainComputer().getCurrentThreshold (0);
    const auto ratio = classicCurve->ratio;

    if (ratio == 0.0f)
        return 0.0f;

    // Example: with a threshold of -20 dB and a ratio of 4, this gives 20 x 0.75 x 0.5 = 7.5 dB. A
    // threshold above 0 dB or a ratio of 1 gives 0.
    return std::abs (juce::jmin (threshold, 0.0f)) * (1.0f - 1.0f / ratio) * 0.5f;
}

} // namespace ap::dsp
