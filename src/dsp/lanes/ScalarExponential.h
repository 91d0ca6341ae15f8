#pragma once

// exp (x) and exp (-x) together from the table in ExponentialTable.h, one value at a time: the
// scalar solver's form, and the one every lane type matches bit for bit.
#include "dsp/lanes/ExponentialTable.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace brint::quorin47
{
inline void growthAndDecay (double x, double& grown, double& shrunk)
{
    const double k = std::nearbyint (x * exponentialScale);
    const double r = (x - k * exponentialStepHigh) - k * exponentialStepLow;
    double up = exponentialSeries[0], down = exponentialSeries[0];
    for (std::size_t i = 1; i < std::size (exponentialSeries); ++i)
    {
        up = up * r + exponentialSeries[i];
        down = down * -r + exponentialSeries[i];
    }
    const int whole = static_cast<int> (k);
    grown = std::ldexp (exponentialTable[whole & 31] * up, whole >> 5);
    shrunk = std::ldexp (exponentialInverseTable[whole & 31] * down, -(whole >> 5));
}
} // namespace brint::quorin47
