#include "dsp/PairSolver.h"

#if QUORIN47_WIDE_LANES
#include "dsp/WideLanes.h"
#endif

namespace brint::quorin47
{
PairSolver::PairSolver (const DriverConstants& left, const DriverConstants& right)
{
    const auto lanes = [&left, &right] (double DriverConstants::*field)
    { return PairLanes::pair (left.*field, right.*field); };
    driver = { lanes (&DriverConstants::headroom),
               lanes (&DriverConstants::asymmetry),
               lanes (&DriverConstants::limit),
               lanes (&DriverConstants::inverseHeadroom),
               lanes (&DriverConstants::startLimit),
               lanes (&DriverConstants::sinhWeight),
               lanes (&DriverConstants::coshWeight),
               lanes (&DriverConstants::curvatureWeight),
               lanes (&DriverConstants::asymmetryCurvature),
               lanes (&DriverConstants::thirdWeight),
               lanes (&DriverConstants::asymmetryThird) };
}

void PairSolver::solveRun (PairLanes* values, int count, bool wide) const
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
        values[i] = solveLanes (values[i], driver);
}
} // namespace brint::quorin47
