/*
 * Checks with RealtimeProbe that the amplifier model neither allocates nor locks while processing.
 * It first confirms that the probe notices an allocation and a mutex lock made while it exists.
 * The model is prepared and the buffers are filled before the probe is created, so only
 * setParameters, process and reset inside the loop are counted.
 */
#include "ModelFixtures.h"
#include "support/RealtimeProbe.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace brint::quorin47;
using namespace brint::quorin47::testing;

TEST (RealtimeProbe, SeesAllocationsAndLocks)
{
    std::mutex mutex;
    RealtimeProbe probe;
    // Made after the probe exists so that it is counted; the checks use at least one, not exactly
    // one.
    auto p = std::make_unique<int> (3);
    {
        std::lock_guard lock (mutex);
    }
    EXPECT_GE (probe.allocations(), 1u);
    EXPECT_GE (probe.locks(), 1u);
}

TEST (AmplifierModelRealtime, NoAllocationOrLockWhileProcessing)
{
    AmplifierBModel model;
    model.prepare (192000.0, settingsWith (-18.0, 0.0, 0.35, 1));
    StereoBuffer<float> f (2048);
    StereoBuffer<double> d (2048);
    f.fillSine (440.0, 0.8, 192000.0);
    d.fillSine (440.0, 0.8, 192000.0);

    RealtimeProbe probe;
    for (int block = 0; block < 40; ++block)
    {
        // Automation every block: ramps restart, seed and DNA changes crossfade and rebuild banks.
        const auto settings = settingsWith (-20.0 + (block % 3) * 2.0, block * 0.4 - 8.0, (block % 7) / 7.0,
                                            static_cast<std::uint32_t> (block / 3 + 1));
        model.setParameters (settings);
        // Stereo and mono, float and double, and a call with no channel at all.
        const int channels = 2 - block % 3;
        if (block % 2 == 0)
            model.process (f.pointers, channels, 2048);
        else
            model.process (d.pointers, channels, 2048);
        // A reset in the middle of processing must not allocate or lock either.
        if (block == 20)
            model.reset();
    }
    EXPECT_EQ (probe.allocations(), 0u);
    EXPECT_EQ (probe.locks(), 0u);
}
