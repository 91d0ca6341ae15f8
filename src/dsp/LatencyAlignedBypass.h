#pragma once

#include "dsp/Nonblocking.h"

#include <cstdint>
#include <vector>

namespace brint::quorin47
{
// The bypassed path of a channel whose processed path is late by a fixed number of samples: the
// dry input, delayed by that latency so the host's compensation keeps it in time, and a linear
// 5 ms crossfade between processed and dry whenever bypass is switched.
//
// Per piece of audio: takeDry before the processed path overwrites the samples in place, then
// blend. Memory is sized in prepare; the audio-thread calls never allocate, lock or throw.
class LatencyAlignedBypass
{
public:
    static constexpr double crossfadeSeconds = 0.005;

    void prepare (double sampleRate, int latencySamples, int maximumChannels, int maximumBlock);
    // Clears the delay line; the next blend starts settled at its own state (no fade).
    void reset();

    // Stores the delayed dry signal of these samples, for a blend with the same bypass state. A
    // sample that is not a finite number, or is denormal, enters the delay line as 0: the
    // bypassed path gives the host nothing worse than the processed path would. While fully
    // processed and staying so, only the delay line is kept up to date.
    template <typename Sample>
    void takeDry (const Sample* const* channels, int numChannels, int numSamples, bool bypassed) QUORIN47_NONBLOCKING;

    // Replaces the processed samples by the mix that the bypass state asks for. Fully bypassed
    // the result is the delayed dry signal bit for bit; fully processed nothing is touched.
    template <typename Sample>
    void blend (Sample* const* channels, int numChannels, int numSamples, bool bypassed) QUORIN47_NONBLOCKING;

    int getLatency() const { return latency; }
    std::uint32_t getCrossfadeLength() const { return fadeLength; }
    // Share of the processed signal in the mix: 1 processed, 0 bypassed.
    double processedShare() const { return static_cast<double> (fadePosition) / static_cast<double> (fadeLength); }

private:
    double delayed (int channel, double input);
    template <typename Sample>
    static double dryValue (Sample x);

    std::vector<double> delayLine; // channels x latency
    std::vector<double> dry;       // channels x maximumBlock
    int latency = 0;
    int channelCount = 0;
    int blockCapacity = 0;
    int writeIndex = 0;
    std::uint32_t fadeLength = 1;
    std::uint32_t fadePosition = 1; // fadeLength: processed, 0: bypassed
    bool settled = false;           // false until the first blend after prepare or reset
};
} // namespace brint::quorin47
