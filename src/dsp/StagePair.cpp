/*
 * Packs a coefficient bank's two channel stages into paired SSE2 values, with lane 0 from stage 0
 * and lane 1 from stage 1, and writes the filter memories back afterwards. A StagePair works on
 * copies: it is built from a bank, stepped for a while, and must return its memories with
 * storeMemories() before that bank is read or rebuilt.
 */
#include "dsp/StagePair.h"

#if QUORIN47_STAGE_PAIR
#include "dsp/WideLanes.h"

namespace brint::quorin47
{
namespace
{
// _mm_set_epi64x takes the high lane first, so left lands in lane 0; a true flag sets all 64 bits,
// which is what the lane select needs.
__m128d maskOf (bool left, bool right)
{
    return _mm_castsi128_pd (_mm_set_epi64x (right ? -1 : 0, left ? -1 : 0));
}
} // namespace

StagePair::StagePair (const CoefficientBank& bank)
{
    const auto& a = bank.stages[0];
    const auto& b = bank.stages[1];
    // _mm_set_pd also takes the high lane first, so left goes to lane 0.
    const auto pair = [] (double left, double right) { return _mm_set_pd (right, left); };
    lowGain = pair (a.inputLowPass.gain, b.inputLowPass.gain);
    lowFeedback = pair (a.inputLowPass.feedback, b.inputLowPass.feedback);
    lowIn = pair (a.inputLowPass.lastInput, b.inputLowPass.lastInput);
    lowOut = pair (a.inputLowPass.lastOutput, b.inputLowPass.lastOutput);
    dcGain = pair (a.outputDcBlock.gain, b.outputDcBlock.gain);
    dcFeedback = pair (a.outputDcBlock.feedback, b.outputDcBlock.feedback);
    dcIn = pair (a.outputDcBlock.lastInput, b.outputDcBlock.lastInput);
    dcOut = pair (a.outputDcBlock.lastOutput, b.outputDcBlock.lastOutput);
    lowHighPass = maskOf (a.inputLowPass.highPassOutput, b.inputLowPass.highPassOutput);
    dcHighPass = maskOf (a.outputDcBlock.highPassOutput, b.outputDcBlock.highPassOutput);

    const auto& da = a.driver;
    const auto& db = b.driver;
    const auto lanes = [] (double left, double right) { return Sse2Lanes::pair (left, right); };
    // Aggregate initialisation assigns these in LaneDriver's member order, so the list must follow
    // that order.
    driver = { lanes (da.headroom, db.headroom),
               lanes (da.asymmetry, db.asymmetry),
               lanes (da.limit, db.limit),
               lanes (da.inverseHeadroom, db.inverseHeadroom),
               lanes (da.startLimit, db.startLimit),
               lanes (da.sinhWeight, db.sinhWeight),
               lanes (da.coshWeight, db.coshWeight),
               lanes (da.curvatureWeight, db.curvatureWeight),
               lanes (da.asymmetryCurvature, db.asymmetryCurvature),
               lanes (da.thirdWeight, db.thirdWeight),
               lanes (da.asymmetryThird, db.asymmetryThird) };
}

// Only the four filter memories go back; a pair never changes its gains, feedbacks or driver
// constants.
void StagePair::storeMemories (CoefficientBank& bank) const
{
    double values[2];
    const auto put = [&values] (__m128d v, double& left, double& right)
    {
        _mm_storeu_pd (values, v);
        left = values[0];
        right = values[1];
    };
    auto& a = bank.stages[0];
    auto& b = bank.stages[1];
    put (lowIn, a.inputLowPass.lastInput, b.inputLowPass.lastInput);
    put (lowOut, a.inputLowPass.lastOutput, b.inputLowPass.lastOutput);
    put (dcIn, a.outputDcBlock.lastInput, b.outputDcBlock.lastInput);
    put (dcOut, a.outputDcBlock.lastOutput, b.outputDcBlock.lastOutput);
}

// In builds without the wide solver the flag is ignored and each sample is solved on its own.
void StagePair::solveRun (__m128d* values, int count, bool wide) const
{
#if QUORIN47_WIDE_LANES
    if (wide)
    {
        solvePairsWide (driver, values, count);
        return;
    }
#else
    static_cast<void> (wide);
#endif
    for (int i = 0; i < count; ++i)
        values[i] = solve (values[i]);
}
} // namespace brint::quorin47
#endif
