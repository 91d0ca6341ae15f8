/*
 * Solves runs of paired driver inputs in place with one two-lane driver built from both channels'
 * constants. It uses the AVX2 solver when that is built in and wide is set, and otherwise solves
 * one PairLanes value at a time.
 */
#include "dsp/PairSolver.h"

#if QUORIN47_WIDE_LANES
#include "dsp/WideLanes.h"
#endif

namespace brint::quorin47
{
PairSolver::PairSolver (const DriverConstants& left, const DriverConstants& right)
    : driver (pairedDriver<PairLanes> (left, right))
{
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
