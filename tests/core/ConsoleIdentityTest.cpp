/*
 * Tests the identity a ChannelProcessor carries: a console id text, a logical channel number and a
 * seed, with a console key derived from the id by makeConsoleKey. The tests cover fresh defaults,
 * the normalising of typed ids and the clamping of channel numbers. They also cover how
 * applyIdentity repairs restored properties. A channel holds no registry slot until prepareToPlay,
 * which PreparedChannel calls in its constructor. With slots claimed, the tests check that letter
 * case shares a key, that identity changes reach the slot, and that autoAssign picks the lowest
 * free number.
 */
#include "core/ChannelProcessor.h"
#include "core/DnaSeed.h"
#include "registry/ConsoleKey.h"
#include "registry/ConsoleRegistry.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace brint::quorin47;

namespace
{
std::uint64_t keyOf (const char* text)
{
    // The key is built from the UTF-8 bytes of the text and their count.
    return makeConsoleKey (text, std::strlen (text));
}

// Channels claim their slots when prepared, as in a running session.
struct PreparedChannel
{
    ChannelProcessor processor;
    explicit PreparedChannel (const char* console = "A", std::uint32_t number = 1)
    {
        processor.setConsoleId (console);
        processor.setLogicalId (number);
        // Preparing is what claims the slot; an unprepared channel reports kNoSlot, as the
        // defaults test shows.
        processor.prepareToPlay (48000.0, 64);
    }
};
} // namespace

TEST (ConsoleIdentity, SeedMixValues)
{
    // Fixed outputs of mixSeed; an input of 0 gives 0.
    EXPECT_EQ (mixSeed (1), 0x688990C0u);
    EXPECT_EQ (mixSeed (0x9E3779B9u), 0x01FCE552u);
    EXPECT_EQ (mixSeed (0), 0u);
}

TEST (ConsoleIdentity, FreshChannelsGetDefaultsAndTheirOwnSeeds)
{
    ChannelProcessor first, second;
    const auto& state = first.parameters.state;
    EXPECT_EQ (state["consoleId"].toString(), "A");
    EXPECT_EQ (static_cast<int> (state["logicalId"]), 1);
    // The seed is also stored as a state property, nonzero and equal to the getter's value.
    EXPECT_NE (static_cast<juce::int64> (state["dnaSeed"]), 0);
    EXPECT_EQ (static_cast<juce::int64> (state["dnaSeed"]), static_cast<juce::int64> (first.getDnaSeed()));
    EXPECT_NE (first.getDnaSeed(), second.getDnaSeed());
    EXPECT_EQ (first.getConsoleKey(), keyOf ("A"));
    EXPECT_EQ (first.getLogicalId(), 1u);
    EXPECT_EQ (first.getSlotHandle(), kNoSlot);
}

TEST (ConsoleIdentity, ConsoleIdentifiersAreNormalised)
{
    ChannelProcessor channel;
    // Ids are trimmed, blank ones become "A", and the result is cut to 16 characters; a cut that
    // ends in a space is trimmed again, leaving 15.
    const std::pair<juce::String, juce::String> cases[] = {
        { "  Mix  ", "Mix" },
        { "", "A" },
        { " \t ", "A" },
        { "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP" },
        { "  ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP" },
        { "ABCDEFGHIJKLMNO Q", "ABCDEFGHIJKLMNO" }, // no trailing space, or a reload would change it
        // Characters count, not bytes: seven letters and space, then ten two-byte letters.
        { juce::String::fromUTF8 ("Br\xc3\xbc"
                                  "cke ") +
              juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 10),
          juce::String::fromUTF8 ("Br\xc3\xbc"
                                  "cke ") +
              juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 9) },
    };
    for (const auto& [typed, stored] : cases)
    {
        SCOPED_TRACE (typed);
        // In the last case, 7 characters plus ten é make 17, so the cut to 16 keeps nine é.
        channel.setConsoleId (typed);
        EXPECT_EQ (channel.getConsoleId(), stored);
        EXPECT_EQ (channel.parameters.state["consoleId"].toString(), stored);
        // The key follows the stored form, not the typed one.
        EXPECT_EQ (channel.getConsoleKey(), makeConsoleKey (stored.toRawUTF8(), stored.getNumBytesAsUTF8()));
    }
}

TEST (ConsoleIdentity, ChannelNumbersAreClamped)
{
    ChannelProcessor channel;
    // Numbers clamp to 1..64: 0 becomes 1, and anything above 64, including the largest 32-bit
    // value, becomes 64.
    for (const auto& [typed, stored] : { std::pair{ 0u, 1u },
                                         { 1u, 1u },
                                         { 37u, 37u },
                                         { 64u, 64u },
                                         { 65u, 64u },
                                         { 1000u, 64u },
                                         { 0xFFFFFFFFu, 64u } })
    {
        channel.setLogicalId (typed);
        EXPECT_EQ (channel.getLogicalId(), stored);
        EXPECT_EQ (static_cast<int> (channel.parameters.state["logicalId"]), static_cast<int> (stored));
    }
}

TEST (ConsoleIdentity, RestoredIdentityIsRepaired)
{
    struct Case
    {
        const char* name;
        juce::var logicalId, dnaSeed;
        std::uint32_t channel;
        std::optional<std::uint32_t> seed; // nothing: a fresh one
    };
    // Channel numbers clamp, and "12abc" reads as its leading 12; seeds of 0, below 0 or above 32
    // bits are replaced by a fresh nonzero one, "4242" is read as a number, 0xFFFFFFFF is kept,
    // and a missing seed becomes 1.
    const Case cases[] = {
        { "negative channel", -3, 77, 1, 77u },
        { "channel too high", 99, 77, 64, 77u },
        { "channel as text", "12abc", 77, 12, 77u },
        { "seed 0", 5, 0, 5, {} },
        { "seed -1", 5, -1, 5, {} },
        { "seed beyond 32 bits", 5, static_cast<juce::int64> (0x100000000ll), 5, {} },
        { "largest seed", 5, static_cast<juce::int64> (0xFFFFFFFFll), 5, 0xFFFFFFFFu },
        { "seed as text", 5, "4242", 5, 4242u },
        { "no seed", 5, juce::var(), 5, 1u },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChannelProcessor channel;
        const auto before = channel.getDnaSeed();
        auto& state = channel.parameters.state;
        state.setProperty ("logicalId", c.logicalId, nullptr);
        if (c.dnaSeed.isVoid())
            state.removeProperty ("dnaSeed", nullptr);
        else
            state.setProperty ("dnaSeed", c.dnaSeed, nullptr);
        // applyIdentity reads the properties just written and writes the repaired seed back to the
        // state, as the last check shows.
        channel.applyIdentity();

        EXPECT_EQ (channel.getLogicalId(), c.channel);
        if (c.seed)
        {
            EXPECT_EQ (channel.getDnaSeed(), *c.seed);
        }
        else
        {
            // A replaced seed must also differ from the one the channel drew at construction.
            EXPECT_TRUE (channel.getDnaSeed() != 0 && channel.getDnaSeed() != before);
        }
        EXPECT_EQ (static_cast<juce::int64> (state["dnaSeed"]), static_cast<juce::int64> (channel.getDnaSeed()));
    }
}

TEST (ConsoleIdentity, ConsolesIgnoreTheCaseOfLetters)
{
    PreparedChannel a ("mix", 1), b ("MIX", 2);
    EXPECT_EQ (a.processor.getConsoleId(), "mix");
    EXPECT_EQ (b.processor.getConsoleId(), "MIX");
    EXPECT_EQ (a.processor.getConsoleKey(), b.processor.getConsoleKey());
    // Both channels count under the one key, while each keeps its own spelling.
    EXPECT_EQ (census (a.processor.getConsoleKey()).channels, 2u);
}

TEST (ConsoleIdentity, IdentityChangesReachTheSlot)
{
    PreparedChannel channel ("IdentityReach", 3);
    const auto handle = channel.processor.getSlotHandle();
    ASSERT_NE (handle, kNoSlot);
    // A reference into the active table, read again after the setters, so the changes must reach
    // the registered slot itself.
    const auto& slot = ConsoleRegistry::instance().activeTable()->slots[slotIndex (handle)];
    EXPECT_EQ (slot.consoleKey, keyOf ("IdentityReach"));
    EXPECT_EQ (slot.channelNumber, 3u);
    channel.processor.setConsoleId ("IdentityMoved");
    channel.processor.setLogicalId (9);
    EXPECT_EQ (slot.consoleKey, keyOf ("IdentityMoved"));
    EXPECT_EQ (slot.channelNumber, 9u);
}

TEST (ConsoleIdentity, AutoAssignTakesTheLowestFreeNumber)
{
    PreparedChannel one ("Auto", 1), two ("Auto", 2), four ("Auto", 4);
    PreparedChannel fourth ("Auto", 9);
    // 1, 2 and 4 are held, so the lowest free number is 3.
    fourth.processor.autoAssign();
    EXPECT_EQ (fourth.processor.getLogicalId(), 3u);
    fourth.processor.autoAssign(); // holding 3, it keeps 3
    EXPECT_EQ (fourth.processor.getLogicalId(), 3u);

    // Without a slot: the lowest number free among the channels that hold one.
    ChannelProcessor unprepared;
    unprepared.setConsoleId ("Auto");
    unprepared.setLogicalId (40);
    unprepared.autoAssign();
    // This channel holds no slot, so 1 to 4 all count as taken and 5 is the lowest free.
    EXPECT_EQ (unprepared.getLogicalId(), 5u);
}

TEST (ConsoleIdentity, AutoAssignOnAFullConsoleGives64)
{
    std::vector<std::unique_ptr<PreparedChannel>> channels;
    for (std::uint32_t n = 1; n <= 64; ++n)
        channels.push_back (std::make_unique<PreparedChannel> ("Crowded", n));
    ChannelProcessor late;
    late.setConsoleId ("Crowded");
    late.autoAssign();
    // With 1 to 64 all held, no number is free and autoAssign gives 64.
    EXPECT_EQ (late.getLogicalId(), 64u);
}
