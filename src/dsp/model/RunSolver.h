#pragma once

// The driver solver for a run of samples, two lanes at a time, each lane with its own stage's
// constants: the two channels of a stereo pair, or one channel's successive samples. It takes
// the run in the baseline lanes or, where the processor has them, hands it to the AVX2 solver
// (built for AVX2, or with AVX-512's registers); every way, every lane gives the very bits the
// scalar solveDriver() gives.
#include "dsp/Nonblocking.h"
#include "dsp/lanes/BaselineLanes.h"
#include "dsp/lanes/LaneSupport.h"
#include "dsp/model/DriverSolver.h"
#include "dsp/model/LaneSolver.h"

namespace brint::quorin47
{
class RunSolver
{
public:
    RunSolver (const DriverConstants& left, const DriverConstants& right) QUORIN47_NONBLOCKING;

    // Solves count pairs in place, with the code built for the instruction set given (the
    // caller has checked the processor has it): AVX2 and AVX-512 take two pairs a step in four
    // lanes.
    void solveRun (BaselineLanes* values, int count, InstructionSet instructions) const QUORIN47_NONBLOCKING;

private:
    LaneDriver<BaselineLanes> driver;
};
} // namespace brint::quorin47
