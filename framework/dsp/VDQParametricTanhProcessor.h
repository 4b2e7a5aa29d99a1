#pragma once

#include "framework/core/VDQProcessorBase.h"

#include <functional>

/**
    Bends the signal through tanh between two thresholds and continues beyond each threshold
    with a flatter tanh segment:

        e >  tp:  tanh (tp)  - tanh (sp e - tp) (tanh (tp)^2 - 1) / sp
        e < -tn: -tanh (tn)  - tanh (sn e + tn) (tanh (tn)^2 - 1) / sn
        else:     tanh (e)

    The argument of the outer tanh is sp e - tp, not sp (e - tp): with slope 1 both outer
    segments join the middle one with equal value and slope; any other slope starts its segment
    with a step. A slope of 0 holds its segment at the threshold's value.

    The owner writes the four members directly (before prepare or on the thread that
    processes). process() shapes the output buffers in place.
*/
class VDQParametricTanhProcessor : public juce::VDQProcessorBase
{
public:
    VDQParametricTanhProcessor();
    ~VDQParametricTanhProcessor() override;

    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    /** The curve with these members' thresholds and slopes. */
    float shape (float e) const noexcept { return parametricTanh (e, positiveThreshold, negativeThreshold, positiveSlope, negativeSlope); }

    static float parametricTanh (float e, float tp, float tn, float sp, float sn) noexcept;

    float positiveThreshold = 1.0f;
    float negativeThreshold = 1.0f;
    float positiveSlope = 1.0f;
    float negativeSlope = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQParametricTanhProcessor)
};

//==============================================================================
/** The framework's stateless shaping functions. */
namespace VDQ::Waveshapers
{

// clang-format off
float magnitude (float x) noexcept;            // |x|
float doubledPositivePart (float x) noexcept;  // 2 max (x, 0)
float exponentialRise (float x) noexcept;      // (exp (1.9305019 x) - 1) x 5
float hardClip (float x) noexcept;             // x clamped to [-1, 1]
float cubicSoftClip (float x) noexcept;        // (x - x^3 / 3) x 1.5 inside [-1, 1], +-1 outside
float tanhShape (float x) noexcept;            // tanh (x)
// clang-format on

/** The same six as callable objects, for code that chooses its shape at run time. */
struct Functions
{
    std::function<float (float)> magnitude { Waveshapers::magnitude };
    std::function<float (float)> doubledPositivePart { Waveshapers::doubledPositivePart };
    std::function<float (float)> exponentialRise { Waveshapers::exponentialRise };
    std::function<float (float)> hardClip { Waveshapers::hardClip };
    std::function<float (float)> cubicSoftClip { Waveshapers::cubicSoftClip };
    std::function<float (float)> tanhShape { Waveshapers::tanhShape };
};

} // namespace VDQ::Waveshapers
