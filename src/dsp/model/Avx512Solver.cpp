// Built with AVX-512 (F, VL, DQ) enabled: the AVX2 solver's very steps, in the same four-lane
// registers, but with the 32 registers AVX-512 gives the compiler instead of 16, so that the four
// chains of work spill less to memory. Nothing here may be shared with code built for another
// processor: everything but the entry point has internal linkage, and nothing calls an inline
// function of another file.
#include "dsp/model/Avx512Solver.h"
#include "dsp/model/FourChainSolver.h"

namespace brint::quorin47
{
void solvePairsAvx512 (const LaneDriver<Sse2Lanes>& pairs, Sse2Lanes* values, int count)
{
    solvePairsInFourChains (pairs, values, count);
}
} // namespace brint::quorin47
