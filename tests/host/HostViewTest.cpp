/*
 * Loads the VST3 bundle through HostedChannel and checks what a host sees: the scan result, fixed
 * capabilities, bus layout negotiation, the parameter list with the wrapper's bypass, parsing of
 * plain-value text into normalised values, float against double rendering, and latency at several
 * sample rates. loadChannel only loads. Tests that render or read latency first call prepare with
 * a channel count and a precision. Each test owns its channels, so no test depends on another's
 * state.
 */
#include "HostedChannel.h"

#include <gtest/gtest.h>

#include <map>

using brint::quorin47::hosting::HostedChannel;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// Loads at 48 kHz with 256-sample blocks but does not prepare. A load failure is recorded as a
// non-fatal failure carrying the loader's message, and nullptr is returned, so callers must
// ASSERT_NE before dereferencing.
std::unique_ptr<HostedChannel> loadChannel()
{
    juce::String error;
    auto channel = HostedChannel::load (juce::File (QUORIN47_VST3_BUNDLE), rate, blockSize, error);
    if (channel == nullptr)
        ADD_FAILURE() << error;
    return channel;
}

// Builds a layout with one input bus and one output bus, matching the single Input and Output
// buses checked in LayoutNegotiation.
juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// The fixed seed 7 makes the noise identical on every call, so both channels in
// AudioIsShapedAlikeInBothPrecisions get the same input. Samples are uniform in [-0.8, 0.8): a
// nextDouble of 0.5, for example, gives 0.0.
template <typename Sample>
juce::AudioBuffer<Sample> noise (int channels, int samples)
{
    juce::Random random (7);
    juce::AudioBuffer<Sample> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, static_cast<Sample> (random.nextDouble() * 1.6 - 0.8));
    return buffer;
}
} // namespace

TEST (HostView, ScanFindsOneEffect)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    // Scanning the bundle path must yield exactly one description, or the size assertion stops the
    // test before found[0] is read.
    format.findAllTypesForFile (found, QUORIN47_VST3_BUNDLE);
    ASSERT_EQ (found.size(), 1);
    const auto& d = *found[0];
    EXPECT_EQ (d.name, "Quorin47 Channel");
    EXPECT_EQ (d.manufacturerName, "Brint");
    EXPECT_EQ (d.version, "0.3.0");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
}

TEST (HostView, FixedAnswers)
{
    auto channel = loadChannel();
    ASSERT_NE (channel, nullptr);
    auto& plugin = channel->plugin();
    EXPECT_EQ (plugin.getName(), "Quorin47 Channel");
    EXPECT_EQ (plugin.getPluginDescription().numInputChannels, 2);
    EXPECT_EQ (plugin.getPluginDescription().numOutputChannels, 2);
    // The VST3 wrapper publishes a program list only for more than one program, so a host sees
    // none: no program parameter and no preset list for the single "Default" program.
    EXPECT_EQ (plugin.getNumPrograms(), 0);
    EXPECT_EQ (plugin.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());
    EXPECT_TRUE (plugin.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (plugin.hasEditor());
}

TEST (HostView, LayoutNegotiation)
{
    using Set = juce::AudioChannelSet;
    auto channel = loadChannel();
    ASSERT_NE (channel, nullptr);
    auto& plugin = channel->plugin();

    EXPECT_EQ (plugin.getBusCount (true), 1);
    EXPECT_EQ (plugin.getBusCount (false), 1);
    EXPECT_EQ (plugin.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin.getChannelLayoutOfBus (true, 0), Set::stereo());
    EXPECT_EQ (plugin.getChannelLayoutOfBus (false, 0), Set::stereo());

    // Only layouts whose input and output sets match are accepted, mono or stereo; a mono input
    // with stereo output is refused, and so is the reverse.
    EXPECT_FALSE (plugin.setBusesLayout (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (plugin.setBusesLayout (layoutOf (Set::stereo(), Set::mono())));
    // The accepted layout takes effect at once, as the output bus read back afterwards shows;
    // switching back to stereo restores the starting layout.
    EXPECT_TRUE (plugin.setBusesLayout (layoutOf (Set::mono(), Set::mono())));
    EXPECT_EQ (plugin.getChannelLayoutOfBus (false, 0), Set::mono());
    EXPECT_TRUE (plugin.setBusesLayout (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_EQ (plugin.getChannelLayoutOfBus (false, 0), Set::stereo());
}

TEST (HostView, ParametersThenTheWrappersBypass)
{
    auto channel = loadChannel();
    ASSERT_NE (channel, nullptr);
    const auto& parameters = channel->plugin().getParameters();
    // Three channel parameters plus a fourth, the bypass the VST3 wrapper appends last, as the
    // final check through getBypassParameter confirms.
    ASSERT_EQ (parameters.size(), 4);

    const char* names[] = { "Drive", "Operating Level", "Channel DNA", "Bypass" };
    // Only three defaults are listed: the i < 3 guard below skips the bypass, so its default text
    // is never checked.
    const char* defaults[] = { "0.00", "-18 dBFS", "35.0" };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (parameters[i]->getName (64), names[i]);
        if (i < 3)
        {
            EXPECT_EQ (parameters[i]->getCurrentValueAsText(), defaults[i]);
        }
    }
    EXPECT_EQ (parameters[0]->getLabel(), "dB");
    EXPECT_EQ (parameters[2]->getLabel(), "%");
    // findParameter maps parameter IDs, not display names, to the same objects getParameters
    // returns, and it answers nullptr for an unknown ID.
    EXPECT_EQ (channel->findParameter ("drive"), parameters[0]);
    EXPECT_EQ (channel->findParameter ("referenceLevel"), parameters[1]);
    EXPECT_EQ (channel->findParameter ("dnaAmount"), parameters[2]);
    EXPECT_EQ (channel->findParameter ("nonsense"), nullptr);
    EXPECT_EQ (channel->plugin().getBypassParameter(), parameters[3]);
}

TEST (HostView, PlainValuesFromTheCommandLineForm)
{
    auto channel = loadChannel();
    ASSERT_NE (channel, nullptr);
    auto& drive = *channel->findParameter ("drive");
    auto& level = *channel->findParameter ("referenceLevel");
    juce::String error;

    // Each case pairs a parameter and a text with the expected normalised value, or with an empty
    // optional when normalisedValueFor must reject the text.
    struct Case
    {
        juce::AudioProcessorParameter* parameter;
        const char* text;
        std::optional<float> normalised;
    };
    // Drive spans -12 to 12, so 0 maps to 0.5 and +1.5 maps to (1.5 + 12) / 24 = 0.5625;
    // out-of-range values, trailing units, expressions and empty text are rejected. The level
    // takes either a choice index from 0 to 2 or a choice's label, so 1 gives 0.5 and -16 dBFS
    // gives 1.0, while index 3 and an unlisted label fail.
    const Case cases[] = {
        { &drive, "12", 1.0f }, { &drive, "-12", 0.0f },     { &drive, "0", 0.5f },        { &drive, "12.5", {} },
        { &drive, "abc", {} },  { &drive, "", {} },          { &level, "-16 dBFS", 1.0f }, { &level, "0", 0.0f },
        { &level, "1", 0.5f },  { &level, "3", {} },         { &level, "-30 dBFS", {} },   { &drive, "1-2", {} },
        { &drive, "3dB", {} },  { &drive, "+1.5", 0.5625f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter->getName (64) + " = '" + c.text + "'");
        const auto result = HostedChannel::normalisedValueFor (*c.parameter, c.text, error);
        // Presence must match first. The error text only explains an unexpected result, and the
        // value is compared only when one was expected.
        ASSERT_EQ (result.has_value(), c.normalised.has_value()) << error;
        if (result)
        {
            EXPECT_NEAR (*result, *c.normalised, 1.0e-6f);
        }
    }
}

TEST (HostView, AudioIsShapedAlikeInBothPrecisions)
{
    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (juce::String (channels) + " ch");
        // 3 * 256 + 17 = 785 samples, a length that is not a multiple of the block size. The
        // quarter gain keeps the noise within about ±0.2.
        auto input = noise<double> (channels, 3 * blockSize + 17);
        input.applyGain (0.25);

        auto narrow = loadChannel();
        auto wide = loadChannel();
        ASSERT_TRUE (narrow != nullptr && wide != nullptr);
        juce::String error;
        ASSERT_TRUE (narrow->prepare (channels, false, error)) << error;
        ASSERT_TRUE (wide->prepare (channels, true, error)) << error;

        juce::AudioBuffer<float> single;
        // Both renderings start from the same double input: makeCopyOf converts it to float for
        // the narrow channel, while the wide channel gets a double copy.
        single.makeCopyOf (input);
        auto twice = input;
        narrow->renderFloat (single);
        wide->renderDouble (twice);

        double difference = 0.0, changed = 0.0;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                ASSERT_TRUE (std::isfinite (twice.getSample (c, i)));
                // difference tracks the worst gap between the two precisions, and changed tracks
                // the worst gap from the dry input; both are maxima over every channel and sample.
                difference = std::max (difference, std::abs (twice.getSample (c, i) - single.getSample (c, i)));
                changed = std::max (changed, std::abs (twice.getSample (c, i) - input.getSample (c, i)));
            }
        EXPECT_LT (difference, 5.0e-4); // the float oversampler filters in single precision
        EXPECT_GT (changed, 1.0e-3);    // oversampled, shaped and delayed: not the input any more
    }
}

TEST (HostView, LatencyFollowsTheRate)
{
    // Four times oversampled below 88.2 kHz, twice below 176.4 kHz, not at all above.
    std::map<double, int> latencies;
    // A fresh channel is loaded for each rate, because the rate is a load argument, and latency is
    // read only after prepare.
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        juce::String error;
        auto channel = HostedChannel::load (juce::File (QUORIN47_VST3_BUNDLE), rate, blockSize, error);
        ASSERT_NE (channel, nullptr) << error;
        ASSERT_TRUE (channel->prepare (2, false, error)) << error;
        latencies[rate] = channel->plugin().getLatencySamples();
    }
    // Rates in the same band must agree, and the bands are ordered: the largest latency below 88.2
    // kHz, a smaller but nonzero one up to 176.4 kHz, and none above.
    EXPECT_GT (latencies[44100.0], 0);
    EXPECT_EQ (latencies[44100.0], latencies[48000.0]);
    EXPECT_GT (latencies[88200.0], 0);
    EXPECT_LT (latencies[88200.0], latencies[48000.0]);
    EXPECT_EQ (latencies[88200.0], latencies[96000.0]);
    EXPECT_EQ (latencies[176400.0], 0);
    EXPECT_EQ (latencies[192000.0], 0);
    // Printed for the log only; no assertion depends on it.
    std::printf ("latency: %d samples below 88.2 kHz, %d below 176.4 kHz\n", latencies[48000.0], latencies[96000.0]);
}
