// ConsoleRegistry: the lock-free operations on its table's slots.
#include "registry/Atomics.h"
#include "registry/ConsoleRegistry.h"

#include <cmath>

namespace brint::quorin47
{
namespace
{
// Stored as the role of every claimed or updated slot; census counts role 1 as a channel, and
// lowestFreeChannel looks only at this role.
constexpr std::uint32_t channelRole = 1;
constexpr std::uint32_t stateOf (SlotState s)
{
    return static_cast<std::uint32_t> (s);
}

// The acquire load pairs with the release store that makes a slot active, so a reader that sees
// active also sees the fields written before it.
bool isActive (ChannelSlot& slot)
{
    return atomicLoad (slot.state, std::memory_order_acquire) == stateOf (SlotState::active);
}
} // namespace

SlotHandle ConsoleRegistry::claimSlot (std::uint64_t consoleKey, std::uint32_t channelNumber)
{
    for (std::uint32_t index = 0; index < kSlotCount; ++index)
    {
        auto& slot = table->slots[index];
        auto expected = stateOf (SlotState::free);
        // Only one caller can move a given slot from free to claiming; slots already active or
        // claiming are skipped, and the first free one from index 0 is taken.
        if (! std::atomic_ref<std::uint32_t> (slot.state)
                  .compare_exchange_strong (expected, stateOf (SlotState::claiming)))
            continue;

        // Generation 0 never appears in a handle, so a wrapped counter skips it.
        std::uint32_t generation = std::atomic_ref<std::uint32_t> (slot.generation).fetch_add (1) + 1;
        if (generation == 0)
        {
            generation = 1;
            atomicStore (slot.generation, generation);
        }
        // The fields are written while the slot is still claiming, so isActive readers cannot see
        // them until the release store below publishes the slot.
        atomicStore (slot.consoleKey, consoleKey);
        atomicStore (slot.channelNumber, channelNumber);
        atomicStore (slot.role, channelRole);
        atomicStore (slot.peak, 0.0f);
        atomicStore (slot.live, 1u);
        atomicStore (slot.state, stateOf (SlotState::active), std::memory_order_release);
        return makeSlotHandle (generation, index);
    }
    // All 256 slots were active or being claimed.
    return kNoSlot;
}

ChannelSlot* ConsoleRegistry::ownedSlot (SlotHandle handle) const
{
    const auto index = slotIndex (handle);
    if (index >= kSlotCount)
        return nullptr;
    auto& slot = table->slots[index];
    // A mismatched generation means the slot was released and claimed again since the handle was
    // made: a handle of generation 5 against a slot now at 6 gets null.
    if (! isActive (slot) || atomicLoad (slot.generation) != slotGeneration (handle))
        return nullptr;
    return &slot;
}

void ConsoleRegistry::updateSlot (SlotHandle handle, std::uint64_t consoleKey, std::uint32_t channelNumber)
{
    // A stale or empty handle changes nothing.
    if (auto* slot = ownedSlot (handle))
    {
        atomicStore (slot->consoleKey, consoleKey);
        atomicStore (slot->channelNumber, channelNumber);
        atomicStore (slot->role, channelRole);
    }
}

void ConsoleRegistry::publishPeak (SlotHandle handle, float peak)
{
    if (auto* slot = ownedSlot (handle))
    {
        float value = 0.0f;
        // Non-finite peaks are stored as 0, and others are clamped to 0..64, so 80 becomes 64 and
        // -1 becomes 0.
        if (std::isfinite (peak))
            value = peak > 64.0f ? 64.0f : (peak < 0.0f ? 0.0f : peak);
        atomicStore (slot->peak, value);
        atomicStore (slot->live, 1u);
    }
}

void ConsoleRegistry::releaseSlot (SlotHandle handle)
{
    if (auto* slot = ownedSlot (handle))
    {
        // The generation is left as it is. The next claim increments it, so this handle stays
        // rejected even after the slot is active again.
        atomicStore (slot->live, 0u);
        atomicStore (slot->peak, 0.0f);
        atomicStore (slot->state, stateOf (SlotState::free), std::memory_order_release);
    }
}

ConsoleCensus ConsoleRegistry::census (std::uint64_t consoleKey) const
{
    ConsoleCensus result;
    result.shared = shared;
    for (auto& slot : table->slots)
    {
        // Only active, live slots of this console count, and maxPeak keeps the largest of their
        // peaks.
        if (! isActive (slot) || atomicLoad (slot.live) == 0 || atomicLoad (slot.consoleKey) != consoleKey)
            continue;
        switch (atomicLoad (slot.role))
        {
            case 1:
                ++result.channels;
                break;
            case 2:
                ++result.roleTwo;
                break;
            case 3:
                ++result.roleThree;
                break;
            default:
                break;
        }
        const float peak = atomicLoad (slot.peak);
        if (peak > result.maxPeak)
            result.maxPeak = peak;
    }
    return result;
}

std::uint32_t ConsoleRegistry::lowestFreeChannel (std::uint64_t consoleKey) const
{
    // Indexed by channel number. Numbers above 64 are ignored, and 0 is never offered because the
    // search starts at 1.
    bool taken[kMaximumChannel + 1] = {};
    for (auto& slot : table->slots)
    {
        if (! isActive (slot) || atomicLoad (slot.consoleKey) != consoleKey || atomicLoad (slot.role) != channelRole)
            continue;
        const auto number = atomicLoad (slot.channelNumber);
        if (number <= kMaximumChannel)
            taken[number] = true;
    }
    for (std::uint32_t number = 1; number <= kMaximumChannel; ++number)
        if (! taken[number])
            return number;
    // With 1..64 all taken the answer is 64; taken 1, 2 and 4 give 3 above.
    return kMaximumChannel;
}
} // namespace brint::quorin47
