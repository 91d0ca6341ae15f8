#pragma once

#include <atomic>

namespace brint::quorin47
{
// The registry's fields are plain integers in shared memory; every access goes through an
// atomic_ref so that other modules (and threads) see whole values in the agreed order.
template <typename T>
T atomicLoad (T& field, std::memory_order order = std::memory_order_relaxed)
{
    return std::atomic_ref<T> (field).load (order);
}

template <typename T>
void atomicStore (T& field, T value, std::memory_order order = std::memory_order_relaxed)
{
    std::atomic_ref<T> (field).store (value, order);
}
} // namespace brint::quorin47
