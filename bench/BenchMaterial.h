#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace brint::quorin47::bench
{
// Program-like material: a few partials and a little noise with a slow envelope, peaking near
// the given level; deterministic, so every run measures the same samples.
inline std::vector<double> programMaterial (std::size_t length, double rate, double peak, std::uint32_t seed)
{
    std::vector<double> out (length);
    std::uint32_t state = seed;
    const double partials[] = { 110.0, 220.5, 331.0, 587.3, 1250.0, 3100.0 };
    for (std::size_t i = 0; i < length; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        double v = 0.0;
        for (std::size_t p = 0; p < 6; ++p)
            v += std::sin (2.0 * std::numbers::pi * partials[p] * t + static_cast<double> (p)) /
                 static_cast<double> (p + 1);
        state = state * 1664525u + 1013904223u;
        v += 0.05 * (static_cast<double> (state >> 8) / 8388608.0 - 1.0);
        const double envelope = 0.6 + 0.4 * std::sin (2.0 * std::numbers::pi * 3.0 * t);
        out[i] = peak * envelope * v / 2.5;
    }
    return out;
}
} // namespace brint::quorin47::bench
