#pragma once

// The driver solver for a run of samples, two lanes at a time, each lane with its own stage's
// constants: the two channels of a stereo pair, or one channel's successive samples. It takes
// the run in the baseline lanes or, where the processor has them, hands it to the AVX2 solver;
// either way every lane gives the very bits the scalar solveDriver() gives.
#include "dsp/Nonblocking.h"
#include "dsp/lanes/BaselineLanes.h"
#include "dsp/model/DriverSolver.h"
#include "dsp/model/LaneSolver.h"

namespace brint::quorin47
{
class RunSolver
{
public:
    RunSolver (const DriverConstants& left, const DriverConstants& right) QUORIN47_NONBLOCKING;

    // Solves count pairs in place; wide takes two pairs a step in four lanes, where the
    // processor has them (see avx2Available()).
    void solveRun (BaselineLanes* values, int count, bool wide) const QUORIN47_NONBLOCKING;

private:
    LaneDriver<BaselineLanes> driver;
};
} // namespace brint::quorin47
