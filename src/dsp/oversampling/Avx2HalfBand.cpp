// Built with AVX2 enabled. Nothing here may be shared with code built for the baseline
// processor: everything but the entry point has internal linkage, and nothing calls an inline
// function of another file (which the linker could otherwise take from here).
#include "dsp/oversampling/Avx2HalfBand.h"

#include "dsp/lanes/Avx2QuadLanes.h"

namespace brint::quorin47
{
HalfBandEntryPoints<double> avx2HalfBandEntryPoints()
{
    return HalfBandKernels<Avx2QuadLanes, double>::entryPoints();
}
} // namespace brint::quorin47
