/*
 * Turns one seed into both channels' stages: each channel draws its tolerances from its own
 * sub-seed, mixed by splitMix64 with channel + 1 as key.
 */
#include "dsp/model/CoefficientBank.h"

#include "dsp/model/SplitMix64.h"

namespace brint::quorin47
{
std::uint32_t CoefficientBank::subSeed (std::uint32_t seed, int channel)
{
    constexpr std::uint64_t subSeedOffset = 0x47C0;
    const std::uint64_t n = seed == 0 ? 1u : seed;
    const auto low =
        static_cast<std::uint32_t> (splitMix64 (n + subSeedOffset, static_cast<std::uint64_t> (channel) + 1));
    // A seed or result of 0 becomes 1, so no sub-seed is ever 0.
    return low == 0 ? 1u : low;
}

CoefficientBank CoefficientBank::build (std::uint32_t seed, double dnaFraction, double sampleRate)
{
    CoefficientBank bank;
    for (int channel = 0; channel < 2; ++channel)
        bank.stages[static_cast<std::size_t> (channel)] =
            CurrentDriverStage::build (ComponentTolerances::draw (subSeed (seed, channel), dnaFraction), sampleRate);
    return bank;
}
} // namespace brint::quorin47
