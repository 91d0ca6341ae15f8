#pragma once

namespace brint::quorin47::stateKeys
{
// The saved state tree's type and the properties of its root.
inline constexpr const char* stateType = "Quorin47ChannelState";
inline constexpr const char* stateVersion = "stateVersion";
inline constexpr const char* consoleId = "consoleId";
inline constexpr const char* logicalId = "logicalId";
inline constexpr const char* dnaSeed = "dnaSeed";

inline constexpr int currentStateVersion = 1;
} // namespace brint::quorin47::stateKeys
