#pragma once

#include <cstdint>

namespace brint::quorin47
{
// A claimed slot: its generation in the upper 32 bits, its index in the lower 32 bits.
using SlotHandle = std::uint64_t;

// Index 0xFFFFFFFF, generation 0: no slot.
inline constexpr SlotHandle kNoSlot = 0x00000000FFFFFFFFull;

constexpr SlotHandle makeSlotHandle (std::uint32_t generation, std::uint32_t index)
{
    return (static_cast<SlotHandle> (generation) << 32) | index;
}
constexpr std::uint32_t slotIndex (SlotHandle handle)
{
    return static_cast<std::uint32_t> (handle);
}
constexpr std::uint32_t slotGeneration (SlotHandle handle)
{
    return static_cast<std::uint32_t> (handle >> 32);
}
} // namespace brint::quorin47
