#pragma once

#include <cstdint>
#include <string>

namespace brint::quorin47
{
// "Local\Brint.Quorin47.CurrentSummingEngine.<pid>.<creation time>": the shared block's name,
// unique to one process, so only the modules of that process share the table.
inline constexpr char16_t kRegistryNamePrefix[] = u"Local\\Brint.Quorin47.CurrentSummingEngine.";

std::u16string registryBlockName (std::uint32_t processId, std::uint64_t creationTime);
} // namespace brint::quorin47
