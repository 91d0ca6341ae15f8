/*
 * Construction takes the filters out of the bank, the per-sample calls step them, and
 * storeMemories() writes their state back. A run that is not followed by storeMemories() leaves
 * the bank's memories as they were before the run. Mono copies stage 0's two filters whole. Stereo
 * spreads stages 0 and 1 across the left and right lanes, along with each filter's high-pass
 * choice as a lane mask.
 */
#pragma once

// A bank's input low-pass and DC blocker for the model's shaped channels, taken out of the bank
// for one run of samples so that their memories stay in registers, and put back after it.
// Stereo steps both channels together in the two lanes; mono steps its one channel.
#include "dsp/lanes/BaselineLanes.h"
#include "dsp/model/CoefficientBank.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace brint::quorin47
{
template <int Channels>
class RunFilters;

template <>
class RunFilters<1>
{
public:
    // The whole filters are copied, coefficients and output choice included, so stepping here
    // leaves the bank untouched.
    explicit RunFilters (const CoefficientBank& bank)
        : low (bank.stages[0].inputLowPass)
        , dc (bank.stages[0].outputDcBlock)
    {
    }
    // Only the memories go back, since the coefficients cannot have changed during the run.
    void storeMemories (CoefficientBank& bank) const
    {
        bank.stages[0].inputLowPass.copyMemoryFrom (low);
        bank.stages[0].outputDcBlock.copyMemoryFrom (dc);
    }

    double lowPass (double x) { return low.step (x); }
    double blockDc (double w) { return dc.step (w); }

private:
    OnePoleFilter low, dc;
};

template <>
class RunFilters<2>
{
public:
    explicit RunFilters (const CoefficientBank& bank)
    {
        // Builds one field of one filter as a pair, with stage 0 in the left lane and stage 1 in
        // the right.
        const auto lanes = [&bank] (const OnePoleFilter CurrentDriverStage::*filter, double OnePoleFilter::*field)
        { return BaselineLanes::pair (bank.stages[0].*filter.*field, bank.stages[1].*filter.*field); };
        const auto outputsHighPass = [&bank] (const OnePoleFilter CurrentDriverStage::*filter)
        {
            // A bool becomes a double whose bits are all ones or all zeros, so
            // BaselineLanes::select can choose per lane.
            const auto mask = [] (bool set)
            { return std::bit_cast<double> (set ? ~std::uint64_t{ 0 } : std::uint64_t{ 0 }); };
            return BaselineLanes::pair (mask ((bank.stages[0].*filter).highPassOutput),
                                        mask ((bank.stages[1].*filter).highPassOutput));
        };
        constexpr auto lowPassFilter = &CurrentDriverStage::inputLowPass;
        constexpr auto dcFilter = &CurrentDriverStage::outputDcBlock;
        // The initialisers follow Filter's field order: gain, feedback, lastInput, lastOutput,
        // highPassOutput. Reordering either one breaks the other.
        low = { lanes (lowPassFilter, &OnePoleFilter::gain), lanes (lowPassFilter, &OnePoleFilter::feedback),
                lanes (lowPassFilter, &OnePoleFilter::lastInput), lanes (lowPassFilter, &OnePoleFilter::lastOutput),
                outputsHighPass (lowPassFilter) };
        dc = { lanes (dcFilter, &OnePoleFilter::gain), lanes (dcFilter, &OnePoleFilter::feedback),
               lanes (dcFilter, &OnePoleFilter::lastInput), lanes (dcFilter, &OnePoleFilter::lastOutput),
               outputsHighPass (dcFilter) };
    }

    void storeMemories (CoefficientBank& bank) const
    {
        // Walks both filters in turn, sending the left lane to stage 0 and the right lane to stage
        // 1. As in mono, only lastInput and lastOutput are written back.
        for (const auto& [lanes, filter] : { std::pair{ &low, &CurrentDriverStage::inputLowPass },
                                             std::pair{ &dc, &CurrentDriverStage::outputDcBlock } })
        {
            (bank.stages[0].*filter).lastInput = lanes->lastInput.left();
            (bank.stages[1].*filter).lastInput = lanes->lastInput.right();
            (bank.stages[0].*filter).lastOutput = lanes->lastOutput.left();
            (bank.stages[1].*filter).lastOutput = lanes->lastOutput.right();
        }
    }

    BaselineLanes lowPass (BaselineLanes x) { return low.step (x); }
    BaselineLanes blockDc (BaselineLanes w) { return dc.step (w); }

private:
    // OnePoleFilter::step in both lanes.
    struct Filter
    {
        BaselineLanes gain, feedback, lastInput, lastOutput;
        BaselineLanes highPassOutput; // all bits set in a lane that outputs the high-pass
        BaselineLanes step (BaselineLanes x)
        {
            const BaselineLanes out = gain * (x + lastInput) + feedback * lastOutput;
            lastInput = x;
            lastOutput = out;
            // A lane whose mask is set returns x - out, the complementary high-pass; any other
            // lane returns the low-pass.
            return BaselineLanes::select (highPassOutput, x - out, out);
        }
    };
    Filter low{}, dc{};
};
} // namespace brint::quorin47
