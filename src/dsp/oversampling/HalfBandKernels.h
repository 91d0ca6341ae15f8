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

// Upsamples n samples of two channels: out[2i] is the direct branch's, out[2i + 1] the delayed
// branch's response to in[i].
template <int Sections, typename Q, typename Sample>
void halfBandUp (const Q* coefficients, Q* memories, const Sample* in0, const Sample* in1, Sample* out0, Sample* out1,
                 int n)
{
    constexpr std::size_t direct = Sections - Sections / 2;
    constexpr int delayed = Sections / 2;
    constexpr auto order = std::make_index_sequence<direct>();
    Q a[direct], v[direct];
    for (std::size_t k = 0; k < direct; ++k)
    {
        a[k] = coefficients[k];
        v[k] = memories[k];
    }
    for (std::size_t i = 0, count = static_cast<std::size_t> (n); i < count; ++i)
    {
        const Q out = branchCascade<delayed> (a, v, Q::spread (in0[i], in1[i]), order);
        out.storePairs (out0 + 2 * i, out1 + 2 * i);
    }
    for (std::size_t k = 0; k < direct; ++k)
        memories[k] = snappedToZero<Q, Sample> (v[k]);
}

// Downsamples to n samples of two channels: the direct branch takes in[2i], the delayed branch
// in[2i + 1], and out[i] is half the sum of the direct branch's output and the delayed branch's
// output one step earlier (kept in the odd lanes of *previous). With Fractional the Thiran
// delay follows in the same loop.
template <int Sections, bool Fractional, typename Q, typename Sample>
void halfBandDown (const Q* coefficients, Q* memories, Q* previous, ThiranLanes<Q>* thiran, const Sample* in0,
                   const Sample* in1, Sample* out0, Sample* out1, int n)
{
    constexpr std::size_t direct = Sections - Sections / 2;
    constexpr int delayed = Sections / 2;
    constexpr auto order = std::make_index_sequence<direct>();
    Q a[direct], v[direct];
    for (std::size_t k = 0; k < direct; ++k)
    {
        a[k] = coefficients[k];
        v[k] = memories[k];
    }
    const Q half = Q::all (static_cast<Sample> (0.5));
    Q last = *previous;
    Q alpha = half, lastInput = half, lastOutput = half;
    if constexpr (Fractional)
    {
        alpha = thiran->alpha;
        lastInput = thiran->lastInput;
        lastOutput = thiran->lastOutput;
    }
    for (std::size_t i = 0, count = static_cast<std::size_t> (n); i < count; ++i)
    {
        const Q branches = branchCascade<delayed> (a, v, Q::loadPairs (in0 + 2 * i, in1 + 2 * i), order);
        Q out = (Q::swapPairs (last) + branches) * half;
        last = branches;
        if constexpr (Fractional)
        {
            const Q delayedOut = lastInput + alpha * (out - lastOutput);
            lastInput = out;
            lastOutput = delayedOut;
            out = delayedOut;
        }
        out.storeEvenLanes (out0 + i, out1 + i);
    }
    for (std::size_t k = 0; k < direct; ++k)
        memories[k] = snappedToZero<Q, Sample> (v[k]);
    *previous = last;
    if constexpr (Fractional)
    {
        thiran->lastInput = lastInput;
        thiran->lastOutput = lastOutput;
    }
}

// Entry points for every section count from 1 to maximumSections, chosen when a stage is built.
template <typename Q, typename Sample>
struct HalfBandKernels
{
    static constexpr int maximumSections = 16;
    using Up = void (*) (const Q*, Q*, const Sample*, const Sample*, Sample*, Sample*, int);
    using Down = void (*) (const Q*, Q*, Q*, ThiranLanes<Q>*, const Sample*, const Sample*, Sample*, Sample*, int);

    static Up up (int sections) { return table (std::make_index_sequence<maximumSections>()).up[sections - 1]; }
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
