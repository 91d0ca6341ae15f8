/*
 * Tests how ChannelProcessor saves and restores its state as a chunk made of four magic bytes, a
 * 32-bit length written lowest byte first, UTF-8 XML text and a closing zero byte. The helpers
 * build such chunks by hand and feed them to setStateInformation. The tests then compare what the
 * channel saves afterwards, either across channels or against a Snapshot. A Snapshot holds the
 * saved bytes together with the console key, logical id, seed and slot handle. With it, a refused
 * chunk can be shown to leave every one of them as it was. The cases cover the saved format and
 * its round trip, accepted spellings, refused inputs, an overlong length, very large documents,
 * and random mutations that must be taken whole or not at all.
 */
#include "core/ChannelProcessor.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <random>
#include <string>

using namespace brint::quorin47;

namespace
{
// The saved form built byte by byte: magic, 32-bit length, the text, a closing zero.
juce::MemoryBlock rawState (const std::string& text, std::uint32_t length)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    // The length goes out lowest byte first, so 300 (0x12C) becomes 0x2C, 0x01, 0x00, 0x00, the
    // order SavedFormAndRoundTrip decodes.
    const std::uint8_t lengthBytes[] = { static_cast<std::uint8_t> (length), static_cast<std::uint8_t> (length >> 8),
                                         static_cast<std::uint8_t> (length >> 16),
                                         static_cast<std::uint8_t> (length >> 24) };
    block.append (lengthBytes, 4);
    // The length is a separate argument rather than the text's size, so a test can declare a
    // length that disagrees with the text, as the zero-length case does.
    block.append (text.data(), text.size());
    // The one byte taken from the empty literal is its terminating zero, which makes the chunk 9
    // bytes longer than the text: 4 magic, 4 length, 1 zero.
    block.append ("", 1);
    return block;
}

juce::MemoryBlock wrap (const juce::String& xml)
{
    const auto text = xml.toStdString();
    // Here the declared length is the exact UTF-8 byte count, so only the XML decides whether the
    // chunk is accepted.
    return rawState (text, static_cast<std::uint32_t> (text.size()));
}

// A valid saved state as text, with placeholders to vary.
juce::String stateText (const juce::String& version = "stateVersion=\"1\" ", const juce::String& drive = "3.5",
                        const juce::String& extraChildren = {}, const juce::String& type = "Quorin47ChannelState")
{
    // With the defaults the root carries stateVersion 1, consoleId Drums, logicalId 7 and seed
    // 123456, then drive 3.5, referenceLevel 2 and dnaAmount 80; the version argument holds its
    // own trailing space, so passing an empty string drops the attribute cleanly, and extra
    // children land after the three PARAM elements.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + type + " " + version +
           "consoleId=\"Drums\" logicalId=\"7\" dnaSeed=\"123456\">"
           "<PARAM id=\"drive\" value=\"" +
           drive +
           "\"/>"
           "<PARAM id=\"referenceLevel\" value=\"2\"/><PARAM id=\"dnaAmount\" value=\"80\"/>" +
           extraChildren + "</" + type + ">";
}

// A state whose consoleId is given as raw bytes, valid UTF-8 or not.
juce::MemoryBlock withConsoleBytes (const std::string& bytes)
{
    auto text = stateText().toStdString();
    // "Drums" occurs only as the consoleId value, so the first match is the one replaced; the
    // length is then taken from the edited text.
    text.replace (text.find ("Drums"), 5, bytes);
    return rawState (text, static_cast<std::uint32_t> (text.size()));
}

// Everything a refused state must leave alone.
struct Snapshot
{
    // The channel's own saved chunk, so a change to any parameter or state property shows up in
    // the comparison.
    juce::MemoryBlock state;
    std::uint64_t key;
    std::uint32_t channel, seed;
    // A prepared channel holds a registry slot; comparing the handle shows a refused load neither
    // releases nor moves it.
    SlotHandle slot;

    explicit Snapshot (ChannelProcessor& p)
        : key (p.getConsoleKey())
        , channel (p.getLogicalId())
        , seed (p.getDnaSeed())
        , slot (p.getSlotHandle())
    {
        p.getStateInformation (state);
    }
    bool operator== (const Snapshot& o) const
    {
        // Every field must match, with the saved chunks compared byte for byte.
        return state == o.state && key == o.key && channel == o.channel && seed == o.seed && slot == o.slot;
    }
};

void load (ChannelProcessor& p, const juce::MemoryBlock& block)
{
    // setStateInformation takes an int size, hence the cast; the test chunks are far below its
    // range.
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

float plain (ChannelProcessor& p, const char* id)
{
    // getRawParameterValue holds the value in the parameter's own units, not the normalised 0..1
    // form, so a drive set to 0.75 normalised reads here as 6.
    return p.parameters.getRawParameterValue (id)->load();
}

// What a channel saves after taking a state, loaded into a fresh channel and into one that held
// other values, saves to the same bytes: however the state wrote its numbers.
void expectSavedAlikeEverywhere (ChannelProcessor& loaded)
{
    juce::MemoryBlock saved;
    loaded.getStateInformation (saved);
    // used starts with all three parameters at normalised 0.3, so any value the loaded chunk
    // failed to set would survive there and differ from the fresh channel.
    ChannelProcessor fresh, used;
    for (const auto* id : { "drive", "referenceLevel", "dnaAmount" })
        used.parameters.getParameter (id)->setValueNotifyingHost (0.3f);
    for (auto* receiver : { &fresh, &used })
    {
        // Loading the re-saved chunk and saving again must give identical bytes in both receivers,
        // so a spelling such as "+2.25" or " 3.5 " is rewritten into one form and nothing from a
        // receiver's earlier values leaks in.
        load (*receiver, saved);
        juce::MemoryBlock again;
        receiver->getStateInformation (again);
        EXPECT_EQ (again, saved) << again.toString() << "\n" << saved.toString();
    }
}
} // namespace

TEST (ChannelState, SavedFormAndRoundTrip)
{
    ChannelProcessor source;
    source.setConsoleId ("Strings");
    source.setLogicalId (12);
    source.parameters.getParameter ("drive")->setValueNotifyingHost (0.75f);
    source.parameters.getParameter ("dnaAmount")->setValueNotifyingHost (0.5f);
    // An element the channel does not define, added straight to the parameter tree, to check that
    // save and load keep it.
    source.parameters.state.appendChild (juce::ValueTree ("FutureThing").setProperty ("x", 1, nullptr), nullptr);

    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    const auto* bytes = static_cast<const std::uint8_t*> (saved.getData());
    // Anything shorter could not hold the 9 framing bytes and any text.
    ASSERT_GT (saved.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // Decoded lowest byte first; the top byte is widened to 32 bits before the shift by 24, so a
    // value of 0x80 or more does not shift into the sign bit of int.
    const std::uint32_t length =
        bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<std::uint32_t> (bytes[7]) << 24);
    // 9 is the four magic bytes, four length bytes and the closing zero, so the length counts the
    // XML text alone.
    EXPECT_EQ (length, saved.getSize() - 9);
    EXPECT_EQ (bytes[saved.getSize() - 1], 0);
    const juce::String text (reinterpret_cast<const char*> (bytes + 8), length);
    // The writer puts a space after the declaration and writes the identity attributes in this
    // order, with the seed, whose value varies, last.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Quorin47ChannelState stateVersion=\"1\" "
                                  "consoleId=\"Strings\" logicalId=\"12\" dnaSeed=\""));
    EXPECT_FALSE (text.containsChar ('\n'));

    ChannelProcessor target;
    load (target, saved);
    // With drive running from -12 to 12, normalised 0.75 lands on 6, and dnaAmount's 0.5 lands on
    // 50.
    EXPECT_EQ (plain (target, "drive"), 6.0f);
    EXPECT_EQ (plain (target, "dnaAmount"), 50.0f);
    EXPECT_EQ (target.getConsoleId(), "Strings");
    EXPECT_EQ (target.getLogicalId(), 12u);
    EXPECT_EQ (target.getDnaSeed(), source.getDnaSeed());
    // The key is derived from the restored console id, so it matches the source's.
    EXPECT_EQ (target.getConsoleKey(), source.getConsoleKey());
    EXPECT_TRUE (target.parameters.state.getChildWithName ("FutureThing").isValid());

    // Saved again, the extra child travels on and every byte is the same.
    juce::MemoryBlock again;
    target.getStateInformation (again);
    // Skipping the 8-byte header, the text reads up to the closing zero byte.
    EXPECT_TRUE (juce::String::fromUTF8 (static_cast<const char*> (again.getData()) + 8).contains ("FutureThing"));
    EXPECT_EQ (again, saved);

    // Characters the writer escapes come back as they were.
    source.setConsoleId (juce::String::fromUTF8 ("R&B <\"\xC3\x9C\">'\t"));
    source.getStateInformation (saved);
    load (target, saved);
    EXPECT_EQ (target.getConsoleId(), source.getConsoleId());
    target.getStateInformation (again);
    EXPECT_EQ (again, saved);
}

TEST (ChannelState, AcceptedVariants)
{
    struct Case
    {
        const char* name;
        juce::String text;
        float drive;
    };
    // Every case keeps the same identity and a referenceLevel of 2, so only the drive column
    // varies; a version of " 1 ", 0 or none is taken, and drive accepts surrounding spaces, a
    // leading plus and both ends of its range.
    const Case cases[] = {
        { "version 1 with spaces", stateText ("stateVersion=\" 1 \" "), 3.5f },
        { "version 0", stateText ("stateVersion=\"0\" "), 3.5f },
        { "no version", stateText (""), 3.5f },
        { "drive at the top", stateText ({}, "12"), 12.0f },
        { "drive at the bottom", stateText ({}, "-12"), -12.0f },
        { "drive with spaces", stateText ({}, "  3.5 "), 3.5f },
        { "drive with a plus", stateText ({}, "+2.25"), 2.25f },
        { "an extra child of no parameter", stateText ({}, "1", "<PARAM id=\"warmth\" value=\"9\"/><Note/>"), 1.0f },
        { "character references", stateText().replace ("\"Drums\"", "'&#68;r&#x75;ms'"), 3.5f },
        { "indented, with comments", stateText().replace ("><", ">\r\n  <!-- a note -->\n\t<").replace ("/>", " />"),
          3.5f },
        { "a byte-order mark", juce::String::fromUTF8 ("\xEF\xBB\xBF") + stateText(), 3.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChannelProcessor channel;
        // A fresh channel per case, so no case depends on what an earlier one loaded.
        load (channel, wrap (c.text));
        EXPECT_EQ (plain (channel, "drive"), c.drive);
        EXPECT_EQ (plain (channel, "referenceLevel"), 2.0f);
        EXPECT_EQ (channel.getConsoleId(), "Drums");
        EXPECT_EQ (channel.getLogicalId(), 7u);
        EXPECT_EQ (channel.getDnaSeed(), 123456u);
        // stateVersion reads back as 1 whatever the chunk wrote, including when it wrote none.
        EXPECT_EQ (static_cast<int> (channel.parameters.state["stateVersion"]), 1);
        expectSavedAlikeEverywhere (channel);
    }

    // A choice value between choices passes the range test; the framework snaps it, and the
    // state saves the choice it holds.
    ChannelProcessor channel;
    // Only the referenceLevel value changes; 3 is refused in the next test, while 1.1 lies inside
    // 0 to 2.
    load (channel,
          wrap (stateText().replace ("id=\"referenceLevel\" value=\"2\"", "id=\"referenceLevel\" value=\"1.1\"")));
    EXPECT_EQ (channel.getConsoleId(), "Drums");
    EXPECT_EQ (plain (channel, "referenceLevel"), 1.0f);
    expectSavedAlikeEverywhere (channel);

    // Missing identity properties are filled in by the identity rules.
    ChannelProcessor bare;
    // No declaration, no stateVersion and no identity attributes, just the three parameters.
    load (bare,
          wrap ("<Quorin47ChannelState><PARAM id=\"drive\" value=\"1\"/><PARAM id=\"referenceLevel\" value=\"0\"/>"
                "<PARAM id=\"dnaAmount\" value=\"0\"/></Quorin47ChannelState>"));
    EXPECT_EQ (bare.getConsoleId(), "A");
    EXPECT_EQ (bare.getLogicalId(), 1u);
    // A missing seed becomes 1, not a freshly drawn one as for a seed of 0 in the identity tests.
    EXPECT_EQ (bare.getDnaSeed(), 1u);
    EXPECT_EQ (plain (bare, "drive"), 1.0f);
}

TEST (ChannelState, RefusedStatesChangeNothing)
{
    const auto valid = wrap (stateText());
    // Copies the valid chunk and overwrites one byte: offset 0 lies in the magic, offset 7 is the
    // top byte of the length.
    auto withBytes = [&valid] (std::size_t offset, std::uint8_t value)
    {
        auto block = valid;
        static_cast<std::uint8_t*> (block.getData())[offset] = value;
        return block;
    };
    juce::MemoryBlock plainXml;
    // The bare XML with no magic, no length and no closing zero.
    plainXml.append (stateText().toRawUTF8(), stateText().getNumBytesAsUTF8());
    juce::MemoryBlock invalidUtf8 = valid;
    // Offset 60 falls inside the XML text, past the 8-byte header; 0xC3 needs a continuation byte
    // from 0x80 to 0xBF, and 'x' is not one.
    static_cast<char*> (invalidUtf8.getData())[60] = static_cast<char> (0xC3); // a lead byte without its follower
    static_cast<char*> (invalidUtf8.getData())[61] = 'x';

    // Each case changes the valid state in one place: the framing, the encoding, the XML
    // structure, the root name, the version (only a plain 0 or 1 passes), parameter values out of
    // range or not plain decimals, duplicated, misplaced or missing parameters, and XML features
    // such as text, CDATA, entities, character zero or a doctype.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "wrong magic", withBytes (0, 'W') },
        { "length 0", rawState (stateText().toStdString(), 0) },
        { "negative length", withBytes (7, 0x80) },
        { "plain XML without the prefix", plainXml },
        { "invalid UTF-8", invalidUtf8 },
        { "not XML", wrap ("<<< this is not a document") },
        { "unclosed root", wrap (stateText().upToLastOccurrenceOf ("</", false, false)) },
        { "another root", wrap (stateText ({}, "3.5", {}, "Quorin47BusState")) },
        { "version 2", wrap (stateText ("stateVersion=\"2\" ")) },
        { "version 1.0", wrap (stateText ("stateVersion=\"1.0\" ")) },
        { "version -1", wrap (stateText ("stateVersion=\"-1\" ")) },
        { "version +1", wrap (stateText ("stateVersion=\"+1\" ")) },
        { "empty version", wrap (stateText ("stateVersion=\"\" ")) },
        { "huge version", wrap (stateText ("stateVersion=\"99999999999999999999999\" ")) },
        { "drive 12.5", wrap (stateText ({}, "12.5")) },
        { "drive nan", wrap (stateText ({}, "nan")) },
        { "drive inf", wrap (stateText ({}, "inf")) },
        { "drive 1e999", wrap (stateText ({}, "1e999")) },
        { "empty drive", wrap (stateText ({}, "")) },
        { "hexadecimal drive", wrap (stateText ({}, "0x1p3")) },
        { "drive with a comma", wrap (stateText ({}, "3,5")) },
        { "drive with text after it", wrap (stateText ({}, "3.5dB")) },
        { "two drives", wrap (stateText ({}, "1", "<PARAM id=\"drive\" value=\"2\"/>")) },
        { "drive not in a PARAM", wrap (stateText ({}, "1", "<OTHER id=\"drive\" value=\"2\"/>")) },
        { "drive without a value", wrap (stateText ({}, "1", "<PARAM id=\"drive\"/>")) },
        { "no dnaAmount", wrap (stateText().replace ("<PARAM id=\"dnaAmount\" value=\"80\"/>", "")) },
        { "dnaAmount 101", wrap (stateText().replace ("value=\"80\"", "value=\"101\"")) },
        { "referenceLevel 3",
          wrap (stateText().replace ("id=\"referenceLevel\" value=\"2\"", "id=\"referenceLevel\" value=\"3\"")) },
        // Both once made the framework's parser hang or read past its buffer.
        { "a processing instruction in the root", wrap ("<Quorin47ChannelState><?x?>b</Quorin47ChannelState>") },
        { "a cut UTF-8 sequence", withConsoleBytes ("Drums\xF0") },
        { "a UTF-8 lead byte without followers", withConsoleBytes ("Dr\xE2ms") },
        { "an overlong UTF-8 form", withConsoleBytes ("Dr\xC1\xB5ms") },
        { "a UTF-16 surrogate", withConsoleBytes ("Dr\xED\xA0\x80ms") },
        { "a code point past Unicode", withConsoleBytes ("Dr\xF4\x90\x80\x80ms") },
        { "text in the root", wrap (stateText ({}, "1", "text")) },
        { "CDATA in the root", wrap (stateText ({}, "1", "<![CDATA[x]]>")) },
        { "an unknown entity", wrap (stateText().replace ("Drums", "Dr&nbsp;ms")) },
        { "a reference to character zero", wrap (stateText().replace ("Drums", "Dr&#0;ms")) },
        { "a duplicated attribute", wrap (stateText().replace ("logicalId=\"7\"", "logicalId=\"7\" logicalId=\"8\"")) },
        { "a mismatched closing tag", wrap (stateText().replace ("</Quorin47ChannelState>", "</Quorin47Channel>")) },
        { "something after the root", wrap (stateText() + "<again/>") },
        { "a document type",
          wrap ("<!DOCTYPE x [<!ENTITY a \"b\">]>" + stateText().fromFirstOccurrenceOf ("?>", false, false)) },
    };

    ChannelProcessor channel;
    channel.setConsoleId ("Before");
    channel.setLogicalId (33);
    // Preparing gives the channel a registry slot, so the snapshot includes a live slot handle
    // that a refused load must keep.
    channel.prepareToPlay (48000.0, 64);
    const Snapshot before (channel);
    // All cases run on the same channel in turn, so a partial change left by one would also fail
    // every later comparison.
    for (const auto& [name, block] : cases)
    {
        SCOPED_TRACE (name);
        load (channel, block);
        EXPECT_TRUE (Snapshot (channel) == before);
    }
    // A null pointer, a zero or negative size, and 8 bytes holding only the magic and length are
    // refused too.
    channel.setStateInformation (nullptr, 100);
    channel.setStateInformation (valid.getData(), 0);
    channel.setStateInformation (valid.getData(), 8);
    channel.setStateInformation (valid.getData(), -5);
    EXPECT_TRUE (Snapshot (channel) == before);

    // The valid ones are taken: the cases above differ from them only where they say.
    load (channel, withConsoleBytes ("Dr\xC3\xBCms"));
    EXPECT_EQ (channel.getConsoleId(), juce::String::fromUTF8 ("Dr\xC3\xBCms"));
    // After all those refusals the unchanged valid chunk still loads.
    load (channel, valid);
    EXPECT_EQ (channel.getConsoleId(), "Drums");
}

TEST (ChannelState, LengthBeyondTheDataReadsWhatIsThere)
{
    auto block = wrap (stateText());
    auto* bytes = static_cast<std::uint8_t*> (block.getData());
    // The length field becomes 0x7FFFFFFF, the largest positive 32-bit value, far more than the
    // chunk holds.
    bytes[4] = bytes[5] = bytes[6] = 0xFF;
    bytes[7] = 0x7F; // 2 GiB claimed
    ChannelProcessor channel;
    load (channel, block);
    // The channel still takes the state from the text that is actually present.
    EXPECT_EQ (channel.getConsoleId(), "Drums");
}

TEST (ChannelState, DeepNestingAndFloodsAreRefusedQuickly)
{
    // Builds a valid state with depth nested empty <n> elements inside the root, and attributes
    // extra a0="1", a1="1" and so on on the root.
    const auto make = [] (int depth, int attributes)
    {
        std::string atts, open, close;
        for (int i = 0; i < attributes; ++i)
            atts += " a" + std::to_string (i) + "=\"1\"";
        for (int i = 0; i < depth; ++i)
        {
            open += "<n>";
            close += "</n>";
        }
        // "@" marks where the nested elements go; it appears nowhere else in the text.
        auto text = stateText ({}, "1", "@").toStdString();
        text.replace (text.find ('@'), 1, open + close);
        // "<Quorin47ChannelState" is 21 characters, so +21 is the space after the root name; it is
        // replaced by the new attributes, each starting with its own space, plus a space before
        // the existing ones.
        text.replace (text.find ("<Quorin47ChannelState ") + 21, 1, atts + " ");
        return rawState (text, static_cast<std::uint32_t> (text.size()));
    };
    ChannelProcessor channel;
    const Snapshot before (channel);
    // 100000 levels of nesting, then 200000 attributes on the root.
    for (const auto& block : { make (100000, 0), make (0, 200000) })
    {
        // Refused before any parsing, so this takes milliseconds; the limit is only there so that a
        // parse that runs away fails instead of hanging, and no busy machine comes near it.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        channel.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;
        std::printf ("a %zu-byte state refused after %.1f ms\n", block.getSize(), took);
        EXPECT_LT (took, 30000.0);
        EXPECT_TRUE (Snapshot (channel) == before);
    }
    // Modest extras still load.
    channel.setStateInformation (make (10, 20).getData(), static_cast<int> (make (10, 20).getSize()));
    EXPECT_EQ (channel.getConsoleId(), "Drums");
}

// Random and mutated chunks: never a crash, and always all or nothing.
TEST (ChannelState, FuzzedChunksAreAllOrNothing)
{
    // A fixed seed makes every round the same on each run.
    std::mt19937 random (47);
    const auto valid = wrap (stateText());
    ChannelProcessor channel;
    channel.prepareToPlay (48000.0, 64);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round)
    {
        juce::MemoryBlock block;
        // One round in four uses up to 199 random bytes; the rest mutate the valid chunk one to
        // four times.
        if (round % 4 == 0)
        {
            block.setSize (random() % 200);
            for (size_t i = 0; i < block.getSize(); ++i)
                static_cast<std::uint8_t*> (block.getData())[i] = static_cast<std::uint8_t> (random());
        }
        else
        {
            block = valid;
            const int mutations = 1 + static_cast<int> (random() % 4);
            for (int m = 0; m < mutations; ++m)
            {
                auto* bytes = static_cast<std::uint8_t*> (block.getData());
                // at is below the current size, so the byte writes stay inside the block.
                const auto at = random() % block.getSize();
                // Replace a byte, flip one bit, cut the block at at, or insert "<x>" at at.
                switch (random() % 4)
                {
                    case 0:
                        bytes[at] = static_cast<std::uint8_t> (random());
                        break;
                    case 1:
                        bytes[at] ^= static_cast<std::uint8_t> (1u << (random() % 8));
                        break;
                    case 2:
                        block.setSize (at);
                        break;
                    default:
                        block.insert ("<x>", 3, at);
                        break;
                }
                // A cut at 0 empties the block, and the next random() % block.getSize() would then
                // divide by zero.
                if (block.isEmpty())
                    break;
            }
        }

        // The state is saved before and after the load, and any difference means the chunk was
        // taken.
        juce::MemoryBlock before;
        channel.getStateInformation (before);
        channel.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        juce::MemoryBlock after;
        channel.getStateInformation (after);
        if (after != before)
        {
            // Taken over: then as a whole, exactly as a fresh channel takes the same chunk.
            ++accepted;
            // A fresh channel loading the same chunk must end with the same values, so nothing of
            // the earlier state mixes into an accepted one.
            ChannelProcessor fresh;
            fresh.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
            for (const char* id : { "drive", "referenceLevel", "dnaAmount" })
                ASSERT_EQ (plain (channel, id), plain (fresh, id)) << "round " << round;
            ASSERT_EQ (channel.getConsoleId(), fresh.getConsoleId()) << "round " << round;
            ASSERT_EQ (channel.getLogicalId(), fresh.getLogicalId()) << "round " << round;
        }
        // Whether the chunk was taken or not, the channel must hold finite parameters, a channel
        // number from 1 to 64, a nonzero seed and a non-empty console id.
        for (const char* id : { "drive", "referenceLevel", "dnaAmount" })
            ASSERT_TRUE (std::isfinite (plain (channel, id)));
        ASSERT_GE (channel.getLogicalId(), 1u);
        ASSERT_LE (channel.getLogicalId(), 64u);
        ASSERT_NE (channel.getDnaSeed(), 0u);
        ASSERT_FALSE (channel.getConsoleId().isEmpty());
    }
    std::printf ("fuzzed chunks taken over: %d of 20000\n", accepted);
    // Some chunks must be taken, or the comparison with a fresh channel above would never run.
    EXPECT_GT (accepted, 0);
}
