// The solver's lanes, two and four wide (built for AVX2, and with AVX-512's registers) and in plain
// C++, against the scalar solver: the same bits.
#include "ModelFixtures.h"
#include "dsp/lanes/PortableLanes.h"
#include "dsp/model/RunSolver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <vector>

using namespace brint::quorin47;
using brint::quorin47::testing::same;

namespace
{
// Inputs where the solver's paths part: zero and signed zero, series and exp, the close start
// and the literal start, the clamp at 1.5 headroom, the input clamp, non-finite values.
std::vector<double> awkwardInputs()
{
    const double infinity = std::numeric_limits<double>::infinity();
    // Fixed values first, then a sweep; 4.9e-324 is the smallest subnormal double.
    std::vector<double> values = { 0.0,   -0.0,      1.0e-300, -4.9e-324,
                                   1.34,  -1.35,     14.43,    -14.44,
                                   28.8,  -28.9,     64.0,     -64.0,
                                   1.0e6, -infinity, infinity, std::numeric_limits<double>::quiet_NaN() };
    // About 8,100 evenly spaced inputs across ±70.
    for (double u = -70.0; u <= 70.0; u += 0.0173)
        values.push_back (u);
    return values;
}

// Solves the inputs in runs of 35 (so the wide form also takes two pairs and a last pair alone),
// the left lane running forward through them and the right lane backward.
template <typename Solve>
void expectLanesMatchScalar (const CoefficientBank& bank, const char* form, Solve solveRun)
{
    const auto inputs = awkwardInputs();
    constexpr std::size_t runLength = 35;
    // Each run holds at most 35 inputs, and the last run takes what is left.
    for (std::size_t start = 0; start < inputs.size(); start += runLength)
    {
        const std::size_t count = std::min (runLength, inputs.size() - start);
        double in[runLength][2];
        for (std::size_t i = 0; i < count; ++i)
        {
            in[i][0] = inputs[start + i];
            // The right lane reads the list from its end, so the two lanes see different inputs
            // within a run.
            in[i][1] = inputs[inputs.size() - 1 - start - i];
        }
        double out[runLength][2];
        solveRun (in, out, static_cast<int> (count));
        // Each lane must equal, bit for bit by same, the scalar solver for the stage of its own
        // index: lane 0 stage 0, lane 1 stage 1.
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t lane = 0; lane < 2; ++lane)
                ASSERT_TRUE (same (out[i][lane], solveDriver (in[i][lane], bank.stages[lane].driver)))
                    << form << ": input " << in[i][lane] << " lane " << lane;
    }
}

// Label for failure messages and the printout.
const char* nameOf (InstructionSet instructions)
{
    switch (instructions)
    {
        case InstructionSet::baseline:
            return "pairs";
        case InstructionSet::avx2:
            return "AVX2";
        case InstructionSet::avx512:
            return "AVX-512";
    }
    // Reached only for a value outside the three named cases.
    return "?";
}

// The instruction sets this processor runs, the baseline's first.
std::vector<InstructionSet> instructionSetsHere()
{
    // The baseline always runs; the wider sets are added only when a default model reports it uses
    // them.
    std::vector<InstructionSet> sets{ InstructionSet::baseline };
    AmplifierBModel model;
    if (model.usesAvx2())
        sets.push_back (InstructionSet::avx2);
    if (model.usesAvx512())
        sets.push_back (InstructionSet::avx512);
    return sets;
}

void expectRunSolverMatchesScalar (const CoefficientBank& bank, InstructionSet instructions)
{
    // One solver over the bank's first two stages, the same pairing the scalar check uses.
    const RunSolver solver (bank.stages[0].driver, bank.stages[1].driver);
    expectLanesMatchScalar (bank, nameOf (instructions),
                            [&] (const double (*in)[2], double (*out)[2], int count)
                            {
                                // 64 slots cover runs of at most 35, and solveRun overwrites them
                                // in place.
                                BaselineLanes values[64];
                                for (int i = 0; i < count; ++i)
                                    values[i] = BaselineLanes::pair (in[i][0], in[i][1]);
                                solver.solveRun (values, count, instructions);
                                for (int i = 0; i < count; ++i)
                                    out[i][0] = values[i].left(), out[i][1] = values[i].right();
                            });
}

void expectPortableLanesMatchScalar (const CoefficientBank& bank)
{
    // The same pairing through the plain C++ lanes, solved one pair at a time rather than as a
    // run.
    const auto driver = pairedDriver<PortableLanes> (bank.stages[0].driver, bank.stages[1].driver);
    expectLanesMatchScalar (bank, "portable",
                            [&driver] (const double (*in)[2], double (*out)[2], int count)
                            {
                                for (int i = 0; i < count; ++i)
                                {
                                    const auto y = solveLanes (PortableLanes::pair (in[i][0], in[i][1]), driver);
                                    out[i][0] = y.left(), out[i][1] = y.right();
                                }
                            });
}
} // namespace

TEST (LaneSolver, EveryLaneGivesTheScalarSolversBits)
{
    // Prints which sets were checked, as the wider ones are left out on processors without them.
    const auto sets = instructionSetsHere();
    std::printf ("instruction sets checked here:");
    for (const auto instructions : sets)
        std::printf (" %s", nameOf (instructions));
    std::printf ("\n");
    // Three seeds, the last beyond the int32 range, by three DNA fractions at 192 kHz: nine banks.
    for (const std::uint32_t seed : { 1u, 77u, 4000000000u })
        for (const double fraction : { 0.0, 0.35, 1.0 })
        {
            SCOPED_TRACE (::testing::Message() << "seed " << seed << " fraction " << fraction);
            const auto bank = CoefficientBank::build (seed, fraction, 192000.0);
            expectPortableLanesMatchScalar (bank);
            for (const auto instructions : sets)
                expectRunSolverMatchesScalar (bank, instructions);
        }
}

TEST (LaneSolver, ModelSoundsTheSameAtEveryWidth)
{
    // Through ramps and a crossfade, in uneven blocks: the widest the processor has, AVX2 alone,
    // and the baseline.
    AmplifierBModel widest, avx2, baseline;
    // Each of these two is held to a narrower set, while widest keeps whatever the processor
    // offers.
    avx2.allowAvx512 (false);
    baseline.allowAvx2 (false);
    EXPECT_FALSE (avx2.usesAvx512());
    EXPECT_FALSE (baseline.usesAvx2());
    const auto start = brint::quorin47::testing::settingsWith (-18.0, 6.0, 0.5, 3);
    AmplifierBModel* models[] = { &widest, &avx2, &baseline };
    std::vector<brint::quorin47::testing::StereoBuffer<float>> buffers (
        3, brint::quorin47::testing::StereoBuffer<float> (3000));
    for (int m = 0; m < 3; ++m)
    {
        models[m]->prepare (96000.0, start);
        // Amplitude 1.5 takes the input past full scale.
        buffers[static_cast<size_t> (m)].fillSine (440.0, 1.5, 96000.0);
    }
    std::size_t offset = 0;
    // Blocks of 301, 1, 1200 and 1498 samples, 3000 in all. Drive is 6 + length % 7 dB: 6, 7, 9,
    // then 6 again, so three of the four changes start a ramp. Each seed is the block's length, so
    // every change needs a crossfade. The second and third arrive at samples 301 and 302, during
    // the first 480-sample crossfade.
    for (const std::size_t length : { 301u, 1u, 1200u, 1498u })
    {
        const auto change = brint::quorin47::testing::settingsWith (-18.0, 6.0 + static_cast<double> (length % 7), 0.5,
                                                                    static_cast<std::uint32_t> (length));
        for (int m = 0; m < 3; ++m)
        {
            auto& buffer = buffers[static_cast<size_t> (m)];
            float* channels[] = { buffer.left.data() + offset, buffer.right.data() + offset };
            models[m]->setParameters (change);
            models[m]->process (channels, 2, static_cast<int> (length));
        }
        offset += length;
    }
    ASSERT_EQ (offset, buffers[0].left.size());
    // Models 1 and 2 must match the widest model's float output exactly on both channels.
    for (int m = 1; m < 3; ++m)
        for (std::size_t i = 0; i < offset; ++i)
        {
            ASSERT_EQ (buffers[0].left[i], buffers[static_cast<size_t> (m)].left[i])
                << "model " << m << " sample " << i;
            ASSERT_EQ (buffers[0].right[i], buffers[static_cast<size_t> (m)].right[i])
                << "model " << m << " sample " << i;
        }
}
