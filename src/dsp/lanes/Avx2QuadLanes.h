#pragma once

// Four double lanes of QuadLanes (QuadLanes.h) in one AVX2 register. Include only from files built
// with AVX2 and chosen at run time (avx2Available()): everything here has internal linkage,
// so no copy of it can stand in for code the baseline processor runs.
#include <immintrin.h>

namespace brint::quorin47
{
namespace
{
struct Avx2QuadLanes
{
    __m256d v;

    static Avx2QuadLanes all (double x) { return { _mm256_set1_pd (x) }; }
    static Avx2QuadLanes load (const double* four) { return { _mm256_loadu_pd (four) }; }
    void store (double* four) const { _mm256_storeu_pd (four, v); }
    static Avx2QuadLanes spread (double first, double second)
    {
        return { _mm256_set_m128d (_mm_set1_pd (second), _mm_set1_pd (first)) };
    }
    static Avx2QuadLanes loadPairs (const double* first, const double* second)
    {
        return { _mm256_set_m128d (_mm_loadu_pd (second), _mm_loadu_pd (first)) };
    }
    void storePairs (double* first, double* second) const
    {
        _mm_storeu_pd (first, _mm256_castpd256_pd128 (v));
        _mm_storeu_pd (second, _mm256_extractf128_pd (v, 1));
    }
    void storeEvenLanes (double* first, double* second) const
    {
        _mm_store_sd (first, _mm256_castpd256_pd128 (v));
        _mm_store_sd (second, _mm256_extractf128_pd (v, 1));
    }

    static Avx2QuadLanes evenOdd (Avx2QuadLanes even, Avx2QuadLanes odd)
    {
        return { _mm256_blend_pd (odd.v, even.v, 0b0101) };
    }
    static Avx2QuadLanes swapPairs (Avx2QuadLanes a) { return { _mm256_permute_pd (a.v, 0b0101) }; }
    static Avx2QuadLanes evenOfPairs (Avx2QuadLanes a) { return { _mm256_movedup_pd (a.v) }; }
    static Avx2QuadLanes oddOfPairs (Avx2QuadLanes a) { return { _mm256_permute_pd (a.v, 0b1111) }; }

    friend Avx2QuadLanes operator+ (Avx2QuadLanes a, Avx2QuadLanes b) { return { _mm256_add_pd (a.v, b.v) }; }
    friend Avx2QuadLanes operator- (Avx2QuadLanes a, Avx2QuadLanes b) { return { _mm256_sub_pd (a.v, b.v) }; }
    friend Avx2QuadLanes operator* (Avx2QuadLanes a, Avx2QuadLanes b) { return { _mm256_mul_pd (a.v, b.v) }; }
};
} // namespace
} // namespace brint::quorin47
