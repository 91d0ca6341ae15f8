/*
 * Runs the driver solver in place over a run of two-lane values, each lane with its own stage's
 * constants. The caller's instruction set picks the path. AVX-512 and AVX2 go to their own
 * solvers, in builds with QUORIN47_AVX2_LANES. Otherwise baseline lanes take four values a step,
 * then two, then a last one alone, so that independent solves can overlap.
 */
#include "dsp/model/RunSolver.h"

#include "dsp/lanes/DoubledLanes.h"

#if QUORIN47_AVX2_LANES
#include "dsp/model/Avx2Solver.h"
#include "dsp/model/Avx512Solver.h"
#endif

namespace brint::quorin47
{
// pairedDriver() puts the left stage's constants in the first lane of each value and the right
// stage's in the second.
RunSolver::RunSolver (const DriverConstants& left, const DriverConstants& right)
    : driver (pairedDriver<BaselineLanes> (left, right))
{
}

void RunSolver::solveRun (BaselineLanes* values, int count, InstructionSet instructions) const
{
#if QUORIN47_AVX2_LANES
    // AVX-512 is checked first. Each branch returns, so only one path ever runs.
    if (instructions == InstructionSet::avx512)
    {
        solvePairsAvx512 (driver, values, count);
        return;
    }
    if (instructions == InstructionSet::avx2)
    {
        solvePairsAvx2 (driver, values, count);
        return;
    }
#else
    // Without AVX2 lanes in the build, the instruction set is ignored and the baseline loops below
    // always run.
    static_cast<void> (instructions);
#endif
    // Four pairs a step in four registers, then two in two: independent chains of work for the
    // processor to overlap, as the wide form takes them.
    const auto doubled =
        convertedDriver<DoubledLanes<BaselineLanes>> (driver,
                                                      [] (BaselineLanes lanes) {
                                                          // Every copy holds the same two-lane constants, so
                                                          // each value in a step is solved with the left and
                                                          // right stages it has alone.
                                                          return DoubledLanes<BaselineLanes>{ lanes, lanes };
                                                      });
    using Four = DoubledLanes<DoubledLanes<BaselineLanes>>;
    const auto four = convertedDriver<Four> (doubled,
                                             [] (DoubledLanes<BaselineLanes> lanes) {
                                                 return Four{ lanes, lanes };
                                             });
    int i = 0;
    // With count 7, for example, values 0–3 go through here, 4–5 through the two-value loop, and 6
    // through the single solve.
    for (; i + 3 < count; i += 4)
    {
        const auto solved = solveLanes (Four{ { values[i], values[i + 1] }, { values[i + 2], values[i + 3] } }, four);
        values[i] = solved.low.low;
        values[i + 1] = solved.low.high;
        values[i + 2] = solved.high.low;
        values[i + 3] = solved.high.high;
    }
    for (; i + 1 < count; i += 2)
    {
        const auto solved = solveLanes (DoubledLanes<BaselineLanes>{ values[i], values[i + 1] }, doubled);
        values[i] = solved.low;
        values[i + 1] = solved.high;
    }
    if (i < count)
        values[i] = solveLanes (values[i], driver);
}
} // namespace brint::quorin47
