/*
 * A first-order low-pass whose DC gain is exactly 1, because gain * 2 equals 1 - feedback. The
 * high-pass output is the input minus that low-pass, so the two outputs always add up to the
 * input.
 */
#pragma once

#include <numbers>

namespace brint::quorin47
{
// Bilinear one-pole low-pass (corner not pre-warped); optionally its complementary high-pass.
struct OnePoleFilter
{
    bool highPassOutput = false;
    double feedback = 0.0;
    double gain = 0.0;
    double lastOutput = 0.0;
    double lastInput = 0.0;

    void setCorner (double cornerHz, double sampleRate)
    {
        // For example, a 1000 Hz corner at 48000 Hz gives w ≈ 0.06545, feedback ≈ 0.8772 and gain
        // ≈ 0.0614.
        const double w = std::numbers::pi * cornerHz / sampleRate;
        feedback = (1.0 - w) / (1.0 + w);
        gain = w / (1.0 + w);
    }

    double step (double x)
    {
        const double low = gain * (x + lastInput) + feedback * lastOutput;
        lastInput = x;
        lastOutput = low;
        return highPassOutput ? x - low : low;
    }

    // Only the two memories are copied; the coefficients and the output choice stay as they are.
    void copyMemoryFrom (const OnePoleFilter& other)
    {
        lastInput = other.lastInput;
        lastOutput = other.lastOutput;
    }
};
} // namespace brint::quorin47
