/*
 * Two doubles stepped lane by lane in plain C++, giving per lane the same results as Sse2Lanes.
 * Comparisons return masks built by mask(): doubles whose 64 bits are all ones or all zeros. The
 * bitwise operations read each lane as a 64-bit integer, so select, absolute and withSignOf mask
 * bits just as the SSE2 instructions do. The exponential calls the scalar growthAndDecay for each
 * lane.
 */
#pragma once

// Two double lanes in plain C++, for processors without SSE2: the interface of Sse2Lanes, lane by
// lane the same results. A mask lane has every bit set or none.
#include "dsp/lanes/ScalarExponential.h"

#include <bit>
#include <cstdint>

namespace brint::quorin47
{
struct PortableLanes
{
    // bits() gives 1 for the first lane and 2 for the second, so 3 means every lane is set;
    // DoubledLanes shifts it by bit_width (3) = 2 to get 15.
    static constexpr int everyLane = 3;
    double first = 0.0, second = 0.0;

    static PortableLanes all (double x) { return { x, x }; }
    static PortableLanes zero() { return { 0.0, 0.0 }; }
    static PortableLanes allBits() { return { mask (true), mask (true) }; }
    static PortableLanes pair (double left, double right) { return { left, right }; }
    double left() const { return first; }
    double right() const { return second; }
    void storeFloats (float* leftOut, float* rightOut) const
    {
        *leftOut = static_cast<float> (first);
        *rightOut = static_cast<float> (second);
    }

    friend PortableLanes operator+ (PortableLanes a, PortableLanes b)
    {
        return { a.first + b.first, a.second + b.second };
    }
    friend PortableLanes operator- (PortableLanes a, PortableLanes b)
    {
        return { a.first - b.first, a.second - b.second };
    }
    friend PortableLanes operator* (PortableLanes a, PortableLanes b)
    {
        return { a.first * b.first, a.second * b.second };
    }
    friend PortableLanes operator/ (PortableLanes a, PortableLanes b)
    {
        return { a.first / b.first, a.second / b.second };
    }

    static PortableLanes less (PortableLanes a, PortableLanes b)
    {
        return { mask (a.first < b.first), mask (a.second < b.second) };
    }
    static PortableLanes lessEqual (PortableLanes a, PortableLanes b)
    {
        return { mask (a.first <= b.first), mask (a.second <= b.second) };
    }
    static PortableLanes greater (PortableLanes a, PortableLanes b)
    {
        return { mask (a.first > b.first), mask (a.second > b.second) };
    }
    static PortableLanes equal (PortableLanes a, PortableLanes b)
    {
        // Set only when neither side is less nor greater; a NaN in either operand fails both tests
        // and clears the lane, as cmpeq_pd does.
        return { mask (a.first <= b.first && a.first >= b.first), mask (a.second <= b.second && a.second >= b.second) };
    }
    static PortableLanes both (PortableLanes a, PortableLanes b)
    {
        return bitwise (a, b, [] (auto x, auto y) { return x & y; });
    }
    static PortableLanes either (PortableLanes a, PortableLanes b)
    {
        return bitwise (a, b, [] (auto x, auto y) { return x | y; });
    }
    static PortableLanes andNot (PortableLanes m, PortableLanes b)
    {
        return bitwise (m, b, [] (auto x, auto y) { return ~x & y; });
    }
    static PortableLanes select (PortableLanes m, PortableLanes whenSet, PortableLanes otherwise)
    {
        // Needs a mask whose lanes are all ones or all zeros; any other bit pattern would mix bits
        // of whenSet and otherwise inside one lane.
        return either (both (m, whenSet), andNot (m, otherwise));
    }
    // As SSE2's minpd: the second operand unless the first is less.
    static PortableLanes minimum (PortableLanes a, PortableLanes b)
    {
        // A NaN in either operand fails the test, so b is returned: minimum (NaN, 1) is 1 but
        // minimum (1, NaN) is NaN, and minimum (-0.0, 0.0) is 0.0.
        return { a.first < b.first ? a.first : b.first, a.second < b.second ? a.second : b.second };
    }
    // -0.0 has only the sign bit set, so andNot clears that bit alone: -2.5 becomes 2.5 and a NaN
    // keeps its payload.
    static PortableLanes absolute (PortableLanes a) { return andNot (all (-0.0), a); }
    static PortableLanes withSignOf (PortableLanes magnitude, PortableLanes sign)
    {
        // Every bit but the sign comes from magnitude and the sign bit from sign: withSignOf (3,
        // -0.0) is -3.
        return either (andNot (all (-0.0), magnitude), both (all (-0.0), sign));
    }
    static int bits (PortableLanes m)
    {
        // A mask lane is all ones or all zeros, so a nonzero test gives the same bits as
        // movemask_pd's sign-bit test.
        return (std::bit_cast<std::uint64_t> (m.first) != 0 ? 1 : 0) |
               (std::bit_cast<std::uint64_t> (m.second) != 0 ? 2 : 0);
    }

    static void growthAndDecay (PortableLanes x, PortableLanes& grown, PortableLanes& shrunk)
    {
        // Qualified because the member of the same name hides the namespace function during lookup
        // inside the class.
        brint::quorin47::growthAndDecay (x.first, grown.first, shrunk.first);
        brint::quorin47::growthAndDecay (x.second, grown.second, shrunk.second);
    }

private:
    // All 64 bits set is the pattern the SSE2 comparisons produce; as a double it is a NaN, so it
    // is only ever tested or combined bitwise.
    static double mask (bool set) { return std::bit_cast<double> (set ? ~std::uint64_t{ 0 } : std::uint64_t{ 0 }); }

    template <typename Operation>
    static PortableLanes bitwise (PortableLanes a, PortableLanes b, Operation operation)
    {
        const auto lane = [&operation] (double x, double y)
        {
            // The cast gives bit_cast a 64-bit source, which it needs to produce a double of the
            // same size.
            return std::bit_cast<double> (static_cast<std::uint64_t> (
                operation (std::bit_cast<std::uint64_t> (x), std::bit_cast<std::uint64_t> (y))));
        };
        return { lane (a.first, b.first), lane (a.second, b.second) };
    }
};
} // namespace brint::quorin47
