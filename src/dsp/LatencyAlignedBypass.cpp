#include "dsp/LatencyAlignedBypass.h"

#include <algorithm>
#include <cmath>

namespace brint::quorin47
{
void LatencyAlignedBypass::prepare (double sampleRate, int latencySamples, int maximumChannels, int maximumBlock)
{
    latency = std::max (0, latencySamples);
    channelCount = std::max (1, maximumChannels);
    blockCapacity = std::max (1, maximumBlock);
    delayLine.assign (static_cast<std::size_t> (channelCount * latency), 0.0);
    dry.assign (static_cast<std::size_t> (channelCount * blockCapacity), 0.0);
    const double length = std::round (std::max (0.0, sampleRate) * crossfadeSeconds);
    fadeLength = length < 1.0 ? 1u : static_cast<std::uint32_t> (std::min (length, 1.0e6));
    fadePosition = fadeLength;
    reset();
}

void LatencyAlignedBypass::reset()
{
    std::fill (delayLine.begin(), delayLine.end(), 0.0);
    writeIndex = 0;
    settled = false;
}

double LatencyAlignedBypass::delayed (int channel, double input)
{
    if (latency == 0)
        return input;
    double& cell = delayLine[static_cast<std::size_t> (channel * latency + writeIndex)];
    const double output = cell;
    cell = input;
    return output;
}

template <typename Sample>
void LatencyAlignedBypass::takeDry (const Sample* const* channels, int numChannels, int numSamples)
{
    const int count = std::min (numChannels, channelCount);
    const int length = std::min (numSamples, blockCapacity);
    const int start = writeIndex;
    for (int ch = 0; ch < count; ++ch)
    {
        writeIndex = start;
        double* out = dry.data() + ch * blockCapacity;
        for (int i = 0; i < length; ++i)
        {
            const Sample x = channels[ch][i];
            const int kind = std::fpclassify (x);
            out[i] = delayed (ch, kind == FP_NORMAL || kind == FP_ZERO ? static_cast<double> (x) : 0.0);
            if (latency != 0 && ++writeIndex == latency)
                writeIndex = 0;
        }
    }
    if (count == 0 && latency != 0)
        writeIndex = (start + length) % latency;
}

template <typename Sample>
void LatencyAlignedBypass::blend (Sample* const* channels, int numChannels, int numSamples, bool bypassed)
{
    const std::uint32_t target = bypassed ? 0u : fadeLength;
    if (! settled)
    {
        fadePosition = target;
        settled = true;
    }
    if (fadePosition == fadeLength && ! bypassed)
        return;

    const int count = std::min (numChannels, channelCount);
    const int length = std::min (numSamples, blockCapacity);
    const std::uint32_t startPosition = fadePosition;
    for (int ch = 0; ch < count; ++ch)
    {
        fadePosition = startPosition;
        const double* in = dry.data() + ch * blockCapacity;
        Sample* out = channels[ch];
        for (int i = 0; i < length; ++i)
        {
            if (fadePosition == target)
            {
                if (bypassed)
                    out[i] = static_cast<Sample> (in[i]);
                continue;
            }
            fadePosition = bypassed ? fadePosition - 1 : fadePosition + 1;
            const double share = static_cast<double> (fadePosition) / static_cast<double> (fadeLength);
            out[i] = static_cast<Sample> (in[i] + share * (static_cast<double> (out[i]) - in[i]));
        }
    }
    if (count == 0)
        for (int i = 0; i < length && fadePosition != target; ++i)
            fadePosition = bypassed ? fadePosition - 1 : fadePosition + 1;
}

template void LatencyAlignedBypass::takeDry (const float* const*, int, int);
template void LatencyAlignedBypass::takeDry (const double* const*, int, int);
template void LatencyAlignedBypass::blend (float* const*, int, int, bool);
template void LatencyAlignedBypass::blend (double* const*, int, int, bool);
} // namespace brint::quorin47
