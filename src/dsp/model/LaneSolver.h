#pragma once

// The driver solver for several lanes at once, written once for every lane width. Every lane
// takes the scalar solveDriver()'s arithmetic step for step, in the same order (the same series,
// the same exp, the same Newton and Halley steps and stops), so a lane gives the very bits the
// scalar solver gives, whatever its neighbours hold.
//
// A lane type L offers: L::all (value), L::zero(), L::allBits(), + - * /, L::less, L::lessEqual,
// L::greater, L::equal (masks), L::both (&), L::either (|), L::andNot (~mask & value),
// L::select (mask, whenSet, otherwise), L::minimum, L::absolute, L::withSignOf, L::bits (mask)
// with L::everyLane, and L::growthAndDecay as growthAndDecay() in ScalarExponential.h.
//
// Only templates live here: the AVX2 lanes instantiate them in code built for another
// instruction set, which must not share a single function with the rest of the program.
#include "dsp/model/DriverSolver.h"

namespace brint::quorin47
{
// DriverConstants of each lane.
template <typename L>
struct LaneDriver
{
    L headroom, asymmetry, limit, inverseHeadroom, startLimit, sinhWeight, coshWeight, curvatureWeight,
        asymmetryCurvature, thirdWeight, asymmetryThird;
};

// The constants of two stages side by side, for two-lane types (those with L::pair).
template <typename L>
LaneDriver<L> pairedDriver (const DriverConstants& left, const DriverConstants& right)
{
    const auto lanes = [&left, &right] (double DriverConstants::*field) { return L::pair (left.*field, right.*field); };
    return { lanes (&DriverConstants::headroom),
             lanes (&DriverConstants::asymmetry),
             lanes (&DriverConstants::limit),
             lanes (&DriverConstants::inverseHeadroom),
             lanes (&DriverConstants::startLimit),
             lanes (&DriverConstants::sinhWeight),
             lanes (&DriverConstants::coshWeight),
             lanes (&DriverConstants::curvatureWeight),
             lanes (&DriverConstants::asymmetryCurvature),
             lanes (&DriverConstants::thirdWeight),
             lanes (&DriverConstants::asymmetryThird) };
}

// The same constants in another lane type, field by field through convert.
template <typename To, typename From, typename Convert>
LaneDriver<To> convertedDriver (const LaneDriver<From>& c, Convert convert)
{
    return { convert (c.headroom),        convert (c.asymmetry),       convert (c.limit),
             convert (c.inverseHeadroom), convert (c.startLimit),      convert (c.sinhWeight),
             convert (c.coshWeight),      convert (c.curvatureWeight), convert (c.asymmetryCurvature),
             convert (c.thirdWeight),     convert (c.asymmetryThird) };
}

template <typename L>
L clampLanes (L x, L low, L high)
{
    // As std::clamp: a NaN stays NaN.
    return L::select (L::less (x, low), low, L::select (L::greater (x, high), high, x));
}

template <typename L>
void hyperbolicLanes (L e, L small, int smallLanes, L& sinhMinusE, L& coshMinusOne)
{
    const L one = L::all (1.0);
    sinhMinusE = coshMinusOne = L::zero();
    // Series for |E| <= 1, one exp for both functions above: each worked out only when a lane needs it.
    if (smallLanes != 0)
    {
        const L e2 = e * e;
        const auto term = [&e2, &one] (double divisor, L rest) { return one + e2 * L::all (1.0 / divisor) * rest; };
        sinhMinusE = e * e2 * L::all (1.0 / 6.0) * term (20.0, term (42.0, term (72.0, term (110.0, one))));
        coshMinusOne = e2 * L::all (0.5) * term (12.0, term (30.0, term (56.0, term (90.0, one))));
    }
    if (smallLanes != L::everyLane)
    {
        const L magnitude = L::absolute (e);
        L grown, shrunk;
        L::growthAndDecay (L::minimum (magnitude, L::all (700.0)), grown, shrunk);
        const L sinhLarge = L::withSignOf (L::all (0.5) * (grown - shrunk) - magnitude, e);
        const L coshLarge = L::all (0.5) * (grown + shrunk) - one;
        sinhMinusE = L::select (small, sinhMinusE, sinhLarge);
        coshMinusOne = L::select (small, coshMinusOne, coshLarge);
    }
}

template <typename L>
L solveLanes (L x, const LaneDriver<L>& c)
{
    const L one = L::all (1.0), zero = L::zero(), allSet = L::allBits();
    const L sharpness = L::all (DriverConstants::sharpness);
    const L inputLimit = L::all (64.0);

    const L finite = L::equal (x - x, zero); // false for NaN and infinities
    const L target = L::both (finite, clampLanes (x, zero - inputLimit, inputLimit));
    const L limit = c.limit, negativeLimit = zero - c.limit;

    L y = clampLanes (target, negativeLimit, limit);
    const L closeStart = L::lessEqual (L::absolute (target), c.startLimit);
    {
        const L d = target * c.inverseHeadroom;
        y = L::select (closeStart, target + c.headroom * c.asymmetry * d * d / (one + d * d), y);
    }

    L running = allSet;
    for (int i = 0; i < 6; ++i)
    {
        const L d = y * c.inverseHeadroom;
        const L e = sharpness * d;
        const L q = one + d * d;
        const L small = L::lessEqual (L::absolute (e), one);
        L sinhMinusE, coshMinusOne;
        hyperbolicLanes (e, small, L::bits (small), sinhMinusE, coshMinusOne);

        const L residualTimesQ = q * (y + c.sinhWeight * sinhMinusE - target) - c.headroom * c.asymmetry * d * d;
        const L q2 = q * q;
        L slopeTimesQ2 = q2 * (one + c.coshWeight * coshMinusOne) - L::all (2.0) * c.asymmetry * d;
        const L floorSlope = L::all (0.25) * q2;
        slopeTimesQ2 = L::select (L::less (slopeTimesQ2, floorSlope), floorSlope, slopeTimesQ2);

        // Halley's first step from the close start, in the lanes where the scalar solver takes it.
        const L halley = i == 0 ? L::andNot (small, closeStart) : zero;
        const int halleyLanes = L::bits (halley);
        L unbounded;
        if (halleyLanes == 0)
        {
            unbounded = y - residualTimesQ * q / slopeTimesQ2;
        }
        else
        {
            const L curvatureTimesQ3 = c.curvatureWeight * (sinhMinusE + e) * (q * q2) -
                                       c.asymmetry * c.inverseHeadroom * (L::all (2.0) - L::all (6.0) * d * d);
            const L halleyStep = L::all (2.0) * residualTimesQ * slopeTimesQ2 * q /
                                 (L::all (2.0) * slopeTimesQ2 * slopeTimesQ2 - residualTimesQ * curvatureTimesQ3);
            if (halleyLanes == L::everyLane)
                unbounded = y - halleyStep;
            else
                unbounded = y - L::select (halley, halleyStep, residualTimesQ * q / slopeTimesQ2);
        }
        const L bounded = L::either (L::less (unbounded, negativeLimit), L::greater (unbounded, limit));
        const L next = clampLanes (unbounded, negativeLimit, limit);
        const L change = next - y;
        const L unchanged = L::andNot (L::either (L::less (change, zero), L::greater (change, zero)), allSet);

        y = L::select (running, next, y);

        // Newton's next correction is at most (curvature / (2 slope)) change^2, after Halley's step
        // the error about (third / 6 + curvature^2 / 4) |change|^3; see solveDriver().
        const L curvature = c.curvatureWeight * (coshMinusOne + one) + c.asymmetryCurvature;
        L settled = L::less (curvature * change * change * q2, L::all (2.0e-15) * slopeTimesQ2);
        if (halleyLanes != 0)
        {
            const L third = c.thirdWeight * (coshMinusOne + one) + c.asymmetryThird;
            const L size = L::absolute (change);
            const L halleyConverged =
                L::less ((third * L::all (1.0 / 3.0) + curvature * curvature) * size * size * size, L::all (1.0e-15));
            settled = L::select (halley, halleyConverged, settled);
        }
        const L converged = L::andNot (bounded, settled);
        running = L::andNot (L::either (unchanged, converged), running);
        if (L::bits (running) == 0)
            break;
    }
    // A result that is not finite becomes 0.
    return L::both (L::equal (y - y, zero), y);
}
} // namespace brint::quorin47
