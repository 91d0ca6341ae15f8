#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brint::quorin47::fuzzing
{
// A saved state with every value away from a new channel's (another console, channel and seed,
// every parameter moved), in the framework's binary form of its XML as a project holds it: a
// magic word, the text's length, the text and its closing zero. For the targets that load a
// built module, which cannot move its parameters from outside.
inline std::vector<char> movedChannelState()
{
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quorin47ChannelState stateVersion=\"1\" "
                            "consoleId=\"Used\" logicalId=\"7\" dnaSeed=\"12345\"><PARAM id=\"drive\" value=\"12.0\"/>"
                            "<PARAM id=\"referenceLevel\" value=\"0.0\"/><PARAM id=\"dnaAmount\" value=\"80.0\"/>"
                            "</Quorin47ChannelState>";
    const auto length = static_cast<std::uint32_t> (xml.size() + 1);
    std::vector<char> bytes{ 'V', 'C', '2', '!' };
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back (static_cast<char> ((length >> shift) & 0xffu));
    bytes.insert (bytes.end(), xml.begin(), xml.end());
    bytes.push_back ('\0');
    return bytes;
}
} // namespace brint::quorin47::fuzzing
