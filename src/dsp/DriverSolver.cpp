/*
 * Finds the driver output y for an input x by Newton iteration on y + B·N(y/B) = x. It starts from
 * the input clamped to ±1.5 B and keeps every step inside that range, stopping after six steps or
 * as soon as a step leaves y unchanged.
 */
#include "dsp/CurrentDriverStage.h"

#include <algorithm>
#include <cmath>

namespace brint::quorin47
{
namespace
{
constexpr double sharpness = 12.0 / 0.84;
constexpr double sinhOfSharpness = 0x1.86b40308c3d4ap+19; // sinh (12 / 0.84), 800160.0948199418
constexpr double inputLimit = 64.0;
constexpr int maximumSteps = 6;

// exact: neither greater nor smaller (NaN counts as equal, which also ends the iteration)
bool sameValue (double a, double b)
{
    return ! (a < b || a > b);
}
} // namespace

double solveDriver (double x, double headroom, double driveCoefficient, double asymmetry)
{
    const double g = 1.15 * driveCoefficient;
    const double limit = 1.5 * headroom;
    const double target = std::isfinite (x) ? std::clamp (x, -inputLimit, inputLimit) : 0.0;

    double y = std::clamp (target, -limit, limit);
    double next = y;
    for (int i = 0; i < maximumSteps; ++i)
    {
        const double d = y / headroom;
        const double e = sharpness * d;
        const double q = 1.0 + d * d;
        const double residual =
            y + headroom * (g * (std::sinh (e) - e) / sinhOfSharpness - asymmetry * d * d / q) - target;
        double slope = 1.0 + g * sharpness * (std::cosh (e) - 1.0) / sinhOfSharpness - 2.0 * asymmetry * d / (q * q);
        // Flooring the slope at 0.25 keeps each step at most four times the residual and never
        // divides by a tiny or negative slope.
        if (slope < 0.25)
            slope = 0.25;
        next = std::clamp (y - residual / slope, -limit, limit);
        if (sameValue (next, y))
            break;
        y = next;
    }
    // A NaN that ended the loop, or any other non-finite result, gives 0.
    return std::isfinite (next) ? next : 0.0;
}
} // namespace brint::quorin47
