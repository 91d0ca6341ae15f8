#pragma once

#include <cstddef>
#include <cstdint>

namespace brint::quorin47
{
// The console registry's memory: a 32-byte header and 256 slots of 32 bytes, 8224 bytes in all.
// Other modules of the process read and write the same bytes, so offsets and sizes are fixed.
inline constexpr std::uint32_t kRegistryMagic = 0x47324351;
inline constexpr std::uint32_t kRegistryVersion = 2;
inline constexpr std::size_t kSlotCount = 256;
inline constexpr int kAttachPolls = 200;
// Channel numbers on a console run from 1 to this.
inline constexpr std::uint32_t kMaximumChannel = 64;

struct RegistryHeader
{
    std::uint32_t magic;   // kRegistryMagic once initialised, 0 while the creator writes
    std::uint32_t version; // kRegistryVersion
    std::uint64_t processId;
    std::uint64_t processCreationTime;
    std::uint32_t attachCount; // changed only by atomic increment and decrement
    std::uint32_t reserved;
};

enum class SlotState : std::uint32_t
{
    free = 0,
    active = 1,
    claiming = 2,
};

struct ChannelSlot
{
    std::uint32_t state; // SlotState
    std::uint32_t generation;
    std::uint64_t consoleKey;
    std::uint32_t channelNumber;
    std::uint32_t role;
    std::uint32_t live;
    float peak;
};

struct alignas (8) RegistryTable
{
    RegistryHeader header;
    ChannelSlot slots[kSlotCount];
};

inline constexpr std::size_t kRegistryBytes = 8224;

static_assert (sizeof (RegistryHeader) == 32);
static_assert (offsetof (RegistryHeader, magic) == 0);
static_assert (offsetof (RegistryHeader, version) == 4);
static_assert (offsetof (RegistryHeader, processId) == 8);
static_assert (offsetof (RegistryHeader, processCreationTime) == 16);
static_assert (offsetof (RegistryHeader, attachCount) == 24);
static_assert (offsetof (RegistryHeader, reserved) == 28);
static_assert (sizeof (ChannelSlot) == 32);
static_assert (offsetof (ChannelSlot, state) == 0);
static_assert (offsetof (ChannelSlot, generation) == 4);
static_assert (offsetof (ChannelSlot, consoleKey) == 8);
static_assert (offsetof (ChannelSlot, channelNumber) == 16);
static_assert (offsetof (ChannelSlot, role) == 20);
static_assert (offsetof (ChannelSlot, live) == 24);
static_assert (offsetof (ChannelSlot, peak) == 28);
static_assert (offsetof (RegistryTable, slots) == 32);
static_assert (sizeof (RegistryTable) == kRegistryBytes);
static_assert (sizeof (float) == 4);
} // namespace brint::quorin47
