/*
 * Two doubles held in one SSE2 register, where each operation maps to one or two intrinsics and
 * the low element is the left lane. Comparisons give all-ones or all-zeros lanes, which select,
 * bits and the bitwise operations consume. growthAndDecay does the range reduction and series in
 * both lanes at once. It looks up the table in scalar code for each lane, then scales by 2^n by
 * adding to the exponent field instead of calling ldexp.
 */
#pragma once

// Two double lanes in an SSE2 register, for the lane solver (LaneSolver.h). SSE2 is part of
// every x86-64 processor, so this needs no check before use.
#include "dsp/lanes/ExponentialTable.h"

#include <emmintrin.h>

namespace brint::quorin47
{
struct Sse2Lanes
{
    static constexpr int everyLane = 3;
    __m128d v;

    static Sse2Lanes all (double x) { return { _mm_set1_pd (x) }; }
    static Sse2Lanes zero() { return { _mm_setzero_pd() }; }
    // set1_epi32 (-1) sets all 128 bits, so both lanes read as true masks.
    static Sse2Lanes allBits() { return { _mm_castsi128_pd (_mm_set1_epi32 (-1)) }; }
    // _mm_set_pd takes the high element first, so left lands in the low lane that left() reads.
    static Sse2Lanes pair (double left, double right) { return { _mm_set_pd (right, left) }; }
    double left() const { return _mm_cvtsd_f64 (v); }
    double right() const { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
    // Both lanes rounded to float at once.
    void storeFloats (float* leftOut, float* rightOut) const
    {
        // cvtpd_ps puts the two rounded floats in slots 0 and 1; the shuffle moves slot 1 down so
        // store_ss can write it.
        const __m128 narrowed = _mm_cvtpd_ps (v);
        _mm_store_ss (leftOut, narrowed);
        _mm_store_ss (rightOut, _mm_shuffle_ps (narrowed, narrowed, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    friend Sse2Lanes operator+ (Sse2Lanes a, Sse2Lanes b) { return { _mm_add_pd (a.v, b.v) }; }
    friend Sse2Lanes operator- (Sse2Lanes a, Sse2Lanes b) { return { _mm_sub_pd (a.v, b.v) }; }
    friend Sse2Lanes operator* (Sse2Lanes a, Sse2Lanes b) { return { _mm_mul_pd (a.v, b.v) }; }
    friend Sse2Lanes operator/ (Sse2Lanes a, Sse2Lanes b) { return { _mm_div_pd (a.v, b.v) }; }

    static Sse2Lanes less (Sse2Lanes a, Sse2Lanes b) { return { _mm_cmplt_pd (a.v, b.v) }; }
    static Sse2Lanes lessEqual (Sse2Lanes a, Sse2Lanes b) { return { _mm_cmple_pd (a.v, b.v) }; }
    static Sse2Lanes greater (Sse2Lanes a, Sse2Lanes b) { return { _mm_cmpgt_pd (a.v, b.v) }; }
    static Sse2Lanes equal (Sse2Lanes a, Sse2Lanes b) { return { _mm_cmpeq_pd (a.v, b.v) }; }
    static Sse2Lanes both (Sse2Lanes a, Sse2Lanes b) { return { _mm_and_pd (a.v, b.v) }; }
    static Sse2Lanes either (Sse2Lanes a, Sse2Lanes b) { return { _mm_or_pd (a.v, b.v) }; }
    // The complement applies to the first operand, so the mask goes first.
    static Sse2Lanes andNot (Sse2Lanes mask, Sse2Lanes b) { return { _mm_andnot_pd (mask.v, b.v) }; }
    static Sse2Lanes select (Sse2Lanes mask, Sse2Lanes whenSet, Sse2Lanes otherwise)
    {
        return { _mm_or_pd (_mm_and_pd (mask.v, whenSet.v), _mm_andnot_pd (mask.v, otherwise.v)) };
    }
    // min_pd returns b unless a < b: a NaN in either operand gives b, and (-0.0, 0.0) gives 0.0,
    // the same as PortableLanes::minimum.
    static Sse2Lanes minimum (Sse2Lanes a, Sse2Lanes b) { return { _mm_min_pd (a.v, b.v) }; }
    static Sse2Lanes absolute (Sse2Lanes a) { return { _mm_andnot_pd (_mm_set1_pd (-0.0), a.v) }; }
    static Sse2Lanes withSignOf (Sse2Lanes magnitude, Sse2Lanes sign)
    {
        const __m128d signBit = _mm_set1_pd (-0.0);
        return { _mm_or_pd (_mm_andnot_pd (signBit, magnitude.v), _mm_and_pd (signBit, sign.v)) };
    }
    // Bit 0 is the left lane's sign bit and bit 1 the right lane's.
    static int bits (Sse2Lanes mask) { return _mm_movemask_pd (mask.v); }

    // As growthAndDecay() in ScalarExponential.h, lane by lane, for 0 <= x <= 700.
    static void growthAndDecay (Sse2Lanes x, Sse2Lanes& grown, Sse2Lanes& shrunk)
    {
        // Rounds by the MXCSR mode (nearest-even by default), as nearbyint does in the scalar
        // form; for x <= 700, k stays near 32 320 and fits an int.
        const __m128i k32 = _mm_cvtpd_epi32 (_mm_mul_pd (x.v, _mm_set1_pd (exponentialScale)));
        const __m128d k = _mm_cvtepi32_pd (k32);
        const __m128d r = _mm_sub_pd (_mm_sub_pd (x.v, _mm_mul_pd (k, _mm_set1_pd (exponentialStepHigh))),
                                      _mm_mul_pd (k, _mm_set1_pd (exponentialStepLow)));
        const __m128d negativeR = _mm_sub_pd (_mm_setzero_pd(), r);
        __m128d up = _mm_set1_pd (exponentialSeries[0]), down = up;
        for (int i = 1; i < exponentialSeriesLength; ++i)
        {
            up = _mm_add_pd (_mm_mul_pd (up, r), _mm_set1_pd (exponentialSeries[i]));
            down = _mm_add_pd (_mm_mul_pd (down, negativeR), _mm_set1_pd (exponentialSeries[i]));
        }
        // Table indices and powers of two are taken from each lane's k in scalar code, since SSE2
        // has no gather.
        const int left = _mm_cvtsi128_si32 (k32);
        const int right = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (k32, _MM_SHUFFLE (1, 1, 1, 1)));
        // k >> 5 floors to n, and shifting it to bit 52 lines it up with the exponent field; for x
        // = ln2, k = 32 gives j = 0 and n = 1.
        const __m128i n52 = _mm_slli_epi64 (_mm_set_epi64x (right >> 5, left >> 5), 52);
        const __m128d upScaled =
            _mm_mul_pd (_mm_set_pd (exponentialTable[right & 31], exponentialTable[left & 31]), up);
        const __m128d downScaled =
            _mm_mul_pd (_mm_set_pd (exponentialInverseTable[right & 31], exponentialInverseTable[left & 31]), down);
        // Adding n to the exponent multiplies by 2^n with no rounding: for x = ln2, up is about 1
        // and grown becomes 2.0, with n at most about 1010, below the largest exponent.
        grown.v = _mm_castsi128_pd (_mm_add_epi64 (_mm_castpd_si128 (upScaled), n52));
        // Subtracting n divides by 2^n; exp (-700) is about 1e-304, still a normal double, so the
        // exponent field never runs below zero.
        shrunk.v = _mm_castsi128_pd (_mm_sub_epi64 (_mm_castpd_si128 (downScaled), n52));
    }
};
static_assert (sizeof (Sse2Lanes) == sizeof (__m128d), "runs of pairs are read as runs of registers");
} // namespace brint::quorin47
