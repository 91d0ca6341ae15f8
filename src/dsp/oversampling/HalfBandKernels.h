#pragma once

// The inner loops of a 2x polyphase half-band stage, for two channels at once in four lanes: each
// channel's pair of lanes holds the direct branch (even lane) and the delayed branch (odd lane).
// Every lane takes the arithmetic of the classic scalar form in the same order, section by
// section, so the results are the same bits. Memories live in registers for a whole block.
//
// Sections beyond the delayed branch's own length run in its lanes with a coefficient of 0; the
// branch's output is taken before them, and what they compute is never read.
//
// Only templates live here: files built for other instruction sets instantiate them with lane
// types of their own.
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

// Memories closer to zero than 1e-8 are set to zero after every block, as the scalar form does on
// x86, so that a decaying tail ends in zeros there as well.
template <typename Q, typename Sample>
inline Q snappedToZero (Q v)
{
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
    constexpr Sample limit = static_cast<Sample> (1.0e-8f);
    Sample lanes[4] = { v.lane (0), v.lane (1), v.lane (2), v.lane (3) };
    for (auto& x : lanes)
        if (! (x < -limit || x > limit))
            x = 0;
    return Q::of (lanes[0], lanes[1], lanes[2], lanes[3]);
#else
    return v;
#endif
}

// The fractional delay behind the last downsampling stage: a first-order Thiran allpass,
// out = previous in + alpha (in - previous out), in the even lanes.
template <typename Q>
struct ThiranLanes
{
    Q alpha, lastInput, lastOutput;
};

// One stage's coefficients and memories in registers for the length of a block.
template <int Sections, typename Q, typename Sample>
struct StageLanes
{
    static constexpr std::size_t direct = Sections - Sections / 2;
    static constexpr int delayed = Sections / 2;
    Q a[direct], v[direct];

    StageLanes (const Q* coefficients, const Q* memories)
    {
        for (std::size_t k = 0; k < direct; ++k)
        {
            a[k] = coefficients[k];
            v[k] = memories[k];
        }
    }
    Q run (Q x) { return branchCascade<delayed> (a, v, x, std::make_index_sequence<direct>()); }
    void store (Q* memories) const
    {
        for (std::size_t k = 0; k < direct; ++k)
            memories[k] = snappedToZero<Q, Sample> (v[k]);
    }
};

// A downsampling stage: the direct branch takes the even input, the delayed branch the odd one,
// and the output is half the sum of the direct branch's output and the delayed branch's output
// one step earlier (kept in the odd lanes of last). The output is in the even lanes.
template <int Sections, typename Q, typename Sample>
struct HalvingLanes : StageLanes<Sections, Q, Sample>
{
    Q last;
    HalvingLanes (const Q* coefficients, const Q* memories, const Q* previous)
        : StageLanes<Sections, Q, Sample> (coefficients, memories)
        , last (*previous)
    {
    }
    Q step (Q pairs)
    {
        const Q branches = this->run (pairs);
        const Q out = (Q::swapPairs (last) + branches) * Q::all (static_cast<Sample> (0.5));
        last = branches;
        return out;
    }
    void store (Q* memories, Q* previous) const
    {
        StageLanes<Sections, Q, Sample>::store (memories);
        *previous = last;
    }
};

// The fractional delay behind the last downsampling stage, in the even lanes.
template <typename Q>
struct ThiranStep
{
    ThiranLanes<Q>& lanes;
    Q alpha = lanes.alpha, lastInput = lanes.lastInput, lastOutput = lanes.lastOutput;
    Q step (Q in)
    {
        lastOutput = lastInput + alpha * (in - lastOutput);
        lastInput = in;
        return lastOutput;
    }
    void store() const
    {
        lanes.lastInput = lastInput;
        lanes.lastOutput = lastOutput;
    }
};

// Upsamples n samples of two channels: out[2i] is the direct branch's, out[2i + 1] the delayed
// branch's response to in[i].
template <int Sections, typename Q, typename Sample>
void halfBandUp (const Q* coefficients, Q* memories, const Sample* in0, const Sample* in1, Sample* out0, Sample* out1,
                 int n)
{
    StageLanes<Sections, Q, Sample> stage (coefficients, memories);
    for (std::size_t i = 0, count = static_cast<std::size_t> (n); i < count; ++i)
        stage.run (Q::spread (in0[i], in1[i])).storePairs (out0 + 2 * i, out1 + 2 * i);
    stage.store (memories);
}

// Downsamples to n samples of two channels from 2n, the Thiran delay following in the same loop
// with Fractional.
template <int Sections, bool Fractional, typename Q, typename Sample>
void halfBandDown (const Q* coefficients, Q* memories, Q* previous, ThiranLanes<Q>* thiran, const Sample* in0,
                   const Sample* in1, Sample* out0, Sample* out1, int n)
{
    HalvingLanes<Sections, Q, Sample> stage (coefficients, memories, previous);
    ThiranStep<Q> delay{ *thiran };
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
void halfBandUpTwice (const Q* coefficients, Q* memories, const Q* secondCoefficients, Q* secondMemories,
                      const Sample* in0, const Sample* in1, Sample* out0, Sample* out1, int n)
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
void halfBandDownTwice (const Q* coefficients, Q* memories, Q* previous, const Q* secondCoefficients, Q* secondMemories,
                        Q* secondPrevious, ThiranLanes<Q>* thiran, const Sample* in0, const Sample* in1, Sample* out0,
                        Sample* out1, int n)
{
    HalvingLanes<First, Q, Sample> first (coefficients, memories, previous);
    HalvingLanes<Second, Q, Sample> second (secondCoefficients, secondMemories, secondPrevious);
    ThiranStep<Q> delay{ *thiran };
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

// Entry points for every section count from 1 to maximumSections, chosen when a stage is built.
template <typename Q, typename Sample>
struct HalfBandKernels
{
    static constexpr int maximumSections = 16;
    using Up = void (*) (const Q*, Q*, const Sample*, const Sample*, Sample*, Sample*, int);
    using Down = void (*) (const Q*, Q*, Q*, ThiranLanes<Q>*, const Sample*, const Sample*, Sample*, Sample*, int);

    using UpTwice = void (*) (const Q*, Q*, const Q*, Q*, const Sample*, const Sample*, Sample*, Sample*, int);
    using DownTwice = void (*) (const Q*, Q*, Q*, const Q*, Q*, Q*, ThiranLanes<Q>*, const Sample*, const Sample*,
                                Sample*, Sample*, int);

    static Up up (int sections) { return table (std::make_index_sequence<maximumSections>()).up[sections - 1]; }

    // Two stages in one loop, for the section counts of JUCE's maximum-quality four-times
    // designs; nullptr for any other, which then runs stage by stage.
    static UpTwice upTwice (int first, int second)
    {
        return first == 7 && second == 5 ? &halfBandUpTwice<7, 5, Q, Sample> : nullptr;
    }
    static DownTwice downTwice (int first, int second, bool fractional)
    {
        if (first != 6 || second != 4)
            return nullptr;
        return fractional ? &halfBandDownTwice<6, 4, true, Q, Sample> : &halfBandDownTwice<6, 4, false, Q, Sample>;
    }
    static Down down (int sections, bool fractional)
    {
        const auto& kernels = table (std::make_index_sequence<maximumSections>());
        return fractional ? kernels.downFractional[sections - 1] : kernels.down[sections - 1];
    }

private:
    struct Table
    {
        Up up[maximumSections];
        Down down[maximumSections], downFractional[maximumSections];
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
