#pragma once

#include <cstdint>

namespace brint::quorin47
{
// A fresh, well-mixed, non-zero DNA seed from the module's seed counter.
std::uint32_t nextDnaSeed();
// The mixing step of nextDnaSeed, on its own.
std::uint32_t mixSeed (std::uint32_t x);
} // namespace brint::quorin47
