#pragma once

#include <cstddef>
#include <cstdint>

namespace brint::quorin47
{
// The key of a console identifier's UTF-8 bytes: 64-bit FNV-1a with its own offset basis, ASCII
// letters folded to upper case first, never 0. Equal keys mean the same console.
constexpr std::uint64_t makeConsoleKey (const unsigned char* bytes, std::size_t length)
{
    std::uint64_t h = 0x14650FB0739D0383ull;
    for (std::size_t i = 0; i < length; ++i)
    {
        const std::uint64_t b = bytes[i];
        h ^= (b >= 0x61 && b <= 0x7A) ? b - 32 : b;
        h *= 0x100000001B3ull;
    }
    return h == 0 ? 1 : h;
}

inline std::uint64_t makeConsoleKey (const char* bytes, std::size_t length)
{
    return makeConsoleKey (reinterpret_cast<const unsigned char*> (bytes), length);
}
} // namespace brint::quorin47
