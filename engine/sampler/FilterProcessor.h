#pragma once

#include "framework/core/VDQProcessorBase.h"
#include "framework/dsp/StereoFilterProcessor_V3.h"

#include <atomic>

namespace halvorand
{

/**
    The resonant filter of a voice, and the engine's own filter block: types 0..5 are LP12,
    LP24, HP12, HP24, BP12 and BP24 of the stereo filter.

    A voice drives it sample by sample through runSample(); the setters may come from any
    thread and are picked up by the next prepare, block or sample.
*/
class FilterProcessor : public juce::VDQProcessorBase
{
public:
    /** rampSeconds: how fast the filter follows its frequency, gain and Q. */
    explicit FilterProcessor (float rampSeconds = 0.01f);
    ~FilterProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    using juce::VDQProcessorBase::prepare;
    void reset() override;
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels) override;
    using juce::VDQProcessorBase::process;

    // clang-format off
    void setCutoff (float hertz) noexcept       { cutoff.store (hertz); }
    void setType (int newType) noexcept;
    void setResonance (float quality) noexcept;
    float getCutoff() const noexcept            { return cutoff.load(); }
    int getType() const noexcept                { return type.load(); }
    float getResonance() const noexcept         { return resonance.load(); }
    // clang-format on

    /** Audio thread, the voice's per-sample step: filters one stereo frame with the cutoff
        given (the envelope's, not the stored one) and returns it in left and right. Only the
        cutoff target moves per sample; a new type or Q reaches the filter at the next sample
        after it was set. */
    void runSample (float frequency, float& left, float& right) noexcept;

    /** Audio thread: runSample() for a run of frames, in place, frame i with cutoffs[i]. A new
        type or Q reaches the filter at the start of the next run after it was set. */
    void runSamples (const float* cutoffs, float* left, float* right, int numSamples) noexcept;

    /** Audio thread: true when frames with this cutoff would pass the filter as it stands (no
        new type or Q and no move of the cutoff to take up): a fixedRun() then filters them
        exactly as runSamples() would. */
    bool standsStillAt (float hertz) const noexcept
    {
        return ! designChanged.load (std::memory_order_relaxed) && filter.standsStillAt (hertz);
    }

    /** Audio thread: see standsStillAt(). Nothing may change the filter while the run exists.
        The run's type, with its SIMD lanes, is complete only where the filter's internal header
        StereoFilterProcessor_V3Runs.h is included (the voice's source): a template, so that this
        header, which the editor compiles, needs no more than its name. */
    template <typename Run = VDQ::StereoFilterProcessor_V3::FixedRun>
    Run fixedRun() noexcept
    {
        return Run (filter);
    }

    /** How many samples apart the filter is designed while its cutoff moves (see
        VDQ::StereoFilterProcessor_V3::setDesignInterval); 1 designs at every sample. */
    void setDesignInterval (int samples) noexcept { filter.setDesignInterval (samples); }

    /** Audio thread: a fresh note. Clears the filter and starts it settled at the frequency
        given and the stored type and Q, so nothing glides over from the last note. */
    void restartAt (float frequency) noexcept;

    /** Audio thread: true once nothing the filter still holds is above -120 dB, so that
        feeding it silence would add nothing audible. */
    bool hasRungOut() const noexcept;

    const VDQ::StereoFilterProcessor_V3& getFilter() const noexcept { return filter; }

    /** The level below which a filter fed silence counts as quiet (-120 dB). */
    static constexpr float quietLevel = 1.0e-6f;

private:
    /** The stereo filter's record for the stored type and Q and the given frequency. */
    juce::FilterParameters parametersFor (float frequency) const noexcept;

    VDQ::StereoFilterProcessor_V3 filter;
    std::atomic<float> cutoff { 20000.0f };
    std::atomic<int> type { 0 };
    std::atomic<float> resonance { 0.707f };
    std::atomic<bool> designChanged { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterProcessor)
};

} // namespace halvorand
