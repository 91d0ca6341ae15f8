#include "FakePlatform.h"
#include "registry/ConsoleRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace brint::quorin47;
using namespace brint::quorin47::testing;

// Channel threads claim, update, publish and release on one table while others take censuses.
// Each channel thread uses a console of its own, so while it holds a slot its census must read
// exactly one channel: a lost or duplicated slot, or a torn handle, breaks that.
TEST (RegistryConcurrency, NoLostDuplicatedOrTornSlots)
{
    resetFakeSystem();
    ConsoleRegistry registry (fakePlatform());
    constexpr int channelThreads = 6, censusThreads = 2, rounds = 3000;
    std::atomic<int> failures{ 0 };
    std::atomic<bool> stop{ false };

    std::vector<std::thread> threads;
    for (int t = 0; t < channelThreads; ++t)
        threads.emplace_back (
            [&, t]
            {
                const std::uint64_t ownKey = 1000 + static_cast<std::uint64_t> (t);
                for (int round = 0; round < rounds; ++round)
                {
                    const auto handle = registry.claimSlot (ownKey, 1);
                    if (handle == kNoSlot || slotIndex (handle) >= kSlotCount || slotGeneration (handle) == 0)
                    {
                        ++failures;
                        continue;
                    }
                    registry.updateSlot (handle, ownKey, static_cast<std::uint32_t> (round % 64 + 1));
                    registry.publishPeak (handle, static_cast<float> (round % 10) / 10.0f);
                    const auto census = registry.census (ownKey);
                    const auto& slot = registry.activeTable()->slots[slotIndex (handle)];
                    if (census.channels != 1 ||
                        std::atomic_ref<const std::uint32_t> (slot.generation).load() != slotGeneration (handle))
                        ++failures;
                    registry.releaseSlot (handle);
                    if (registry.census (ownKey).channels != 0)
                        ++failures;
                }
            });
    for (int t = 0; t < censusThreads; ++t)
        threads.emplace_back (
            [&]
            {
                // A census is no snapshot: a channel that leaves a slot the pass has counted and
                // takes one further on is counted twice, so the count itself has no bound here.
                // What it reads must still be whole: no role or peak that no thread ever wrote.
                while (! stop.load())
                    for (std::uint64_t k = 1000; k < 1000 + channelThreads; ++k)
                    {
                        const auto census = registry.census (k);
                        if (census.roleTwo != 0 || census.roleThree != 0 || ! (census.maxPeak <= 0.9f) ||
                            registry.lowestFreeChannel (k) < 1)
                            ++failures;
                    }
            });

    for (int t = 0; t < channelThreads; ++t)
        threads[static_cast<std::size_t> (t)].join();
    stop = true;
    for (std::size_t t = channelThreads; t < threads.size(); ++t)
        threads[t].join();

    EXPECT_EQ (failures.load(), 0);
    for (const auto& slot : registry.activeTable()->slots)
        EXPECT_EQ (slot.state, 0u);
}
