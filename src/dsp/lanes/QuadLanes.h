#pragma once

// Four lanes of one sample type, as the oversampler's half-band filters use them: two channels
// side by side, each as a pair of neighbouring lanes (the even lane and the odd lane of a pair
// hold the filter's two polyphase branches). Lane order: first channel's pair, second channel's.
//
// QuadLanes<float> is one SSE register, QuadLanes<double> two SSE2 registers: both are part of
// every x86-64 processor. Elsewhere plain C++ gives the same results lane by lane. Only + - * of
// IEEE arithmetic are used, each rounded on its own, so every lane type gives the same bits.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUORIN47_SSE_QUAD_LANES 1
#else
#define QUORIN47_SSE_QUAD_LANES 0
#endif

namespace brint::quorin47
{
// Plain C++: four values, lane by lane.
template <typename Sample>
struct PortableQuadLanes
{
    Sample lanes[4];

    static PortableQuadLanes all (Sample x) { return { { x, x, x, x } }; }
    static PortableQuadLanes load (const Sample* four) { return { { four[0], four[1], four[2], four[3] } }; }
    void store (Sample* four) const
    {
        for (int i = 0; i < 4; ++i)
            four[i] = lanes[i];
    }
    // [first, first, second, second]
    static PortableQuadLanes spread (Sample first, Sample second) { return { { first, first, second, second } }; }
    // Two neighbouring samples of each channel.
    static PortableQuadLanes loadPairs (const Sample* first, const Sample* second)
    {
        return { { first[0], first[1], second[0], second[1] } };
    }
    void storePairs (Sample* first, Sample* second) const
    {
        first[0] = lanes[0];
        first[1] = lanes[1];
        second[0] = lanes[2];
        second[1] = lanes[3];
    }
    // The even lane of each pair.
    void storeEvenLanes (Sample* first, Sample* second) const
    {
        *first = lanes[0];
        *second = lanes[2];
    }

    // The even lanes of even, the odd lanes of odd.
    static PortableQuadLanes evenOdd (PortableQuadLanes even, PortableQuadLanes odd)
    {
        return { { even.lanes[0], odd.lanes[1], even.lanes[2], odd.lanes[3] } };
    }
    // Each pair's two lanes swapped.
    static PortableQuadLanes swapPairs (PortableQuadLanes a)
    {
        return { { a.lanes[1], a.lanes[0], a.lanes[3], a.lanes[2] } };
    }
    // Each pair's even (or odd) lane in both of its lanes.
    static PortableQuadLanes evenOfPairs (PortableQuadLanes a)
    {
        return { { a.lanes[0], a.lanes[0], a.lanes[2], a.lanes[2] } };
    }
    static PortableQuadLanes oddOfPairs (PortableQuadLanes a)
    {
        return { { a.lanes[1], a.lanes[1], a.lanes[3], a.lanes[3] } };
    }

    friend PortableQuadLanes operator+ (PortableQuadLanes a, PortableQuadLanes b)
    {
        return { { a.lanes[0] + b.lanes[0], a.lanes[1] + b.lanes[1], a.lanes[2] + b.lanes[2],
                   a.lanes[3] + b.lanes[3] } };
    }
    friend PortableQuadLanes operator- (PortableQuadLanes a, PortableQuadLanes b)
    {
        return { { a.lanes[0] - b.lanes[0], a.lanes[1] - b.lanes[1], a.lanes[2] - b.lanes[2],
                   a.lanes[3] - b.lanes[3] } };
    }
    friend PortableQuadLanes operator* (PortableQuadLanes a, PortableQuadLanes b)
    {
        return { { a.lanes[0] * b.lanes[0], a.lanes[1] * b.lanes[1], a.lanes[2] * b.lanes[2],
                   a.lanes[3] * b.lanes[3] } };
    }
};

#if QUORIN47_SSE_QUAD_LANES
struct SseFloatQuadLanes
{
    __m128 v;

    static SseFloatQuadLanes all (float x) { return { _mm_set1_ps (x) }; }
    static SseFloatQuadLanes load (const float* four) { return { _mm_loadu_ps (four) }; }
    void store (float* four) const { _mm_storeu_ps (four, v); }
    static SseFloatQuadLanes spread (float first, float second)
    {
        const __m128 both = _mm_unpacklo_ps (_mm_set_ss (first), _mm_set_ss (second));
        return { _mm_unpacklo_ps (both, both) };
    }
    static SseFloatQuadLanes loadPairs (const float* first, const float* second)
    {
        const __m128d low = _mm_load_sd (reinterpret_cast<const double*> (first));
        return { _mm_castpd_ps (_mm_loadh_pd (low, reinterpret_cast<const double*> (second))) };
    }
    void storePairs (float* first, float* second) const
    {
        _mm_store_sd (reinterpret_cast<double*> (first), _mm_castps_pd (v));
        _mm_storeh_pd (reinterpret_cast<double*> (second), _mm_castps_pd (v));
    }
    void storeEvenLanes (float* first, float* second) const
    {
        _mm_store_ss (first, v);
        _mm_store_ss (second, _mm_movehl_ps (v, v));
    }

    static SseFloatQuadLanes evenOdd (SseFloatQuadLanes even, SseFloatQuadLanes odd)
    {
        const __m128 evenMask = _mm_castsi128_ps (_mm_setr_epi32 (-1, 0, -1, 0));
        return { _mm_or_ps (_mm_and_ps (evenMask, even.v), _mm_andnot_ps (evenMask, odd.v)) };
    }
    static SseFloatQuadLanes swapPairs (SseFloatQuadLanes a)
    {
        return { _mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (2, 3, 0, 1)) };
    }
    static SseFloatQuadLanes evenOfPairs (SseFloatQuadLanes a)
    {
        return { _mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (2, 2, 0, 0)) };
    }
    static SseFloatQuadLanes oddOfPairs (SseFloatQuadLanes a)
    {
        return { _mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (3, 3, 1, 1)) };
    }

    friend SseFloatQuadLanes operator+ (SseFloatQuadLanes a, SseFloatQuadLanes b) { return { _mm_add_ps (a.v, b.v) }; }
    friend SseFloatQuadLanes operator- (SseFloatQuadLanes a, SseFloatQuadLanes b) { return { _mm_sub_ps (a.v, b.v) }; }
    friend SseFloatQuadLanes operator* (SseFloatQuadLanes a, SseFloatQuadLanes b) { return { _mm_mul_ps (a.v, b.v) }; }
};

// Two SSE2 registers, one per channel.
struct SseDoubleQuadLanes
{
    __m128d first, second;

    static SseDoubleQuadLanes all (double x) { return { _mm_set1_pd (x), _mm_set1_pd (x) }; }
    static SseDoubleQuadLanes load (const double* four) { return { _mm_loadu_pd (four), _mm_loadu_pd (four + 2) }; }
    void store (double* four) const
    {
        _mm_storeu_pd (four, first);
        _mm_storeu_pd (four + 2, second);
    }
    static SseDoubleQuadLanes spread (double first, double second)
    {
        return { _mm_set1_pd (first), _mm_set1_pd (second) };
    }
    static SseDoubleQuadLanes loadPairs (const double* first, const double* second)
    {
        return { _mm_loadu_pd (first), _mm_loadu_pd (second) };
    }
    void storePairs (double* firstOut, double* secondOut) const
    {
        _mm_storeu_pd (firstOut, first);
        _mm_storeu_pd (secondOut, second);
    }
    void storeEvenLanes (double* firstOut, double* secondOut) const
    {
        _mm_store_sd (firstOut, first);
        _mm_store_sd (secondOut, second);
    }

    static SseDoubleQuadLanes evenOdd (SseDoubleQuadLanes even, SseDoubleQuadLanes odd)
    {
        return { _mm_move_sd (odd.first, even.first), _mm_move_sd (odd.second, even.second) };
    }
    static SseDoubleQuadLanes swapPairs (SseDoubleQuadLanes a)
    {
        return { _mm_shuffle_pd (a.first, a.first, 1), _mm_shuffle_pd (a.second, a.second, 1) };
    }
    static SseDoubleQuadLanes evenOfPairs (SseDoubleQuadLanes a)
    {
        return { _mm_unpacklo_pd (a.first, a.first), _mm_unpacklo_pd (a.second, a.second) };
    }
    static SseDoubleQuadLanes oddOfPairs (SseDoubleQuadLanes a)
    {
        return { _mm_unpackhi_pd (a.first, a.first), _mm_unpackhi_pd (a.second, a.second) };
    }

    friend SseDoubleQuadLanes operator+ (SseDoubleQuadLanes a, SseDoubleQuadLanes b)
    {
        return { _mm_add_pd (a.first, b.first), _mm_add_pd (a.second, b.second) };
    }
    friend SseDoubleQuadLanes operator- (SseDoubleQuadLanes a, SseDoubleQuadLanes b)
    {
        return { _mm_sub_pd (a.first, b.first), _mm_sub_pd (a.second, b.second) };
    }
    friend SseDoubleQuadLanes operator* (SseDoubleQuadLanes a, SseDoubleQuadLanes b)
    {
        return { _mm_mul_pd (a.first, b.first), _mm_mul_pd (a.second, b.second) };
    }
};
#endif

// The fastest four-lane type of the baseline processor.
template <typename Sample>
struct QuadLanesOf
{
    using Type = PortableQuadLanes<Sample>;
};
#if QUORIN47_SSE_QUAD_LANES
template <>
struct QuadLanesOf<float>
{
    using Type = SseFloatQuadLanes;
};
template <>
struct QuadLanesOf<double>
{
    using Type = SseDoubleQuadLanes;
};
#endif
template <typename Sample>
using QuadLanes = typename QuadLanesOf<Sample>::Type;
} // namespace brint::quorin47
