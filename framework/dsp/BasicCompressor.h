#pragma once

#include "framework/dsp/CompressorBlock.h"

namespace ap::dsp
{

/**
    The standard set: the classic threshold/ratio curve, a per-channel attack/release envelope
    with times in milliseconds and a VCA gain stage; attack 10 ms, release 100 ms, ratio 1:1.

    The envelope's coefficients are computed when setAttack() or setRelease() runs, at the rate
    the compressor was last prepared with (44.1 kHz before the first prepare).
*/
class BasicCompressor : public Compressor
{
public:
    BasicCompressor();
    ~BasicCompressor() override;

    float autoMakeupGain() override;

    void setAttack (float ms) noexcept;
    void setRelease (float ms) noexcept;

    // clang-format off
    ClassicGainComputerCurve& getCurve() noexcept      { return *classicCurve; }
    StereoBasicEnvelope& getEnvelope() noexcept        { return *basicEnvelope; }
    // clang-format on

private:
    ClassicGainComputerCurve* classicCurve = nullptr;
    StereoBasicEnvelope* basicEnvelope = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasicCompressor)
};

} // namespace ap::dsp
