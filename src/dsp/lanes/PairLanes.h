#pragma once

// The two-lane type the model runs on: SSE2 on x86-64, plain C++ elsewhere.
#if defined(__SSE2__) || defined(_M_X64)
#include "dsp/lanes/Sse2Lanes.h"

namespace brint::quorin47
{
using PairLanes = Sse2Lanes;
}
#else
#include "dsp/lanes/PortableLanes.h"

namespace brint::quorin47
{
using PairLanes = PortableLanes;
}
#endif
