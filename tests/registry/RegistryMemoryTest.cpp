/*
 * Tests the registry's shared-block lifecycle against the fake platform. It covers the block name
 * format, creation by the first registry and attachment by later ones. It also covers the fallback
 * to a private local table on each kind of failure, and the signature poll an attaching registry
 * runs while a creator finishes. A last test checks that registries still agree on a name when the
 * process creation time is unknown. Each test starts from a reset fake system. existingBlock
 * builds a fully set-up header under our name, so a case can then spoil one field of it.
 */
#include "FakePlatform.h"
#include "registry/ConsoleRegistry.h"
#include "registry/RegistryName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace brint::quorin47;
using namespace brint::quorin47::testing;

namespace
{
class RegistryMemory : public ::testing::Test
{
public:
    // Resetting before every test keeps counters and blocks from leaking between tests. os stays
    // valid because the fake is one object reassigned in place.
    void SetUp() override { resetFakeSystem(); }
    FakeSystem& os = fakeSystem();

    std::u16string ourName() const { return registryBlockName (os.processId, os.creationTime); }

    // A block as another module of this process would have left it.
    RegistryTable& existingBlock()
    {
        auto& block = os.addBlock (ourName());
        // A header that passes every check an attaching registry makes; each failure case then
        // changes one field of it.
        block.header = { kRegistryMagic, kRegistryVersion, os.processId, os.creationTime, 1, 0 };
        return block;
    }

    static bool allSlotsZero (const RegistryTable& table)
    {
        // Compares raw bytes, so any padding inside the slots must be zero too.
        const auto* bytes = reinterpret_cast<const unsigned char*> (table.slots);
        for (std::size_t i = 0; i < sizeof (table.slots); ++i)
            if (bytes[i] != 0)
                return false;
        return true;
    }
};
} // namespace

TEST_F (RegistryMemory, BlockNameJoinsPrefixProcessAndTime)
{
    // Both numbers are written in decimal, and the largest 32-bit and 64-bit values appear in
    // full.
    EXPECT_EQ (registryBlockName (7, 9), u"Local\\Brint.Quorin47.CurrentSummingEngine.7.9");
    EXPECT_EQ (registryBlockName (4294967295u, 18446744073709551615ull),
               u"Local\\Brint.Quorin47.CurrentSummingEngine.4294967295.18446744073709551615");
    EXPECT_EQ (std::u16string_view (kRegistryNamePrefix).size(), 42u);
}

TEST_F (RegistryMemory, FirstModuleCreatesTheBlock)
{
    // A non-zero fill shows that the creator writes every header field and zeroes the slots
    // itself.
    os.freshFill = 0xAB;
    {
        ConsoleRegistry registry (fakePlatform());
        EXPECT_TRUE (registry.isShared());
        EXPECT_EQ (os.lastName, ourName());
        ASSERT_EQ (os.blocks.size(), 1u);
        auto& block = *os.blocks.begin()->second;
        EXPECT_EQ (registry.activeTable(), &block);
        EXPECT_EQ (block.header.magic, kRegistryMagic);
        EXPECT_EQ (block.header.version, 2u);
        EXPECT_EQ (block.header.processId, 4242u);
        EXPECT_EQ (block.header.processCreationTime, os.creationTime);
        EXPECT_EQ (block.header.attachCount, 1u);
        EXPECT_EQ (block.header.reserved, 0u);
        EXPECT_TRUE (allSlotsZero (block));
        // Only an attaching registry polls, so the creator never yields.
        EXPECT_EQ (os.yields, 0);
    }
    // The fake keeps the block after destruction, so its header can still be read: the attach
    // count is back to zero, with one unmap and one close.
    EXPECT_EQ (os.blocks.begin()->second->header.attachCount, 0u);
    EXPECT_EQ (os.unmaps, 1);
    EXPECT_EQ (os.closes, 1);
    EXPECT_EQ (os.openHandles, 0);
}

TEST_F (RegistryMemory, SecondModuleAttachesToTheSameTable)
{
    auto first = std::make_unique<ConsoleRegistry> (fakePlatform());
    auto& block = *os.blocks.at (ourName());
    {
        ConsoleRegistry second (fakePlatform());
        EXPECT_TRUE (second.isShared());
        // The fake maps a block to itself, so here both registries see one address, unlike on the
        // real layer.
        EXPECT_EQ (second.activeTable(), first->activeTable());
        EXPECT_EQ (block.header.attachCount, 2u);
        EXPECT_EQ (os.creates, 1);
        EXPECT_EQ (os.opens, 1);

        // Both see one table.
        const auto handle = first->claimSlot (55, 3);
        EXPECT_EQ (second.census (55).channels, 1u);
        // A slot claimed through one registry is released through the other, so a handle means the
        // same in both.
        second.releaseSlot (handle);
        EXPECT_EQ (first->census (55).channels, 0u);
    }
    EXPECT_EQ (block.header.attachCount, 1u);
    EXPECT_EQ (os.closes, 1);
    first.reset();
    EXPECT_EQ (block.header.attachCount, 0u);
    EXPECT_EQ (os.openHandles, 0);
    EXPECT_EQ (os.mappedViews, 0);
}

TEST_F (RegistryMemory, EveryFailureEndsInAWorkingLocalTable)
{
    struct Case
    {
        const char* name;
        std::function<void (RegistryMemory&)> arrange;
        bool handleKept; // closed at teardown
    };
    // handleKept is false only when create fails. In every other case a handle was opened, and
    // teardown must close it even though the registry went local.
    const Case cases[] = {
        { "create fails", [] (RegistryMemory& t) { t.os.failCreate = true; }, false },
        { "map fails", [] (RegistryMemory& t) { t.os.failMap = true; }, true },
        { "version 1", [] (RegistryMemory& t) { t.existingBlock().header.version = 1; }, true },
        { "version 3", [] (RegistryMemory& t) { t.existingBlock().header.version = 3; }, true },
        { "another process id", [] (RegistryMemory& t) { t.existingBlock().header.processId = 4243; }, true },
        { "another creation time", [] (RegistryMemory& t) { t.existingBlock().header.processCreationTime += 1; },
          true },
        { "signature never set", [] (RegistryMemory& t) { t.existingBlock().header.magic = 0; }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetFakeSystem();
        c.arrange (*this);
        std::optional<RegistryTable> before;
        // Only cases that made a block beforehand keep a copy to compare afterwards.
        if (! os.blocks.empty())
            before = *os.blocks.begin()->second;
        {
            ConsoleRegistry registry (fakePlatform());
            EXPECT_FALSE (registry.isShared());
            // A refused mapping is undone before the fallback, so no view stays mapped while the
            // registry lives.
            EXPECT_EQ (os.mappedViews, 0);
            // A local table has zero magic and process id but still the current version.
            EXPECT_EQ (registry.activeTable()->header.magic, 0u);
            EXPECT_EQ (registry.activeTable()->header.version, 2u);
            EXPECT_EQ (registry.activeTable()->header.processId, 0u);

            // The local table works like the shared one.
            const auto handle = registry.claimSlot (9, 4);
            EXPECT_NE (handle, kNoSlot);
            EXPECT_EQ (registry.census (9).channels, 1u);
            // The census reports that it was taken on a local table.
            EXPECT_FALSE (registry.census (9).shared);
        }
        EXPECT_EQ (os.closes, c.handleKept ? 1 : 0);
        EXPECT_EQ (os.openHandles, 0);
        if (before)
        {
            // A block the module refused is left exactly as it was.
            EXPECT_EQ (std::memcmp (&*before, os.blocks.begin()->second.get(), sizeof (RegistryTable)), 0);
        }
    }
}

TEST_F (RegistryMemory, AttacherPollsTheSignature201TimesAndYields200Times)
{
    // The signature never appears, so the attaching registry polls to its limit and gives up on
    // sharing.
    existingBlock().header.magic = 0;
    {
        ConsoleRegistry registry (fakePlatform());
        EXPECT_FALSE (registry.isShared());
        EXPECT_EQ (os.yields, 200);
    }

    // The creator finishing during the 200th yield is still seen by the 201st read.
    resetFakeSystem();
    auto& block = existingBlock();
    block.header.magic = 0;
    // The signature is set during the last yield, and the read after it must still see it: with
    // 200 yields that read is the 201st.
    os.onYield = [&block] (int yields)
    {
        if (yields == kAttachPolls)
            block.header.magic = kRegistryMagic;
    };
    ConsoleRegistry registry (fakePlatform());
    EXPECT_TRUE (registry.isShared());
    EXPECT_EQ (os.yields, 200);
    // The count existingBlock set, plus this registry's attach.
    EXPECT_EQ (block.header.attachCount, 2u);
}

TEST_F (RegistryMemory, UnknownCreationTimeIsOneAndModulesStillAgree)
{
    // With no creation time, both registries use 1, so they compute one name and share one block.
    os.creationTimeAvailable = false;
    ConsoleRegistry first (fakePlatform());
    EXPECT_EQ (os.lastName, u"Local\\Brint.Quorin47.CurrentSummingEngine.4242.1");
    EXPECT_EQ (first.activeTable()->header.processCreationTime, 1u);
    ConsoleRegistry second (fakePlatform());
    EXPECT_TRUE (second.isShared());
    EXPECT_EQ (first.activeTable(), second.activeTable());
    EXPECT_EQ (first.activeTable()->header.attachCount, 2u);
}
