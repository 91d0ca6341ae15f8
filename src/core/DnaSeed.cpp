#include "core/DnaSeed.h"

#include <atomic>

namespace brint::quorin47
{
namespace
{
// One per loaded module, shared by all its channels: every channel created gets its own seed.
std::atomic<std::uint32_t> seedCounter{ 0x00470001u };
} // namespace

std::uint32_t mixSeed (std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

std::uint32_t nextDnaSeed()
{
    const auto x = mixSeed (seedCounter.fetch_add (0x9E3779B9u));
    return x == 0 ? 1u : x;
}
} // namespace brint::quorin47
