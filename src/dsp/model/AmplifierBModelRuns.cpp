// The model's run engine: input limiting, the runs of the stage over both channels (in vector
// lanes chosen at run time), the silence check and the output store.
#include "dsp/model/AmplifierBModel.h"

#include "dsp/lanes/LaneSupport.h"
#include "dsp/model/LaneSolver.h"
#include "dsp/model/RunFilters.h"
#include "dsp/model/RunSolver.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace brint::quorin47
{
namespace
{
constexpr double inputLimit = 64.0;

// A sample as the stage takes it: a non-finite one as 0, beyond +-64 as +-64.
double limited (double x)
{
    return std::isfinite (x) ? std::clamp (x, -inputLimit, inputLimit) : 0.0;
}

template <int Channels, typename Sample>
auto limitedInput (Sample* const* channels, int index)
{
    if constexpr (Channels == 1)
        return limited (static_cast<double> (channels[0][index]));
    else
    {
        // Both channels at once and without branches: the same clamp and the same 0 for a
        // value that is not finite.
        const BaselineLanes x =
            BaselineLanes::pair (static_cast<double> (channels[0][index]), static_cast<double> (channels[1][index]));
        const BaselineLanes finite = BaselineLanes::equal (x - x, BaselineLanes::zero());
        return BaselineLanes::both (finite,
                                    clampLanes (x, BaselineLanes::all (-inputLimit), BaselineLanes::all (inputLimit)));
    }
}

template <typename Sample>
void storeOutput (Sample* const* channels, int index, double y)
{
    channels[0][index] = static_cast<Sample> (y);
}

template <typename Sample>
void storeOutput (Sample* const* channels, int index, BaselineLanes y)
{
    if constexpr (std::is_same_v<Sample, float>)
    {
        y.storeFloats (channels[0] + index, channels[1] + index);
    }
    else
    {
        channels[0][index] = y.left();
        channels[1][index] = y.right();
    }
}

template <typename Value>
Value broadcast (double x)
{
    if constexpr (std::is_same_v<Value, double>)
        return x;
    else
        return Value::all (x);
}

template <typename Value>
Value scaled (Value x, double factor)
{
    return x * broadcast<Value> (factor);
}
} // namespace

// One run's stage values of one bank: pairs of channels, or a channel's samples.
template <int Channels>
struct RunValues
{
    using Value = std::conditional_t<Channels == 2, BaselineLanes, double>;
    Value values[AmplifierBModel::runLength]{};
};

// True when every value of the run is +0 or -0.
template <int Channels>
bool isSilent (const RunValues<Channels>& run, int length)
{
    if constexpr (Channels == 2)
    {
        BaselineLanes zero = BaselineLanes::allBits();
        for (int i = 0; i < length; ++i)
            zero = BaselineLanes::both (zero, BaselineLanes::equal (run.values[i], BaselineLanes::zero()));
        return BaselineLanes::bits (zero) == BaselineLanes::everyLane;
    }
    else
    {
        bool zero = true;
        for (int i = 0; i < length; ++i)
            zero = zero && ! (run.values[i] < 0.0 || run.values[i] > 0.0);
        return zero;
    }
}

void AmplifierBModel::allowAvx2 (bool allowed)
{
    avx2Allowed = allowed;
    chooseSolverInstructions();
}

void AmplifierBModel::allowAvx512 (bool allowed)
{
    avx512Allowed = allowed;
    chooseSolverInstructions();
}

void AmplifierBModel::chooseSolverInstructions()
{
    solverInstructions = InstructionSet::baseline;
#if QUORIN47_AVX2_LANES
    if (avx2Allowed && avx2Available())
        solverInstructions = avx512Allowed && avx512Available() ? InstructionSet::avx512 : InstructionSet::avx2;
#endif
}

template <typename Sample>
void AmplifierBModel::processSamples (Sample* const* channels, int numChannels, int numSamples)
{
    if (numChannels >= 2)
        processRuns<2> (channels, numSamples);
    else if (numChannels == 1)
        processRuns<1> (channels, numSamples);
    else
        skipSamples (numSamples);
}

// The shaped channels go through the stage in short runs of three passes: input and low-pass,
// then every solve of the run, then DC blocker and output. A sample's solve depends on nothing
// but its own input, so the solves of a run share vector lanes and overlap in the processor
// instead of waiting one for the other. During a crossfade both banks run and a run never
// crosses the crossfade's end; without one, processSteadyRuns() takes the rest of the block.
template <int Channels, typename Sample>
void AmplifierBModel::processRuns (Sample* const* channels, int numSamples)
{
    using Value = typename RunValues<Channels>::Value;
    RunValues<Channels> active, incoming;
    double outputScales[runLength];
    double inputScale = 1.0, outputScale = 1.0;
    gainScales (inputScale, outputScale);

    for (int start = 0; start < numSamples;)
    {
        // Without a crossfade nothing but the gain ramps changes until the block ends.
        if (! crossfading)
        {
            processSteadyRuns<Channels> (channels, start, numSamples);
            return;
        }
        const int length = static_cast<int> (
            std::min<std::uint64_t> (static_cast<std::uint64_t> (std::min (runLength, numSamples - start)),
                                     crossfadeLength - crossfadePosition));
        auto& activeBankNow = banks[static_cast<std::size_t> (activeBank)];
        auto& incomingBankNow = banks[static_cast<std::size_t> (1 - activeBank)];
        RunFilters<Channels> activeFilters (activeBankNow), incomingFilters (incomingBankNow);

        for (int i = 0; i < length; ++i)
        {
            if (stepRamps())
                gainScales (inputScale, outputScale);
            outputScales[i] = outputScale;
            const Value u = scaled (limitedInput<Channels> (channels, start + i), inputScale);
            active.values[i] = activeFilters.lowPass (u);
            incoming.values[i] = incomingFilters.lowPass (u);
        }

        solveRun (active, length, activeBankNow);
        solveRun (incoming, length, incomingBankNow);

        for (int i = 0; i < length; ++i)
        {
            const double weight = static_cast<double> (crossfadePosition + static_cast<std::uint64_t> (i)) /
                                  static_cast<double> (crossfadeLength);
            const Value y = activeFilters.blockDc (active.values[i]);
            const Value y2 = incomingFilters.blockDc (incoming.values[i]);
            storeOutput (channels, start + i, scaled (y + (y2 - y) * broadcast<Value> (weight), outputScales[i]));
        }
        activeFilters.storeMemories (activeBankNow);
        incomingFilters.storeMemories (incomingBankNow);
        start += length;

        // Ending the crossfade swaps the banks and may start the next one on the following sample.
        crossfadePosition += static_cast<std::uint64_t> (length - 1);
        advance();
    }
}

// The runs of one bank, overlapped: the DC blocker of one run goes through the same loop as the
// input low-pass of the next, so that the two filters' recurrences, each waiting on its own
// last output, run side by side instead of one after the other. Each filter still sees its
// samples in order, so every result is the same.
template <int Channels, typename Sample>
void AmplifierBModel::processSteadyRuns (Sample* const* channels, int start, int end)
{
    // Ramps only ever stop within a block: when neither moves now, the gains hold to its end,
    // and the loop needs neither the per-sample step nor the per-sample output factors.
    if (rampsMoving())
        runSteadyRuns<Channels, true> (channels, start, end);
    else
        runSteadyRuns<Channels, false> (channels, start, end);
}

template <int Channels, bool Ramping, typename Sample>
void AmplifierBModel::runSteadyRuns (Sample* const* channels, int start, int end)
{
    using Value = typename RunValues<Channels>::Value;
    RunValues<Channels> runs[2];
    double outputScales[2][Ramping ? runLength : 1];
    double inputScale = 1.0, outputScale = 1.0;
    gainScales (inputScale, outputScale);
    auto& bank = banks[static_cast<std::size_t> (activeBank)];
    RunFilters<Channels> filters (bank);

    const auto lowPass = [&] (int slot, int index, int at)
    {
        if constexpr (Ramping)
        {
            if (stepRamps())
                gainScales (inputScale, outputScale);
            outputScales[slot][index] = outputScale;
        }
        runs[slot].values[index] = filters.lowPass (scaled (limitedInput<Channels> (channels, at), inputScale));
    };

    int slot = 0;
    int length = std::min (runLength, end - start);
    for (int i = 0; i < length; ++i)
        lowPass (slot, i, start + i);
    while (length > 0)
    {
        solveRun (runs[slot], length, bank);
        const int next = start + length;
        const int nextLength = std::min (runLength, end - next);
        for (int i = 0; i < std::max (length, nextLength); ++i)
        {
            if (i < nextLength)
                lowPass (1 - slot, i, next + i);
            if (i < length)
            {
                const Value y = filters.blockDc (runs[slot].values[i]);
                storeOutput (channels, start + i, scaled (y, Ramping ? outputScales[slot][i] : outputScale));
            }
        }
        start = next;
        length = nextLength;
        slot = 1 - slot;
    }
    filters.storeMemories (bank);
}

template <int Channels>
void AmplifierBModel::solveRun (RunValues<Channels>& run, int length, const CoefficientBank& bank) const
{
    // Digital silence (a track's gaps, once the filters' tails have flushed to zero) has an
    // answer known in advance for each sign of zero.
    if (isSilent (run, length))
    {
        const auto silent = [&bank] (std::size_t channel, double zero)
        { return bank.stages[channel].driver.silentOutput[std::signbit (zero) ? 1 : 0]; };
        for (int i = 0; i < length; ++i)
        {
            auto& value = run.values[i];
            if constexpr (Channels == 2)
                value = BaselineLanes::pair (silent (0, value.left()), silent (1, value.right()));
            else
                value = silent (0, value);
        }
        return;
    }
    if constexpr (Channels == 2)
    {
        // The two channels side by side.
        RunSolver (bank.stages[0].driver, bank.stages[1].driver).solveRun (run.values, length, solverInstructions);
    }
    else
    {
        // One channel's successive samples side by side; an odd last one goes beside itself.
        BaselineLanes pairs[runLength / 2];
        const int count = (length + 1) / 2;
        for (int j = 0; j < count; ++j)
            pairs[j] = BaselineLanes::pair (run.values[2 * j], run.values[std::min (2 * j + 1, length - 1)]);
        RunSolver (bank.stages[0].driver, bank.stages[0].driver).solveRun (pairs, count, solverInstructions);
        for (int j = 0; j < count; ++j)
        {
            run.values[2 * j] = pairs[j].left();
            if (2 * j + 1 < length)
                run.values[2 * j + 1] = pairs[j].right();
        }
    }
}

void AmplifierBModel::process (float* const* channels, int numChannels, int numSamples)
{
    processSamples (channels, numChannels, numSamples);
}

void AmplifierBModel::process (double* const* channels, int numChannels, int numSamples)
{
    processSamples (channels, numChannels, numSamples);
}
} // namespace brint::quorin47
