#include "ErosionProcessor.h"

#include "framework/dsp/VDQSampleGuard.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#endif

namespace halvorand
{

namespace
{
bool isPositive (float value) noexcept { return std::isfinite (value) && value > 0.0f; }

/** The bits of a sample: 0 only for +0. */
std::uint32_t bitsOf (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

/**
    Where a stretch of samples reads the delay: for each sample its delay (fixed + noise x
    scale, worked out by the caller), the write index it is written at (no wrap within the
    stretch) and the delay's length give the sample read first, its neighbour and the weight
    of the neighbour. In double, as
        position = writeIndex - 1 - limit (0, longest, delay)
    (one sample more than the delay: the sample written last lies one behind the write index),
    wrapped into the delay; a delay that is not a finite number is the fixed one. With SSE2 two
    samples share each instruction, with the same operations in each lane: the limits as max
    and min in the order of juce::jlimit's tests.
*/
struct ReadPositions
{
    double fixedDelay, longestDelay;
    int length;

    void compute (double* delays, int n, int writeIndex, int* readIndex, int* nextIndex, float* fraction) const noexcept
    {
#if JUCE_USE_SSE_INTRINSICS
        // An odd stretch computes one more lane past its end, from the fixed delay.
        if ((n & 1) != 0)
            delays[n] = fixedDelay;

        const auto fixed = _mm_set1_pd (fixedDelay);
        const auto longest = _mm_set1_pd (longestDelay);
        const auto zero = _mm_setzero_pd();
        const auto largest = _mm_set1_pd (std::numeric_limits<double>::max());
        const auto magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll));
        const auto lengths = _mm_set1_pd ((double) length);
        const auto lengthLanes = _mm_set1_epi32 (length);
        const auto lastIndex = _mm_set1_epi32 (length - 1);
        const auto one = _mm_set1_epi32 (1);
        // Each lane's write index - 1 (its first lane the stretch's first sample): whole numbers, exact.
        auto behind = _mm_set_pd ((double) writeIndex, (double) (writeIndex - 1));
        const auto two = _mm_set1_pd (2.0);

        const auto store = [readIndex, nextIndex, fraction] (int i, __m128d position, __m128i whole, __m128i k, __m128i next) noexcept {
            const auto weight = _mm_cvtpd_ps (_mm_sub_pd (position, _mm_cvtepi32_pd (whole)));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (readIndex + i), k);
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (nextIndex + i), next);
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (fraction + i), _mm_castps_si128 (weight));
        };

        for (int i = 0; i < n; i += 2)
        {
            auto delay = _mm_loadu_pd (delays + i);
            auto position = _mm_sub_pd (behind, delay);

            // Nearly always the delay is a number inside its limits and the position lies
            // behind the write index without wrapping. Then the limits and the wraps change
            // nothing (the position is at most length - 2, so the sample read and its
            // neighbour lie inside the delay), and a branch that is nearly always taken stands
            // in for them, off the path from the noise to the stores.
            const auto inside = _mm_and_pd (_mm_and_pd (_mm_cmpge_pd (delay, zero), _mm_cmple_pd (delay, longest)), _mm_cmpge_pd (position, zero));

            if (_mm_movemask_pd (inside) == 3)
            {
                const auto k = _mm_cvttpd_epi32 (position);
                store (i, position, k, k, _mm_add_epi32 (k, one));
            }
            else
            {
                const auto finite = _mm_cmple_pd (_mm_and_pd (delay, magnitude), largest);
                delay = _mm_or_pd (_mm_and_pd (finite, delay), _mm_andnot_pd (finite, fixed));
                position = _mm_sub_pd (behind, _mm_min_pd (longest, _mm_max_pd (zero, delay)));
                const auto negative = _mm_cmplt_pd (position, zero);
                position = _mm_or_pd (_mm_and_pd (negative, _mm_add_pd (position, lengths)), _mm_andnot_pd (negative, position));

                const auto whole = _mm_cvttpd_epi32 (position);
                const auto k = _mm_sub_epi32 (whole, _mm_and_si128 (_mm_cmpgt_epi32 (whole, lastIndex), lengthLanes));
                const auto next = _mm_add_epi32 (k, one);
                store (i, position, whole, k, _mm_andnot_si128 (_mm_cmpeq_epi32 (next, lengthLanes), next));
            }

            behind = _mm_add_pd (behind, two);
        }
#else
        for (int i = 0; i < n; ++i)
        {
            auto delay = delays[i];

            if (! std::isfinite (delay))
                delay = fixedDelay;

            auto position = (double) (writeIndex + i) - 1.0 - juce::jlimit (0.0, longestDelay, delay);

            if (position < 0.0)
                position += (double) length;

            auto k = (int) position;
            fraction[i] = (float) (position - (double) k);

            if (k >= length)
                k -= length;

            readIndex[i] = k;
            nextIndex[i] = k + 1 < length ? k + 1 : 0;
        }
#endif
    }
};
} // namespace

ErosionProcessor::ErosionProcessor()
{
    random.setSeedRandomly();
    allocateBuffers();
    designFilter();
}

ErosionProcessor::~ErosionProcessor() = default;

//==============================================================================
float ErosionProcessor::qForNoiseWidth (float noiseWidth) noexcept
{
    return 20.0f - (noiseWidth - 0.1f) * 19.7f / 2.4f;
}

int ErosionProcessor::latencySamplesFor (double rate) noexcept
{
    // Whole samples: a fixed delay of 220.5 samples (44.1 kHz) would be read halfway between
    // two samples, a low-pass with a null at Nyquist, even with the knob at 0.
    return rate > 0.0 ? (int) std::floor (rate / 200.0) + 1 : 1;
}

double ErosionProcessor::bandPassCentreFor (double hertz, double rate) noexcept
{
    return juce::jlimit (1.0, juce::jmax (1.0, 0.45 * rate), hertz);
}

juce::IIRCoefficients ErosionProcessor::designBandPass (double hertz, double quality, double rate) noexcept
{
    return juce::IIRCoefficients::makeBandPass (rate, bandPassCentreFor (hertz, rate), quality);
}

void ErosionProcessor::setFrequency (float hertz) noexcept
{
    if (isPositive (hertz))
        frequency.store (hertz);
}

void ErosionProcessor::setQ (float quality) noexcept
{
    if (isPositive (quality))
        q.store (quality);
}

void ErosionProcessor::setDepth (float newDepth) noexcept
{
    if (std::isfinite (newDepth))
        depth.store (newDepth);
}

void ErosionProcessor::setFeedback (float share) noexcept
{
    if (std::isfinite (share))
        feedback.store (juce::jlimit (0.0f, 0.99f, share));
}

void ErosionProcessor::updateFilter() noexcept
{
    designedFrequency.store (frequency.load());
    designedQ.store (q.load());
}

//==============================================================================
float ErosionProcessor::BandPass::process (float x) noexcept
{
    auto y = b0 * x + s1;

    // One test of the magnitude, not two of the sign: the noise's sign is a coin toss that a
    // branch on it mispredicts every other sample. (The same values: NaN fails both.)
    if (! (std::abs (y) > 1.0e-8f))
        y = 0.0f;

    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
}

void ErosionProcessor::designFilter() noexcept
{
    appliedFrequency = designedFrequency.load();
    appliedQ = designedQ.load();

    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const auto design = designBandPass ((double) appliedFrequency, (double) appliedQ, rate);
    const auto* c = design.coefficients;
    bandPass.b0 = c[0];
    bandPass.b1 = c[1];
    bandPass.b2 = c[2];
    bandPass.a1 = c[3];
    bandPass.a2 = c[4];
}

void ErosionProcessor::applyPendingDesign() noexcept
{
    if (designedFrequency.load() != appliedFrequency || designedQ.load() != appliedQ)
        designFilter();
}

void ErosionProcessor::allocateBuffers()
{
    const auto length = sampleRate > 0.0 ? (int) std::floor (sampleRate) + 1 : 1;

    if (delayBuffer.getNumChannels() != 2 || delayBuffer.getNumSamples() != length)
        delayBuffer.setSize (2, length);

    delayBuffer.clear();
    writeIndex = 0;
    zeroRun = length;
}

//==============================================================================
void ErosionProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);
    allocateBuffers();
    designFilter();
    bandPass.resetState();
}

void ErosionProcessor::reset()
{
    juce::VDQProcessorBase::reset();
    allocateBuffers();
    bandPass.resetState();
}

void ErosionProcessor::process (float**, float** output, int numSamples, int, int numOutputChannels)
{
    applyPendingDesign();

    jassert (numOutputChannels <= delayBuffer.getNumChannels());
    const auto channels = juce::jmin (numOutputChannels, delayBuffer.getNumChannels());
    const auto length = delayBuffer.getNumSamples();

    if (channels <= 0 || length < 2 || numSamples <= 0)
        return;

    const auto modulationDepth = depth.load();

    if (modulationDepth == 0.0f)
        processFixedDelay (output, numSamples, channels);
    else
        processModulated (output, numSamples, channels, modulationDepth);
}

void ErosionProcessor::advanceWriteIndex (int numSamples) noexcept
{
    writeIndex = (int) (((juce::int64) writeIndex + numSamples) % delayBuffer.getNumSamples());
}

void ErosionProcessor::processFixedDelay (float** output, int numSamples, int channels) noexcept
{
    // Without modulation the read position is the fixed delay behind, a whole number of
    // samples: the interpolation below weighs the next sample by 0, as the modulated path
    // does when its modulation is 0. The noise is not heard, and it waits: it goes on from
    // where it was once the depth rises again.
    const auto length = delayBuffer.getNumSamples();
    const auto fixedDelay = latencySamplesFor (sampleRate) - 1;
    const auto share = feedback.load();
    const auto silent = VDQ::allSamplesZero (output, channels, numSamples);

    // Silence into a delay that holds only silence where it is read comes out as silence,
    // and writes silence (0 x share + 0).
    if (silent && zeroRun > fixedDelay)
    {
        if (zeroRun < length)
        {
            for (int c = 0; c < channels; ++c)
            {
                auto* history = delayBuffer.getWritePointer (c);

                for (int i = 0, w = writeIndex; i < numSamples; ++i, w = w + 1 < length ? w + 1 : 0)
                    history[w] = 0.0f;
            }
        }

        advanceWriteIndex (numSamples);
        zeroRun = juce::jmin (length, zeroRun + numSamples);
        return;
    }

    float* history[] { delayBuffer.getWritePointer (0), delayBuffer.getWritePointer (1) };
    auto written = 0u;

    // In stretches where neither the reading nor the writing wraps and nothing read was
    // written in the same stretch (no longer than the delay), each channel runs as one plain
    // loop; the arithmetic per sample is the frame-by-frame one.
    for (int done = 0; done < numSamples;)
    {
        auto k = writeIndex - 1 - fixedDelay;

        if (k < 0)
            k += length;

        const auto stretch = juce::jmin (numSamples - done, fixedDelay, length - writeIndex, length - 1 - k);

        if (stretch <= 0)
        {
            // The sample read last lies at the end of the delay: its neighbour is its start.
            const auto next = k + 1 < length ? k + 1 : 0;

            for (int c = 0; c < channels; ++c)
            {
                auto* buffer = history[c];
                const auto x = output[c][done];
                const auto out = buffer[k] + (buffer[next] - buffer[k]) * 0.0f;
                output[c][done] = out;
                buffer[writeIndex] = out * share + x;
                written |= bitsOf (buffer[writeIndex]);
            }

            writeIndex = writeIndex + 1 < length ? writeIndex + 1 : 0;
            ++done;
            continue;
        }

        for (int c = 0; c < channels; ++c)
        {
            const auto* read = history[c] + k;
            auto* write = history[c] + writeIndex;
            auto* audio = output[c] + done;

            for (int i = 0; i < stretch; ++i)
            {
                const auto out = read[i] + (read[i + 1] - read[i]) * 0.0f;
                write[i] = out * share + audio[i];
                audio[i] = out;
            }

            for (int i = 0; i < stretch; ++i)
                written |= bitsOf (write[i]);
        }

        writeIndex = writeIndex + stretch < length ? writeIndex + stretch : 0;
        done += stretch;
    }

    zeroRun = written == 0 ? juce::jmin (length, zeroRun + numSamples) : 0;
}

void ErosionProcessor::processModulated (float** output, int numSamples, int channels, float modulationDepth) noexcept
{
    const auto length = delayBuffer.getNumSamples();
    const auto fixedDelay = (double) (latencySamplesFor (sampleRate) - 1);
    const auto modulationScale = 0.003 * (double) modulationDepth * sampleRate;
    const auto longestDelay = (double) (length - 2);
    const auto share = feedback.load();
    float* history[] { delayBuffer.getWritePointer (0), delayBuffer.getWritePointer (1) };
    auto written = 0u;

    // The noise filter and the write index live in registers for the block: as members they
    // went through memory every sample, on the filter's chain from one sample to the next. (The
    // noise itself comes from juce::Random as ever.)
    auto filter = bandPass;
    auto w = writeIndex;

    // The work runs in stretches in which the write index does not wrap: first the filtered
    // noise of the whole stretch (one long chain from sample to sample, little work per
    // sample), then the read positions, then the channels' reads and writes, which depend on
    // nothing of their neighbours but the delay's own samples, read in the same order. (Run
    // together in one loop, the work waited on the filter's chain.)
    const ReadPositions readPositions { fixedDelay, longestDelay, length };
    constexpr int stretchLength = 128;
    double delays[stretchLength];
    int readIndex[stretchLength], nextIndex[stretchLength];
    float fraction[stretchLength];

    for (int done = 0; done < numSamples;)
    {
        const auto n = juce::jmin (stretchLength, numSamples - done, length - w);

        for (int i = 0; i < n; ++i)
        {
            auto y = filter.process (random.nextFloat() * 2.0f - 1.0f);

            if (! std::isfinite (y))
            {
                y = 0.0f;
                filter.resetState();
            }

            // Work off the filter's chain, done while the chain waits.
            delays[i] = fixedDelay + (double) y * modulationScale;
        }

        readPositions.compute (delays, n, w, readIndex, nextIndex, fraction);

        // Both channels read the same positions: a stereo stretch loads each position once.
        if (channels == 2)
        {
            auto* left = history[0];
            auto* right = history[1];
            auto* leftAudio = output[0] + done;
            auto* rightAudio = output[1] + done;

            for (int i = 0; i < n; ++i)
            {
                const auto k = readIndex[i], next = nextIndex[i];
                const auto weight = fraction[i];
                const auto a = left[k];
                const auto outLeft = a + (left[next] - a) * weight;
                left[w + i] = outLeft * share + leftAudio[i];
                leftAudio[i] = outLeft;
                const auto b = right[k];
                const auto outRight = b + (right[next] - b) * weight;
                right[w + i] = outRight * share + rightAudio[i];
                rightAudio[i] = outRight;
            }

            for (int i = 0; i < n; ++i)
                written |= bitsOf (left[w + i]) | bitsOf (right[w + i]);
        }
        else
        {
            const auto* buffer = history[0];
            auto* write = history[0] + w;
            auto* audio = output[0] + done;

            for (int i = 0; i < n; ++i)
            {
                const auto a = buffer[readIndex[i]];
                const auto out = a + (buffer[nextIndex[i]] - a) * fraction[i];
                write[i] = out * share + audio[i];
                audio[i] = out;
            }

            for (int i = 0; i < n; ++i)
                written |= bitsOf (write[i]);
        }

        w = w + n < length ? w + n : 0;
        done += n;
    }

    bandPass.s1 = filter.s1;
    bandPass.s2 = filter.s2;
    writeIndex = w;
    zeroRun = written == 0 ? juce::jmin (length, zeroRun + numSamples) : 0;
}

} // namespace halvorand
