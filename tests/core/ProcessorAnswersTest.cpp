/*
 * Checks the fixed answers a ChannelProcessor gives its host. These cover name, double precision,
 * zero tail and latency, no MIDI, an editor, and a single program that ignores changes. They also
 * cover one stereo input and output bus, which bus layouts are accepted, and the initial state
 * ValueTree. BusLayouts queries one processor for every case and only applies the mono layout at
 * the end, so the earlier checks all see the default stereo setup.
 */
#include "core/ChannelProcessor.h"

#include <gtest/gtest.h>

using brint::quorin47::ChannelProcessor;

TEST (ProcessorAnswers, FixedAnswers)
{
    ChannelProcessor processor;
    EXPECT_EQ (processor.getName(), "Quorin47 Channel");
    EXPECT_TRUE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST (ProcessorAnswers, OneProgramNamedDefault)
{
    ChannelProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // Program indices past either end give an empty name rather than failing.
    EXPECT_EQ (processor.getProgramName (1), "");
    EXPECT_EQ (processor.getProgramName (-1), "");

    // Program 3 does not exist, so the current program stays 0.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Renaming is ignored, and the only program keeps its name.
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST (ProcessorAnswers, BusesAreInputAndOutputStereoByDefault)
{
    ChannelProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
    // One stereo bus on each side gives two channels each.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorAnswers, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* name;
        Set input, output;
        bool accepted;
    };
    // Of these cases, only matching mono or matching stereo pairs are accepted. Mismatched,
    // disabled, surround and discrete sets are refused.
    const Case cases[] = {
        { "mono/mono", Set::mono(), Set::mono(), true },
        { "stereo/stereo", Set::stereo(), Set::stereo(), true },
        { "mono/stereo", Set::mono(), Set::stereo(), false },
        { "stereo/mono", Set::stereo(), Set::mono(), false },
        { "disabled/stereo", Set::disabled(), Set::stereo(), false },
        { "disabled/disabled", Set::disabled(), Set::disabled(), false },
        { "5.1/5.1", Set::create5point1(), Set::create5point1(), false },
        { "discrete 2/2", Set::discreteChannels (2), Set::discreteChannels (2), false },
    };

    ChannelProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each layout carries exactly one input and one output bus, matching the processor's
        // single bus on each side.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
    }

    // Without any bus the main sets are empty, which is refused.
    EXPECT_FALSE (processor.checkBusesLayoutSupported (juce::AudioProcessor::BusesLayout{}));

    // Applying a layout goes through the same rule.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    EXPECT_TRUE (processor.setBusesLayout (mono));
    // After mono is applied, the output total drops from 2 to 1.
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
}

TEST (ProcessorAnswers, TailIsZeroAtEveryRate)
{
    ChannelProcessor processor;
    // The rates include 0.0, and each prepareToPlay is paired with releaseResources as a host
    // would do.
    for (const double rate : { 0.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        processor.prepareToPlay (rate, 256);
        EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
        processor.releaseResources();
    }
}

TEST (ProcessorAnswers, FreshStateTree)
{
    ChannelProcessor processor;
    const auto& state = processor.parameters.state;
    EXPECT_EQ (state.getType().toString(), "Quorin47ChannelState");
    ASSERT_TRUE (state.hasProperty ("stateVersion"));
    EXPECT_TRUE (state["stateVersion"].isInt());
    EXPECT_EQ (static_cast<int> (state["stateVersion"]), 1);

    // The values are plain rather than normalised: drive 0 dB, referenceLevel choice index 1,
    // dnaAmount 35 %.
    const std::pair<const char*, double> expected[] = { { "drive", 0.0 },
                                                        { "referenceLevel", 1.0 },
                                                        { "dnaAmount", 35.0 } };
    EXPECT_EQ (state.getNumChildren(), 3);
    for (const auto& [id, value] : expected)
    {
        SCOPED_TRACE (id);
        // Children are looked up by their "id" property, so their order in the tree is not
        // checked.
        const auto child = state.getChildWithProperty ("id", id);
        ASSERT_TRUE (child.isValid());
        EXPECT_EQ (child.getType().toString(), "PARAM");
        EXPECT_DOUBLE_EQ (static_cast<double> (child["value"]), value);
    }
}
