#pragma once

#include "registry/ConsoleCensus.h"
#include "registry/PlatformOperations.h"
#include "registry/RegistryTable.h"
#include "registry/SlotHandle.h"

#include <cstdint>

namespace brint::quorin47
{
// The one console registry of a loaded module: the process's shared table when it can be used,
// otherwise a private one. Lock-free after construction; never throws, never reports.
class ConsoleRegistry
{
public:
    // Creates or attaches to the process's shared block through the given platform, or falls
    // back to the private table. The module's own registry is instance(); tests build their own.
    explicit ConsoleRegistry (const PlatformOperations& platform);
    // Detaches from the shared block (module unload). Slots are left to their owners.
    ~ConsoleRegistry();

    ConsoleRegistry (const ConsoleRegistry&) = delete;
    ConsoleRegistry& operator= (const ConsoleRegistry&) = delete;

    // The module's registry, built on first use with the operating system's operations.
    static ConsoleRegistry& instance();

    RegistryTable* activeTable() const { return table; }
    bool isShared() const { return shared; }

    SlotHandle claimSlot (std::uint64_t consoleKey, std::uint32_t channelNumber);
    void updateSlot (SlotHandle handle, std::uint64_t consoleKey, std::uint32_t channelNumber);
    void publishPeak (SlotHandle handle, float peak);
    void releaseSlot (SlotHandle handle);
    ConsoleCensus census (std::uint64_t consoleKey) const;
    std::uint32_t lowestFreeChannel (std::uint64_t consoleKey) const;

private:
    ChannelSlot* ownedSlot (SlotHandle handle) const;

    const PlatformOperations& platform;
    RegistryTable localTable{};
    RegistryTable* table = &localTable;
    bool shared = false;
    void* mappingHandle = nullptr;
};

// The slot operations on the module's registry (ConsoleRegistry::instance()).
SlotHandle claimSlot (std::uint64_t consoleKey, std::uint32_t channelNumber);
void updateSlot (SlotHandle handle, std::uint64_t consoleKey, std::uint32_t channelNumber);
void publishPeak (SlotHandle handle, float peak);
void releaseSlot (SlotHandle handle);
ConsoleCensus census (std::uint64_t consoleKey);
std::uint32_t lowestFreeChannel (std::uint64_t consoleKey);
} // namespace brint::quorin47
