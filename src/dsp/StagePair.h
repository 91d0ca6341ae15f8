#pragma once

// Both channels' stages stepped together, one SSE2 lane each. Every lane runs the scalar
// stage's arithmetic step for step (the same series, the same Newton iteration and stops), so
// a pair gives what two single stages give, at close to the cost of one.
#include "dsp/CoefficientBank.h"
#include "dsp/DriverSolver.h"

#if defined(__SSE2__) || defined(_M_X64)
#define QUORIN47_STAGE_PAIR 1
#include "dsp/LaneSolver.h"
#include "dsp/Sse2Lanes.h"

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
    __m128d solve (__m128d x) const { return solveLanes (Sse2Lanes{ x }, driver).v; }
    __m128d blockDc (__m128d w);

    // Solves a run of samples in place; wide takes two samples a step in four lanes, where the
    // processor has them (see wideLanesAvailable()).
    void solveRun (__m128d* values, int count, bool wide) const;

    __m128d step (__m128d x) { return blockDc (solve (lowPass (x))); }

private:
    // Input low-pass and DC blocker: gains, feedbacks and memories per lane.
    __m128d lowGain, lowFeedback, lowIn, lowOut;
    __m128d dcGain, dcFeedback, dcIn, dcOut;
    __m128d lowHighPass, dcHighPass; // all bits set in a lane whose filter outputs its high-pass
    LaneDriver<Sse2Lanes> driver;
};

// The per-sample filters stay in the header so that they inline into the model's sample loop.
inline __m128d StagePair::lowPass (__m128d x)
{
    const __m128d low = _mm_add_pd (_mm_mul_pd (lowGain, _mm_add_pd (x, lowIn)), _mm_mul_pd (lowFeedback, lowOut));
    lowIn = x;
    lowOut = low;
    return Sse2Lanes::select ({ lowHighPass }, { _mm_sub_pd (x, low) }, { low }).v;
}

inline __m128d StagePair::blockDc (__m128d w)
{
    const __m128d dcLow = _mm_add_pd (_mm_mul_pd (dcGain, _mm_add_pd (w, dcIn)), _mm_mul_pd (dcFeedback, dcOut));
    dcIn = w;
    dcOut = dcLow;
    return Sse2Lanes::select ({ dcHighPass }, { _mm_sub_pd (w, dcLow) }, { dcLow }).v;
}
} // namespace brint::quorin47
#endif
