/*
 * Keeps one registry per loaded module, backed when possible by a shared memory block that every
 * module in the process opens under the same name. The constructor maps the block. The module that
 * created it writes the header and publishes it last with a release store of the magic value,
 * while later modules poll for that value and check the version, process id and creation time
 * before using the block. Any failure leaves the module on its private table. attachCount counts
 * the attached modules, and the free functions at the end all forward to instance().
 */
#include "registry/ConsoleRegistry.h"

#include "registry/Atomics.h"
#include "registry/RegistryName.h"

#include <cstring>

namespace brint::quorin47
{
namespace
{
// Polls kAttachPolls + 1 times, yielding in between, in case the creator is still initialising.
// The acquire load pairs with the release store of magic, so every field written before it is
// visible.
bool waitForSignature (RegistryHeader& header, const PlatformOperations& platform)
{
    for (int polls = 0;; ++polls)
    {
        if (atomicLoad (header.magic, std::memory_order_acquire) == kRegistryMagic)
            return true;
        if (polls == kAttachPolls)
            return false;
        platform.yieldThread();
    }
}

void initialiseCreatedBlock (RegistryTable& block, std::uint64_t processId, std::uint64_t creationTime)
{
    atomicStore (block.header.attachCount, 0u);
    atomicStore (block.header.reserved, 0u);
    // Magic is cleared first so that a module attaching at the same time cannot see the signature
    // before the slots and header are written.
    atomicStore (block.header.magic, 0u);
    std::memset (block.slots, 0, sizeof (block.slots));
    atomicStore (block.header.version, kRegistryVersion);
    atomicStore (block.header.processId, processId);
    atomicStore (block.header.processCreationTime, creationTime);
    atomicStore (block.header.magic, kRegistryMagic, std::memory_order_release);
}
} // namespace

ConsoleRegistry::ConsoleRegistry (const PlatformOperations& platformOperations)
    : platform (platformOperations)
{
    localTable.header.version = kRegistryVersion;

    const std::uint64_t processId = platform.currentProcessId();
    std::uint64_t creationTime = 0;
    // A creation time that cannot be read falls back to 1, and the same value is used for both
    // naming and checking.
    if (! platform.currentProcessCreationTime (creationTime))
        creationTime = 1;

    bool existed = false;
    // Named from the low 32 bits of the process id and the creation time.
    mappingHandle = platform.createOrOpenSharedMemory (
        registryBlockName (static_cast<std::uint32_t> (processId), creationTime), kRegistryBytes, existed);
    if (mappingHandle == nullptr)
        return;

    auto* view = static_cast<RegistryTable*> (platform.mapView (mappingHandle, kRegistryBytes));
    // On failure here the handle is kept and closed by the destructor, and the table stays
    // private.
    if (view == nullptr)
        return;

    if (existed)
    {
        auto& header = view->header;
        const bool valid = waitForSignature (header, platform) && atomicLoad (header.version) == kRegistryVersion &&
                           atomicLoad (header.processId) == processId &&
                           atomicLoad (header.processCreationTime) == creationTime;
        // A block from another version or process, or one not signed within the polls, is unmapped
        // and the private table is used instead.
        if (! valid)
        {
            platform.unmapView (view);
            return;
        }
    }
    else
    {
        initialiseCreatedBlock (*view, processId, creationTime);
    }

    table = view;
    // Counted only once the table is in use, matching the decrement in the destructor.
    std::atomic_ref<std::uint32_t> (view->header.attachCount).fetch_add (1);
    shared = true;
}

ConsoleRegistry::~ConsoleRegistry()
{
    // Only a shared table was counted and mapped.
    if (table != &localTable)
    {
        std::atomic_ref<std::uint32_t> (table->header.attachCount).fetch_sub (1);
        platform.unmapView (table);
    }
    if (mappingHandle != nullptr)
        platform.closeMapping (mappingHandle);
}

ConsoleRegistry& ConsoleRegistry::instance()
{
    // Built once, by whichever thread comes first; torn down when the module unloads.
    static ConsoleRegistry registry (systemPlatform());
    return registry;
}

// Each of these forwards to the module's registry, which is built on the first call.
SlotHandle claimSlot (std::uint64_t consoleKey, std::uint32_t channelNumber)
{
    return ConsoleRegistry::instance().claimSlot (consoleKey, channelNumber);
}

void updateSlot (SlotHandle handle, std::uint64_t consoleKey, std::uint32_t channelNumber)
{
    ConsoleRegistry::instance().updateSlot (handle, consoleKey, channelNumber);
}

void publishPeak (SlotHandle handle, float peak)
{
    ConsoleRegistry::instance().publishPeak (handle, peak);
}

void releaseSlot (SlotHandle handle)
{
    ConsoleRegistry::instance().releaseSlot (handle);
}

ConsoleCensus census (std::uint64_t consoleKey)
{
    return ConsoleRegistry::instance().census (consoleKey);
}

std::uint32_t lowestFreeChannel (std::uint64_t consoleKey)
{
    return ConsoleRegistry::instance().lowestFreeChannel (consoleKey);
}
} // namespace brint::quorin47
