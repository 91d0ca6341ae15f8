/*
 * Tests the scalar solveDriver curve against reference values, its output bound, input clamp,
 * non-finite handling, symmetry and small-signal gain. It also checks agreement with
 * literalSolveDriver to 1e-12 and growthAndDecay against std::exp.
 */
#include "LiteralDriverSolver.h"
#include "dsp/model/CurrentDriverStage.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brint::quorin47;

namespace
{
// Nominal stage constants shared below: headroom B, drive coefficient k, asymmetry d.
constexpr double B = CurrentDriverStage::nominalHeadroom;
constexpr double k = CurrentDriverStage::defaultDriveCoefficient;
constexpr double d = CurrentDriverStage::nominalAsymmetry;
} // namespace

TEST (DriverSolver, MatchesTheIndependentReference)
{
    // From tests/dsp/reference/amplifier_reference.py.
    const std::pair<double, double> table[] = {
        { 0.5, 0.500129895792803 },   { -0.5, -0.499870229473951 }, { 5.0, 5.01221676678322 },
        { -5.0, -4.98787571090467 },  { 19.0, 18.7799369944611 },   { -19.0, -18.6267325032319 },
        { 25.0, 21.9076259206283 },   { -25.0, -21.8422698082769 }, { 40.0, 24.0788251132855 },
        { -40.0, -24.0605551882322 }, { 64.0, 25.2700628659393 },   { -64.0, -25.2618773454002 },
    };
    // The tolerance is 1e-12 relative for outputs larger than 1 and 1e-12 absolute below.
    for (const auto& [x, y] : table)
        EXPECT_NEAR (solveDriver (x, B, k, d), y, 1e-12 * std::max (1.0, std::abs (y))) << x;
}

TEST (DriverSolver, NeverBeyondOneAndAHalfHeadroom)
{
    // Three headrooms across the whole ±64 input range; the 0.0625 step is exact in binary, so the
    // loop lands on ±64 exactly.
    for (const double headroom : { B, 0.5, 3.0 })
        for (double x = -64.0; x <= 64.0; x += 0.0625)
            ASSERT_LE (std::abs (solveDriver (x, headroom, k, d)), 1.5 * headroom) << x;
}

TEST (DriverSolver, InputsBeyond64ActAs64)
{
    // Anything past 64, up to the largest double, must give bit for bit the result at ±64.
    for (const double x : { 64.5, 100.0, 1e300, std::numeric_limits<double>::max() })
    {
        EXPECT_EQ (solveDriver (x, B, k, d), solveDriver (64.0, B, k, d));
        EXPECT_EQ (solveDriver (-x, B, k, d), solveDriver (-64.0, B, k, d));
    }
}

TEST (DriverSolver, NonFiniteInputsActAsZero)
{
    // NaN and both infinities give exactly 0, the same as zero input.
    for (const double x : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity() })
        EXPECT_EQ (solveDriver (x, B, k, d), 0.0);
    EXPECT_EQ (solveDriver (0.0, B, k, d), 0.0);
}

TEST (DriverSolver, OddApartFromTheEvenTerm)
{
    // Geometric sweep from 0.01 to 64, by a factor of 1.37 each step.
    for (double x = 0.01; x <= 64.0; x *= 1.37)
    {
        // Without asymmetry the curve is exactly odd.
        EXPECT_EQ (solveDriver (-x, B, k, 0.0), -solveDriver (x, B, k, 0.0)) << x;
        // With it, the even part stays below the asymmetry's own size.
        const double even = 0.5 * (solveDriver (x, B, k, d) + solveDriver (-x, B, k, d));
        EXPECT_GT (even, 0.0) << x;
        EXPECT_LE (even, d * B) << x;
    }
}

TEST (DriverSolver, SmallSignalsPassAtUnityGain)
{
    // The slope through zero is 1 within 1e-4, for both signs.
    for (const double x : { 1e-6, -1e-6, 1e-3 })
        EXPECT_NEAR (solveDriver (x, B, k, d) / x, 1.0, 1e-4);
}

TEST (DriverSolver, FastFormStaysWithinOnePicoOfTheLiteralSolver)
{
    using brint::quorin47::testing::literalSolveDriver;
    double worst = 0.0;
    // Records the worst absolute difference for the printout and fails any input more than 1e-12
    // apart.
    const auto compare = [&worst] (double u, double headroom, double asymmetry)
    {
        const double fast = solveDriver (u, headroom, k, asymmetry);
        const double literal = literalSolveDriver (u, headroom, k, asymmetry);
        worst = std::max (worst, std::abs (fast - literal));
        return std::abs (fast - literal) <= 1e-12;
    };

    // A full-scale sine at every drive and operating level the model accepts, as the stage sees
    // it, with the nominal components and the extremes Channel DNA can reach.
    const std::pair<double, double> components[] = { { B, d }, { B * 1.01, d + 0.004 }, { B * 0.99, d - 0.004 } };
    for (const auto& [headroom, asymmetry] : components)
        for (double reference = -24.0; reference <= -12.0; reference += 2.0)
            for (double drive = -18.0; drive <= 18.0; drive += 0.25)
            {
                // From 10^(-18/20)/10^(-12/20) ≈ 0.5 up to 10^(18/20)/10^(-24/20) ≈ 126, so the
                // loudest sines also cross the ±64 clamp.
                const double scale = std::pow (10.0, drive / 20.0) / std::pow (10.0, reference / 20.0);
                for (int i = 0; i < 1024; ++i)
                {
                    // The 0.37 offset keeps every sample off the sine's exact zeros.
                    const double u = scale * std::sin (2.0 * 3.141592653589793 * (i + 0.37) / 1024.0);
                    ASSERT_TRUE (compare (u, headroom, asymmetry)) << "u " << u << " drive " << drive;
                }
            }

    // And a dense sweep over the whole input range, beyond the clamp.
    for (double u = -70.0; u <= 70.0; u += 0.000731)
        ASSERT_TRUE (compare (u, B, d)) << u;
    std::printf ("largest difference from the literal solver: %.3g\n", worst);
}

TEST (DriverSolver, ExponentialIsAccurate)
{
    // Up to 700, below where exp overflows a double; each result must be within 4.5e-16 relative,
    // about two machine epsilons.
    for (double x = 0.0; x <= 700.0; x += 0.0137)
    {
        double grown = 0.0, shrunk = 0.0;
        brint::quorin47::growthAndDecay (x, grown, shrunk);
        const double up = std::exp (x), down = std::exp (-x);
        ASSERT_NEAR (grown, up, 4.5e-16 * up) << x;
        ASSERT_NEAR (shrunk, down, 4.5e-16 * down) << x;
    }
}
