#pragma once

// The driver solver written exactly as the model defines it: six bounded Newton steps from
// y = x with std::sinh and std::cosh, stopping only on an unchanged estimate. The shipped
// solver is a faster form of it and must stay within 1e-12 of this one.
#include <algorithm>
#include <cmath>

namespace brint::quorin47::testing
{
inline double literalSolveDriver (double x, double headroom, double driveCoefficient, double asymmetry)
{
    const double f = 12.0 / 0.84;
    const double s = std::sinh (f);
    const double g = 1.15 * driveCoefficient;
    const double limit = 1.5 * headroom;
    const double target = std::isfinite (x) ? std::clamp (x, -64.0, 64.0) : 0.0;

    double y = std::clamp (target, -limit, limit);
    double next = y;
    for (int i = 0; i < 6; ++i)
    {
        const double d = y / headroom;
        const double e = f * d;
        const double q = 1.0 + d * d;
        const double residual = y + headroom * (g * (std::sinh (e) - e) / s - asymmetry * d * d / q) - target;
        double slope = 1.0 + g * f * (std::cosh (e) - 1.0) / s - 2.0 * asymmetry * d / (q * q);
        if (slope < 0.25)
            slope = 0.25;
        next = std::clamp (y - residual / slope, -limit, limit);
        if (! (next < y || next > y)) // equal, or NaN
            break;
        y = next;
    }
    return std::isfinite (next) ? next : 0.0;
}
} // namespace brint::quorin47::testing
