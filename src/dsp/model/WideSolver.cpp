// Built with AVX2 enabled. Nothing here may be shared with code built for the baseline
// processor: everything but the entry point has internal linkage, and nothing calls an inline
// function of another file (which the linker could otherwise take from here).
#include "dsp/model/WideSolver.h"
#include "dsp/lanes/Avx2Lanes.h"

namespace brint::quorin47
{
namespace
{
// A pair's two lanes, for both samples of a step.
Avx2Lanes twice (const Sse2Lanes& pair)
{
    return { _mm256_broadcast_pd (&pair.v) };
}
} // namespace

void solvePairsWide (const LaneDriver<Sse2Lanes>& pairs, Sse2Lanes* values, int count)
{
    const auto driver = convertedDriver<Avx2Lanes> (pairs, twice);
    int i = 0;
    for (; i + 1 < count; i += 2)
    {
        // Sse2Lanes is one register, so successive pairs lie side by side.
        auto* pairOfSamples = reinterpret_cast<double*> (values + i);
        _mm256_storeu_pd (pairOfSamples, solveLanes (Avx2Lanes{ _mm256_loadu_pd (pairOfSamples) }, driver).v);
    }
    if (i < count)
        values[i].v = _mm256_castpd256_pd128 (solveLanes (Avx2Lanes{ _mm256_broadcast_pd (&values[i].v) }, driver).v);
}
} // namespace brint::quorin47
