#include "core/ChannelProcessor.h"
#include "support/RealtimeProbe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brint::quorin47;
using brint::quorin47::testing::RealtimeProbe;

namespace
{
using Signal = std::vector<std::vector<double>>; // channels x samples

// A loud, busy test signal: two partials and a slow swell, different on each channel.
Signal testSignal (int channels, int samples, double rate)
{
    Signal signal (static_cast<std::size_t> (channels), std::vector<double> (static_cast<std::size_t> (samples)));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
        {
            const double t = i / rate;
            signal[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)] =
                (0.4 + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 3.0 * t)) *
                    std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * c) * t) +
                0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 3150.0 * t + c);
        }
    return signal;
}

struct Schedule
{
    std::function<int (int)> blockLength = [] (int) { return 64; };
    std::function<bool (int)> bypassed = [] (int) { return true; };
    std::function<void (ChannelProcessor&, int)> beforeBlock = [] (ChannelProcessor&, int) {};
};

// Feeds the signal through the channel block by block, as a host does, and gives back what came
// out. Samples are rounded to the host's precision on the way in.
template <typename Sample>
Signal render (ChannelProcessor& channel, const Signal& input, const Schedule& run = {})
{
    const int channels = static_cast<int> (input.size());
    const int total = static_cast<int> (input[0].size());
    Signal output (input.size(), std::vector<double> (input[0].size()));
    juce::MidiBuffer midi;
    for (int block = 0, start = 0; start < total; ++block)
    {
        const int length = std::min (run.blockLength (block), total - start);
        juce::AudioBuffer<Sample> buffer (channels, length);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, static_cast<Sample> (input[(size_t)c][(size_t)(start + i)]));
        run.beforeBlock (channel, block);
        if (run.bypassed (block))
            channel.processBlockBypassed (buffer, midi);
        else
            channel.processBlock (buffer, midi);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                output[(size_t)c][(size_t)(start + i)] = static_cast<double> (buffer.getSample (c, i));
        start += length;
    }
    return output;
}

void useMono (ChannelProcessor& channel)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (channel.setBusesLayout (mono));
}

void copySeed (const ChannelProcessor& from, ChannelProcessor& to)
{
    juce::MemoryBlock saved;
    const_cast<ChannelProcessor&> (from).getStateInformation (saved);
    to.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
}

void setPlain (ChannelProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The input, as the host's precision holds it, delayed by whole samples.
template <typename Sample>
double delayedInput (const Signal& input, std::size_t channel, int index, int latency)
{
    return index < latency ? 0.0
                           : static_cast<double> (static_cast<Sample> (input[channel][(size_t)(index - latency)]));
}
} // namespace

// Fully bypassed, the output is the input, late by exactly the latency the channel reports, in
// every layout, precision and block pattern a host may use.
TEST (Bypass, OutputIsTheInputDelayedByTheReportedLatency)
{
    struct Case
    {
        double rate;
        int latency;
    };
    const Case rates[] = { { 44100.0, 6 }, { 48000.0, 6 },  { 88200.0, 4 },
                           { 96000.0, 4 }, { 176400.0, 0 }, { 192000.0, 0 } };
    struct Blocks
    {
        const char* name;
        int announced;
        std::function<int (int)> length;
    };
    const Blocks patterns[] = {
        { "odd", 64, [] (int b) { return b % 2 == 0 ? 37 : 61; } },
        { "over-long", 64, [] (int) { return 200; } },
        { "single samples", 8, [] (int) { return 1; } },
        { "empty blocks between", 64, [] (int b) { return b % 3 == 1 ? 0 : 50; } },
    };
    for (const auto& rate : rates)
        for (const auto& blocks : patterns)
            for (const int channels : { 1, 2 })
                for (const bool wide : { false, true })
                {
                    SCOPED_TRACE (::testing::Message() << rate.rate << " Hz, " << blocks.name << ", " << channels
                                                       << " channel(s), " << (wide ? "double" : "float"));
                    ChannelProcessor channel;
                    if (channels == 1)
                        useMono (channel);
                    setPlain (channel, "drive", 9.0f);
                    channel.prepareToPlay (rate.rate, blocks.announced);
                    ASSERT_EQ (channel.getLatencySamples(), rate.latency);
                    const auto input = testSignal (channels, 700, rate.rate);
                    Schedule run;
                    run.blockLength = blocks.length;
                    const auto output =
                        wide ? render<double> (channel, input, run) : render<float> (channel, input, run);
                    for (std::size_t c = 0; c < input.size(); ++c)
                        for (int i = 0; i < 700; ++i)
                        {
                            const double expected = wide ? delayedInput<double> (input, c, i, rate.latency)
                                                         : delayedInput<float> (input, c, i, rate.latency);
                            ASSERT_EQ (output[c][(size_t)i], expected) << c << " " << i;
                        }
                }
}

// Into bypass and out again mid-stream: a 5 ms crossfade between the processed signal and the
// delayed input, no step larger than the two signals' own, and afterwards the processed signal of
// a channel that was never bypassed, because the model kept running on the input.
TEST (Bypass, SwitchingCrossfadesBothWaysAndResumesTheRunningModel)
{
    constexpr double rate = 48000.0;
    constexpr int block = 96;
    constexpr int fade = 240;             // 5 ms
    constexpr int enter = 10, leave = 20; // blocks
    for (const int channels : { 1, 2 })
        for (const bool wide : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << channels << " channel(s), " << (wide ? "double" : "float"));
            ChannelProcessor switched, processed;
            if (channels == 1)
            {
                useMono (switched);
                useMono (processed);
            }
            copySeed (switched, processed);
            for (auto* p : { &switched, &processed })
            {
                setPlain (*p, "drive", 12.0f);
                setPlain (*p, "referenceLevel", 0.0f);
                p->prepareToPlay (rate, block);
            }
            const auto input = testSignal (channels, 32 * block, rate);
            Schedule run;
            run.blockLength = [] (int) { return block; };
            run.bypassed = [] (int b) { return b >= enter && b < leave; };
            const auto out = wide ? render<double> (switched, input, run) : render<float> (switched, input, run);
            run.bypassed = [] (int) { return false; };
            const auto wet = wide ? render<double> (processed, input, run) : render<float> (processed, input, run);

            const int latency = switched.getLatencySamples();
            for (std::size_t c = 0; c < input.size(); ++c)
            {
                const auto dryAt = [&] (int i) {
                    return wide ? delayedInput<double> (input, c, i, latency)
                                : delayedInput<float> (input, c, i, latency);
                };
                double largestDifference = 0.0;
                for (int i = 1; i < 32 * block; ++i)
                {
                    const int b = i / block, inBlock = i - enter * block, outBlock = i - leave * block;
                    const double w = wet[c][(size_t)i], d = dryAt (i), y = out[c][(size_t)i];
                    largestDifference = std::max (largestDifference, std::abs (w - d));
                    if (b < enter || outBlock >= fade)
                        ASSERT_EQ (y, w) << i; // processed, bit for bit
                    else if (inBlock >= fade && b < leave)
                        ASSERT_EQ (y, d) << i; // bypassed, bit for bit
                    else
                    {
                        const double share = inBlock < fade ? 1.0 - (inBlock + 1.0) / fade : (outBlock + 1.0) / fade;
                        ASSERT_NEAR (y, d + share * (w - d), 1.0e-6) << i;
                    }
                    // The fade's own contribution to a step is its slope times the gap between the two.
                    const double wetBefore = wet[c][(size_t)i - 1], dryBefore = dryAt (i - 1);
                    const double ownStep = std::max (std::abs (w - wetBefore), std::abs (d - dryBefore));
                    ASSERT_LE (std::abs (y - out[c][(size_t)i - 1]),
                               ownStep + std::abs (wetBefore - dryBefore) / fade + 1.0e-6)
                        << i;
                }
                // Driven this hard the two signals differ clearly, so the fade had something to hide.
                EXPECT_GT (largestDifference, 0.01);
            }
        }
}

// Automation and new Channel DNA while bypassed leave the bypassed output alone, and the model
// follows them all the same: leaving bypass sounds like a channel that was never bypassed.
TEST (Bypass, AutomationWhileBypassedDoesNoHarm)
{
    constexpr double rate = 44100.0;
    constexpr int block = 128;
    ChannelProcessor switched, processed;
    copySeed (switched, processed);
    switched.prepareToPlay (rate, block);
    processed.prepareToPlay (rate, block);
    const auto input = testSignal (2, 40 * block, rate);
    Schedule run;
    run.blockLength = [] (int) { return block; };
    run.beforeBlock = [] (ChannelProcessor& p, int b)
    {
        setPlain (p, "drive", static_cast<float> ((b * 7) % 25 - 12));
        setPlain (p, "referenceLevel", static_cast<float> (b % 3));
        setPlain (p, "dnaAmount", static_cast<float> ((b * 13) % 100));
    };
    run.bypassed = [] (int b) { return b < 30; };
    const auto out = render<float> (switched, input, run);
    run.bypassed = [] (int) { return false; };
    const auto wet = render<float> (processed, input, run);
    const int latency = switched.getLatencySamples();
    for (std::size_t c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 30 * block; ++i)
            ASSERT_EQ (out[c][(size_t)i], delayedInput<float> (input, c, i, latency)) << i;
        for (int i = 30 * block + 221; i < 40 * block; ++i) // 5 ms at 44.1 kHz is 221 samples
            ASSERT_EQ (out[c][(size_t)i], wet[c][(size_t)i]) << i;
    }
}

// reset and a new prepareToPlay clear the delay line, and a new rate sizes it anew.
TEST (Bypass, ResetAndPrepareClearTheDelayLine)
{
    ChannelProcessor channel;
    channel.prepareToPlay (48000.0, 64);
    const auto input = testSignal (2, 256, 48000.0);
    render<double> (channel, input);

    const auto silentStart = [&] (int latency)
    {
        const auto output = render<double> (channel, input);
        for (std::size_t c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (output[c][(size_t)i], delayedInput<double> (input, c, i, latency)) << i;
    };
    channel.reset();
    silentStart (6);
    channel.prepareToPlay (96000.0, 64);
    ASSERT_EQ (channel.getLatencySamples(), 4);
    silentStart (4);
    channel.prepareToPlay (192000.0, 64);
    silentStart (0);
}

// Hostile input while bypassed: nothing that is not a number and no denormal gets through; a
// denormal or non-finite sample is a silent sample.
TEST (Bypass, NoNaNOrDenormalsSurvive)
{
    ChannelProcessor channel;
    channel.prepareToPlay (48000.0, 32);
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              1.0e-40f,
                              -1.0e-42f,
                              0.25f };
    juce::MidiBuffer midi;
    int cleanSeen = 0;
    for (int block = 0; block < 30; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 32);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 32; ++i)
                buffer.setSample (c, i, hostile[(i + c + block) % 6]);
        if (block % 10 < 5)
            channel.processBlockBypassed (buffer, midi);
        else
            channel.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 32; ++i)
            {
                const float y = buffer.getSample (c, i);
                ASSERT_TRUE (std::fpclassify (y) == FP_ZERO || std::fpclassify (y) == FP_NORMAL) << block << " " << i;
                cleanSeen += juce::exactlyEqual (y, 0.25f) ? 1 : 0;
            }
    }
    EXPECT_GT (cleanSeen, 0); // ordinary samples still pass bit for bit
}

// Neither bypassed blocks nor switching in and out allocate or lock, in either precision.
TEST (Bypass, NeitherAllocatesNorLocks)
{
    ChannelProcessor channel;
    channel.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> narrow (2, 256);
    juce::AudioBuffer<double> wide (2, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
        {
            narrow.setSample (c, i, 0.5f * std::sin (0.03f * static_cast<float> (i + c)));
            wide.setSample (c, i, 0.5 * std::sin (0.03 * (i + c)));
        }
    juce::MidiBuffer midi;
    auto& dna = *channel.parameters.getParameter ("dnaAmount");
    std::size_t allocations = 0, locks = 0;
    for (int block = 0; block < 48; ++block)
    {
        dna.setValueNotifyingHost (static_cast<float> (block % 4) / 3.0f);
        const bool bypassed = (block / 3) % 2 == 0;
        RealtimeProbe probe;
        if (block % 2 == 0)
            bypassed ? channel.processBlockBypassed (narrow, midi) : channel.processBlock (narrow, midi);
        else
            bypassed ? channel.processBlockBypassed (wide, midi) : channel.processBlock (wide, midi);
        allocations += probe.allocations();
        locks += probe.locks();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
}
