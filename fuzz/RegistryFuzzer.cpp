// The registry's shared block as another module in the process could leave it: any bytes in the
// 8224-byte block, before attaching and between the operations. Never a crash, a hang or a write
// outside the block, and every answer within its range.
#include "FuzzEntry.h"
#include "registry/ConsoleRegistry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace brint::quorin47;

namespace
{
constexpr std::uint32_t processId = 4711;
constexpr std::uint64_t creationTime = 99;

// The block lives on the heap at exactly its size, so a write past it is caught.
std::unique_ptr<std::uint8_t[]> block;

const PlatformOperations attachingPlatform{
    [] { return processId; },
    [] (std::uint64_t& time)
    {
        time = creationTime;
        return true;
    },
    [] (std::u16string_view, std::size_t bytes, bool& alreadyExisted) -> void*
    {
        alreadyExisted = true; // another module made it
        return bytes == kRegistryBytes ? block.get() : nullptr;
    },
    [] (void* handle, std::size_t) -> void* { return handle; },
    [] (void*) {},
    [] (void*) {},
    [] {},
};

void check (bool condition)
{
    if (! condition)
        std::abort();
}

void checkCensus (const ConsoleCensus& census)
{
    check (census.channels + census.roleTwo + census.roleThree <= kSlotCount);
    check (! (census.maxPeak < 0.0f));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input (data, size);
    block = std::make_unique<std::uint8_t[]> (kRegistryBytes);
    const bool validHeader = input.ConsumeBool();
    const auto contents =
        input.ConsumeBytes<std::uint8_t> (input.ConsumeIntegralInRange<std::size_t> (0, kRegistryBytes));
    if (! contents.empty())
        std::memcpy (block.get(), contents.data(), contents.size());
    if (validHeader)
    {
        // Mostly a block this process's modules really share, so the slot operations meet the bytes.
        RegistryHeader header{ kRegistryMagic, kRegistryVersion, processId, creationTime, 1, 0 };
        std::memcpy (block.get(), &header, sizeof header);
    }

    {
        ConsoleRegistry registry (attachingPlatform);
        check (registry.activeTable() != nullptr);
        std::vector<SlotHandle> handles;
        while (input.remaining_bytes() > 0)
        {
            const auto key = input.ConsumeIntegralInRange<std::uint64_t> (1, 4);
            const auto handle = handles.empty()
                                    ? input.ConsumeIntegral<SlotHandle>()
                                    : handles[input.ConsumeIntegralInRange<std::size_t> (0, handles.size() - 1)];
            switch (input.ConsumeIntegralInRange (0, 6))
            {
                case 0:
                {
                    const auto claimed = registry.claimSlot (key, input.ConsumeIntegralInRange<std::uint32_t> (1, 64));
                    check (claimed == kNoSlot || (slotIndex (claimed) < kSlotCount && slotGeneration (claimed) != 0));
                    handles.push_back (claimed);
                    break;
                }
                case 1:
                    registry.updateSlot (handle, key, input.ConsumeIntegral<std::uint32_t>());
                    break;
                case 2:
                    registry.publishPeak (handle, input.ConsumeFloatingPoint<float>());
                    break;
                case 3:
                    registry.releaseSlot (handle);
                    break;
                case 4:
                    checkCensus (registry.census (key));
                    break;
                case 5:
                {
                    const auto channel = registry.lowestFreeChannel (key);
                    check (channel >= 1 && channel <= 64);
                    break;
                }
                default:
                {
                    // Another module writes into the shared block between our operations.
                    if (registry.isShared())
                    {
                        const auto at = input.ConsumeIntegralInRange<std::size_t> (0, kRegistryBytes - 1);
                        const auto bytes = input.ConsumeBytes<std::uint8_t> (kRegistryBytes - at);
                        if (! bytes.empty())
                            std::memcpy (block.get() + at, bytes.data(), bytes.size());
                    }
                    break;
                }
            }
        }
    }
    block.reset();
    return 0;
}
