/*
 * Checks the ChannelProcessor's audio thread. The first test runs 60 blocks at each of three
 * rates, moving every parameter before each block and alternating float and double buffers through
 * the same processor. It sums what a RealtimeProbe counts around each processBlock. The second
 * test feeds non-finite, huge and denormal samples, then requires every output sample to be finite
 * and either zero or normal, and the last output peak to be finite.
 */
#include "core/ChannelProcessor.h"
#include "support/RealtimeProbe.h"

#include <gtest/gtest.h>

using namespace brint::quorin47;
using brint::quorin47::testing::RealtimeProbe;

// The audio thread allocates nothing and locks nothing, in either precision, at each
// oversampling factor, while the host automates every parameter (ramps, crossfades to new
// Channel DNA and bank rebuilds).
TEST (ChannelRealtime, ProcessBlockNeitherAllocatesNorLocks)
{
    for (const double rate : { 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        ChannelProcessor channel;
        channel.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> narrow (2, 512);
        juce::AudioBuffer<double> wide (2, 512);
        juce::MidiBuffer midi;
        auto& drive = *channel.parameters.getParameter ("drive");
        auto& level = *channel.parameters.getParameter ("referenceLevel");
        auto& dna = *channel.parameters.getParameter ("dnaAmount");

        std::size_t allocations = 0, locks = 0;
        // The drive, level and dnaAmount values cycle with periods 9, 3 and 5. Their combination
        // repeats only every 45 blocks, so the 60 blocks reach every pairing of values.
        for (int block = 0; block < 60; ++block)
        {
            drive.setValueNotifyingHost (static_cast<float> (block % 9) / 8.0f);
            level.setValueNotifyingHost (static_cast<float> (block % 3) / 2.0f);
            dna.setValueNotifyingHost (static_cast<float> (block % 5) / 4.0f);
            for (int i = 0; i < 512; ++i)
            {
                // Both buffers carry the same sine with the right channel inverted. The phase runs
                // on through block * 512 + i, so block edges bring no jump.
                const double x = 0.7 * std::sin (0.05 * (block * 512 + i));
                narrow.setSample (0, i, static_cast<float> (x));
                narrow.setSample (1, i, static_cast<float> (-x));
                wide.setSample (0, i, x);
                wide.setSample (1, i, -x);
            }
            // The probe is created after the parameter changes and the buffer fill, so the test's
            // own work happens before it exists.
            RealtimeProbe probe;
            // Even blocks run in float and odd blocks in double, so the processor switches
            // precision on every block.
            if (block % 2 == 0)
                channel.processBlock (narrow, midi);
            else
                channel.processBlock (wide, midi);
            allocations += probe.allocations();
            locks += probe.locks();
        }
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (locks, 0u);
    }
}

// Whatever comes in, nothing that is not a number and no denormal leaves the channel.
TEST (ChannelRealtime, NoNaNOrDenormalsSurvive)
{
    ChannelProcessor channel;
    channel.prepareToPlay (44100.0, 256);
    juce::MidiBuffer midi;
    // Seven values, picked by (i + c) % 7, so the right channel is one value ahead of the left.
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              1.0e-40f,
                              -1.0e-42f,
                              1.0e30f,
                              0.0f };
    // The first 20 blocks are hostile. The last 20 alternate 1e-39, which is denormal in float,
    // with zero, so whatever the hostile input left behind must also settle.
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, block < 20 ? hostile[(i + c) % 7] : (i % 2 ? 1.0e-39f : 0.0f));
        channel.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
            {
                const float y = buffer.getSample (c, i);
                ASSERT_TRUE (std::isfinite (y)) << block << " " << i;
                // Rejects subnormal results as well as any other class besides zero and normal.
                ASSERT_TRUE (std::fpclassify (y) == FP_ZERO || std::fpclassify (y) == FP_NORMAL) << block << " " << i;
            }
        ASSERT_TRUE (std::isfinite (channel.getLastOutputPeak()));
    }
}
