#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brint::quorin47
{
// Everything the registry needs from the operating system: one table of plain functions,
// the system's by default (systemPlatform), an in-process fake in tests.
struct PlatformOperations
{
    std::uint32_t (*currentProcessId)();
    // False when the time cannot be had.
    bool (*currentProcessCreationTime) (std::uint64_t& creationTime);
    // Null on failure; otherwise alreadyExisted tells whether another caller created the object.
    void* (*createOrOpenSharedMemory) (std::u16string_view name, std::size_t bytes, bool& alreadyExisted);
    void* (*mapView) (void* handle, std::size_t bytes);
    void (*unmapView) (void* view);
    void (*closeMapping) (void* handle);
    void (*yieldThread)();
};

// The operating system's operations: Windows kernel calls there, POSIX shared memory elsewhere.
const PlatformOperations& systemPlatform();
} // namespace brint::quorin47
