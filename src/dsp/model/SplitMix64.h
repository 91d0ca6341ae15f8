#pragma once

#include <cstdint>

namespace brint::quorin47
{
// SplitMix64: the j-th output (j from 1) of a generator whose state starts at `state`.
constexpr std::uint64_t splitMix64 (std::uint64_t state, std::uint64_t j)
{
    std::uint64_t z = state + j * 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// A generator output as a value in [-1, 1).
constexpr double toSignedUnit (std::uint64_t z)
{
    const double u = static_cast<double> (z >> 11) * 0x1.0p-53;
    return 2.0 * u - 1.0;
}
} // namespace brint::quorin47
