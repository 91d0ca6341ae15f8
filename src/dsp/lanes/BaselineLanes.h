#pragma once

// The lane type every processor of the architecture runs (the baseline, beside the AVX2 lanes that
// are chosen at run time): two double lanes, SSE2 on x86-64, plain C++ elsewhere. Lane types are
// named by instruction set; DoubledLanes and the filter's QuadLanes say how lanes are laid out.
#if defined(__SSE2__) || defined(_M_X64)
#include "dsp/lanes/Sse2Lanes.h"

namespace brint::quorin47
{
using BaselineLanes = Sse2Lanes;
}
#else
#include "dsp/lanes/PortableLanes.h"

namespace brint::quorin47
{
using BaselineLanes = PortableLanes;
}
#endif
