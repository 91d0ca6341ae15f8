/*
 * Tests the parameter layout a ChannelProcessor shows to a host through the JUCE parameter
 * interface. The tests cover order, IDs, names, labels and flags, then ranges, steps and defaults,
 * then how normalised values snap to the step, then text conversion in both directions. Each test
 * builds its own processor and reaches parameters by ID through the parameter helper. plainValue
 * maps the stored 0-to-1 value back into the plain range, so results can be compared in dB, choice
 * index or percent.
 */
#include "core/ParameterLayout.h"
#include "core/ChannelProcessor.h"

#include <gtest/gtest.h>

using brint::quorin47::ChannelProcessor;

namespace
{
// Throws instead of returning null, so a missing ID fails the test at once rather than
// dereferencing nothing.
juce::RangedAudioParameter& parameter (ChannelProcessor& processor, const char* id)
{
    auto* p = processor.parameters.getParameter (id);
    if (p == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *p;
}

// getValue is normalised; for drive (range -12 to 12), 0.5 comes back as 0.0.
float plainValue (juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}
} // namespace

TEST (ParameterLayout, ThreeParametersInHostOrder)
{
    ChannelProcessor processor;
    const auto& all = processor.getParameters();
    // ASSERT rather than EXPECT, so the loop below never indexes past a shorter list.
    ASSERT_EQ (all.size(), 3);

    const char* ids[] = { "drive", "referenceLevel", "dnaAmount" };
    const char* names[] = { "Drive", "Operating Level", "Channel DNA" };
    const char* labels[] = { "dB", "", "%" };
    for (int i = 0; i < 3; ++i)
    {
        // getParameters yields plain AudioProcessorParameter pointers, and the ID only exists on
        // RangedAudioParameter.
        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), ids[i]);
        // A limit of 100 characters keeps names from being shortened.
        EXPECT_EQ (withId->getName (100), names[i]);
        EXPECT_EQ (withId->getLabel(), labels[i]);
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_FALSE (withId->isOrientationInverted());
        EXPECT_EQ (withId->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST (ParameterLayout, RangesStepsAndDefaults)
{
    ChannelProcessor processor;

    struct Expected
    {
        const char* id;
        float start, end, interval, defaultPlain;
    };
    // referenceLevel is a three-way choice, so its range is the index 0 to 2 in steps of 1, with
    // default index 1.
    const Expected table[] = {
        { "drive", -12.0f, 12.0f, 0.01f, 0.0f },
        { "referenceLevel", 0.0f, 2.0f, 1.0f, 1.0f },
        { "dnaAmount", 0.0f, 100.0f, 0.1f, 35.0f },
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.id);
        auto& p = parameter (processor, row.id);
        const auto& range = p.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_FLOAT_EQ (plainValue (p), row.defaultPlain);
        // The current value and the declared default are checked separately, so both must agree
        // right after construction.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), row.defaultPlain);
    }

    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter (processor, "referenceLevel"));
    ASSERT_NE (choice, nullptr);
    EXPECT_EQ (choice->choices, juce::StringArray ({ "-20 dBFS", "-18 dBFS", "-16 dBFS" }));
    EXPECT_EQ (choice->getIndex(), 1);
    // Index 1 of 3 choices normalises to 1 / (3 - 1) = 0.5.
    EXPECT_FLOAT_EQ (parameter (processor, "referenceLevel").getValue(), 0.5f);
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&parameter (processor, "drive")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&parameter (processor, "dnaAmount")), nullptr);
}

TEST (ParameterLayout, NormalisedValuesSnapToTheStep)
{
    ChannelProcessor processor;
    struct Case
    {
        const char* id;
        float normalised;
        float plain;
    };
    // Each normalised value is mapped into the range and then snapped to the step. For drive,
    // 0.60001 gives -12 + 24 * 0.60001 = 2.40024, which snaps to 2.40. For dnaAmount, 0.123456
    // gives 12.3456, which snaps to 12.3. For referenceLevel, 0.8 gives 1.6, which rounds to 2,
    // and 0.3 gives 0.6, which rounds to 1.
    const Case cases[] = {
        { "drive", 1.0f, 12.0f },         { "drive", 0.0f, -12.0f },        { "drive", 0.5f, 0.0f },
        { "drive", 0.60001f, 2.4f },      { "dnaAmount", 0.35f, 35.0f },    { "dnaAmount", 0.123456f, 12.3f },
        { "referenceLevel", 0.0f, 0.0f }, { "referenceLevel", 0.8f, 2.0f }, { "referenceLevel", 0.3f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.normalised));
        auto& p = parameter (processor, c.id);
        p.setValueNotifyingHost (c.normalised);
        EXPECT_NEAR (plainValue (p), c.plain, 1.0e-4f);
        // The raw atomic holds the same snapped plain value, not the normalised one.
        EXPECT_NEAR (processor.parameters.getRawParameterValue (c.id)->load(), c.plain, 1.0e-4f);
    }
}

TEST (ParameterLayout, TextConversion)
{
    ChannelProcessor processor;
    auto& drive = parameter (processor, "drive");
    auto& dna = parameter (processor, "dnaAmount");
    auto& level = parameter (processor, "referenceLevel");

    // Drive shows two decimals, dnaAmount one, and referenceLevel its choice string.
    EXPECT_EQ (drive.getCurrentValueAsText(), "0.00");
    EXPECT_EQ (dna.getCurrentValueAsText(), "35.0");
    EXPECT_EQ (level.getCurrentValueAsText(), "-18 dBFS");

    // The typed "3.456" lands on the 0.01 step as 3.46.
    drive.setValueNotifyingHost (drive.getValueForText ("3.456"));
    EXPECT_NEAR (plainValue (drive), 3.46f, 1.0e-5f);
    EXPECT_EQ (drive.getCurrentValueAsText(), "3.46");

    // A value outside the range is clamped to its end, -12.
    drive.setValueNotifyingHost (drive.getValueForText ("-40"));
    EXPECT_FLOAT_EQ (plainValue (drive), -12.0f);

    level.setValueNotifyingHost (level.getValueForText ("-16 dBFS"));
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (level).getIndex(), 2);
    EXPECT_EQ (level.getCurrentValueAsText(), "-16 dBFS");

    // 72.25 lies between steps of 0.1 and comes back as 72.3.
    dna.setValueNotifyingHost (dna.getValueForText ("72.25"));
    EXPECT_EQ (dna.getCurrentValueAsText(), "72.3");
}
