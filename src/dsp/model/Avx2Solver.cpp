// Built with AVX2 enabled. Nothing here may be shared with code built for the baseline
// processor: everything but the entry point has internal linkage, and nothing calls an inline
// function of another file (which the linker could otherwise take from here).
#include "dsp/model/Avx2Solver.h"
#include "dsp/model/FourChainSolver.h"

namespace brint::quorin47
{
void solvePairsAvx2 (const LaneDriver<Sse2Lanes>& pairs, Sse2Lanes* values, int count)
{
    solvePairsInFourChains (pairs, values, count);
}
} // namespace brint::quorin47
