#pragma once

#include "dsp/lanes/ScalarExponential.h"

#include <algorithm>
#include <cmath>

namespace brint::quorin47
{
// What the solver derives from a stage's components, worked out once when the stage is built.
struct DriverConstants
{
    static constexpr double sharpness = 12.0 / 0.84;
    static constexpr double sinhOfSharpness = 0x1.86b40308c3d4ap+19; // sinh (12 / 0.84) = 800160.0948199418

    double headroom = 1.0, asymmetry = 0.0;
    double limit = 1.5, inverseHeadroom = 1.0, startLimit = 0.75;
    double sinhWeight = 0.0;         // of sinh (E) - E in the residual
    double coshWeight = 0.0;         // of cosh (E) - 1 in the slope
    double curvatureWeight = 0.0;    // of sinh (E) in the residual's second derivative
    double asymmetryCurvature = 0.0; // bounds the asymmetry term's second derivative
    double thirdWeight = 0.0;        // of cosh (E) in the residual's third derivative
    double asymmetryThird = 0.0;     // bounds the asymmetry term's third derivative

    // The solver's output for an input of +0 and of -0: a run of digital silence takes these
    // instead of solving every sample.
    double silentOutput[2] = { 0.0, 0.0 };

    static DriverConstants of (double headroom, double driveCoefficient, double asymmetry);
};

// Solves y + B * N(y / B) = x for the driver's output y, with
// N(D) = g * (sinh(f D) - f D) / sinh(f) - d D^2 / (1 + D^2), g = 1.15 k, f = 12 / 0.84,
// by at most six Newton steps from y = x, every estimate bounded to +-1.5 B (well below the limit,
// where those steps always converge, from a closer start). A non-finite input
// counts as 0, an input beyond +-64 as +-64, a non-finite result as 0.
//
// Kept fast for the audio thread (it runs per oversampled sample and channel):
// - small arguments take short Taylor series, larger ones exp (|E|) and exp (-|E|) from one
//   range reduction for both hyperbolic functions;
//   with S = sinh(f) near 8e5 the cancellation in sinh(E) - E costs nothing measurable;
// - residual and slope are scaled by powers of 1 + D^2 so that one division makes the step;
// - the iteration stops once the next Newton correction, which shrinks quadratically, is
//   certain to be below 1e-15 instead of waiting for a step that changes nothing.
// It stays within 1e-12 of the plain six-step iteration that stops on an unchanged estimate.
inline double solveDriver (double x, const DriverConstants& c)
{
    constexpr double sharpness = DriverConstants::sharpness;
    constexpr double inputLimit = 64.0;
    constexpr int maximumSteps = 6;

    const double target = std::isfinite (x) ? std::clamp (x, -inputLimit, inputLimit) : 0.0;
    const double headroom = c.headroom, asymmetry = c.asymmetry, limit = c.limit;
    const double inverseHeadroom = c.inverseHeadroom;
    const double sinhWeight = c.sinhWeight, coshWeight = c.coshWeight;
    const double curvatureWeight = c.curvatureWeight, asymmetryCurvature = c.asymmetryCurvature;

    double y = std::clamp (target, -limit, limit);
    const bool closeStart = std::abs (target) <= c.startLimit;
    if (closeStart)
    {
        // Well below the limit the asymmetry is the main departure from y = x: starting from its
        // first-order correction saves a Newton step. (Near the limit the six steps from y = x
        // may end before converging, and their very result is what the model defines.)
        const double d = target * inverseHeadroom;
        y = target + headroom * asymmetry * d * d / (1.0 + d * d);
    }
    for (int i = 0; i < maximumSteps; ++i)
    {
        const double d = y * inverseHeadroom;
        const double e = sharpness * d;
        const double q = 1.0 + d * d;
        double sinhMinusE, coshMinusOne;
        if (std::abs (e) <= 1.0)
        {
            // Taylor series, exact to 2e-10 here, which the weight of about 5e-7 makes negligible.
            const double e2 = e * e;
            sinhMinusE = e * e2 * (1.0 / 6.0) *
                         (1.0 + e2 * (1.0 / 20.0) *
                                    (1.0 + e2 * (1.0 / 42.0) * (1.0 + e2 * (1.0 / 72.0) * (1.0 + e2 * (1.0 / 110.0)))));
            coshMinusOne =
                e2 * 0.5 *
                (1.0 +
                 e2 * (1.0 / 12.0) * (1.0 + e2 * (1.0 / 30.0) * (1.0 + e2 * (1.0 / 56.0) * (1.0 + e2 * (1.0 / 90.0)))));
        }
        else
        {
            double grown, shrunk;
            growthAndDecay (std::min (std::abs (e), 700.0), grown, shrunk);
            sinhMinusE = std::copysign (0.5 * (grown - shrunk) - std::abs (e), e);
            coshMinusOne = 0.5 * (grown + shrunk) - 1.0;
        }

        // Residual and slope, both multiplied by q (resp. q^2) so that one division serves the step:
        // residual = y + B g (sinh E - E) / S - B d D^2 / q - x, slope = 1 + g f (cosh E - 1) / S - 2 d D / q^2.
        const double residualTimesQ = q * (y + sinhWeight * sinhMinusE - target) - headroom * asymmetry * d * d;
        const double q2 = q * q;
        double slopeTimesQ2 = q2 * (1.0 + coshWeight * coshMinusOne) - 2.0 * asymmetry * d;
        if (slopeTimesQ2 < 0.25 * q2)
            slopeTimesQ2 = 0.25 * q2;

        // From the close start the first step is Halley's, which also uses the curvature and
        // lands within about (error of the start)^3 of the root: usually the only step.
        const bool halley = closeStart && i == 0 && std::abs (e) > 1.0;
        double unbounded;
        if (halley)
        {
            const double curvatureTimesQ3 =
                curvatureWeight * (sinhMinusE + e) * (q * q2) - asymmetry * inverseHeadroom * (2.0 - 6.0 * d * d);
            unbounded = y - 2.0 * residualTimesQ * slopeTimesQ2 * q /
                                (2.0 * slopeTimesQ2 * slopeTimesQ2 - residualTimesQ * curvatureTimesQ3);
        }
        else
        {
            unbounded = y - residualTimesQ * q / slopeTimesQ2;
        }
        const bool bounded = unbounded < -limit || unbounded > limit;
        const double next = std::clamp (unbounded, -limit, limit);
        const double change = next - y;
        if (! (change < 0.0 || change > 0.0)) // unchanged, or NaN
            return std::isfinite (next) ? next : 0.0;
        y = next;

        // Newton's next correction is at most (curvature / (2 slope)) * change^2; once that is
        // negligible, y already is the root to the last bits the full iteration would reach.
        const double curvature = curvatureWeight * (coshMinusOne + 1.0) + asymmetryCurvature;
        if (halley)
        {
            // After Halley's step the error is at most about (third / 6 + curvature^2 / 4) |change|^3
            // with the slope near 1; taken here with twice that margin.
            const double third = c.thirdWeight * (coshMinusOne + 1.0) + c.asymmetryThird;
            const double size = std::abs (change);
            if (! bounded && (third * (1.0 / 3.0) + curvature * curvature) * size * size * size < 1.0e-15)
                break;
        }
        else if (! bounded && curvature * change * change * q2 < 2.0e-15 * slopeTimesQ2)
        {
            break;
        }
    }
    return std::isfinite (y) ? y : 0.0;
}

inline DriverConstants DriverConstants::of (double headroom, double driveCoefficient, double asymmetry)
{
    DriverConstants c;
    const double g = 1.15 * driveCoefficient;
    c.headroom = headroom;
    c.asymmetry = asymmetry;
    c.limit = 1.5 * headroom;
    c.startLimit = 0.75 * headroom;
    c.inverseHeadroom = 1.0 / headroom;
    c.sinhWeight = headroom * g / sinhOfSharpness;
    c.coshWeight = g * sharpness / sinhOfSharpness;
    c.curvatureWeight = c.coshWeight * sharpness * c.inverseHeadroom;
    c.asymmetryCurvature = 2.0 * std::abs (asymmetry) * c.inverseHeadroom;
    c.thirdWeight = c.curvatureWeight * sharpness * c.inverseHeadroom;
    c.asymmetryThird = 6.0 * std::abs (asymmetry) * c.inverseHeadroom * c.inverseHeadroom;
    c.silentOutput[0] = solveDriver (0.0, c);
    c.silentOutput[1] = solveDriver (-0.0, c);
    return c;
}

inline double solveDriver (double x, double headroom, double driveCoefficient, double asymmetry)
{
    return solveDriver (x, DriverConstants::of (headroom, driveCoefficient, asymmetry));
}
} // namespace brint::quorin47
