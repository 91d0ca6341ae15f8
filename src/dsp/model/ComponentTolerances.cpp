/*
 * Draws a stage's four deviations: four splitMix64 draws from the sub-seed, each mapped to a
 * signed unit value, scaled by the clamped DNA fraction.
 */
#include "dsp/model/ComponentTolerances.h"

#include "dsp/model/SplitMix64.h"

#include <algorithm>

namespace brint::quorin47
{
ComponentTolerances ComponentTolerances::draw (std::uint32_t subSeed, double dnaFraction)
{
    const double a = std::clamp (dnaFraction, 0.0, 1.0);
    const std::uint64_t state = subSeed;
    // Each deviation takes its own index 1 to 4 of the same state.
    const auto s = [state] (std::uint64_t j) { return toSignedUnit (splitMix64 (state, j)); };

    // Spreads at full DNA: filter corners +-3.5 %, headroom +-1 %, asymmetry +-0.004.
    return { 1.0 + 0.035 * a * s (1), 1.0 + 0.035 * a * s (2), 1.0 + 0.01 * a * s (3), 0.004 * a * s (4) };
}
} // namespace brint::quorin47
