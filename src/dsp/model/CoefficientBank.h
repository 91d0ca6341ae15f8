#pragma once

#include "dsp/Nonblocking.h"

#include "dsp/model/CurrentDriverStage.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace brint::quorin47
{
// The two channels' stages, built from one seed and DNA fraction.
struct CoefficientBank
{
    std::array<CurrentDriverStage, 2> stages;

    // Each channel draws from its own sub-seed of the seed (0 counts as 1); zero filter memories.
    static CoefficientBank build (std::uint32_t seed, double dnaFraction, double sampleRate) QUORIN47_NONBLOCKING;

    // The sub-seed of channel 0 or 1.
    static std::uint32_t subSeed (std::uint32_t seed, int channel);
};
} // namespace brint::quorin47
