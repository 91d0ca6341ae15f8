#pragma once

#include "dsp/Nonblocking.h"

// The AVX2 driver solver built with AVX-512's registers (see Avx512Solver.cpp), chosen at run time.
#include "dsp/lanes/LaneSupport.h"
#include "dsp/lanes/Sse2Lanes.h"
#include "dsp/model/LaneSolver.h"

namespace brint::quorin47
{
// Solves count stereo samples in place with a stage pair's constants, each lane bit for bit as
// solveLanes<Sse2Lanes> would. Call only when avx512Available().
void solvePairsAvx512 (const LaneDriver<Sse2Lanes>& pairs, Sse2Lanes* values, int count) QUORIN47_NONBLOCKING;
} // namespace brint::quorin47
