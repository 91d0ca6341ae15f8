/*
 * Shared helpers for the model tests: settings built from four plain values, a two-channel buffer
 * that also holds the channel-pointer array the model's process call takes, and bit-exact
 * comparison of doubles and of coefficient banks. sameBanks builds on same, walking both channels'
 * stages field by field. Two banks therefore count as equal only when every compared coefficient
 * has identical bits and the filters' highPassOutput flags agree.
 */
#pragma once

#include "dsp/model/AmplifierBModel.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace brint::quorin47::testing
{
// The four values are passed in this order and are not sanitised here, so tests can hand
// out-of-range or non-finite settings straight to the model.
inline DspSettings settingsWith (double operatingLevelDbfs, double driveDb, double dnaFraction, std::uint32_t seed)
{
    return { operatingLevelDbfs, driveDb, dnaFraction, seed };
}

// Two channels of sample buffers with a pointer array, as the audio path hands them over.
template <typename Sample>
struct StereoBuffer
{
    std::vector<Sample> left, right;
    Sample* pointers[2]{};

    explicit StereoBuffer (std::size_t length)
        : left (length)
        , right (length)
    {
        // The pointers follow the vectors' data, which fillSine writes in place without resizing.
        pointers[0] = left.data(), pointers[1] = right.data();
    }

    // The right channel runs 0.5 rad ahead of the left, so the two channels always differ. offset
    // shifts the start time: with offset 2048, a 2048-sample buffer continues exactly where the
    // previous one ended.
    void fillSine (double frequency, double amplitude, double rate, std::size_t offset = 0)
    {
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            const double t = static_cast<double> (i + offset) / rate;
            left[i] = static_cast<Sample> (amplitude * std::sin (2.0 * std::numbers::pi * frequency * t));
            right[i] = static_cast<Sample> (amplitude * std::sin (2.0 * std::numbers::pi * frequency * t + 0.5));
        }
    }
};

// Bit-for-bit equality: determinism means the very same numbers, not close ones.
inline bool same (double a, double b)
{
    // Comparing bit patterns rather than using == makes +0 and -0 differ and lets a NaN match an
    // identical NaN.
    return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b);
}

inline bool sameBanks (const CoefficientBank& a, const CoefficientBank& b)
{
    // Only two channels are compared, matching stage indexes 0 and 1.
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const auto& x = a.stages[ch];
        const auto& y = b.stages[ch];
        const bool equal = same (x.headroom, y.headroom) && same (x.asymmetry, y.asymmetry) &&
                           same (x.driveCoefficient, y.driveCoefficient) &&
                           same (x.inputLowPass.feedback, y.inputLowPass.feedback) &&
                           same (x.inputLowPass.gain, y.inputLowPass.gain) &&
                           same (x.outputDcBlock.feedback, y.outputDcBlock.feedback) &&
                           same (x.outputDcBlock.gain, y.outputDcBlock.gain) &&
                           x.inputLowPass.highPassOutput == y.inputLowPass.highPassOutput &&
                           x.outputDcBlock.highPassOutput == y.outputDcBlock.highPassOutput;
        if (! equal)
            return false;
    }
    return true;
}
} // namespace brint::quorin47::testing
