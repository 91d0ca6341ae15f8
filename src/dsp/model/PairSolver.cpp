/*
 * Runs the driver solver in place over a run of stereo pairs, with the left stage's constants in
 * one lane and the right stage's in the other. A build with wide lanes can hand the whole run to
 * solvePairsWide(). Otherwise the run is taken two pairs a step in doubled lanes, and a last odd
 * pair is solved alone.
 */
#include "dsp/model/PairSolver.h"

#include "dsp/lanes/DoubledLanes.h"

#if QUORIN47_WIDE_LANES
#include "dsp/model/WideSolver.h"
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
    // The wide path exists only in builds with QUORIN47_WIDE_LANES; elsewhere the flag is
    // discarded and the doubled loop always runs.
    if (wide)
    {
        solvePairsWide (driver, values, count);
        return;
    }
#else
    static_cast<void> (wide);
#endif
    // Two pairs a step, as the wide form takes them, in two registers.
    const auto doubled = convertedDriver<DoubledLanes<PairLanes>> (driver,
                                                                   [] (PairLanes lanes) {
                                                                       // Both halves get the same constants, so each pair
                                                                       // keeps its own left and right stage.
                                                                       return DoubledLanes<PairLanes>{ lanes, lanes };
                                                                   });
    int i = 0;
    for (; i + 1 < count; i += 2)
    {
        const auto solved = solveLanes (DoubledLanes<PairLanes>{ values[i], values[i + 1] }, doubled);
        values[i] = solved.low;
        values[i + 1] = solved.high;
    }
    // With count 5, for example, the loop solves 0–1 and 2–3, and pair 4 is solved here on its
    // own.
    if (i < count)
        values[i] = solveLanes (values[i], driver);
}
} // namespace brint::quorin47
