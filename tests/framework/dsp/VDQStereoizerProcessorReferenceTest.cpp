/*
 * Runs VDQStereoizerProcessor and PlainStereoizer side by side and compares their output bytes.
 * PlainStereoizer's setters only store a value, and process applies any change at the start of its
 * next block, so both sides must receive each change before the same block. Each test row fixes a
 * material, rate, block size and channel layout. For each of the three modes, the row runs a fresh
 * pair through the same changes at the same tenths of the material, then compares each block's
 * output bytes.
 */
#include "framework/dsp/FeedbackDelayLine.h"
#include "framework/dsp/OnePoleSmoother.h"
#include "framework/dsp/RbjBiquad.h"
#include "framework/dsp/VDQStereoizerProcessor.h"
#include "support/TestMaterial.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
/**
    The stereoizer's arithmetic written out plainly, one sample after the other through the
    framework's own sections: combs, four all-passes, third comb, tone low-pass, high-pass, then
    the amount and the fade. The block is checked against it bit for bit, so that the way it
    runs the side chain (lanes, registers, stages on different samples) can never change a
    rendered sample.
*/
class PlainStereoizer
{
public:
    // The combs are built at the 44100 Hz length, with 70-sample delays and mode 0 and tone 50
    // applied, so the object matches its field defaults before prepare.
    PlainStereoizer()
        : combs { juce::FeedbackDelayLine (combLengthFor (44100)), juce::FeedbackDelayLine (combLengthFor (44100)),
                  juce::FeedbackDelayLine (combLengthFor (44100)) }
    {
        designAllPasses();
        sideHighPass.design (200.0, 1.0, 1.0, juce::RbjBiquad::highPass, sampleRate);

        for (auto& comb : combs)
            comb.setDelaySamples (70);

        applyMode (0);
        applyTone (50.0f);
    }

    // Each setter only stores the value; process applies it at the start of the next block.
    void setMode (int m) { mode = m; }
    void setTone (float t) { tone = t; }
    void setAmount (float a) { amount = a; }

    void prepare (double newRate)
    {
        sampleRate = newRate;
        // The rate is truncated to an integer for the combs and one-pole sections: 44100.0 becomes
        // 44100, and 500.0 becomes 500.
        const auto integerRate = (int) sampleRate;

        for (auto& comb : combs)
        {
            // The combs get the new rate before applyMode sets their delays in milliseconds. At
            // 500 Hz, Mode III's first delay of 1.43 ms is 0.715 samples, which the last row's
            // comment says becomes 0.
            comb.setLength (combLengthFor (integerRate));
            comb.setSampleRate (integerRate);
        }

        outputFade.setSampleRate (integerRate);
        toneLowPass.setSampleRate (integerRate);
        designAllPasses();
        applyMode (mode);
        applyTone (tone);

        // The ramp lasts 0.05 s: floor(0.05f × 48000) = 2400 samples, and 2205 at 44.1 kHz. As a
        // float, 0.05 is a hair above 0.05, so the floor does not lose a sample.
        amountSmoother.reset ((int) std::floor ((double) 0.05f * sampleRate));
        // The amount jumps to its current value without a ramp. It is 0 unless set before prepare,
        // so the setAmount (100) that follows ramps in from 0.
        amountSmoother.setCurrentAndTargetValue (amount);
    }

    // Only comb contents and filter states are cleared. Mode, tone, amount smoothing and the
    // output fade carry on.
    void reset()
    {
        for (auto& comb : combs)
            comb.clear();

        sideHighPass.reset();

        for (auto& section : allPasses)
            section.reset();

        toneLowPass.reset();
    }

    void process (float** output, int numSamples, int numInputChannels, int numOutputChannels)
    {
        // Changes take hold only at block starts. With one-sample blocks they land on the exact
        // sample; with larger blocks, at the start of the block holding the change point.
        if (mode != appliedMode)
            applyMode (mode);

        if (tone != appliedTone)
            applyTone (tone);

        if (amount != amountSmoother.getTargetValue())
            amountSmoother.setTargetValue (amount);

        // Once the amount has settled at 0 or below, the block is left untouched. Even a mono
        // output is not mixed down, and no comb or filter advances, so the side chain resumes
        // later from the state it stopped in.
        if (! amountSmoother.isSmoothing() && amountSmoother.getTargetValue() <= 0.0f)
            return;

        // Stereo processing needs two inputs and two outputs. With a mono input, the right sample
        // is taken to be the left one.
        const auto stereo = numInputChannels >= 2 && numOutputChannels >= 2;
        auto* left = output[0];
        auto* right = numOutputChannels >= 2 ? output[1] : nullptr;

        for (int i = 0; i < numSamples; ++i)
        {
            // The arithmetic runs in double per sample, and output is cast back to float only when
            // it is stored.
            const auto x0 = (double) left[i];
            const auto x1 = stereo ? (double) right[i] : x0;
            double a, b;

            if (stereo)
            {
                // In stereo the combs take the sum of the pair and halve their output; in mono
                // they take the left sample unscaled.
                const auto mid = x0 + x1;
                a = combs[0].process (mid) * 0.5 * comb1Mix;
                b = combs[1].process (mid) * 0.5;
            }
            else
            {
                a = combs[0].process (x0) * comb1Mix;
                b = combs[1].process (x0);
            }

            // Modes 0 and 1 have comb1Mix 0, so there the side is just the negated second comb.
            auto side = a - b * comb2Scale;

            for (auto& section : allPasses)
                side = section.processSample (side);

            // The third comb runs even when its mix is 0, so its contents keep advancing in every
            // mode.
            side -= combs[2].process (side) * comb3Mix;
            side = toneLowPass.process (side);
            side = sideHighPass.processSample (side);

            auto outLeft = x0, outRight = x1;
            // The smoother advances every sample, even when its value is 0.
            const auto w = amountSmoother.getNextValue();

            if (w > 0.0f)
            {
                // The power is taken in float and then widened: w = 100 gives 1, and w = 63 gives
                // about 0.63 × 0.794 = 0.50. The fade advances only on samples where w > 0.
                const auto s = (double) std::pow (w / 100.0f, 1.5f) * sideGain * side * outputFade.process (1.0);
                outLeft += s;
                // The side is added to the left and subtracted from the right, so the sum of the
                // pair, the mid, is unchanged by it.
                outRight -= s;
            }

            if (right == nullptr)
            {
                // The mono output averages the pair, so the side cancels. With a mono input this
                // gives back the input sample, up to rounding.
                left[i] = (float) ((outLeft + outRight) * 0.5);
            }
            else
            {
                left[i] = (float) outLeft;
                right[i] = (float) outRight;
            }
        }
    }

private:
    // Worked numbers: at 44100 Hz the length is ceil(727.65) + 1 = 729 samples. At 500 Hz,
    // ceil(8.25) = 9 is raised to 70, giving 71.
    static int combLengthFor (int rate) { return std::max (70, (int) std::ceil ((double) rate * 16.5 / 1000.0)) + 1; }

    void designAllPasses()
    {
        // The frequencies apply to the four sections in this order.
        const double frequencies[] { 354.0, 455.0, 953.0, 870.0 };

        for (size_t i = 0; i < allPasses.size(); ++i)
            allPasses[i].design (frequencies[i], 1.0, 1.0, juce::RbjBiquad::allPass, sampleRate);
    }

    // An unknown mode, such as the 7 one test sets, matches no branch. Only appliedMode changes,
    // so the mixes and delays stay as they were and the mode is not applied again on each block.
    void applyMode (int newMode)
    {
        appliedMode = newMode;

        if (newMode == 0)
        {
            // Mode 0 sets only the second comb's delay; the other two keep whatever delays they
            // had.
            comb1Mix = 0.0, comb2Scale = 1.0, comb3Mix = 0.0;
            combs[1].setDelayMs (8.5);
        }
        else if (newMode == 1)
        {
            comb1Mix = 0.0, comb2Scale = 1.0, comb3Mix = 0.5;
            combs[1].setDelayMs (7.4);
            combs[2].setDelayMs (16.5);
        }
        else if (newMode == 2)
        {
            comb1Mix = 1.0, comb2Scale = 0.707, comb3Mix = 0.5;
            combs[0].setDelayMs (1.43);
            combs[1].setDelayMs (8.53);
            combs[2].setDelayMs (15.0);
        }
    }

    void applyTone (float newTone)
    {
        appliedTone = newTone;
        const auto t = (double) newTone / 100.0;
        // For tone 50 the high-pass is at 210 Hz, the low-pass at 12 kHz and the side gain 1.5.
        // For tone 0 they are 400 Hz, 4 kHz and 2. At a 500 Hz rate the cap of 245 Hz overrides
        // tone 10's 362 Hz.
        sideHighPass.design (std::min (0.49 * sampleRate, 400.0 - 380.0 * t), 1.0, 1.0, juce::RbjBiquad::highPass, sampleRate);
        toneLowPass.setCutoff (16000.0 * t + 4000.0);
        sideGain = 2.0 - t;
    }

    double sampleRate = 44100.0;
    int mode = 0, appliedMode = 0;
    float tone = 50.0f, appliedTone = 50.0f, amount = 0.0f;
    // These defaults are what applyMode (0) and applyTone (50) produce; the side gain is 2 - 0.5.
    double comb1Mix = 0.0, comb2Scale = 1.0, comb3Mix = 0.0, sideGain = 1.5;
    juce::LinearSmoothedValue<float> amountSmoother { 0.0f };
    juce::OnePoleSmoother outputFade { 44100, 20.0 };
    juce::OnePoleSmoother toneLowPass { 44100, 5000.0 };
    juce::RbjBiquad sideHighPass;
    std::array<juce::RbjBiquad, 4> allPasses;
    std::array<juce::FeedbackDelayLine, 3> combs;
};

//==============================================================================
enum class Material
{
    the808,
    loop,
    sweep,
    noise,
    fadingToSilence
};

struct ReferenceCase
{
    const char* name;
    Material material;
    double sampleRate;
    int blockSize;
    int inputChannels, outputChannels;
};

std::ostream& operator<< (std::ostream& out, const ReferenceCase& c) { return out << c.name; }

juce::AudioBuffer<float> materialFor (const ReferenceCase& c)
{
    // The material lasts three quarters of a second: 36000 samples at 48 kHz.
    const auto n = (int) (c.sampleRate * 0.75);
    juce::AudioBuffer<float> source;

    switch (c.material)
    {
        case Material::the808:
            // A source may be shorter than n or have one channel. The copy at the end of
            // materialFor limits both, and the cleared buffer leaves any missing tail at zero.
            source = brolk::test::the808 (c.sampleRate);
            break;
        case Material::loop:
            source = brolk::test::stereoLoop (c.sampleRate, 0.75);
            break;
        case Material::sweep:
            source = brolk::test::sweep (2, n, 20.0, 20000.0, c.sampleRate);
            break;
        case Material::noise:
            source = brolk::test::noise (2, n, 11, 0.8f);
            break;
        case Material::fadingToSilence:
            // A quiet loop that stops dead, with stray denormals after it: the sections'
            // flushing to zero is part of what must match.
            source = brolk::test::stereoLoop (c.sampleRate, 0.75);
            // Scaling by 1e-3 makes the loop quiet.
            source.applyGain (1.0e-3f);

            // From a third of the way in, the left channel is zero. The right is zero too, except
            // every 101st sample, which is 1e-40, below float's smallest normal value.
            for (int i = n / 3; i < n; ++i)
            {
                source.setSample (0, i, 0.0f);
                source.setSample (1, i, i % 101 == 0 ? 1.0e-40f : 0.0f);
            }

            break;
    }

    juce::AudioBuffer<float> buffer (c.outputChannels, n);
    buffer.clear();

    // The channel index is clamped, so a mono source fills both outputs and a single output takes
    // channel 0.
    for (int channel = 0; channel < c.outputChannels; ++channel)
        buffer.copyFrom (channel, 0, source, juce::jmin (channel, source.getNumChannels() - 1), 0,
                         juce::jmin (n, source.getNumSamples()));

    return buffer;
}

class StereoizerAgainstPlainArithmetic : public ::testing::TestWithParam<ReferenceCase>
{};
} // namespace

TEST_P (StereoizerAgainstPlainArithmetic, EverySampleIsBitIdentical)
{
    const auto& c = GetParam();

    // Each mode runs on a fresh pair, so no state carries over from the mode before.
    for (const auto mode : { 0, 1, 2 })
    {
        VDQStereoizerProcessor stereoizer;
        PlainStereoizer plain;

        // Mode and tone chosen before prepare, the amount ramping in from 0.
        const auto tone = 30.0f * (float) mode + 10.0f;
        stereoizer.setMode (mode);
        plain.setMode (mode);
        stereoizer.setTone (tone);
        plain.setTone (tone);
        stereoizer.prepare (juce::dsp::ProcessSpec { c.sampleRate, (juce::uint32) c.blockSize, (juce::uint32) c.outputChannels });
        plain.prepare (c.sampleRate);
        // The amount is set after prepare on both sides, so both ramp it in from 0.
        stereoizer.setAmount (100.0f);
        plain.setAmount (100.0f);

        auto processed = materialFor (c);
        auto expected = processed;
        const auto n = processed.getNumSamples();

        // Changes at fixed points of the material, whatever the block size: amount, tone,
        // mode, the amount to 0 and back, a reset, and a mode that is not one.
        const auto at = [n] (int tenth) { return n * tenth / 10; };
        int block = 0;

        for (int offset = 0; offset < n; offset += c.blockSize, ++block)
        {
            const auto length = juce::jmin (c.blockSize, n - offset);
            // The blocks tile [0, n), so for each tenth exactly one block crosses it.
            const auto crosses = [offset, length, &at] (int tenth) { return offset <= at (tenth) && at (tenth) < offset + length; };

            const auto change = [&] (auto&& apply) {
                apply (stereoizer);
                apply (plain);
            };

            if (crosses (1))
                change ([] (auto& s) { s.setAmount (63.0f); });
            if (crosses (2))
                change ([] (auto& s) { s.setTone (85.0f); });
            // The mode moves to the next one cyclically, so mode 2 goes to 0.
            if (crosses (3))
                change ([mode] (auto& s) { s.setMode ((mode + 1) % 3); });
            // The amount drops to 0 at four tenths and comes back at six. In between, it ramps
            // down and then the block is left untouched.
            if (crosses (4))
                change ([] (auto& s) { s.setAmount (0.0f); });
            if (crosses (6))
                change ([] (auto& s) { s.setAmount (100.0f); });
            if (crosses (7))
                change ([] (auto& s) { s.reset(); });
            if (crosses (8))
                change ([] (auto& s) { s.setMode (7); });
            if (crosses (9))
                change ([] (auto& s) {
                    s.setTone (0.0f);
                    s.setAmount (41.0f);
                });

            float* toProcess[] { processed.getWritePointer (0, offset), c.outputChannels > 1 ? processed.getWritePointer (1, offset) : nullptr };
            float* toExpect[] { expected.getWritePointer (0, offset), c.outputChannels > 1 ? expected.getWritePointer (1, offset) : nullptr };
            // The processor is given the same pointers for input and output; the plain version
            // takes its single array and works in place.
            stereoizer.process (toProcess, toProcess, length, c.inputChannels, c.outputChannels);
            plain.process (toExpect, length, c.inputChannels, c.outputChannels);

            // ASSERT stops at the first block that differs, and the message names the mode, block,
            // starting sample and channel.
            for (int channel = 0; channel < c.outputChannels; ++channel)
                ASSERT_EQ (std::memcmp (processed.getReadPointer (channel, offset), expected.getReadPointer (channel, offset),
                                        sizeof (float) * (size_t) length),
                           0)
                    << "mode " << mode << ", block " << block << " (from sample " << offset << "), channel " << channel;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    Material, StereoizerAgainstPlainArithmetic,
    ::testing::Values (ReferenceCase { "The808MonoIn512At48k", Material::the808, 48000.0, 512, 1, 2 },
                       ReferenceCase { "The808DuplicatedInBlocksOf33At44k1", Material::the808, 44100.0, 33, 2, 2 },
                       ReferenceCase { "The808MonoOutInBlocksOf1At48k", Material::the808, 48000.0, 1, 1, 1 },
                       ReferenceCase { "LoopInBlocksOf1At48k", Material::loop, 48000.0, 1, 2, 2 },
                       ReferenceCase { "LoopInBlocksOf33At96k", Material::loop, 96000.0, 33, 2, 2 },
                       ReferenceCase { "LoopIn512At44k1", Material::loop, 44100.0, 512, 2, 2 },
                       ReferenceCase { "LoopInBlocksOf9At48k", Material::loop, 48000.0, 9, 2, 2 },
                       ReferenceCase { "LoopInBlocksOf16At48k", Material::loop, 48000.0, 16, 2, 2 },
                       ReferenceCase { "LoopInBlocksOf17At48k", Material::loop, 48000.0, 17, 2, 2 },
                       ReferenceCase { "LoopIn4096At96k", Material::loop, 96000.0, 4096, 2, 2 },
                       ReferenceCase { "SweepIn512At96k", Material::sweep, 96000.0, 512, 2, 2 },
                       ReferenceCase { "SweepMonoOutInBlocksOf33At44k1", Material::sweep, 44100.0, 33, 1, 1 },
                       ReferenceCase { "NoiseIn512At48k", Material::noise, 48000.0, 512, 2, 2 },
                       ReferenceCase { "NoiseMonoInBlocksOf64At48k", Material::noise, 48000.0, 64, 1, 2 },
                       ReferenceCase { "SilenceWithDenormalsIn512At48k", Material::fadingToSilence, 48000.0, 512, 2, 2 },
                       ReferenceCase { "SilenceWithDenormalsInBlocksOf33At44k1", Material::fadingToSilence, 44100.0, 33, 2, 2 },
                       // At so low a rate Mode III's first comb is 0 samples long: it passes its input through.
                       ReferenceCase { "NoiseAt500HzInBlocksOf64", Material::noise, 500.0, 64, 2, 2 }),
    [] (const ::testing::TestParamInfo<ReferenceCase>& row) { return std::string (row.param.name); });
