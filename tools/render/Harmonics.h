#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>

namespace brint::quorin47::render
{
// Amplitudes of a tone's first harmonics over a stretch of whole periods (single-bin DFTs).
struct Harmonics
{
    static constexpr int count = 10;
    std::array<double, count> amplitude{}; // index 0: the fundamental

    static Harmonics measure (const float* samples, int length, double frequency, double sampleRate)
    {
        Harmonics result;
        for (int h = 1; h <= count; ++h)
        {
            const double step = 2.0 * juce::MathConstants<double>::pi * frequency * h / sampleRate;
            double re = 0.0, im = 0.0;
            for (int i = 0; i < length; ++i)
            {
                re += samples[i] * std::cos (step * i);
                im -= samples[i] * std::sin (step * i);
            }
            result.amplitude[static_cast<size_t> (h - 1)] = 2.0 * std::sqrt (re * re + im * im) / length;
        }
        return result;
    }

    // Level of harmonic h (from 2) below the fundamental, in dB.
    double relativeDb (int h) const
    {
        const double ratio = amplitude[static_cast<size_t> (h - 1)] / std::max (amplitude[0], 1.0e-30);
        return 20.0 * std::log10 (std::max (ratio, 1.0e-15));
    }

    // Total harmonic distortion over harmonics 2 to 10, in percent.
    double thdPercent() const
    {
        double sum = 0.0;
        for (size_t h = 1; h < amplitude.size(); ++h)
            sum += amplitude[h] * amplitude[h];
        return 100.0 * std::sqrt (sum) / std::max (amplitude[0], 1.0e-30);
    }
};
} // namespace brint::quorin47::render
