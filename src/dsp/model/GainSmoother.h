#pragma once

#include <cmath>
#include <cstdint>

namespace brint::quorin47
{
// Linear 20 ms ramp towards a target gain.
struct GainSmoother
{
    static constexpr double rampSeconds = 0.02;

    double rate = 48000.0;
    double current = 1.0;
    double target = 1.0;
    double step = 0.0;
    std::uint64_t remaining = 0;

    static std::uint64_t lengthInSamples (double sampleRate, double seconds)
    {
        const double length = std::round (sampleRate * seconds); // halves away from zero
        return length < 1.0 ? 1u : static_cast<std::uint64_t> (length);
    }

    void snapTo (double value)
    {
        current = target = value;
        step = 0.0;
        remaining = 0;
    }

    // An unchanged target leaves a running ramp alone; a new one starts a fresh ramp from here.
    void setTarget (double value)
    {
        if (! (value < target || value > target))
            return;
        target = value;
        remaining = lengthInSamples (rate, rampSeconds);
        step = (target - current) / static_cast<double> (remaining);
    }

    double next()
    {
        if (remaining != 0)
        {
            current += step;
            if (--remaining == 0)
                current = target;
        }
        return current;
    }
};
} // namespace brint::quorin47
