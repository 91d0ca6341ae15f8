#include "dsp/StagePair.h"

#if QUORIN47_STAGE_PAIR
namespace brint::quorin47
{
namespace
{
__m128d maskOf (bool left, bool right)
{
    return _mm_castsi128_pd (_mm_set_epi64x (right ? -1 : 0, left ? -1 : 0));
}
} // namespace

StagePair::StagePair (const CoefficientBank& bank)
{
    const auto& a = bank.stages[0];
    const auto& b = bank.stages[1];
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
    headroom = pair (da.headroom, db.headroom);
    asymmetry = pair (da.asymmetry, db.asymmetry);
    limit = pair (da.limit, db.limit);
    inverseHeadroom = pair (da.inverseHeadroom, db.inverseHeadroom);
    startLimit = pair (da.startLimit, db.startLimit);
    sinhWeight = pair (da.sinhWeight, db.sinhWeight);
    coshWeight = pair (da.coshWeight, db.coshWeight);
    curvatureWeight = pair (da.curvatureWeight, db.curvatureWeight);
    asymmetryCurvature = pair (da.asymmetryCurvature, db.asymmetryCurvature);
    thirdWeight = pair (da.thirdWeight, db.thirdWeight);
    asymmetryThird = pair (da.asymmetryThird, db.asymmetryThird);
}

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

} // namespace brint::quorin47
#endif
