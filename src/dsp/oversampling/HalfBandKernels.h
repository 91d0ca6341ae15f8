#pragma once

#include "dsp/Nonblocking.h"

// The inner loops of a 2x polyphase half-band stage, for two channels at once in four lanes: each
// channel's pair of lanes holds the direct branch (even lane) and the delayed branch (odd lane).
// Every lane takes the arithmetic of the classic scalar form in the same order, section by
// section, so the results are the same bits. Memories live in registers for a whole block.
//
// Sections beyond the delayed branch's own length run in its lanes with a coefficient of 0; the
// branch's output is taken before them, and what they compute is never read.
//
// Coefficients and memories are kept as plain samples, four per lane vector, so that every lane
// type works on the same memory. Only templates live here: files built for other instruction sets
// instantiate them with lane types of their own.
#include <cstddef>
#include <utility>

namespace brint::quorin47
{
// A first-order allpass section in the form out = a x + v, v' = x - a out.
template <typename Q>
inline Q allpassSection (Q a, Q& v, Q x)
{
    const Q out = a * x + v;
    v = x - a * out;
    return out;
}

// Runs x through the sections; returns the even lanes after all of them and the odd lanes after
// the first Delayed.
template <int Delayed, typename Q, std::size_t... k>
inline Q branchCascade (const Q* a, Q* v, Q x, std::index_sequence<k...>)
{
    Q delayedEnd = x;
    ((x = allpassSection (a[k], v[k], x), (k + 1 == Delayed ? void (delayedEnd = x) : void())), ...);
    return Q::evenOdd (x, delayedEnd);
}

// Stores a lane vector of memories. Memories closer to zero than 1e-8 are set to zero after every
// block, as the scalar form does on x86, so that a decaying tail ends in zeros there as well.
template <typename Q, typename Sample>
inline void storeSnappedToZero (Q v, Sample* memory)
{
    v.store (memory);
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
    constexpr Sample limit = static_cast<Sample> (1.0e-8f);
    for (int lane = 0; lane < 4; ++lane)
        if (! (memory[lane] < -limit || memory[lane] > limit))
            memory[lane] = 0;
#endif
}

// The fractional delay behind the last downsampling stage, a first-order Thiran allpass
// out = previous in + alpha (in - previous out): four samples each of alpha, the last input and
// the last output, in the even lanes.
template <typename Sample>
struct ThiranMemory
{
    Sample alpha[4], lastInput[4], lastOutput[4];
};

// One stage's coefficients and memories in registers for the length of a block.
template <int Sections, typename Q, typename Sample>
struct StageLanes
{
    static constexpr std::size_t direct = Sections - Sections / 2;
    static constexpr int delayed = Sections / 2;
    Q a[direct], v[direct];

    StageLanes (const Sample* coefficients, const Sample* memories)
    {
        for (std::size_t k = 0; k < direct; ++k)
        {
            a[k] = Q::load (coefficients + 4 * k);
            v[k] = Q::load (memories + 4 * k);
        }
    }
    Q run (Q x) { return branchCascade<delayed> (a, v, x, std::make_index_sequence<direct>()); }
    void store (Sample* memories) const
    {
        for (std::size_t k = 0; k < direct; ++k)
            storeSnappedToZero (v[k], memories + 4 * k);
    }
};

// A downsampling stage: the direct branch takes the even input, the delayed branch the odd one,
// and the output is half the sum of the direct branch's output and the delayed branch's output
// one step earlier (kept in the odd lanes of last). The output is in the even lanes.
template <int Sections, typename Q, typename Sample>
struct HalvingLanes : StageLanes<Sections, Q, Sample>
{
    Q last;
    HalvingLanes (const Sample* coefficients, const Sample* memories, const Sample* previous)
        : StageLanes<Sections, Q, Sample> (coefficients, memories)
        , last (Q::load (previous))
    {
    }
    Q step (Q pairs)
    {
        const Q branches = this->run (pairs);
        const Q out = (Q::swapPairs (last) + branches) * Q::all (static_cast<Sample> (0.5));
        last = branches;
        return out;
    }
    void store (Sample* memories, Sample* previous) const
    {
        StageLanes<Sections, Q, Sample>::store (memories);
        last.store (previous);
    }
};

// The fractional delay in registers for the length of a block.
template <typename Q, typename Sample>
struct ThiranStep
{
    ThiranMemory<Sample>& memory;
    Q alpha = Q::load (memory.alpha), lastInput = Q::load (memory.lastInput), lastOutput = Q::load (memory.lastOutput);
    Q step (Q in)
    {
        lastOutput = lastInput + alpha * (in - lastOutput);
        lastInput = in;
        return lastOutput;
    }
    void store() const
    {
        lastInput.store (memory.lastInput);
        lastOutput.store (memory.lastOutput);
    }
};

// Upsamples n samples of two channels: out[2i] is the direct branch's, out[2i + 1] the delayed
// branch's response to in[i].
template <int Sections, typename Q, typename Sample>
void halfBandUp (const Sample* coefficients, Sample* memories, const Sample* in0, const Sample* in1, Sample* out0,
                 Sample* out1, int n) QUORIN47_NONBLOCKING
{
    StageLanes<Sections, Q, Sample> stage (coefficients, memories);
    for (std::size_t i = 0, count = static_cast<std::size_t> (n); i < count; ++i)
        stage.run (Q::spread (in0[i], in1[i])).storePairs (out0 + 2 * i, out1 + 2 * i);
    stage.store (memories);
}

// Downsamples to n samples of two channels from 2n, the Thiran delay following in the same loop
// with Fractional.
template <int Sections, bool Fractional, typename Q, typename Sample>
void halfBandDown (const Sample* coefficients, Sample* memories, Sample* previous, ThiranMemory<Sample>* thiran,
                   const Sample* in0, const Sample* in1, Sample* out0, Sample* out1, int n) QUORIN47_NONBLOCKING
{
    HalvingLanes<Sections, Q, Sample> stage (coefficients, memories, previous);
    ThiranStep<Q, Sample> delay{ *thiran };
    for (std::size_t i = 0, count = static_cast<std::size_t> (n); i < count; ++i)
    {
        Q out = stage.step (Q::loadPairs (in0 + 2 * i, in1 + 2 * i));
        if constexpr (Fractional)
            out = delay.step (out);
        out.storeEvenLanes (out0 + i, out1 + i);
    }
    stage.store (memories, previous);
    if constexpr (Fractional)
        delay.store();
}

// Two stages in one loop (four times): the second stage takes the first one's two outputs at
// once, so their recurrences overlap and the intermediate rate never goes through memory.
template <int First, int Second, typename Q, typename Sample>
void halfBandUpTwice (const Sample* coefficients, Sample* memories, const Sample* secondCoefficients,
                      Sample* secondMemories, const Sample* in0, const Sample* in1, Sample* out0, Sample* out1,
                      int n) QUORIN47_NONBLOCKING
{
    StageLanes<First, Q, Sample> first (coefficients, memories);
    StageLanes<Second, Q, Sample> second (secondCoefficients, secondMemories);
    for (std::size_t i = 0, count = static_cast<std::size_t> (n); i < count; ++i)
    {
        const Q twice = first.run (Q::spread (in0[i], in1[i]));
        second.run (Q::evenOfPairs (twice)).storePairs (out0 + 4 * i, out1 + 4 * i);
        second.run (Q::oddOfPairs (twice)).storePairs (out0 + 4 * i + 2, out1 + 4 * i + 2);
    }
    first.store (memories);
    second.store (secondMemories);
}

template <int First, int Second, bool Fractional, typename Q, typename Sample>
void halfBandDownTwice (const Sample* coefficients, Sample* memories, Sample* previous,
                        const Sample* secondCoefficients, Sample* secondMemories, Sample* secondPrevious,
                        ThiranMemory<Sample>* thiran, const Sample* in0, const Sample* in1, Sample* out0, Sample* out1,
                        int n) QUORIN47_NONBLOCKING
{
    HalvingLanes<First, Q, Sample> first (coefficients, memories, previous);
    HalvingLanes<Second, Q, Sample> second (secondCoefficients, secondMemories, secondPrevious);
    ThiranStep<Q, Sample> delay{ *thiran };
    for (std::size_t i = 0, count = static_cast<std::size_t> (n); i < count; ++i)
    {
        const Q even = second.step (Q::loadPairs (in0 + 4 * i, in1 + 4 * i));
        const Q odd = second.step (Q::loadPairs (in0 + 4 * i + 2, in1 + 4 * i + 2));
        Q out = first.step (Q::evenOdd (even, Q::swapPairs (odd)));
        if constexpr (Fractional)
            out = delay.step (out);
        out.storeEvenLanes (out0 + i, out1 + i);
    }
    first.store (memories, previous);
    second.store (secondMemories, secondPrevious);
    if constexpr (Fractional)
        delay.store();
}

// A stage's loops, as function pointers that do not depend on the lane type.
template <typename Sample>
struct HalfBandEntryPoints
{
    using Up = void (*) (const Sample*, Sample*, const Sample*, const Sample*, Sample*, Sample*,
                         int) QUORIN47_NONBLOCKING;
    using Down = void (*) (const Sample*, Sample*, Sample*, ThiranMemory<Sample>*, const Sample*, const Sample*,
                           Sample*, Sample*, int) QUORIN47_NONBLOCKING;
    using UpTwice = void (*) (const Sample*, Sample*, const Sample*, Sample*, const Sample*, const Sample*, Sample*,
                              Sample*, int) QUORIN47_NONBLOCKING;
    using DownTwice = void (*) (const Sample*, Sample*, Sample*, const Sample*, Sample*, Sample*, ThiranMemory<Sample>*,
                                const Sample*, const Sample*, Sample*, Sample*, int) QUORIN47_NONBLOCKING;
    static constexpr int maximumSections = 16;

    // For 1 to maximumSections sections.
    Up (*up) (int sections);
    Down (*down) (int sections, bool fractional);
    // Two stages in one loop, for the section counts of JUCE's maximum-quality four-times
    // designs; nullptr for any other, which then runs stage by stage.
    UpTwice (*upTwice) (int first, int second);
    DownTwice (*downTwice) (int first, int second, bool fractional);
};

// The entry points of lane type Q.
template <typename Q, typename Sample>
struct HalfBandKernels
{
    using Points = HalfBandEntryPoints<Sample>;
    static constexpr int maximumSections = Points::maximumSections;

    static typename Points::Up up (int sections)
    {
        return table (std::make_index_sequence<tableSize>()).up[static_cast<std::size_t> (sections - 1)];
    }
    static typename Points::Down down (int sections, bool fractional)
    {
        const auto& kernels = table (std::make_index_sequence<tableSize>());
        const auto index = static_cast<std::size_t> (sections - 1);
        return fractional ? kernels.downFractional[index] : kernels.down[index];
    }
    static typename Points::UpTwice upTwice (int first, int second)
    {
        return first == 7 && second == 5 ? &halfBandUpTwice<7, 5, Q, Sample> : nullptr;
    }
    static typename Points::DownTwice downTwice (int first, int second, bool fractional)
    {
        if (first != 6 || second != 4)
            return nullptr;
        return fractional ? &halfBandDownTwice<6, 4, true, Q, Sample> : &halfBandDownTwice<6, 4, false, Q, Sample>;
    }
    static Points entryPoints() { return { &up, &down, &upTwice, &downTwice }; }

private:
    static constexpr std::size_t tableSize = maximumSections;
    struct Table
    {
        typename Points::Up up[tableSize];
        typename Points::Down down[tableSize], downFractional[tableSize];
    };
    template <std::size_t... s>
    static const Table& table (std::index_sequence<s...>)
    {
        static constexpr Table kernels{ { &halfBandUp<static_cast<int> (s + 1), Q, Sample>... },
                                        { &halfBandDown<static_cast<int> (s + 1), false, Q, Sample>... },
                                        { &halfBandDown<static_cast<int> (s + 1), true, Q, Sample>... } };
        return kernels;
    }
};
} // namespace brint::quorin47
