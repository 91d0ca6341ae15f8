#pragma once

// Both channels' stages stepped together, one SSE2 lane each. Every lane runs the scalar
// stage's arithmetic step for step (the same series, the same Newton iteration and stops), so
// a pair gives what two single stages give, at close to the cost of one.
#include "dsp/CoefficientBank.h"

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

    __m128d step (__m128d x);

private:
    static __m128d pair (double left, double right) { return _mm_set_pd (right, left); }
    __m128d solve (__m128d x) const;

    // Input low-pass and DC blocker: gains, feedbacks and memories per lane.
    __m128d lowGain, lowFeedback, lowIn, lowOut;
    __m128d dcGain, dcFeedback, dcIn, dcOut;
    __m128d lowHighPass, dcHighPass; // all bits set in a lane whose filter outputs its high-pass
    // The driver's constants per lane.
    __m128d headroom, asymmetry, limit, inverseHeadroom, startLimit, sinhWeight, coshWeight, curvatureWeight,
        asymmetryCurvature, thirdWeight, asymmetryThird;
};

// exp (x) in both lanes for 0 <= x <= 700, to within two units in the last place.
__m128d exponentialPair (__m128d x);
} // namespace brint::quorin47
#endif
