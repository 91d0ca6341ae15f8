/*
 * Tests the sanitising of DspSettings, SplitMix64 and its mapping to a signed unit value, the
 * seeded component tolerances, and coefficient banks built from a seed, a DNA fraction and a rate.
 * Banks are compared bit for bit with sameBanks, so determinism means identical coefficients. A
 * DNA fraction of 0 must give the same bank for every seed, with both channels alike.
 */
#include "ModelFixtures.h"

#include "dsp/model/ComponentTolerances.h"
#include "dsp/model/SplitMix64.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brint::quorin47;
using namespace brint::quorin47::testing;

TEST (DspSettings, SanitisedIntoTheModelsRanges)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        DspSettings in, out;
    };
    // From these cases: the operating level is clamped to [-24, -12] and the drive to [-18, 18],
    // and the fraction to [0, 1]. Non-finite values fall back to -18, 0 and 0.35, seed 0 becomes
    // 1, and any other seed passes unchanged.
    const Case cases[] = {
        { "parameter values pass", { -20.0, -12.0, 1.0, 7 }, { -20.0, -12.0, 1.0, 7 } },
        { "above the ranges", { -3.0, 30.0, 1.5, 9 }, { -12.0, 18.0, 1.0, 9 } },
        { "below the ranges", { -40.0, -30.0, -0.5, 9 }, { -24.0, -18.0, 0.0, 9 } },
        { "not a number", { nan, nan, nan, 3 }, { -18.0, 0.0, 0.35, 3 } },
        { "infinite", { inf, -inf, inf, 3 }, { -18.0, 0.0, 0.35, 3 } },
        { "seed 0", { -18.0, 0.0, 0.35, 0 }, { -18.0, 0.0, 0.35, 1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.in.sanitised(), c.out);
    }

    AmplifierBModel model;
    // setParameters sanitises as well: currentSettings holds the fallback values and seed 1.
    model.setParameters ({ nan, inf, nan, 0 });
    EXPECT_EQ (model.currentSettings(), (DspSettings{ -18.0, 0.0, 0.35, 1 }));
}

TEST (ChannelDna, SplitMix64KnownValues)
{
    // Reference outputs of SplitMix64 seeded with 0 (the generator's published test vector).
    EXPECT_EQ (splitMix64 (0, 1), 0xe220a8397b1dcdafull);
    EXPECT_EQ (splitMix64 (0, 2), 0x6e789e6aa1b965f4ull);
    EXPECT_EQ (splitMix64 (0, 3), 0x06c45d188009454full);
    // The mapping sends 0 to exactly -1, and even the largest 64-bit value stays below 1.
    EXPECT_DOUBLE_EQ (toSignedUnit (0), -1.0);
    EXPECT_LT (toSignedUnit (~0ull), 1.0);
}

TEST (ChannelDna, TolerancesStayWithinTheirSpread)
{
    // Seeds 1, 8, 15 and so on up to 1996.
    for (std::uint32_t seed = 1; seed < 2000; seed += 7)
    {
        const auto t = ComponentTolerances::draw (seed, 1.0);
        ASSERT_LE (std::abs (t.dcBlockScale - 1.0), 0.035);
        ASSERT_LE (std::abs (t.lowPassScale - 1.0), 0.035);
        ASSERT_LE (std::abs (t.headroomScale - 1.0), 0.01);
        ASSERT_LE (std::abs (t.asymmetryOffset), 0.004);
    }
    // The spread scales linearly with the fraction: at 0.5, the headroom deviation and the
    // asymmetry offset are half those at 1.0.
    const auto half = ComponentTolerances::draw (12345, 0.5), full = ComponentTolerances::draw (12345, 1.0);
    EXPECT_NEAR (half.headroomScale - 1.0, 0.5 * (full.headroomScale - 1.0), 1e-15);
    EXPECT_NEAR (half.asymmetryOffset, 0.5 * full.asymmetryOffset, 1e-15);
    // A fraction above 1 is capped: 3.0 draws the same headroom scale as 1.0.
    const auto over = ComponentTolerances::draw (12345, 3.0);
    EXPECT_EQ (over.headroomScale, full.headroomScale);
}

TEST (ChannelDna, BanksAreDeterministic)
{
    constexpr double rate = 192000.0;
    EXPECT_TRUE (sameBanks (CoefficientBank::build (42, 0.35, rate), CoefficientBank::build (42, 0.35, rate)));
    // Seed 0 builds the same bank as seed 1, since sanitising turns 0 into 1.
    EXPECT_TRUE (sameBanks (CoefficientBank::build (0, 0.6, rate), CoefficientBank::build (1, 0.6, rate)));
    EXPECT_FALSE (sameBanks (CoefficientBank::build (42, 0.35, rate), CoefficientBank::build (43, 0.35, rate)));
    EXPECT_FALSE (sameBanks (CoefficientBank::build (42, 0.35, rate), CoefficientBank::build (42, 0.36, rate)));

    // Above 0, the two channels of one seed draw from different sub-seeds.
    const auto bank = CoefficientBank::build (42, 0.35, rate);
    EXPECT_NE (CoefficientBank::subSeed (42, 0), CoefficientBank::subSeed (42, 1));
    // Different drawn values show that the sub-seeds reach the coefficients, not only the seeds.
    EXPECT_NE (bank.stages[0].headroom, bank.stages[1].headroom);
    EXPECT_NE (bank.stages[0].asymmetry, bank.stages[1].asymmetry);
}

TEST (ChannelDna, FractionZeroIsNeutralForEverySeedAndChannel)
{
    constexpr double rate = 96000.0;
    const auto reference = CoefficientBank::build (1, 0.0, rate);
    // Exact values of the neutral bank, compared bit for bit.
    EXPECT_EQ (reference.stages[0].headroom, 19.242494990106778);
    EXPECT_EQ (reference.stages[0].asymmetry, 0.01);
    EXPECT_EQ (reference.stages[0].driveCoefficient, 0.02);
    EXPECT_FALSE (reference.stages[0].inputLowPass.highPassOutput);
    EXPECT_TRUE (reference.stages[0].outputDcBlock.highPassOutput);
    for (const std::uint32_t seed : { 0u, 2u, 77u, 0xFFFFFFFFu, 123456789u })
    {
        const auto bank = CoefficientBank::build (seed, 0.0, rate);
        EXPECT_TRUE (sameBanks (bank, reference)) << seed;
        // Swapping the two channels still matches, so at fraction 0 both channels are identical.
        EXPECT_TRUE (sameBanks ({ { bank.stages[1], bank.stages[0] } }, reference)) << seed;
    }
}

TEST (ChannelDna, CornersAreLimitedByTheRate)
{
    // At 192 kHz and below the ultrasonic low-pass sits at 0.45 fs whatever its tolerance.
    for (const double rate : { 176400.0, 192000.0 })
    {
        const auto a = CoefficientBank::build (5, 1.0, rate), b = CoefficientBank::build (6, 1.0, rate);
        // Different seeds and different channels give the same gain, because the corner is clamped
        // to the ceiling.
        EXPECT_EQ (a.stages[0].inputLowPass.gain, b.stages[1].inputLowPass.gain);
        OnePoleFilter expected;
        expected.setCorner (0.45 * rate, rate);
        EXPECT_EQ (a.stages[0].inputLowPass.gain, expected.gain);
    }
    // At 384 kHz the tolerance is heard.
    const auto a = CoefficientBank::build (5, 1.0, 384000.0), b = CoefficientBank::build (6, 1.0, 384000.0);
    EXPECT_NE (a.stages[0].inputLowPass.gain, b.stages[0].inputLowPass.gain);
    // A rate so low that even the DC blocker's corner is above the ceiling.
    const auto tiny = CoefficientBank::build (5, 0.0, 4.0);
    OnePoleFilter ceiling;
    ceiling.setCorner (1.8, 4.0);
    EXPECT_EQ (tiny.stages[0].outputDcBlock.gain, ceiling.gain);
}
