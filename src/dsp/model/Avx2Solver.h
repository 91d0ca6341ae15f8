#pragma once

#include "dsp/Nonblocking.h"

// The driver solver four lanes wide (two stereo samples a step) with AVX2, chosen at run time.
#include "dsp/lanes/LaneSupport.h"
#include "dsp/lanes/Sse2Lanes.h"
#include "dsp/model/LaneSolver.h"

namespace brint::quorin47
{
// Solves count stereo samples in place with a stage pair's constants, each lane bit for bit as
// solveLanes<Sse2Lanes> would. Call only when avx2Available().
void solvePairsAvx2 (const LaneDriver<Sse2Lanes>& pairs, Sse2Lanes* values, int count) QUORIN47_NONBLOCKING;
} // namespace brint::quorin47
