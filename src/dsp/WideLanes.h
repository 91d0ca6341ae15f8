#pragma once

// The driver solver four lanes wide (two stereo samples a step) with AVX2, chosen at run time.
#include "dsp/LaneSolver.h"
#include "dsp/Sse2Lanes.h"

namespace brint::quorin47
{
// True when this build has the wide solver and this processor and system can run it.
bool wideLanesAvailable();

// Solves count stereo samples in place with a stage pair's constants, each lane bit for bit as
// solveLanes<Sse2Lanes> would. Call only when wideLanesAvailable().
void solvePairsWide (const LaneDriver<Sse2Lanes>& pairs, Sse2Lanes* values, int count);
} // namespace brint::quorin47
