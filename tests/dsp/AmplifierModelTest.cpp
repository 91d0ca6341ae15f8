/*
 * Checks AmplifierBModel through its public calls. prepare sets the rate and settings.
 * setParameters either stores settings before prepare, or starts a drive/level ramp and a
 * coefficient-bank crossfade. process advances both sample by sample over float or double channel
 * pointers. Most tests run two models side by side (clean and dirty input, stereo and mono, whole
 * and cut blocks, float and double) and demand identical bits, so any change in the order of
 * processing shows up here. As the uses show, settingsWith takes operating level in dB, drive in
 * dB, DNA fraction and seed.
 */
#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brint::quorin47;
using namespace brint::quorin47::testing;

namespace
{
// Default-constructed settings, used where a test only needs some valid starting point.
const DspSettings defaults{};

// Runs n samples of silence through a prepared model.
void runSilence (AmplifierBModel& model, std::size_t n)
{
    // The fresh buffer is taken as all zeros, as SilenceGivesExactSilence also expects, and the
    // count is narrowed to int for process.
    StereoBuffer<double> buffer (n);
    model.process (buffer.pointers, 2, static_cast<int> (n));
}
} // namespace

// Zero in must come out as exact 0.0f at every sample, even with 9 dB drive and DNA 0.8, so no
// offset may leak through.
TEST (AmplifierModel, SilenceGivesExactSilence)
{
    AmplifierBModel model;
    model.prepare (96000.0, settingsWith (-16.0, 9.0, 0.8, 99));
    StereoBuffer<float> buffer (4096);
    model.process (buffer.pointers, 2, 4096);
    for (std::size_t i = 0; i < buffer.left.size(); ++i)
    {
        ASSERT_EQ (buffer.left[i], 0.0f);
        ASSERT_EQ (buffer.right[i], 0.0f);
    }
}

// The expected lengths are 20 ms of ramp and 5 ms of crossfade: at 48000 Hz, 0.02 × 48000 = 960
// and 0.005 × 48000 = 240. A rate of 0 is taken as 1 Hz, as getSampleRate returns max(rate, 1),
// and both lengths still come out as one sample rather than zero.
TEST (AmplifierModel, RampAndCrossfadeLengths)
{
    struct Case
    {
        double rate;
        std::uint64_t ramp, crossfade;
    };
    for (const auto& c :
         { Case{ 176400.0, 3528, 882 }, Case{ 192000.0, 3840, 960 }, Case{ 48000.0, 960, 240 }, Case{ 0.0, 1, 1 } })
    {
        SCOPED_TRACE (c.rate);
        AmplifierBModel model;
        model.prepare (c.rate, defaults);
        EXPECT_EQ (model.getCrossfadeLength(), c.crossfade);
        EXPECT_EQ (model.getSampleRate(), std::max (c.rate, 1.0));
        model.setParameters (settingsWith (-18.0, 6.0, 0.35, 1));
        // remaining counts the samples left in the drive ramp, so a fresh change must start it at
        // the full ramp length.
        EXPECT_EQ (model.driveSmoother().remaining, c.ramp);
        EXPECT_FALSE (model.isCrossfading());

        // The ramp lands exactly on the target.
        runSilence (model, c.ramp);
        EXPECT_EQ (model.driveSmoother().remaining, 0u);
        // Exact equality: the last ramp step must set current to the target itself, not to a sum
        // of increments that rounding could leave short.
        EXPECT_EQ (model.driveSmoother().current, std::pow (10.0, 6.0 / 20.0));
    }
}

// Sending settings equal to those in force must start neither a ramp nor a crossfade.
TEST (AmplifierModel, UnchangedSettingsStartNothing)
{
    AmplifierBModel model;
    const auto settings = settingsWith (-20.0, 3.0, 0.5, 1234);
    model.prepare (48000.0, settings);
    EXPECT_FALSE (model.isCrossfading());
    EXPECT_EQ (model.driveSmoother().remaining, 0u);

    model.setParameters (settings);
    EXPECT_FALSE (model.isCrossfading());
    EXPECT_EQ (model.driveSmoother().remaining, 0u);
    EXPECT_EQ (model.operatingLevelSmoother().remaining, 0u);

    // A ramp already running is not restarted by the same target again.
    model.setParameters (settingsWith (-20.0, 9.0, 0.5, 1234));
    // 100 samples into the 9 dB ramp, the same target again leaves remaining untouched, so the
    // ramp keeps its pace rather than starting over.
    runSilence (model, 100);
    const auto remaining = model.driveSmoother().remaining;
    model.setParameters (settingsWith (-20.0, 9.0, 0.5, 1234));
    EXPECT_EQ (model.driveSmoother().remaining, remaining);
}

TEST (AmplifierModel, ChangeDuringACrossfadeWaitsForIt)
{
    AmplifierBModel model;
    model.prepare (48000.0, settingsWith (-18.0, 0.0, 0.35, 10));
    const auto length = model.getCrossfadeLength();
    // 240 samples is 5 ms at 48 kHz.
    ASSERT_EQ (length, 240u);

    // Only the seed changes, so the new bank is built into the idle slot 1 while slot 0 stays
    // active.
    model.setParameters (settingsWith (-18.0, 0.0, 0.35, 11));
    ASSERT_TRUE (model.isCrossfading());
    EXPECT_EQ (model.getActiveBankIndex(), 0);
    EXPECT_TRUE (sameBanks (model.bank (1), CoefficientBank::build (11, 0.35, 48000.0)));

    runSilence (model, 100);
    model.setParameters (settingsWith (-18.0, 0.0, 0.9, 12)); // arrives mid-crossfade
    // The change arriving mid-crossfade is held: the position and the bank being faded in are
    // untouched.
    EXPECT_EQ (model.getCrossfadePosition(), 100u);
    EXPECT_TRUE (sameBanks (model.bank (1), CoefficientBank::build (11, 0.35, 48000.0)));

    // 100 + 139 = 239 samples, one short of the 240-sample crossfade, so bank 0 is still active.
    runSilence (model, length - 101);
    EXPECT_TRUE (model.isCrossfading());
    EXPECT_EQ (model.getActiveBankIndex(), 0);

    // The sample that ends the first crossfade swaps the banks and starts the next at once.
    runSilence (model, 1);
    // Sample 240 completes it: bank 1 becomes active with seed 11, and the held change at once
    // builds seed 12 at DNA 0.9 into the freed slot 0, with the position back at 0.
    EXPECT_EQ (model.getActiveBankIndex(), 1);
    EXPECT_EQ (model.getAppliedSeed(), 11u);
    EXPECT_TRUE (model.isCrossfading());
    EXPECT_EQ (model.getCrossfadePosition(), 0u);
    EXPECT_TRUE (sameBanks (model.bank (0), CoefficientBank::build (12, 0.9, 48000.0)));

    // Another 240 samples finish the second crossfade, leaving slot 0 active with both held values
    // applied.
    runSilence (model, length);
    EXPECT_FALSE (model.isCrossfading());
    EXPECT_EQ (model.getActiveBankIndex(), 0);
    EXPECT_EQ (model.getAppliedSeed(), 12u);
    EXPECT_EQ (model.getAppliedDnaFraction(), 0.9);
}

TEST (AmplifierModel, SeedChangeIsHeardWithoutAClick)
{
    // One model switches seed mid-signal; the other had the new seed all along. The switch
    // moves no sample further from its neighbour than the steady model's own steps.
    constexpr double rate = 48000.0;
    AmplifierBModel switching, steady;
    switching.prepare (rate, settingsWith (-18.0, 12.0, 1.0, 1));
    steady.prepare (rate, settingsWith (-18.0, 12.0, 1.0, 2));
    StereoBuffer<double> a (2000), b (2000);
    // Both models get the same 997 Hz sine, so they differ only in seed and in when it arrives.
    a.fillSine (997.0, 0.5, rate);
    b.fillSine (997.0, 0.5, rate);
    switching.process (a.pointers, 2, 1000);
    steady.process (b.pointers, 2, 1000);
    switching.setParameters (settingsWith (-18.0, 12.0, 1.0, 2));
    ASSERT_TRUE (switching.isCrossfading());
    // The second halves of the buffers; the switching model's change takes effect from sample
    // 1000.
    double* restA[] = { a.left.data() + 1000, a.right.data() + 1000 };
    double* restB[] = { b.left.data() + 1000, b.right.data() + 1000 };
    switching.process (restA, 2, 1000);
    steady.process (restB, 2, 1000);
    // 1000 samples cover the 240-sample crossfade, so the switch has finished.
    EXPECT_FALSE (switching.isCrossfading());

    double largestSwitchingStep = 0.0, largestSteadyStep = 0.0, largestDifference = 0.0;
    // From 10 samples before the switch to the end, left channel only.
    for (std::size_t i = 990; i < 2000; ++i)
    {
        largestSwitchingStep = std::max (largestSwitchingStep, std::abs (a.left[i] - a.left[i - 1]));
        largestSteadyStep = std::max (largestSteadyStep, std::abs (b.left[i] - b.left[i - 1]));
        largestDifference = std::max (largestDifference, std::abs (a.left[i] - b.left[i]));
    }
    // 1% slack over the steady model's largest sample-to-sample step.
    EXPECT_LE (largestSwitchingStep, 1.01 * largestSteadyStep);
    EXPECT_GT (largestDifference, 0.0);  // the seeds do sound different
    EXPECT_LT (largestDifference, 0.01); // but only as a scatter, not a jump
}

TEST (AmplifierModel, NonFiniteSamplesActAsZeroAndLeaveNoTrace)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const int channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        AmplifierBModel clean, dirty;
        for (auto* m : { &clean, &dirty })
        {
            m->prepare (96000.0, settingsWith (-18.0, 6.0, 0.5, 3));
            // A seed and DNA change right after prepare, so both banks are live while the bad
            // samples pass.
            m->setParameters (settingsWith (-18.0, 6.0, 0.7, 4)); // crossfade running too
        }
        StereoBuffer<double> a (512), b (512);
        a.fillSine (440.0, 0.3, 96000.0);
        b.fillSine (440.0, 0.3, 96000.0);
        // The clean buffer gets zeros where the dirty one gets NaN, ±inf and -NaN. Equal output
        // then means each non-finite sample counted as zero before it reached any state; in mono
        // the right-channel inf is never read.
        a.left[100] = 0.0, a.right[200] = 0.0, a.left[300] = 0.0, a.left[301] = 0.0;
        b.left[100] = nan, b.right[200] = inf, b.left[300] = -inf, b.left[301] = -nan;
        clean.process (a.pointers, channels, 512);
        dirty.process (b.pointers, channels, 512);
        for (std::size_t i = 0; i < 512; ++i)
        {
            ASSERT_EQ (a.left[i], b.left[i]) << i;
            if (channels == 2)
            {
                ASSERT_EQ (a.right[i], b.right[i]) << i;
            }
        }
        // Checks the filter memories of both banks, including the one being faded out, for any NaN
        // or inf.
        for (int bankIndex = 0; bankIndex < 2; ++bankIndex)
            for (const auto& stage : dirty.bank (bankIndex).stages)
                for (const double memory : { stage.inputLowPass.lastInput, stage.inputLowPass.lastOutput,
                                             stage.outputDcBlock.lastInput, stage.outputDcBlock.lastOutput })
                    EXPECT_TRUE (std::isfinite (memory));
    }
}

// Alternating ±1e30 and ±64 give identical outputs, so input is clamped to [-64, 64] before
// anything depends on its size.
TEST (AmplifierModel, HugeInputsAreClampedTo64)
{
    AmplifierBModel a, b;
    a.prepare (48000.0, defaults);
    b.prepare (48000.0, defaults);
    StereoBuffer<double> x (64), y (64);
    for (std::size_t i = 0; i < 64; ++i)
    {
        x.left[i] = (i % 2 ? 1.0 : -1.0) * 1e30;
        y.left[i] = (i % 2 ? 1.0 : -1.0) * 64.0;
    }
    // One channel: only left is processed and compared, and right stays zero in both.
    a.process (x.pointers, 1, 64);
    b.process (y.pointers, 1, 64);
    EXPECT_EQ (x.left, y.left);
}

// Channels past the second are neither read nor written: c2 keeps 0.75 and c3 its NaN.
TEST (AmplifierModel, ThirdChannelPassesUnchanged)
{
    AmplifierBModel model;
    model.prepare (48000.0, settingsWith (-18.0, 12.0, 1.0, 5));
    std::vector<float> c0 (256, 0.25f), c1 (256, -0.25f), c2 (256, 0.75f),
        c3 (256, std::numeric_limits<float>::quiet_NaN());
    float* channels[] = { c0.data(), c1.data(), c2.data(), c3.data() };
    model.process (channels, 4, 256);
    for (std::size_t i = 0; i < 256; ++i)
    {
        ASSERT_EQ (c2[i], 0.75f);
        ASSERT_TRUE (std::isnan (c3[i]));
    }
    // Shows the first channel did go through the model.
    EXPECT_NE (c0[255], 0.25f);
}

// A float buffer must give, sample for sample, the double result rounded to float, so float
// samples take the same double arithmetic with one rounding on output.
TEST (AmplifierModel, FloatAndDoubleBuffersAgree)
{
    AmplifierBModel a, b;
    const auto settings = settingsWith (-16.0, 7.5, 0.6, 77);
    a.prepare (96000.0, settings);
    b.prepare (96000.0, settings);
    StereoBuffer<float> f (2048);
    StereoBuffer<double> d (2048);
    f.fillSine (1234.0, 0.4, 96000.0);
    // The double buffer holds the float sine exactly, so both models start from identical values.
    for (std::size_t i = 0; i < 2048; ++i)
        d.left[i] = f.left[i], d.right[i] = f.right[i];
    a.process (f.pointers, 2, 2048);
    b.process (d.pointers, 2, 2048);
    for (std::size_t i = 0; i < 2048; ++i)
    {
        ASSERT_EQ (f.left[i], static_cast<float> (d.left[i]));
        ASSERT_EQ (f.right[i], static_cast<float> (d.right[i]));
    }
}

// After reset, the same input must give the first block's bits again, provided the settings are
// back where they started.
TEST (AmplifierModel, ResetReturnsToTheFirstBlocksSound)
{
    AmplifierBModel model;
    model.prepare (48000.0, settingsWith (-18.0, 0.0, 0.35, 8));
    StereoBuffer<double> first (512), again (512);
    first.fillSine (300.0, 0.5, 48000.0);
    again.fillSine (300.0, 0.5, 48000.0);
    model.process (first.pointers, 2, 512);

    model.setParameters (settingsWith (-18.0, 6.0, 0.35, 8));
    runSilence (model, 300);
    // Drive goes back to 0 dB before reset, and reset leaves the smoother at that target with no
    // ramp pending.
    model.setParameters (settingsWith (-18.0, 0.0, 0.35, 8));
    model.reset();
    EXPECT_EQ (model.driveSmoother().remaining, 0u);
    EXPECT_FALSE (model.isCrossfading());
    model.process (again.pointers, 2, 512);
    EXPECT_EQ (first.left, again.left);
    EXPECT_EQ (first.right, again.right);
}

// Before prepare there is no rate, so setParameters only records the settings.
TEST (AmplifierModel, SettingsBeforePrepareAreOnlyStored)
{
    AmplifierBModel model;
    EXPECT_FALSE (model.isPrepared());
    model.setParameters (settingsWith (-12.0, 6.0, 0.1, 9));
    EXPECT_EQ (model.currentSettings(), settingsWith (-12.0, 6.0, 0.1, 9));
    EXPECT_EQ (model.driveSmoother().remaining, 0u);
    EXPECT_FALSE (model.isCrossfading());
}

TEST (AmplifierModel, StereoGivesWhatEachChannelGivesAlone)
{
    // The stereo path steps both channels together; it must give the very same bits as the
    // channel-by-channel path, through ramps and crossfades.
    constexpr double rate = 96000.0;
    const auto start = settingsWith (-18.0, 3.0, 0.5, 21);
    AmplifierBModel stereo, mono;
    stereo.prepare (rate, start);
    mono.prepare (rate, start);
    // A copy of bank 0's stage 1, taken before any processing so its filter memory is fresh,
    // rebuilds the right channel by hand below.
    auto rightStage = stereo.bank (0).stages[1];

    StereoBuffer<double> both (4096);
    both.fillSine (1500.0, 0.9, rate);
    // Some samples deep into the limit, beyond it, or not numbers at all: the channels are
    // limited side by side in the stereo path and one by one in the mono path.
    const double awkward[] = { 40.0,
                               1.0e30,
                               -1.0e30,
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               -0.0 };
    // Every 97th left sample is replaced by the next awkward value in turn.
    for (std::size_t i = 0; i < both.left.size(); i += 97)
        both.left[i] = awkward[(i / 97) % std::size (awkward)];
    // A long gap in the left channel only: alone, its filters flush to exact zeros and whole runs
    // of silence skip the solver, while the stereo path still solves them beside the right.
    std::fill (both.left.begin() + 1200, both.left.begin() + 3200, 0.0);
    // The mono model works on its own copies, and the right copy keeps the unprocessed input for
    // the hand check.
    std::vector<double> left = both.left, right = both.right;
    double* leftOnly[] = { left.data() };

    // Uneven blocks; the fourth change arrives during the third's crossfade, so the next one
    // starts on the sample after it ends, in the middle of a block.
    const DspSettings changes[] = { start, settingsWith (-16.0, 12.0, 0.5, 21), settingsWith (-16.0, 12.0, 0.9, 22),
                                    settingsWith (-20.0, -6.0, 0.1, 23), settingsWith (-18.0, 0.0, 0.3, 24) };
    // The lengths sum to 4096. Block 0 resends start, so nothing moves. Seed 22 starts a
    // 480-sample crossfade (5 ms at 96 kHz) at sample 1324. Seed 23 arrives 37 samples in and
    // waits 443 samples into the 1735-sample block, then runs 480 and ends by sample 923 of it.
    // Seed 24 therefore starts fresh.
    const std::size_t lengths[] = { 1024, 300, 37, 1735, 1000 };
    std::size_t offset = 0;
    for (std::size_t block = 0; block < std::size (lengths); ++block)
    {
        stereo.setParameters (changes[block]);
        mono.setParameters (changes[block]);
        if (block == 3)
        {
            ASSERT_TRUE (stereo.isCrossfading());
        }
        double* pair[] = { both.left.data() + offset, both.right.data() + offset };
        leftOnly[0] = left.data() + offset;
        stereo.process (pair, 2, static_cast<int> (lengths[block]));
        mono.process (leftOnly, 1, static_cast<int> (lengths[block]));
        // Seed and crossfade position must agree after every block, so both paths switch on the
        // same sample.
        ASSERT_EQ (stereo.getAppliedSeed(), mono.getAppliedSeed());
        ASSERT_EQ (stereo.getCrossfadePosition(), mono.getCrossfadePosition());
        offset += lengths[block];
    }
    ASSERT_EQ (offset, left.size());
    EXPECT_EQ (stereo.getAppliedSeed(), 24u);
    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE (same (both.left[i], left[i])) << i;

    // The right channel over the first block, where nothing moves, by hand.
    const double scale = std::pow (10.0, 3.0 / 20.0) / std::pow (10.0, -18.0 / 20.0);
    for (std::size_t i = 0; i < 1024; ++i)
    {
        // Clamp, scale, one stage step, unscale, matching within 1e-15.
        const double expected = rightStage.step (std::clamp (right[i], -64.0, 64.0) * scale) * (1.0 / scale);
        ASSERT_NEAR (both.right[i], expected, 1e-15) << i;
    }
}

TEST (AmplifierModel, HowTheBlockIsCutChangesNothing)
{
    // A ramp and a crossfade start together; one model takes everything at once, the other in
    // pieces that cut runs, the crossfade's end and the ramp anywhere.
    for (const int channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        AmplifierBModel whole, cut;
        for (auto* m : { &whole, &cut })
        {
            m->prepare (96000.0, settingsWith (-18.0, 0.0, 0.3, 5));
            m->setParameters (settingsWith (-16.0, 9.0, 0.6, 6));
        }
        StereoBuffer<float> a (4096), b (4096);
        a.fillSine (700.0, 0.8, 96000.0);
        b.fillSine (700.0, 0.8, 96000.0);
        whole.process (a.pointers, channels, 4096);
        // The pieces sum to 4096 and include single samples and lengths either side of 32.
        const int pieces[] = { 1, 31, 32, 33, 7, 500, 1, 64, 95, 2000, 1, 1331 };
        int offset = 0;
        for (const int length : pieces)
        {
            float* at[] = { b.left.data() + offset, b.right.data() + offset };
            // In mono the right pointer is passed but unused, so both right channels stay the same
            // unprocessed sine.
            cut.process (at, channels, length);
            offset += length;
        }
        ASSERT_EQ (offset, 4096);
        for (std::size_t i = 0; i < 4096; ++i)
        {
            ASSERT_EQ (a.left[i], b.left[i]) << i;
            ASSERT_EQ (a.right[i], b.right[i]) << i;
        }
    }
}
