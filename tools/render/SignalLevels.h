/*
 * Measures a buffer's absolute peak and RMS in one pass over all channels, converting each sample
 * to double first so float and double buffers are summed alike; toDecibels turns either figure
 * into dB for printing.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace brint::quorin47::render
{
// Absolute peak and RMS over every channel and sample of a buffer.
struct SignalLevels
{
    double peak = 0.0;
    double rms = 0.0;

    template <typename Sample>
    static SignalLevels of (const juce::AudioBuffer<Sample>& buffer)
    {
        SignalLevels levels;
        double sumOfSquares = 0.0;
        const auto count = static_cast<double> (buffer.getNumChannels()) * buffer.getNumSamples();
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto value = static_cast<double> (samples[i]);
                levels.peak = std::max (levels.peak, std::abs (value));
                sumOfSquares += value * value;
            }
        }
        // A buffer with no channels or no samples gives rms 0 instead of dividing by zero.
        levels.rms = count > 0.0 ? std::sqrt (sumOfSquares / count) : 0.0;
        return levels;
    }

    // Zero gain maps to a -200 dB floor, so silence prints a number rather than minus infinity.
    static double toDecibels (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -200.0; }
};
} // namespace brint::quorin47::render
