/*
 * Measures how much of a captured window was drawn into, and writes a capture as an uncompressed
 * 24-bit BMP. Header fields are emitted byte by byte through little-endian helpers.
 */
#include "Picture.h"

#include <cstdint>
#include <fstream>

namespace brint::quorin47::vst3host
{
double Picture::shareNotBlack() const
{
    size_t lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto* p = reinterpret_cast<const unsigned char*> (pixels.data()) +
                            static_cast<size_t> (y) * rowBytes() + static_cast<size_t> (x) * 3;
            // A pixel counts as lit when any of its channels exceeds 8, so near-black values are
            // still treated as undrawn.
            lit += (p[0] > 8 || p[1] > 8 || p[2] > 8) ? 1u : 0u;
        }
    // An empty picture gives 0 instead of dividing by zero.
    return width * height > 0 ? static_cast<double> (lit) / (width * height) : 0.0;
}

namespace
{
// Writes the low byte first, as BMP headers are little-endian: 0x1234 is written as 34 then 12.
void put16 (std::ofstream& out, std::uint32_t value)
{
    const char bytes[] = { static_cast<char> (value & 0xff), static_cast<char> ((value >> 8) & 0xff) };
    out.write (bytes, sizeof bytes);
}

void put32 (std::ofstream& out, std::uint32_t value)
{
    put16 (out, value & 0xffff);
    put16 (out, value >> 16);
}
} // namespace

bool Picture::save (const std::string& path) const
{
    constexpr std::uint32_t fileHeaderBytes = 14, infoHeaderBytes = 40;
    std::ofstream out (path, std::ios::binary);
    out.write ("BM", 2);
    // The file size is the 54 header bytes plus pixels.size(), which already includes each row's
    // padding.
    put32 (out, fileHeaderBytes + infoHeaderBytes + static_cast<std::uint32_t> (pixels.size()));
    put32 (out, 0);
    put32 (out, fileHeaderBytes + infoHeaderBytes);
    put32 (out, infoHeaderBytes);
    put32 (out, static_cast<std::uint32_t> (width));
    put32 (out, static_cast<std::uint32_t> (height)); // positive: bottom-up rows
    put16 (out, 1);                                   // planes
    put16 (out, 24);                                  // bits per pixel
    for (int i = 0; i < 6; ++i)                       // uncompressed; the rest left to the reader
        put32 (out, 0);
    out.write (pixels.data(), static_cast<std::streamsize> (pixels.size()));
    return static_cast<bool> (out);
}
} // namespace brint::quorin47::vst3host
