#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace brint::quorin47::vst3host
{
// What a window shows on screen: 24-bit blue-green-red rows, bottom-up, each padded to four bytes,
// as a BMP file stores them (and as GDI hands them over).
struct Picture
{
    int width = 0, height = 0;
    std::vector<char> pixels;

    size_t rowBytes() const { return static_cast<size_t> ((width * 3 + 3) & ~3); }
    // The share of pixels that are not black: a window the editor never drew into stays black.
    double shareNotBlack() const;
    bool save (const std::string& path) const;
};
} // namespace brint::quorin47::vst3host
