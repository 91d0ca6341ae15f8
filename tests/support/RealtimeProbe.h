#pragma once

#include <cstddef>

namespace brint::quorin47::testing
{
// Counts heap allocations (and their releases) and mutex locks made by the calling thread while
// a probe is active.
// The counting hooks live in RealtimeProbe.cpp, which replaces the global allocation functions
// and wraps pthread_mutex_lock for the whole test program.
class RealtimeProbe
{
public:
    RealtimeProbe();
    ~RealtimeProbe();

    RealtimeProbe (const RealtimeProbe&) = delete;
    RealtimeProbe& operator= (const RealtimeProbe&) = delete;

    std::size_t allocations() const;
    std::size_t deallocations() const;
    std::size_t locks() const;
};
} // namespace brint::quorin47::testing
