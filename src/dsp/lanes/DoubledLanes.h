#pragma once

// Two registers of a lane type stepped as one type of twice the lanes (and doubled again, four).
// The solver's branches then decide for all at once, and the processor has independent chains of
// work to overlap: a solve is one long chain of dependent steps, so this gains more than the
// lanes that wait for their neighbours lose.
#include <bit>

namespace brint::quorin47
{
template <typename L>
struct DoubledLanes
{
    static constexpr int laneBits = std::bit_width (static_cast<unsigned> (L::everyLane));
    static constexpr int everyLane = (L::everyLane << laneBits) | L::everyLane;
    L low, high;

    static DoubledLanes all (double x) { return { L::all (x), L::all (x) }; }
    static DoubledLanes zero() { return { L::zero(), L::zero() }; }
    static DoubledLanes allBits() { return { L::allBits(), L::allBits() }; }

    friend DoubledLanes operator+ (DoubledLanes a, DoubledLanes b) { return { a.low + b.low, a.high + b.high }; }
    friend DoubledLanes operator- (DoubledLanes a, DoubledLanes b) { return { a.low - b.low, a.high - b.high }; }
    friend DoubledLanes operator* (DoubledLanes a, DoubledLanes b) { return { a.low * b.low, a.high * b.high }; }
    friend DoubledLanes operator/ (DoubledLanes a, DoubledLanes b) { return { a.low / b.low, a.high / b.high }; }

    static DoubledLanes less (DoubledLanes a, DoubledLanes b) { return halves<L::less> (a, b); }
    static DoubledLanes lessEqual (DoubledLanes a, DoubledLanes b) { return halves<L::lessEqual> (a, b); }
    static DoubledLanes greater (DoubledLanes a, DoubledLanes b) { return halves<L::greater> (a, b); }
    static DoubledLanes equal (DoubledLanes a, DoubledLanes b) { return halves<L::equal> (a, b); }
    static DoubledLanes both (DoubledLanes a, DoubledLanes b) { return halves<L::both> (a, b); }
    static DoubledLanes either (DoubledLanes a, DoubledLanes b) { return halves<L::either> (a, b); }
    static DoubledLanes andNot (DoubledLanes mask, DoubledLanes b) { return halves<L::andNot> (mask, b); }
    static DoubledLanes minimum (DoubledLanes a, DoubledLanes b) { return halves<L::minimum> (a, b); }
    static DoubledLanes withSignOf (DoubledLanes magnitude, DoubledLanes sign)
    {
        return halves<L::withSignOf> (magnitude, sign);
    }
    static DoubledLanes select (DoubledLanes mask, DoubledLanes whenSet, DoubledLanes otherwise)
    {
        return { L::select (mask.low, whenSet.low, otherwise.low),
                 L::select (mask.high, whenSet.high, otherwise.high) };
    }
    static DoubledLanes absolute (DoubledLanes a) { return { L::absolute (a.low), L::absolute (a.high) }; }
    static int bits (DoubledLanes mask) { return L::bits (mask.low) | (L::bits (mask.high) << laneBits); }

    static void growthAndDecay (DoubledLanes x, DoubledLanes& grown, DoubledLanes& shrunk)
    {
        L::growthAndDecay (x.low, grown.low, shrunk.low);
        L::growthAndDecay (x.high, grown.high, shrunk.high);
    }

private:
    template <L (*operation) (L, L)>
    static DoubledLanes halves (DoubledLanes a, DoubledLanes b)
    {
        return { operation (a.low, b.low), operation (a.high, b.high) };
    }
};
} // namespace brint::quorin47
