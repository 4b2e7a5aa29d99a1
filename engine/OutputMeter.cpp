#include "OutputMeter.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#endif

namespace halvorand
{

void OutputMeter::prepare (double sampleRate)
{
    const auto design = juce::dsp::IIR::Coefficients<float>::makeBandPass (sampleRate, 60.0f, 4.0f);
    std::copy_n (design->getRawCoefficients(), coefficients.size(), coefficients.begin());
    reset();
}

void OutputMeter::reset() noexcept
{
    states = {};
    atRest = { true, true };
}

std::array<float, 2> OutputMeter::measure (const juce::AudioBuffer<float>& buffer) noexcept
{
    std::array<float, 2> peaks {};
    const auto numSamples = buffer.getNumSamples();
    const auto channels = buffer.getNumChannels() == 2 ? 2 : juce::jmin (1, buffer.getNumChannels());
    std::array<bool, 2> runs {};

    for (int c = 0; c < channels; ++c)
    {
        // Silence through a filter that holds nothing reads 0 and leaves it holding nothing.
        const auto silent = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (c), numSamples) == juce::Range<float>();
        runs[(size_t) c] = ! (silent && atRest[(size_t) c]);
        atRest[(size_t) c] = silent;
    }

    if (runs[0] && runs[1])
        runBoth (buffer, peaks);
    else if (runs[0])
        runPlainly<1> (buffer, 0, peaks);
    else if (runs[1])
        runPlainly<1> (buffer, 1, peaks);

    return peaks;
}

void OutputMeter::finish (size_t c, float lv1, float lv2, float peak, int numSamples) noexcept
{
    const auto snapped = [] (float v) { return v < -1.0e-8f || v > 1.0e-8f ? v : 0.0f; };
    states[c] = { snapped (lv1), snapped (lv2) };

    // A filter whose output stayed at 0 through silent input (two samples are enough for its
    // two states) holds nothing.
    atRest[c] = atRest[c] && peak == 0.0f && numSamples >= 2;
}

template <int numChannels>
void OutputMeter::runPlainly (const juce::AudioBuffer<float>& buffer, int first, std::array<float, 2>& peaks) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto b0 = coefficients[0], b1 = coefficients[1], b2 = coefficients[2];
    const auto a1 = coefficients[3], a2 = coefficients[4];
    std::array<float, 2> lv1 {}, lv2 {}, peak {};
    const float* data[2] {};

    for (int k = 0; k < numChannels; ++k)
    {
        lv1[(size_t) k] = states[(size_t) (first + k)][0];
        lv2[(size_t) k] = states[(size_t) (first + k)][1];
        data[k] = buffer.getReadPointer (first + k);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t k = 0; k < (size_t) numChannels; ++k)
        {
            const auto input = data[k][i];
            const auto output = (input * b0) + lv1[k];
            lv1[k] = (input * b1) - (output * a1) + lv2[k];
            lv2[k] = (input * b2) - (output * a2);
            peak[k] = juce::jmax (peak[k], std::abs (output));
        }
    }

    for (int k = 0; k < numChannels; ++k)
    {
        peaks[(size_t) (first + k)] = peak[(size_t) k];
        finish ((size_t) (first + k), lv1[(size_t) k], lv2[(size_t) k], peak[(size_t) k], numSamples);
    }
}

void OutputMeter::runBoth (const juce::AudioBuffer<float>& buffer, std::array<float, 2>& peaks) noexcept
{
#if JUCE_USE_SSE_INTRINSICS
    // Left in lane 0 and right in lane 1 (the upper two lanes run along unread): each lane makes
    // the products, sums and differences of one channel in the order the plain loop makes them,
    // so its states and peak are the plain loop's to the bit.
    const auto numSamples = buffer.getNumSamples();
    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);
    const auto cb0 = _mm_set1_ps (coefficients[0]), cb1 = _mm_set1_ps (coefficients[1]), cb2 = _mm_set1_ps (coefficients[2]);
    const auto ca1 = _mm_set1_ps (coefficients[3]), ca2 = _mm_set1_ps (coefficients[4]);
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    auto lv1 = _mm_set_ps (0.0f, 0.0f, states[1][0], states[0][0]);
    auto lv2 = _mm_set_ps (0.0f, 0.0f, states[1][1], states[0][1]);
    auto peak = _mm_setzero_ps();

    const auto step = [&] (__m128 input) {
        const auto output = _mm_add_ps (_mm_mul_ps (input, cb0), lv1);
        lv1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (input, cb1), _mm_mul_ps (output, ca1)), lv2);
        lv2 = _mm_sub_ps (_mm_mul_ps (input, cb2), _mm_mul_ps (output, ca2));

        // juce::jmax (peak, x) is peak < x ? x : peak, and _mm_max_ps (x, peak) is
        // x > peak ? x : peak: the same choice, also for a NaN x, which keeps the peak.
        peak = _mm_max_ps (_mm_and_ps (output, magnitude), peak);
    };

    int i = 0;

    // Four frames per load: the unpacks give l0 r0 l1 r1 and l2 r2 l3 r3, and movehl brings
    // the second frame of each down to the lower lanes.
    for (; i + 4 <= numSamples; i += 4)
    {
        const auto l = _mm_loadu_ps (left + i);
        const auto r = _mm_loadu_ps (right + i);
        const auto low = _mm_unpacklo_ps (l, r);
        const auto high = _mm_unpackhi_ps (l, r);
        step (low);
        step (_mm_movehl_ps (low, low));
        step (high);
        step (_mm_movehl_ps (high, high));
    }

    for (; i < numSamples; ++i)
        step (_mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)));

    alignas (16) float v1[4], v2[4], p[4];
    _mm_store_ps (v1, lv1);
    _mm_store_ps (v2, lv2);
    _mm_store_ps (p, peak);

    for (size_t c = 0; c < 2; ++c)
    {
        peaks[c] = p[c];
        finish (c, v1[c], v2[c], p[c], numSamples);
    }
#else
    runPlainly<2> (buffer, 0, peaks);
#endif
}

} // namespace halvorand
