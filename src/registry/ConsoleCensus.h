#pragma once

#include <cstdint>

namespace brint::quorin47
{
// Live members of one console by role, their largest published peak, and whether the registry is shared.
struct ConsoleCensus
{
    std::uint32_t channels = 0;
    std::uint32_t roleTwo = 0;
    std::uint32_t roleThree = 0;
    float maxPeak = 0.0f;
    bool shared = false;
};
} // namespace brint::quorin47
