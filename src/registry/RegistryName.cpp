/*
 * Builds a process's shared-block name from the prefix, the process id, a dot and the creation
 * time, with both numbers in decimal.
 */
#include "registry/RegistryName.h"

namespace brint::quorin47
{
namespace
{
void appendDecimal (std::u16string& out, std::uint64_t value)
{
    // Twenty digits fit any 64-bit value; they are collected lowest first, then pushed back in
    // reverse.
    char16_t digits[20];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char16_t> (u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        out.push_back (digits[--count]);
}
} // namespace

std::u16string registryBlockName (std::uint32_t processId, std::uint64_t creationTime)
{
    std::u16string name (kRegistryNamePrefix);
    appendDecimal (name, processId);
    name.push_back (u'.');
    appendDecimal (name, creationTime);
    return name;
}
} // namespace brint::quorin47
