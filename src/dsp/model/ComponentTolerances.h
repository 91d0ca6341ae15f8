#pragma once

#include "dsp/Nonblocking.h"

#include <cstdint>

namespace brint::quorin47
{
// One stage's Channel DNA: how far its components sit from their nominal values.
struct ComponentTolerances
{
    double dcBlockScale = 1.0;
    double lowPassScale = 1.0;
    double headroomScale = 1.0;
    double asymmetryOffset = 0.0;

    // Draws the four deviations from a stage's sub-seed, scaled by the DNA fraction (clamped 0..1).
    static ComponentTolerances draw (std::uint32_t subSeed, double dnaFraction) QUORIN47_NONBLOCKING;
};
} // namespace brint::quorin47
