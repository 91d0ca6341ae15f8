// Built with AVX2 enabled. Nothing here may be shared with code built for the baseline
// processor: everything but the entry point has internal linkage, and nothing calls an inline
// function of another file (which the linker could otherwise take from here).
#include "dsp/oversampling/WideHalfBand.h"

#include <immintrin.h>

namespace brint::quorin47
{
namespace
{
// The interface of QuadLanes (QuadLanes.h) for four doubles in one register.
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

HalfBandEntryPoints<double> wideHalfBandEntryPoints()
{
    return HalfBandKernels<Avx2QuadLanes, double>::entryPoints();
}
} // namespace brint::quorin47
