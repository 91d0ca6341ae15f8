// The bypass's delay line and crossfade on their own, without JUCE (so the sanitizer builds and the
// Windows build run them too), against a plain model written out per sample: bypassed, the input
// delayed by the latency bit for bit; switching, a linear fade over 5 ms each way; anything that
// is not a finite normal number enters the delay line as 0.
#include "dsp/LatencyAlignedBypass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace brint::quorin47;

namespace
{
struct Step
{
    int length;
    bool bypassed;
};

// What the channel hears: processed samples (a constant stands in for the model) mixed with the
// dry input delayed by the latency, as the plain per-sample model says.
template <typename Sample>
class Scenario
{
public:
    Scenario (double rate, int latencySamples, int channelCount)
        : latency (latencySamples)
        , channels (channelCount)
    {
        bypass.prepare (rate, latency, channels, 512);
        fadeLength = bypass.getCrossfadeLength();
    }

    Sample input (int channel, long n) const
    {
        if (n % 97 == 13)
            return std::numeric_limits<Sample>::quiet_NaN();
        if (n % 89 == 5)
            return std::numeric_limits<Sample>::infinity();
        if (n % 83 == 7)
            return std::numeric_limits<Sample>::denorm_min();
        return static_cast<Sample> (0.6 * std::sin (0.013 * static_cast<double> (n) + channel) - 0.1 * channel);
    }

    static constexpr Sample processed = Sample (0.75);

    // Runs the steps through the bypass and through the model; counts the samples that differ.
    size_t run (const std::vector<Step>& steps)
    {
        size_t differing = 0;
        for (const auto& step : steps)
        {
            std::vector<std::vector<Sample>> buffers (static_cast<size_t> (channels),
                                                      std::vector<Sample> (static_cast<size_t> (step.length)));
            std::vector<Sample*> pointers;
            for (int ch = 0; ch < channels; ++ch)
            {
                for (int i = 0; i < step.length; ++i)
                    buffers[static_cast<size_t> (ch)][static_cast<size_t> (i)] = input (ch, position + i);
                pointers.push_back (buffers[static_cast<size_t> (ch)].data());
            }
            bypass.takeDry (pointers.data(), channels, step.length, step.bypassed);
            for (auto& buffer : buffers)
                std::fill (buffer.begin(), buffer.end(), processed);
            bypass.blend (pointers.data(), channels, step.length, step.bypassed);

            if (! started) // the first blend starts settled at its own state
            {
                share = step.bypassed ? 0u : fadeLength;
                started = true;
            }
            const auto startShare = share;
            for (int ch = 0; ch < channels; ++ch)
            {
                share = startShare;
                for (int i = 0; i < step.length; ++i)
                {
                    const Sample expected = model (ch, position + i, step.bypassed);
                    const Sample got = buffers[static_cast<size_t> (ch)][static_cast<size_t> (i)];
                    differing += std::memcmp (&got, &expected, sizeof (Sample)) != 0 ? 1u : 0u;
                }
            }
            position += step.length;
        }
        return differing;
    }

    LatencyAlignedBypass bypass;

private:
    double dryAt (int channel, long n) const
    {
        if (n < 0)
            return 0.0;
        const Sample x = input (channel, n);
        const int kind = std::fpclassify (x);
        return kind == FP_NORMAL || kind == FP_ZERO ? static_cast<double> (x) : 0.0;
    }

    Sample model (int channel, long n, bool bypassed)
    {
        const double dry = dryAt (channel, n - latency);
        const std::uint32_t target = bypassed ? 0u : fadeLength;
        if (share == target)
            return bypassed ? static_cast<Sample> (dry) : processed;
        share = bypassed ? share - 1 : share + 1;
        const double s = static_cast<double> (share) / static_cast<double> (fadeLength);
        return static_cast<Sample> (dry + s * (static_cast<double> (processed) - dry));
    }

    int latency, channels;
    std::uint32_t fadeLength = 1, share = 0;
    long position = 0;
    bool started = false;
};

// Long processed stretches (where only the delay line's tail is kept), switches mid-block and
// between blocks, a switch back before a fade ends, empty and one-sample blocks.
const std::vector<Step> switching{ { 300, false }, { 512, false }, { 5, false },  { 100, true },  { 1, true },
                                   { 333, true },  { 0, true },    { 64, false }, { 90, true },   { 40, false },
                                   { 512, false }, { 480, true },  { 7, false },  { 512, false }, { 256, true } };

template <typename Sample>
void checkAgainstTheModel()
{
    for (const int latency : { 0, 1, 6, 37 })
        for (const int channels : { 1, 2 })
        {
            SCOPED_TRACE (::testing::Message() << "latency " << latency << ", " << channels << " channel(s)");
            Scenario<Sample> scenario (48000.0, latency, channels);
            EXPECT_EQ (scenario.bypass.getCrossfadeLength(), 240u);
            EXPECT_EQ (scenario.bypass.getLatency(), latency);
            EXPECT_EQ (scenario.run (switching), 0u);
            EXPECT_EQ (scenario.bypass.processedShare(), 0.0);
        }
}
} // namespace

TEST (LatencyAlignedBypass, FloatFollowsThePlainModel)
{
    checkAgainstTheModel<float>();
}

TEST (LatencyAlignedBypass, DoubleFollowsThePlainModel)
{
    checkAgainstTheModel<double>();
}

// Starting bypassed there is no fade in; a reset clears the delay line, so nothing of the audio
// before it comes out after it.
TEST (LatencyAlignedBypass, StartsSettledAndResetClearsTheDelayLine)
{
    LatencyAlignedBypass bypass;
    bypass.prepare (44100.0, 8, 1, 64);
    std::vector<float> block (64, 0.5f);
    float* channel[] = { block.data() };
    bypass.takeDry (channel, 1, 64, true);
    bypass.blend (channel, 1, 64, true);
    EXPECT_EQ (block[7], 0.0f); // the delay line's own silence
    EXPECT_EQ (block[8], 0.5f);

    bypass.reset();
    std::fill (block.begin(), block.end(), 0.25f);
    bypass.takeDry (channel, 1, 64, true);
    bypass.blend (channel, 1, 64, true);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (block[static_cast<size_t> (i)], 0.0f) << i;
    EXPECT_EQ (block[8], 0.25f);
}
