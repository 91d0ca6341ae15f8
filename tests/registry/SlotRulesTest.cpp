/*
 * Tests the console key and the slot table of ConsoleRegistry against a fake platform that is
 * reset before each fixture. Keys come from makeConsoleKey, are compile-time computable and fold
 * ASCII case. Each claim, update, peak publish and release is checked field by field through a
 * reference into the active table. Handles carry an index and a generation, and stale or made-up
 * handles must leave the table byte-for-byte unchanged. census and lowestFreeChannel are also fed
 * slots written by hand, to pin which states, roles and live flags they count.
 */
#include "FakePlatform.h"
#include "registry/ConsoleKey.h"
#include "registry/ConsoleRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string_view>

using namespace brint::quorin47;
using namespace brint::quorin47::testing;

namespace
{
// Hashes the view's bytes without needing a terminator, so an empty view is allowed.
std::uint64_t key (std::string_view text)
{
    return makeConsoleKey (text.data(), text.size());
}

class SlotRules : public ::testing::Test
{
protected:
    // A fresh fake system before the registry attaches to it.
    bool freshSystem = (resetFakeSystem(), true);
    ConsoleRegistry registry{ fakePlatform() };
    // Returns a reference, so tests can both inspect and overwrite raw slot fields in the live
    // table.
    ChannelSlot& slot (std::size_t index) { return registry.activeTable()->slots[index]; }
};
} // namespace

TEST (ConsoleKeys, KnownValuesAndCaseFolding)
{
    EXPECT_EQ (key ("A"), 0x44BD6AD473CD62A6ull);
    EXPECT_EQ (key ("a"), 0x44BD6AD473CD62A6ull);
    EXPECT_EQ (key ("abc"), 0xCBCC0150705C9ADDull);
    EXPECT_EQ (key ("ABC"), 0xCBCC0150705C9ADDull);
    EXPECT_EQ (key ("Drums"), key ("DRUMS"));
    EXPECT_NE (key ("Drums"), key ("Drum"));
    EXPECT_EQ (key (""), 0x14650FB0739D0383ull);
    // Only ASCII letters fold: a and A with an acute accent (two UTF-8 bytes each) stay apart.
    EXPECT_NE (key ("\xC3\xA1"), key ("\xC3\x81"));
    constexpr unsigned char lowerA[] = { 'a' };
    // The static_assert proves makeConsoleKey is constexpr and accepts unsigned char data as well
    // as char.
    static_assert (makeConsoleKey (lowerA, 1) == 0x44BD6AD473CD62A6ull);
}

TEST_F (SlotRules, ClaimsTakeSlotsInOrderWithGenerationOne)
{
    // Each claim takes the lowest free slot, so claim i lands at index i, with a generation bumped
    // from zero to 1.
    for (std::uint32_t i = 0; i < 5; ++i)
    {
        const auto handle = registry.claimSlot (key ("A"), i + 1);
        EXPECT_EQ (slotIndex (handle), i);
        EXPECT_EQ (slotGeneration (handle), 1u);
        EXPECT_EQ (slot (i).state, 1u);
        EXPECT_EQ (slot (i).consoleKey, key ("A"));
        EXPECT_EQ (slot (i).channelNumber, i + 1);
        EXPECT_EQ (slot (i).role, 1u);
        EXPECT_EQ (slot (i).live, 1u);
        EXPECT_EQ (slot (i).peak, 0.0f);
    }
    EXPECT_EQ (kNoSlot, 0x00000000FFFFFFFFull);
}

TEST_F (SlotRules, FullTableThenOneRelease)
{
    std::vector<SlotHandle> handles;
    for (std::size_t i = 0; i < kSlotCount; ++i)
        handles.push_back (registry.claimSlot (key ("A"), 1));
    // A whole-table copy lets memcmp prove that a failed claim writes nothing at all, not even
    // part of a slot.
    const RegistryTable before = *registry.activeTable();
    EXPECT_EQ (registry.claimSlot (key ("B"), 2), kNoSlot);
    EXPECT_EQ (std::memcmp (&before, registry.activeTable(), sizeof (RegistryTable)), 0);

    // Freeing a slot in the middle of a full table makes it the only free one, so the next claim
    // must reuse index 117 with its generation advanced from 1 to 2.
    registry.releaseSlot (handles[117]);
    const auto again = registry.claimSlot (key ("B"), 2);
    EXPECT_EQ (slotIndex (again), 117u);
    EXPECT_EQ (slotGeneration (again), 2u);
}

TEST_F (SlotRules, GenerationWrapsPastZeroToOne)
{
    // The next claim increments 0xFFFFFFFF, and the expectations show the wrap skips 0 and lands
    // on 1, so a zero generation never appears in a live handle.
    slot (0).generation = 0xFFFFFFFFu;
    const auto handle = registry.claimSlot (key ("A"), 1);
    EXPECT_EQ (slotIndex (handle), 0u);
    EXPECT_EQ (slotGeneration (handle), 1u);
    EXPECT_EQ (slot (0).generation, 1u);
    registry.publishPeak (handle, 0.5f);
    EXPECT_EQ (slot (0).peak, 0.5f);
}

TEST_F (SlotRules, StaleAndForeignHandlesChangeNothing)
{
    const auto old = registry.claimSlot (key ("A"), 1);
    registry.releaseSlot (old);
    // Release clears both the state and the live flag.
    EXPECT_EQ (slot (0).state, 0u);
    EXPECT_EQ (slot (0).live, 0u);
    const auto current = registry.claimSlot (key ("B"), 2); // same slot, new generation
    ASSERT_EQ (slotIndex (current), 0u);
    registry.publishPeak (current, 0.3f);

    const RegistryTable before = *registry.activeTable();
    // The list mixes the stale handle, the no-slot sentinel and hand-made handles that match no
    // currently claimed slot; none may update, publish or release anything.
    for (const SlotHandle handle :
         { old, kNoSlot, makeSlotHandle (2, 256), makeSlotHandle (0, 0), makeSlotHandle (3, 0), makeSlotHandle (1, 5) })
    {
        registry.updateSlot (handle, key ("C"), 9);
        registry.publishPeak (handle, 9.0f);
        registry.releaseSlot (handle);
    }
    EXPECT_EQ (std::memcmp (&before, registry.activeTable(), sizeof (RegistryTable)), 0);
}

TEST_F (SlotRules, PeaksAreClampedAndMarkLive)
{
    const auto handle = registry.claimSlot (key ("A"), 1);
    // Non-finite and negative peaks store 0, values above 64 store 64, and in-range values,
    // subnormals included, are kept exactly.
    const std::pair<float, float> cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f },
        { -0.5f, 0.0f },
        { 100.0f, 64.0f },
        { 0.25f, 0.25f },
        { 64.0f, 64.0f },
        { 3.0e-39f, 3.0e-39f },
    };
    for (const auto& [in, stored] : cases)
    {
        // Clearing live before each publish shows that every publish sets it again, even when the
        // stored peak is 0.
        slot (0).live = 0;
        registry.publishPeak (handle, in);
        EXPECT_EQ (slot (0).peak, stored) << in;
        EXPECT_EQ (slot (0).live, 1u) << in;
    }
}

TEST_F (SlotRules, UpdateKeepsPeakAndLiveFlag)
{
    const auto handle = registry.claimSlot (key ("A"), 1);
    registry.publishPeak (handle, 0.7f);
    // Role is forced to 2 so the update can be seen resetting it to 1, while peak, live flag and
    // generation stay as they were.
    slot (0).role = 2;
    registry.updateSlot (handle, key ("B"), 12);
    EXPECT_EQ (slot (0).consoleKey, key ("B"));
    EXPECT_EQ (slot (0).channelNumber, 12u);
    EXPECT_EQ (slot (0).role, 1u);
    EXPECT_EQ (slot (0).peak, 0.7f);
    EXPECT_EQ (slot (0).live, 1u);
    EXPECT_EQ (slotGeneration (handle), slot (0).generation);
}

TEST_F (SlotRules, CensusCountsLiveActiveMembersByRole)
{
    const auto empty = registry.census (key ("A"));
    EXPECT_EQ (empty.channels + empty.roleTwo + empty.roleThree, 0u);
    EXPECT_EQ (empty.maxPeak, 0.0f);
    // Even with no members the census reports the registry as shared on the fake platform.
    EXPECT_TRUE (empty.shared);

    const auto a1 = registry.claimSlot (key ("A"), 1);
    const auto a2 = registry.claimSlot (key ("a"), 2);
    const auto b1 = registry.claimSlot (key ("B"), 1);
    registry.publishPeak (a1, 0.4f);
    registry.publishPeak (a2, 0.9f);
    registry.publishPeak (b1, 5.0f);
    // Members another module wrote: roles 2, 3 and 7, one of them not live, one still claiming.
    const auto write = [this] (std::size_t i, std::uint32_t state, std::uint32_t role, std::uint32_t live, float peak)
    { slot (i) = { state, 1, key ("A"), 0, role, live, peak }; };
    // Fields in order are state, generation, key, channel, role, live and peak. Channels come from
    // a1 and a2 only. Roles 2 and 3 each count once, and role 7 is counted nowhere. The peak
    // candidates are 0.4, 0.9, 1.5, 0.1 and 2.0, so the maximum is 2.0. Slot 13 (not live, 3.0),
    // slot 14 (state 2, 4.0) and b1 (other key, 5.0) are all excluded.
    write (10, 1, 2, 1, 1.5f);
    write (11, 1, 3, 1, 0.1f);
    write (12, 1, 7, 1, 2.0f);
    write (13, 1, 1, 0, 3.0f);
    write (14, 2, 1, 1, 4.0f);

    const auto census = registry.census (key ("A"));
    EXPECT_EQ (census.channels, 2u);
    EXPECT_EQ (census.roleTwo, 1u);
    EXPECT_EQ (census.roleThree, 1u);
    EXPECT_EQ (census.maxPeak, 2.0f); // any role counts for the peak, a member that is not live does not
    EXPECT_TRUE (census.shared);
}

TEST_F (SlotRules, LowestFreeChannel)
{
    EXPECT_EQ (registry.lowestFreeChannel (key ("A")), 1u);
    registry.claimSlot (key ("A"), 1);
    registry.claimSlot (key ("A"), 2);
    registry.claimSlot (key ("A"), 4);
    registry.claimSlot (key ("B"), 3);
    // A holds 1, 2 and 4, and B's 3 does not count for A, so 3 is the lowest free channel.
    EXPECT_EQ (registry.lowestFreeChannel (key ("A")), 3u);

    // Not live still counts as used; other roles, numbers above 64 and free slots do not.
    slot (20) = { 1, 1, key ("A"), 3, 1, 0, 0.0f };
    slot (21) = { 1, 1, key ("A"), 5, 2, 1, 0.0f };
    slot (22) = { 0, 1, key ("A"), 5, 1, 1, 0.0f };
    slot (23) = { 1, 1, key ("A"), 65, 1, 1, 0.0f };
    // Slot 20 adds 3 to A's used set (1, 2, 3, 4), while slots 21 to 23 add nothing, so the answer
    // moves to 5.
    EXPECT_EQ (registry.lowestFreeChannel (key ("A")), 5u);

    for (std::uint32_t n = 5; n <= 64; ++n)
        registry.claimSlot (key ("A"), n);
    // With every number from 1 to 64 taken, the result is still 64.
    EXPECT_EQ (registry.lowestFreeChannel (key ("A")), 64u);
    EXPECT_EQ (registry.lowestFreeChannel (key ("B")), 1u);
}
