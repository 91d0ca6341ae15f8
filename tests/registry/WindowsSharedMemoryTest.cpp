// The registry on the Windows kernel's named mappings (run under Wine on the build machines).
#include "registry/ConsoleRegistry.h"
#include "registry/RegistryName.h"

#include <gtest/gtest.h>

using namespace brint::quorin47;

namespace
{
std::u16string ourName()
{
    // Rebuilds the name this process's registry block gets from its process id and creation time,
    // falling back to a time of 1 when the creation time cannot be read.
    const auto& os = systemPlatform();
    std::uint64_t time = 0;
    if (! os.currentProcessCreationTime (time))
        time = 1;
    return registryBlockName (os.currentProcessId(), time);
}
} // namespace

TEST (WindowsRegistry, SecondOpenOfANameReportsThatItExisted)
{
    const auto& os = systemPlatform();
    const std::u16string name = u"Local\\Brint.Quorin47.Test.AlreadyExists";
    // Starts as true so that the first EXPECT_FALSE proves the call actually wrote the flag.
    bool existed = true;
    void* first = os.createOrOpenSharedMemory (name, kRegistryBytes, existed);
    ASSERT_NE (first, nullptr);
    EXPECT_FALSE (existed);
    void* second = os.createOrOpenSharedMemory (name, kRegistryBytes, existed);
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (existed);

    auto* a = static_cast<unsigned char*> (os.mapView (first, kRegistryBytes));
    auto* b = static_cast<unsigned char*> (os.mapView (second, kRegistryBytes));
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    // The byte reads zero before any write, and a write through one view then shows through the
    // other, proving both opens map the same memory.
    EXPECT_EQ (b[100], 0); // new memory reads as zero
    a[100] = 42;
    EXPECT_EQ (b[100], 42);
    os.unmapView (a);
    os.unmapView (b);
    os.closeMapping (first);
    os.closeMapping (second);
}

TEST (WindowsRegistry, TwoRegistriesInOneProcessShareOneBlock)
{
    ConsoleRegistry first (systemPlatform());
    ASSERT_TRUE (first.isShared());
    EXPECT_EQ (first.activeTable()->header.processId, systemPlatform().currentProcessId());
    {
        ConsoleRegistry second (systemPlatform());
        ASSERT_TRUE (second.isShared());
        // Each attached registry raises the count, and destroying one lowers it, which is why it
        // drops back to 1 after this scope.
        EXPECT_EQ (first.activeTable()->header.attachCount, 2u);
        const auto handle = second.claimSlot (5, 2);
        // A claim made through one registry is seen by the census of the other, because both use
        // the same table.
        EXPECT_EQ (first.census (5).channels, 1u);
        second.releaseSlot (handle);
    }
    EXPECT_EQ (first.activeTable()->header.attachCount, 1u);
}

TEST (WindowsRegistry, ABlockOfAnotherLayoutLeavesTheRegistryLocal)
{
    const auto& os = systemPlatform();
    bool existed = false;
    void* handle = os.createOrOpenSharedMemory (ourName(), kRegistryBytes, existed);
    ASSERT_NE (handle, nullptr);
    ASSERT_FALSE (existed);
    auto* block = static_cast<RegistryTable*> (os.mapView (handle, kRegistryBytes));
    ASSERT_NE (block, nullptr);
    // The right magic with a different version is a block of another layout. The registry falls
    // back to a local table that still works, and leaves the block's version and attach count
    // untouched.
    block->header.version = 3;
    block->header.magic = kRegistryMagic;
    {
        ConsoleRegistry registry (systemPlatform());
        EXPECT_FALSE (registry.isShared());
        const auto slot = registry.claimSlot (8, 1);
        EXPECT_EQ (registry.census (8).channels, 1u);
        registry.releaseSlot (slot);
    }
    EXPECT_EQ (block->header.version, 3u);
    EXPECT_EQ (block->header.attachCount, 0u);
    os.unmapView (block);
    os.closeMapping (handle);
}
