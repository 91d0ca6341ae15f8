#pragma once

// Both channels' stages stepped together, one SSE2 lane each. Every lane runs the scalar
// stage's arithmetic step for step (the same series, the same Newton iteration and stops), so
// a pair gives what two single stages give, at close to the cost of one.
#include "dsp/CoefficientBank.h"
#include "dsp/DriverSolver.h"

#if defined(__SSE2__) || defined(_M_X64)
#define QUORIN47_STAGE_PAIR 1
#include <emmintrin.h>

namespace brint::quorin47
{
class StagePair
{
public:
    // Takes the filter memories and constants of a bank's two stages.
    explicit StagePair (const CoefficientBank& bank);
    // Gives the filter memories back.
    void storeMemories (CoefficientBank& bank) const;

    // The stage's three parts; a sample's solve depends on nothing but its own input, so a block
    // can run them in three passes and the processor overlaps the solves of successive samples.
    __m128d lowPass (__m128d x);
    __m128d solve (__m128d x) const;
    __m128d blockDc (__m128d w);

    __m128d step (__m128d x) { return blockDc (solve (lowPass (x))); }

private:
    static __m128d pair (double left, double right) { return _mm_set_pd (right, left); }

    // Input low-pass and DC blocker: gains, feedbacks and memories per lane.
    __m128d lowGain, lowFeedback, lowIn, lowOut;
    __m128d dcGain, dcFeedback, dcIn, dcOut;
    __m128d lowHighPass, dcHighPass; // all bits set in a lane whose filter outputs its high-pass
    // The driver's constants per lane.
    __m128d headroom, asymmetry, limit, inverseHeadroom, startLimit, sinhWeight, coshWeight, curvatureWeight,
        asymmetryCurvature, thirdWeight, asymmetryThird;
};

// The per-sample work stays in the header so that it inlines into the model's sample loop.
namespace lanes
{
inline __m128d select (__m128d mask, __m128d whenSet, __m128d otherwise)
{
    return _mm_or_pd (_mm_and_pd (mask, whenSet), _mm_andnot_pd (mask, otherwise));
}

inline __m128d absolute (__m128d x)
{
    return _mm_andnot_pd (_mm_set1_pd (-0.0), x);
}

inline __m128d withSignOf (__m128d magnitude, __m128d sign)
{
    const __m128d signBit = _mm_set1_pd (-0.0);
    return _mm_or_pd (_mm_andnot_pd (signBit, magnitude), _mm_and_pd (signBit, sign));
}

inline __m128d clampPair (__m128d x, __m128d low, __m128d high)
{
    // As std::clamp: a NaN stays NaN.
    const __m128d below = _mm_cmplt_pd (x, low), above = _mm_cmpgt_pd (x, high);
    return select (below, low, select (above, high, x));
}

} // namespace lanes

// exp (x) and exp (-x) in both lanes, as growthAndDecay() in DriverSolver.h.
inline void growthAndDecayPair (__m128d x, __m128d& grown, __m128d& shrunk)
{
    // As growthAndDecay() in DriverSolver.h, lane by lane.
    const __m128i k32 = _mm_cvtpd_epi32 (_mm_mul_pd (x, _mm_set1_pd (exponentialScale)));
    const __m128d k = _mm_cvtepi32_pd (k32);
    const __m128d r = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (k, _mm_set1_pd (exponentialStepHigh))),
                                  _mm_mul_pd (k, _mm_set1_pd (exponentialStepLow)));
    const __m128d negativeR = _mm_sub_pd (_mm_setzero_pd(), r);
    __m128d up = _mm_set1_pd (exponentialSeries[0]), down = up;
    for (std::size_t i = 1; i < std::size (exponentialSeries); ++i)
    {
        up = _mm_add_pd (_mm_mul_pd (up, r), _mm_set1_pd (exponentialSeries[i]));
        down = _mm_add_pd (_mm_mul_pd (down, negativeR), _mm_set1_pd (exponentialSeries[i]));
    }
    const int left = _mm_cvtsi128_si32 (k32);
    const int right = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (k32, _MM_SHUFFLE (1, 1, 1, 1)));
    const __m128i n52 = _mm_slli_epi64 (_mm_set_epi64x (right >> 5, left >> 5), 52);
    const __m128d upScaled = _mm_mul_pd (_mm_set_pd (exponentialTable[right & 31], exponentialTable[left & 31]), up);
    const __m128d downScaled =
        _mm_mul_pd (_mm_set_pd (exponentialInverseTable[right & 31], exponentialInverseTable[left & 31]), down);
    grown = _mm_castsi128_pd (_mm_add_epi64 (_mm_castpd_si128 (upScaled), n52));
    shrunk = _mm_castsi128_pd (_mm_sub_epi64 (_mm_castpd_si128 (downScaled), n52));
}

inline __m128d StagePair::lowPass (__m128d x)
{
    const __m128d low = _mm_add_pd (_mm_mul_pd (lowGain, _mm_add_pd (x, lowIn)), _mm_mul_pd (lowFeedback, lowOut));
    lowIn = x;
    lowOut = low;
    return lanes::select (lowHighPass, _mm_sub_pd (x, low), low);
}

inline __m128d StagePair::blockDc (__m128d w)
{
    const __m128d dcLow = _mm_add_pd (_mm_mul_pd (dcGain, _mm_add_pd (w, dcIn)), _mm_mul_pd (dcFeedback, dcOut));
    dcIn = w;
    dcOut = dcLow;
    return lanes::select (dcHighPass, _mm_sub_pd (w, dcLow), dcLow);
}

inline __m128d StagePair::solve (__m128d x) const
{
    const __m128d one = _mm_set1_pd (1.0), zero = _mm_setzero_pd();
    const __m128d sharpness = _mm_set1_pd (DriverConstants::sharpness);
    const __m128d inputLimit = _mm_set1_pd (64.0);

    const __m128d finite = _mm_cmpeq_pd (_mm_sub_pd (x, x), zero); // false for NaN and infinities
    const __m128d target = _mm_and_pd (finite, lanes::clampPair (x, _mm_sub_pd (zero, inputLimit), inputLimit));
    const __m128d negativeLimit = _mm_sub_pd (zero, limit);

    __m128d y = lanes::clampPair (target, negativeLimit, limit);
    const __m128d closeStart = _mm_cmple_pd (lanes::absolute (target), startLimit);
    {
        const __m128d d = _mm_mul_pd (target, inverseHeadroom);
        const __m128d d2 = _mm_mul_pd (d, d);
        const __m128d closer =
            _mm_add_pd (target, _mm_div_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (headroom, asymmetry), d), d),
                                            _mm_add_pd (one, d2)));
        y = lanes::select (closeStart, closer, y);
    }

    const __m128d allSet = _mm_castsi128_pd (_mm_set1_epi32 (-1));
    __m128d running = allSet;
    for (int i = 0; i < 6; ++i)
    {
        const __m128d d = _mm_mul_pd (y, inverseHeadroom);
        const __m128d e = _mm_mul_pd (sharpness, d);
        const __m128d d2 = _mm_mul_pd (d, d);
        const __m128d q = _mm_add_pd (one, d2);
        const __m128d magnitude = lanes::absolute (e);
        const __m128d e2 = _mm_mul_pd (e, e);

        // Series for |E| <= 1, one exp for both hyperbolic functions above: each worked out only
        // when a lane needs it.
        const __m128d small = _mm_cmple_pd (magnitude, one);
        const int smallLanes = _mm_movemask_pd (small);
        __m128d sinhMinusE = zero, coshMinusOne = zero;
        if (smallLanes != 0)
        {
            const auto term = [&e2] (double divisor, __m128d rest)
            { return _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (_mm_mul_pd (e2, _mm_set1_pd (1.0 / divisor)), rest)); };
            sinhMinusE = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (e, e2), _mm_set1_pd (1.0 / 6.0)),
                                     term (20.0, term (42.0, term (72.0, term (110.0, one)))));
            coshMinusOne = _mm_mul_pd (_mm_mul_pd (e2, _mm_set1_pd (0.5)),
                                       term (12.0, term (30.0, term (56.0, term (90.0, one)))));
        }
        if (smallLanes != 3)
        {
            __m128d grown, shrunk;
            growthAndDecayPair (_mm_min_pd (magnitude, _mm_set1_pd (700.0)), grown, shrunk);
            const __m128d sinhLarge = lanes::withSignOf (
                _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (0.5), _mm_sub_pd (grown, shrunk)), magnitude), e);
            const __m128d coshLarge = _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (0.5), _mm_add_pd (grown, shrunk)), one);
            sinhMinusE = lanes::select (small, sinhMinusE, sinhLarge);
            coshMinusOne = lanes::select (small, coshMinusOne, coshLarge);
        }

        const __m128d residualTimesQ =
            _mm_sub_pd (_mm_mul_pd (q, _mm_sub_pd (_mm_add_pd (y, _mm_mul_pd (sinhWeight, sinhMinusE)), target)),
                        _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (headroom, asymmetry), d), d));
        const __m128d q2 = _mm_mul_pd (q, q);
        __m128d slopeTimesQ2 = _mm_sub_pd (_mm_mul_pd (q2, _mm_add_pd (one, _mm_mul_pd (coshWeight, coshMinusOne))),
                                           _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (2.0), asymmetry), d));
        const __m128d floorSlope = _mm_mul_pd (_mm_set1_pd (0.25), q2);
        slopeTimesQ2 = lanes::select (_mm_cmplt_pd (slopeTimesQ2, floorSlope), floorSlope, slopeTimesQ2);

        // Halley's first step from the close start, in the lanes where the single stage takes it.
        const __m128d halley = i == 0 ? _mm_andnot_pd (small, closeStart) : zero;
        __m128d unbounded;
        if (_mm_movemask_pd (halley) == 0)
        {
            unbounded = _mm_sub_pd (y, _mm_div_pd (_mm_mul_pd (residualTimesQ, q), slopeTimesQ2));
        }
        else
        {
            const __m128d curvatureTimesQ3 = _mm_sub_pd (
                _mm_mul_pd (_mm_mul_pd (curvatureWeight, _mm_add_pd (sinhMinusE, e)), _mm_mul_pd (q, q2)),
                _mm_mul_pd (_mm_mul_pd (asymmetry, inverseHeadroom),
                            _mm_sub_pd (_mm_set1_pd (2.0), _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (6.0), d), d))));
            const __m128d halleyStep =
                _mm_div_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (2.0), residualTimesQ), slopeTimesQ2), q),
                            _mm_sub_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (2.0), slopeTimesQ2), slopeTimesQ2),
                                        _mm_mul_pd (residualTimesQ, curvatureTimesQ3)));
            if (_mm_movemask_pd (halley) == 3)
            {
                unbounded = _mm_sub_pd (y, halleyStep);
            }
            else
            {
                const __m128d newtonStep = _mm_div_pd (_mm_mul_pd (residualTimesQ, q), slopeTimesQ2);
                unbounded = _mm_sub_pd (y, lanes::select (halley, halleyStep, newtonStep));
            }
        }
        const __m128d bounded = _mm_or_pd (_mm_cmplt_pd (unbounded, negativeLimit), _mm_cmpgt_pd (unbounded, limit));
        const __m128d next = lanes::clampPair (unbounded, negativeLimit, limit);
        const __m128d change = _mm_sub_pd (next, y);
        const __m128d unchanged =
            _mm_andnot_pd (_mm_or_pd (_mm_cmplt_pd (change, zero), _mm_cmpgt_pd (change, zero)), allSet);

        y = lanes::select (running, next, y);

        const __m128d curvature =
            _mm_add_pd (_mm_mul_pd (curvatureWeight, _mm_add_pd (coshMinusOne, one)), asymmetryCurvature);
        const __m128d newtonConverged =
            _mm_cmplt_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (curvature, change), change), q2),
                          _mm_mul_pd (_mm_set1_pd (2.0e-15), slopeTimesQ2));
        __m128d settled = newtonConverged;
        if (_mm_movemask_pd (halley) != 0)
        {
            const __m128d third = _mm_add_pd (_mm_mul_pd (thirdWeight, _mm_add_pd (coshMinusOne, one)), asymmetryThird);
            const __m128d size = lanes::absolute (change);
            const __m128d halleyConverged = _mm_cmplt_pd (
                _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (third, _mm_set1_pd (1.0 / 3.0)),
                                                                _mm_mul_pd (curvature, curvature)),
                                                    size),
                                        size),
                            size),
                _mm_set1_pd (1.0e-15));
            settled = lanes::select (halley, halleyConverged, newtonConverged);
        }
        const __m128d converged = _mm_andnot_pd (bounded, settled);
        running = _mm_andnot_pd (_mm_or_pd (unchanged, converged), running);
        if (_mm_movemask_pd (running) == 0)
            break;
    }
    // A result that is not finite becomes 0.
    return _mm_and_pd (_mm_cmpeq_pd (_mm_sub_pd (y, y), zero), y);
}
} // namespace brint::quorin47
#endif
