#pragma once

// The stereo solver in four-lane AVX2 registers, four chains of work at once, for the files built
// for an instruction set that has them (Avx2Solver.cpp, and Avx512Solver.cpp, where the compiler
// has twice the registers to keep the chains in). Everything here has internal linkage: each of
// those files has its own copy, and none can stand in for code another processor runs.
#include "dsp/lanes/Avx2Lanes.h"
#include "dsp/lanes/DoubledLanes.h"
#include "dsp/lanes/Sse2Lanes.h"
#include "dsp/model/LaneSolver.h"

namespace brint::quorin47
{
namespace
{
// Four registers stepped together: four independent chains of work for the processor to overlap
// (a solve is a long chain of dependent steps), eight stereo samples a step.
using FourChains = DoubledLanes<DoubledLanes<Avx2Lanes>>;

// A pair's two lanes, for both samples of a step.
Avx2Lanes twice (const Sse2Lanes& pair)
{
    return { _mm256_broadcast_pd (&pair.v) };
}

// Two successive pairs; Sse2Lanes is one register, so they lie side by side.
Avx2Lanes loadTwo (const Sse2Lanes* pairs)
{
    return { _mm256_loadu_pd (reinterpret_cast<const double*> (pairs)) };
}

void storeTwo (Sse2Lanes* pairs, Avx2Lanes lanes)
{
    _mm256_storeu_pd (reinterpret_cast<double*> (pairs), lanes.v);
}

void solvePairsInFourChains (const LaneDriver<Sse2Lanes>& pairs, Sse2Lanes* values, int count)
{
    const auto driver = convertedDriver<Avx2Lanes> (pairs, [] (const Sse2Lanes& lanes) { return twice (lanes); });
    const auto chains = convertedDriver<FourChains> (driver,
                                                     [] (Avx2Lanes lanes) {
                                                         return FourChains{ { lanes, lanes }, { lanes, lanes } };
                                                     });
    int i = 0;
    for (; i + 7 < count; i += 8)
    {
        const auto solved = solveLanes (FourChains{ { loadTwo (values + i), loadTwo (values + i + 2) },
                                                    { loadTwo (values + i + 4), loadTwo (values + i + 6) } },
                                        chains);
        storeTwo (values + i, solved.low.low);
        storeTwo (values + i + 2, solved.low.high);
        storeTwo (values + i + 4, solved.high.low);
        storeTwo (values + i + 6, solved.high.high);
    }
    for (; i + 1 < count; i += 2)
        storeTwo (values + i, solveLanes (loadTwo (values + i), driver));
    if (i < count)
        values[i].v = _mm256_castpd256_pd128 (solveLanes (Avx2Lanes{ _mm256_broadcast_pd (&values[i].v) }, driver).v);
}
} // namespace
} // namespace brint::quorin47
