#pragma once

#include "AvxPaths.h"

#include <array>
#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#endif

/*
    Lane types: a few numbers worked on together, one instruction for all lanes. A kernel is
    written once over a lane type and instantiated for each form the build has. Every
    operation is the same float or double operation in each lane (a product and a sum round
    one after the other, never fused), so a lane holds the same number as one value worked on
    alone, and a kernel gives the same results bit for bit in every form.

    For the DSP sources (and the headers of kernels written as templates), not for the public
    headers of the classes: the editor need not compile them.

    The AVX form's operations are compiled for AVX, and a function compiled without AVX cannot
    take them in (the compiler does not inline them there): a kernel's AVX instantiation is
    called from an entry marked VDQ_AVX_KERNEL, which compiles it, lane operations included,
    as one AVX function.
*/
namespace VDQ
{
//==============================================================================
/**
    Four floats as two stereo frames side by side, an even and an odd one: lanes 0 and 1 hold
    left and right of the even frame, lanes 2 and 3 left and right of the odd one (the two
    up-sampled frames of two-times oversampling).

    PlainFloat4 is the plain form, for targets without SSE and for the tests that hold the
    SSE form to it; Float4 is the form this build runs with.
*/
struct PlainFloat4
{
    // clang-format off
    static PlainFloat4 of (float a, float b, float c, float d) noexcept  { return { { a, b, c, d } }; }
    static PlainFloat4 all (float x) noexcept                            { return of (x, x, x, x); }

    /** Left and right of a frame, in both halves. */
    static PlainFloat4 frame (float left, float right) noexcept          { return of (left, right, left, right); }

    /** a for the even frame, b for the odd one. */
    static PlainFloat4 evenOdd (float a, float b) noexcept               { return of (a, a, b, b); }

    friend PlainFloat4 operator+ (PlainFloat4 a, PlainFloat4 b) noexcept { return a.zip (b, [] (float x, float y) { return x + y; }); }
    friend PlainFloat4 operator- (PlainFloat4 a, PlainFloat4 b) noexcept { return a.zip (b, [] (float x, float y) { return x - y; }); }
    friend PlainFloat4 operator* (PlainFloat4 a, PlainFloat4 b) noexcept { return a.zip (b, [] (float x, float y) { return x * y; }); }
    friend PlainFloat4 operator/ (PlainFloat4 a, PlainFloat4 b) noexcept { return a.zip (b, [] (float x, float y) { return x / y; }); }
    // clang-format on

    PlainFloat4 abs() const noexcept
    {
        return map ([] (float x) { return std::abs (x); });
    }

    /** JUCE's snap to zero of filter states: anything within 1e-8 of 0 (or no number) is 0. */
    PlainFloat4 snappedToZero() const noexcept
    {
        return map ([] (float x) { return (x < -1.0e-8f || x > 1.0e-8f) ? x : 0.0f; });
    }

    /** The even frame of this, the odd frame of other. */
    PlainFloat4 evenFrom (PlainFloat4 other) const noexcept { return of (v[0], v[1], other.v[2], other.v[3]); }

    /** The odd frame moved down into the even one's place (and kept in its own). */
    PlainFloat4 oddMovedDown() const noexcept { return of (v[2], v[3], v[2], v[3]); }

    /** Lanes 0 and 2 of this, lanes 1 and 3 of other: the left channel of this with the right of other. */
    PlainFloat4 leftFrom (PlainFloat4 other) const noexcept { return of (v[0], other.v[1], v[2], other.v[3]); }

    /** The even frame's left and right. */
    void storeFrame (float& left, float& right) const noexcept
    {
        left = v[0];
        right = v[1];
    }

    void storeLeft (float& left) const noexcept { left = v[0]; }

    template <typename Function>
    PlainFloat4 map (Function&& fn) const noexcept
    {
        return of (fn (v[0]), fn (v[1]), fn (v[2]), fn (v[3]));
    }

    template <typename Function>
    PlainFloat4 zip (PlainFloat4 other, Function&& fn) const noexcept
    {
        return of (fn (v[0], other.v[0]), fn (v[1], other.v[1]), fn (v[2], other.v[2]), fn (v[3], other.v[3]));
    }

    std::array<float, 4> v;
};

#if JUCE_USE_SSE_INTRINSICS
/** PlainFloat4's lanes in one SSE register. */
struct SseFloat4
{
    // clang-format off
    static SseFloat4 of (float a, float b, float c, float d) noexcept  { return { _mm_setr_ps (a, b, c, d) }; }
    static SseFloat4 all (float x) noexcept                            { return { _mm_set1_ps (x) }; }
    static SseFloat4 evenOdd (float a, float b) noexcept               { return { _mm_setr_ps (a, a, b, b) }; }
    // clang-format on

    static SseFloat4 frame (float left, float right) noexcept
    {
        const auto pair = _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right));
        return { _mm_movelh_ps (pair, pair) };
    }

    // clang-format off
    friend SseFloat4 operator+ (SseFloat4 a, SseFloat4 b) noexcept  { return { _mm_add_ps (a.v, b.v) }; }
    friend SseFloat4 operator- (SseFloat4 a, SseFloat4 b) noexcept  { return { _mm_sub_ps (a.v, b.v) }; }
    friend SseFloat4 operator* (SseFloat4 a, SseFloat4 b) noexcept  { return { _mm_mul_ps (a.v, b.v) }; }
    friend SseFloat4 operator/ (SseFloat4 a, SseFloat4 b) noexcept  { return { _mm_div_ps (a.v, b.v) }; }

    SseFloat4 abs() const noexcept                      { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), v) }; }
    SseFloat4 evenFrom (SseFloat4 other) const noexcept { return { _mm_shuffle_ps (v, other.v, _MM_SHUFFLE (3, 2, 1, 0)) }; }
    SseFloat4 oddMovedDown() const noexcept             { return { _mm_movehl_ps (v, v) }; }
    // clang-format on

    SseFloat4 snappedToZero() const noexcept
    {
        // A comparison with no number is false: a NaN is snapped too.
        const auto outside = _mm_or_ps (_mm_cmplt_ps (v, _mm_set1_ps (-1.0e-8f)), _mm_cmpgt_ps (v, _mm_set1_ps (1.0e-8f)));
        return { _mm_and_ps (v, outside) };
    }

    SseFloat4 leftFrom (SseFloat4 other) const noexcept
    {
        const auto leftLanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, 0, -1, 0));
        return { _mm_or_ps (_mm_and_ps (leftLanes, v), _mm_andnot_ps (leftLanes, other.v)) };
    }

    void storeFrame (float& left, float& right) const noexcept
    {
        _mm_store_ss (&left, v);
        _mm_store_ss (&right, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    void storeLeft (float& left) const noexcept { _mm_store_ss (&left, v); }

    template <typename Function>
    SseFloat4 map (Function&& fn) const noexcept
    {
        alignas (16) float x[4];
        _mm_store_ps (x, v);
        return of (fn (x[0]), fn (x[1]), fn (x[2]), fn (x[3]));
    }

    __m128 v;
};

using Float4 = SseFloat4;
#else
using Float4 = PlainFloat4;
#endif

//==============================================================================
#if JUCE_USE_SSE_INTRINSICS
/**
    Two doubles in one SSE2 register, lane 0 first: two frames of a signal, or two sections of
    a filter side by side.
*/
struct Sse2Double2
{
    static constexpr int size = 2;

    // clang-format off
    static Sse2Double2 all (double x) noexcept               { return { _mm_set1_pd (x) }; }
    static Sse2Double2 of (double a, double b) noexcept      { return { _mm_setr_pd (a, b) }; }
    static Sse2Double2 load (const double* source) noexcept  { return { _mm_loadu_pd (source) }; }
    void store (double* destination) const noexcept          { _mm_storeu_pd (destination, v); }

    friend Sse2Double2 operator+ (Sse2Double2 a, Sse2Double2 b) noexcept  { return { _mm_add_pd (a.v, b.v) }; }
    friend Sse2Double2 operator- (Sse2Double2 a, Sse2Double2 b) noexcept  { return { _mm_sub_pd (a.v, b.v) }; }
    friend Sse2Double2 operator* (Sse2Double2 a, Sse2Double2 b) noexcept  { return { _mm_mul_pd (a.v, b.v) }; }
    // clang-format on

    /** Two floats, widened. */
    static Sse2Double2 load (const float* source) noexcept
    {
        return { _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (source)))) };
    }

    /** Rounded to two floats. */
    void store (float* destination) const noexcept
    {
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (destination), _mm_castps_si128 (_mm_cvtpd_ps (v)));
    }

    /** RbjBiquad::flushDenormal in each lane, without a branch: a lane whose exponent bits are
        all zero (a denormal, or zero) becomes 0. */
    Sse2Double2 flushed() const noexcept
    {
        const auto exponent = _mm_and_pd (v, _mm_castsi128_pd (_mm_set1_epi64x ((long long) 0x7ff0000000000000ull)));
        return { _mm_andnot_pd (_mm_cmpeq_pd (exponent, _mm_setzero_pd()), v) };
    }

    __m128d v;
};
#endif

#if JUCE_USE_SSE_INTRINSICS && VDQ_HAS_AVX_PATHS
/** Sse2Double2's operations four doubles to an AVX register (without FMA). */
struct AvxDouble4
{
    static constexpr int size = 4;

    // clang-format off
    VDQ_AVX_FUNCTION static AvxDouble4 all (double x) noexcept                            { return { _mm256_set1_pd (x) }; }
    VDQ_AVX_FUNCTION static AvxDouble4 of (double a, double b, double c, double d) noexcept { return { _mm256_setr_pd (a, b, c, d) }; }
    VDQ_AVX_FUNCTION static AvxDouble4 load (const double* source) noexcept               { return { _mm256_loadu_pd (source) }; }
    VDQ_AVX_FUNCTION void store (double* destination) const noexcept                      { _mm256_storeu_pd (destination, v); }

    /** Four floats, widened; rounded to four floats. */
    VDQ_AVX_FUNCTION static AvxDouble4 load (const float* source) noexcept                { return { _mm256_cvtps_pd (_mm_loadu_ps (source)) }; }
    VDQ_AVX_FUNCTION void store (float* destination) const noexcept                       { _mm_storeu_ps (destination, _mm256_cvtpd_ps (v)); }

    VDQ_AVX_FUNCTION friend AvxDouble4 operator+ (AvxDouble4 a, AvxDouble4 b) noexcept    { return { _mm256_add_pd (a.v, b.v) }; }
    VDQ_AVX_FUNCTION friend AvxDouble4 operator- (AvxDouble4 a, AvxDouble4 b) noexcept    { return { _mm256_sub_pd (a.v, b.v) }; }
    VDQ_AVX_FUNCTION friend AvxDouble4 operator* (AvxDouble4 a, AvxDouble4 b) noexcept    { return { _mm256_mul_pd (a.v, b.v) }; }
    // clang-format on

    /** As Sse2Double2::flushed. */
    VDQ_AVX_FUNCTION AvxDouble4 flushed() const noexcept
    {
        const auto exponent = _mm256_and_pd (v, _mm256_castsi256_pd (_mm256_set1_epi64x ((long long) 0x7ff0000000000000ull)));
        return { _mm256_andnot_pd (_mm256_cmp_pd (exponent, _mm256_setzero_pd(), _CMP_EQ_OQ), v) };
    }

    __m256d v;
};
#endif
} // namespace VDQ
