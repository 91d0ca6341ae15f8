/*
 * Keeps a per-channel delay line of latency samples for the dry input and mixes it into the
 * processed output. takeDry() passes the block's input through the delay line into a dry buffer
 * sized in prepare(). blend() then moves fadePosition one step per sample, towards 0 when bypassed
 * and towards fadeLength when not, and mixes dry and processed by fadePosition / fadeLength. Both
 * calls must get the same bypass state, and each handles at most channelCount channels and
 * blockCapacity samples.
 */
#include "dsp/LatencyAlignedBypass.h"

#include <algorithm>
#include <cmath>

namespace brint::quorin47
{
void LatencyAlignedBypass::prepare (double sampleRate, int latencySamples, int maximumChannels, int maximumBlock)
{
    // Negative latency means none; the channel count and block capacity are at least 1.
    latency = std::max (0, latencySamples);
    channelCount = std::max (1, maximumChannels);
    blockCapacity = std::max (1, maximumBlock);
    delayLine.assign (static_cast<std::size_t> (channelCount * latency), 0.0);
    dry.assign (static_cast<std::size_t> (channelCount * blockCapacity), 0.0);
    const double length = std::round (std::max (0.0, sampleRate) * crossfadeSeconds);
    // At least one sample, so the share never divides by zero, and at most a million; 48 kHz gives
    // 240 samples.
    fadeLength = length < 1.0 ? 1u : static_cast<std::uint32_t> (std::min (length, 1.0e6));
    // Starts fully processed.
    fadePosition = fadeLength;
    reset();
}

void LatencyAlignedBypass::reset()
{
    std::fill (delayLine.begin(), delayLine.end(), 0.0);
    writeIndex = 0;
    settled = false;
}

// Reads the cell written latency samples ago before overwriting it, so the output is the input
// delayed by latency. The caller advances writeIndex.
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
double LatencyAlignedBypass::dryValue (Sample x)
{
    // Subnormal, infinite and NaN samples give 0; normal values and zeros pass through unchanged.
    const int kind = std::fpclassify (x);
    return kind == FP_NORMAL || kind == FP_ZERO ? static_cast<double> (x) : 0.0;
}

template <typename Sample>
void LatencyAlignedBypass::takeDry (const Sample* const* channels, int numChannels, int numSamples, bool bypassed)
{
    const int count = std::min (numChannels, channelCount);
    const int length = std::min (numSamples, blockCapacity);
    const int start = writeIndex;
    // The blend will not read the dry block: the delay line only needs the last samples.
    const bool staysProcessed = ! bypassed && (! settled || fadePosition == fadeLength);
    // Only the last latency samples matter to the delay line: with latency 64 and 512 samples, the
    // first 448 are skipped and writeIndex jumps ahead by as much.
    const int skipped = staysProcessed ? std::max (0, length - latency) : 0;
    for (int ch = 0; ch < count; ++ch)
    {
        // Every channel starts from the same index, so all channels end at (start + length) %
        // latency.
        writeIndex = latency == 0 ? 0 : (start + skipped) % latency;
        double* out = dry.data() + ch * blockCapacity;
        for (int i = skipped; i < length; ++i)
        {
            out[i] = delayed (ch, dryValue (channels[ch][i]));
            if (latency != 0 && ++writeIndex == latency)
                writeIndex = 0;
        }
    }
    // With no channels the index still moves by the block length, which keeps later blocks in
    // step.
    if (count == 0 && latency != 0)
        writeIndex = (start + length) % latency;
}

template <typename Sample>
void LatencyAlignedBypass::blend (Sample* const* channels, int numChannels, int numSamples, bool bypassed)
{
    const std::uint32_t target = bypassed ? 0u : fadeLength;
    // The first blend after prepare() or reset() jumps to the target with no fade.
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
        // Each channel replays the fade from the same start position, so all channels get the same
        // ramp; the position ends where the last channel left it.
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
            // The position steps before the mix: bypassing from 240 of 240 gives the first sample
            // a processed share of 239/240.
            fadePosition = bypassed ? fadePosition - 1 : fadePosition + 1;
            const double share = static_cast<double> (fadePosition) / static_cast<double> (fadeLength);
            out[i] = static_cast<Sample> (in[i] + share * (static_cast<double> (out[i]) - in[i]));
        }
    }
    // With no channels the fade still moves by the block length.
    if (count == 0)
        for (int i = 0; i < length && fadePosition != target; ++i)
            fadePosition = bypassed ? fadePosition - 1 : fadePosition + 1;
}

// The templates are defined in this file, so their float and double forms are instantiated
// explicitly.
template void LatencyAlignedBypass::takeDry (const float* const*, int, int, bool);
template void LatencyAlignedBypass::takeDry (const double* const*, int, int, bool);
template void LatencyAlignedBypass::blend (float* const*, int, int, bool);
template void LatencyAlignedBypass::blend (double* const*, int, int, bool);
} // namespace brint::quorin47
