/*
 * Implements the fake operating system as free functions over one file-level FakeSystem. They are
 * packed into the PlatformOperations table that the registry calls in place of the real layer.
 * Named blocks live in the map and each call bumps a counter, so tests can read creates, opens,
 * maps and closes afterwards. openHandles and mappedViews go up and down to show what is still
 * held.
 */
#include "FakePlatform.h"

#include <cstring>

namespace brint::quorin47::testing
{
namespace
{
FakeSystem system;

std::uint32_t currentProcessId()
{
    return system.processId;
}

bool currentProcessCreationTime (std::uint64_t& time)
{
    if (! system.creationTimeAvailable)
        return false;
    time = system.creationTime;
    return true;
}

void* createOrOpen (std::u16string_view name, std::size_t bytes, bool& existed)
{
    system.lastName = std::u16string (name);
    // A refused create still records the name, and any size other than a RegistryTable's is
    // refused.
    if (system.failCreate || bytes != sizeof (RegistryTable))
        return nullptr;
    auto found = system.blocks.find (system.lastName);
    existed = found != system.blocks.end();
    if (existed)
        ++system.opens;
    else
        ++system.creates;
    ++system.openHandles;
    return existed ? found->second.get() : &system.addBlock (system.lastName);
}

void* mapView (void* handle, std::size_t)
{
    ++system.maps;
    if (system.failMap)
        return nullptr;
    ++system.mappedViews;
    // The view is the block itself, so every mapping of one name yields the same address.
    return handle;
}

void unmapView (void*)
{
    ++system.unmaps;
    --system.mappedViews;
}

void closeMapping (void*)
{
    ++system.closes;
    --system.openHandles;
}

void yieldThread()
{
    ++system.yields;
    if (system.onYield)
        system.onYield (system.yields);
}
} // namespace

RegistryTable& FakeSystem::addBlock (const std::u16string& name)
{
    auto block = std::make_unique<RegistryTable>();
    // Fresh blocks get freshFill instead of zeros, so the registry must set up every byte it
    // relies on.
    std::memset (block.get(), freshFill, sizeof (RegistryTable));
    auto& result = *block;
    blocks[name] = std::move (block);
    return result;
}

FakeSystem& fakeSystem()
{
    return system;
}

void resetFakeSystem()
{
    // Assigning a new FakeSystem destroys every block, so references to tables from before the
    // reset dangle.
    system = FakeSystem{};
}

const PlatformOperations& fakePlatform()
{
    static constexpr PlatformOperations operations{
        currentProcessId, currentProcessCreationTime, createOrOpen, mapView, unmapView, closeMapping, yieldThread
    };
    return operations;
}
} // namespace brint::quorin47::testing
