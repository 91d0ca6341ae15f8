/*
 * Provides a four-lane double vector with the arithmetic, comparisons, masks and exponential that
 * the lane solver uses, each a thin wrapper over a few AVX2 instructions. A mask lane has all bits
 * set or all clear; select(), bits() and the logic operations consume such masks. growthAndDecay()
 * computes e^x and e^-x together from one range reduction, two series evaluations and two table
 * lookups.
 */
#pragma once

// Four double lanes in an AVX2 register, for the lane solver. Include only from files built with
// AVX2 and chosen at run time (avx2Available()): everything here has internal linkage, so no
// copy of it can stand in for code the baseline processor runs.
#include "dsp/lanes/ExponentialTable.h"

#include <immintrin.h>

namespace brint::quorin47
{
namespace
{
struct Avx2Lanes
{
    // The value bits() returns for a mask with all four lanes set: one bit per lane, 1 + 2 + 4 +
    // 8.
    static constexpr int everyLane = 15;
    __m256d v;

    static Avx2Lanes all (double x) { return { _mm256_set1_pd (x) }; }
    static Avx2Lanes zero() { return { _mm256_setzero_pd() }; }
    // Setting every 32-bit piece to -1 sets all 256 bits, which is the true mask.
    static Avx2Lanes allBits() { return { _mm256_castsi256_pd (_mm256_set1_epi32 (-1)) }; }

    friend Avx2Lanes operator+ (Avx2Lanes a, Avx2Lanes b) { return { _mm256_add_pd (a.v, b.v) }; }
    friend Avx2Lanes operator- (Avx2Lanes a, Avx2Lanes b) { return { _mm256_sub_pd (a.v, b.v) }; }
    friend Avx2Lanes operator* (Avx2Lanes a, Avx2Lanes b) { return { _mm256_mul_pd (a.v, b.v) }; }
    friend Avx2Lanes operator/ (Avx2Lanes a, Avx2Lanes b) { return { _mm256_div_pd (a.v, b.v) }; }

    // The same predicates as SSE2's cmplt, cmple, cmpgt and cmpeq.
    static Avx2Lanes less (Avx2Lanes a, Avx2Lanes b) { return { _mm256_cmp_pd (a.v, b.v, _CMP_LT_OS) }; }
    static Avx2Lanes lessEqual (Avx2Lanes a, Avx2Lanes b) { return { _mm256_cmp_pd (a.v, b.v, _CMP_LE_OS) }; }
    static Avx2Lanes greater (Avx2Lanes a, Avx2Lanes b) { return { _mm256_cmp_pd (a.v, b.v, _CMP_GT_OS) }; }
    // Ordered equality: a NaN lane compares false, as with cmpeq.
    static Avx2Lanes equal (Avx2Lanes a, Avx2Lanes b) { return { _mm256_cmp_pd (a.v, b.v, _CMP_EQ_OQ) }; }
    static Avx2Lanes both (Avx2Lanes a, Avx2Lanes b) { return { _mm256_and_pd (a.v, b.v) }; }
    static Avx2Lanes either (Avx2Lanes a, Avx2Lanes b) { return { _mm256_or_pd (a.v, b.v) }; }
    // Clears in b the bits that are set in mask.
    static Avx2Lanes andNot (Avx2Lanes mask, Avx2Lanes b) { return { _mm256_andnot_pd (mask.v, b.v) }; }
    static Avx2Lanes select (Avx2Lanes mask, Avx2Lanes whenSet, Avx2Lanes otherwise)
    {
        // blendv looks at the sign bit of each mask lane and takes whenSet wherever it is set.
        return { _mm256_blendv_pd (otherwise.v, whenSet.v, mask.v) };
    }
    static Avx2Lanes minimum (Avx2Lanes a, Avx2Lanes b) { return { _mm256_min_pd (a.v, b.v) }; }
    // Clearing the sign bit gives the magnitude, also for -0 and NaN.
    static Avx2Lanes absolute (Avx2Lanes a) { return { _mm256_andnot_pd (_mm256_set1_pd (-0.0), a.v) }; }
    static Avx2Lanes withSignOf (Avx2Lanes magnitude, Avx2Lanes sign)
    {
        const __m256d signBit = _mm256_set1_pd (-0.0);
        // Keeps the magnitude's bits without their sign and adds only the sign bit of sign.
        return { _mm256_or_pd (_mm256_andnot_pd (signBit, magnitude.v), _mm256_and_pd (signBit, sign.v)) };
    }
    // One bit per lane, taken from the sign bits, with lane 0 as the lowest bit.
    static int bits (Avx2Lanes mask) { return _mm256_movemask_pd (mask.v); }

    // As growthAndDecay() in ScalarExponential.h, lane by lane, for 0 <= x <= 700.
    static void growthAndDecay (Avx2Lanes x, Avx2Lanes& grown, Avx2Lanes& shrunk)
    {
        // k is x times the scale, rounded in the current rounding mode (to nearest by default); x
        // at most 700 keeps it within 32 bits.
        const __m128i k32 = _mm256_cvtpd_epi32 (_mm256_mul_pd (x.v, _mm256_set1_pd (exponentialScale)));
        const __m256d k = _mm256_cvtepi32_pd (k32);
        // The step is removed in a high part and a low part, so r keeps precision that a single
        // product would lose.
        const __m256d r = _mm256_sub_pd (_mm256_sub_pd (x.v, _mm256_mul_pd (k, _mm256_set1_pd (exponentialStepHigh))),
                                         _mm256_mul_pd (k, _mm256_set1_pd (exponentialStepLow)));
        const __m256d negativeR = _mm256_sub_pd (_mm256_setzero_pd(), r);
        // Horner's rule over the same coefficients, once with r and once with -r, yields both
        // series in one loop.
        __m256d up = _mm256_set1_pd (exponentialSeries[0]), down = up;
        for (int i = 1; i < exponentialSeriesLength; ++i)
        {
            up = _mm256_add_pd (_mm256_mul_pd (up, r), _mm256_set1_pd (exponentialSeries[i]));
            down = _mm256_add_pd (_mm256_mul_pd (down, negativeR), _mm256_set1_pd (exponentialSeries[i]));
        }
        const __m128i index = _mm_and_si128 (k32, _mm_set1_epi32 (31));
        // The low five bits of k choose the table entry. The remaining bits, moved into the
        // double's exponent field at bit 52, give the power of two.
        const __m256i n52 = _mm256_slli_epi64 (_mm256_cvtepi32_epi64 (_mm_srai_epi32 (k32, 5)), 52);
        const auto look = [&index] (const double* table)
        {
            // The masked form, from a defined source, with every lane enabled.
            const __m256d everyLaneMask = _mm256_castsi256_pd (_mm256_set1_epi32 (-1));
            // Scale 8 steps by whole doubles, and the all-set mask makes every lane read from a
            // defined zero source.
            return _mm256_mask_i32gather_pd (_mm256_setzero_pd(), table, index, everyLaneMask, 8);
        };
        const __m256d upScaled = _mm256_mul_pd (look (exponentialTable), up);
        const __m256d downScaled = _mm256_mul_pd (look (exponentialInverseTable), down);
        // Adding n at bit 52 to the bit pattern multiplies by 2^n and subtracting divides by it,
        // as long as the result stays a normal double.
        grown.v = _mm256_castsi256_pd (_mm256_add_epi64 (_mm256_castpd_si256 (upScaled), n52));
        shrunk.v = _mm256_castsi256_pd (_mm256_sub_epi64 (_mm256_castpd_si256 (downScaled), n52));
    }
};
} // namespace
} // namespace brint::quorin47
