// The LV2 bundle as a host meets it, through JUCE's own LV2 hosting, held to what the VST3 does.
#include "HostedChannel.h"
#include "SetPlainValue.h"
#include "registry/ConsoleKey.h"
#include "registry/ConsoleRegistry.h"

#include <gtest/gtest.h>

using brint::quorin47::hosting::HostedChannel;
using brint::quorin47::testing::setPlain;
namespace q = brint::quorin47;

namespace
{
const juce::File lv2Bundle (QUORIN47_LV2_BUNDLE);
const juce::File vst3Bundle (QUORIN47_VST3_BUNDLE);

std::unique_ptr<HostedChannel> prepared (const juce::File& bundle, double rate = 48000.0)
{
    juce::String error;
    auto channel = HostedChannel::load (bundle, rate, 256, error);
    if (channel == nullptr || ! channel->prepare (2, false, error))
    {
        ADD_FAILURE() << bundle.getFileName() << ": " << error;
        return nullptr;
    }
    return channel;
}

// A few blocks of a test signal after a second of silence, so that parameter ramps that start with
// the first block have settled before anything is compared.
juce::AudioBuffer<float> render (HostedChannel& channel)
{
    constexpr int silence = 48000, length = silence + 9600;
    juce::AudioBuffer<float> audio (2, length);
    audio.clear();
    for (int c = 0; c < 2; ++c)
        for (int i = silence; i < length; ++i)
            audio.setSample (c, i, static_cast<float> (0.5 * std::sin (0.031 * i + c) + 0.2 * std::sin (0.47 * i)));
    channel.renderFloat (audio);
    return audio;
}

// One block of silence: an LV2 tells the host of values it took from a state while it runs.
void runOnce (HostedChannel& channel)
{
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    channel.renderFloat (silence);
}

// The channel's three parameters as the host sees them, normalised.
std::vector<float> parameterValues (HostedChannel& channel)
{
    std::vector<float> values;
    for (const char* id : { "drive", "referenceLevel", "dnaAmount" })
        values.push_back (channel.findParameter (id)->getValue());
    return values;
}

// The processor's own state bytes inside the host's saved state of each format: JUCE's VST3 host
// keeps them base64 in an XML wrapper, its LV2 host in the plug-in's "StateString" property of a
// Turtle document.
juce::MemoryBlock vst3HostState (const juce::MemoryBlock& processorState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (processorState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

juce::String lv2StateString (const juce::MemoryBlock& hostState)
{
    const auto text = hostState.toString();
    const auto start = text.indexOf (text.indexOf ("StateString>"), "\"") + 1;
    return text.substring (start, text.indexOf (start, "\""));
}

juce::MemoryBlock lv2HostState (const juce::MemoryBlock& template_, const juce::MemoryBlock& processorState)
{
    const auto text = template_.toString();
    const auto old = lv2StateString (template_);
    const auto replaced = text.replace (old, processorState.toBase64Encoding());
    return { replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() };
}

juce::MemoryBlock processorBytes (const juce::String& xml)
{
    juce::MemoryBlock block;
    const auto size = static_cast<juce::uint32> (xml.getNumBytesAsUTF8() + 1);
    block.append ("VC2!", 4);
    block.append (&size, 4);
    block.append (xml.toRawUTF8(), size);
    return block;
}
} // namespace

TEST (Lv2Host, LatencyPerRateIsTheVst3s)
{
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto lv2 = prepared (lv2Bundle, rate);
        auto vst3 = prepared (vst3Bundle, rate);
        ASSERT_TRUE (lv2 != nullptr && vst3 != nullptr);
        render (*lv2); // the LV2 reports latency through a port, read once the plug-in has run
        EXPECT_EQ (lv2->plugin().getLatencySamples(), vst3->plugin().getLatencySamples());
        EXPECT_EQ (lv2->plugin().getLatencySamples(), rate < 88200.0 ? 6 : (rate < 176400.0 ? 4 : 0));
    }
}

// Given the same state (so the same seed) and the same input, the LV2 and the VST3 give the same
// output, sample for sample. (LV2 audio ports are single precision by the standard.)
TEST (Lv2Host, SoundsLikeTheVst3)
{
    // A state with non-default values and a seed of its own, saved by an LV2 instance.
    auto source = prepared (lv2Bundle);
    ASSERT_NE (source, nullptr);
    setPlain (*source, "drive", "6.5");
    setPlain (*source, "referenceLevel", "-16 dBFS");
    setPlain (*source, "dnaAmount", "72");
    render (*source);
    juce::MemoryBlock lv2State;
    source->plugin().getStateInformation (lv2State);
    juce::MemoryBlock processorState;
    ASSERT_TRUE (processorState.fromBase64Encoding (lv2StateString (lv2State)));
    const auto vst3State = vst3HostState (processorState);

    auto lv2 = prepared (lv2Bundle);
    auto vst3 = prepared (vst3Bundle);
    ASSERT_TRUE (lv2 != nullptr && vst3 != nullptr);
    lv2->plugin().setStateInformation (lv2State.getData(), static_cast<int> (lv2State.getSize()));
    vst3->plugin().setStateInformation (vst3State.getData(), static_cast<int> (vst3State.getSize()));
    const auto a = render (*lv2), b = render (*vst3);
    EXPECT_EQ (parameterValues (*vst3), parameterValues (*source));
    EXPECT_EQ (parameterValues (*lv2), parameterValues (*source)); // the host was told the values
    EXPECT_GT (b.getMagnitude (0, 0, b.getNumSamples()), 0.3f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << " " << i;
}

TEST (Lv2Host, StateSavedByOneInstanceRestoresAnother)
{
    auto source = prepared (lv2Bundle);
    auto target = prepared (lv2Bundle);
    ASSERT_TRUE (source != nullptr && target != nullptr);
    setPlain (*source, "drive", "-7.25");
    setPlain (*source, "referenceLevel", "-20 dBFS");
    setPlain (*source, "dnaAmount", "64.5");
    render (*source);
    juce::MemoryBlock saved, restored;
    source->plugin().getStateInformation (saved);
    target->plugin().setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    runOnce (*target);
    EXPECT_EQ (parameterValues (*target), parameterValues (*source));
    // The whole channel came along, seed and identity too: the target now saves what the source saved.
    target->plugin().getStateInformation (restored);
    EXPECT_EQ (lv2StateString (restored), lv2StateString (saved));
}

// The same bytes go through the same checks: a state the VST3 refuses, the LV2 refuses too, and
// the one the VST3 takes, the LV2 takes with the same values.
TEST (Lv2Host, HostileStatesGetTheVst3sAnswer)
{
    auto lv2 = prepared (lv2Bundle);
    auto vst3 = prepared (vst3Bundle);
    ASSERT_TRUE (lv2 != nullptr && vst3 != nullptr);
    juce::MemoryBlock lv2Template;
    lv2->plugin().getStateInformation (lv2Template);

    const auto state = [] (const juce::String& drive, const juce::String& extra = {})
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quorin47ChannelState " + extra +
               "stateVersion=\"1\" consoleId=\"Strings\" logicalId=\"7\" dnaSeed=\"424242\">"
               "<PARAM id=\"drive\" value=\"" +
               drive +
               "\"/><PARAM id=\"referenceLevel\" value=\"2\"/><PARAM id=\"dnaAmount\" value=\"80\"/>"
               "</Quorin47ChannelState>";
    };
    const auto baseline = processorBytes (state ("-3.5"));
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool taken;
    };
    auto wrongMagic = processorBytes (state ("3.5"));
    static_cast<char*> (wrongMagic.getData())[0] = 'W';
    const Case cases[] = {
        { "valid", processorBytes (state ("3.5")), true },
        { "wrong magic", wrongMagic, false },
        { "not XML", processorBytes ("<<< this is not a document"), false },
        { "version 2", processorBytes (state ("3.5").replace ("stateVersion=\"1\"", "stateVersion=\"2\"")), false },
        { "drive 12.5", processorBytes (state ("12.5")), false },
        { "drive nan", processorBytes (state ("nan")), false },
        { "drive with text after it", processorBytes (state ("3.5dB")), false },
        { "drive with a comma", processorBytes (state ("3,5")), false },
        { "hexadecimal drive", processorBytes (state ("0x1p3")), false },
        { "empty drive", processorBytes (state ("")), false },
        { "version 1.0", processorBytes (state ("3.5").replace ("stateVersion=\"1\"", "stateVersion=\"1.0\"")), false },
        { "another root", processorBytes (state ("3.5").replace ("Quorin47ChannelState", "Quorin47BusState")), false },
        { "dnaAmount 101", processorBytes (state ("3.5").replace ("value=\"80\"", "value=\"101\"")), false },
        { "referenceLevel 3", processorBytes (state ("3.5").replace ("value=\"2\"", "value=\"3\"")), false },
        { "two drives",
          processorBytes (state ("3.5").replace ("</Quorin47ChannelState>",
                                                 "<PARAM id=\"drive\" value=\"2\"/></Quorin47ChannelState>")),
          false },
        { "a document type",
          processorBytes ("<!DOCTYPE x [<!ENTITY a \"b\">]>" +
                          state ("3.5").fromFirstOccurrenceOf ("?>", false, false)),
          false },
        { "nothing", juce::MemoryBlock(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (auto* channel : { lv2.get(), vst3.get() })
        {
            const bool isLv2 = channel == lv2.get();
            const auto reset = isLv2 ? lv2HostState (lv2Template, baseline) : vst3HostState (baseline);
            channel->plugin().setStateInformation (reset.getData(), static_cast<int> (reset.getSize()));
            runOnce (*channel);
        }
        const auto before = parameterValues (*vst3);
        ASSERT_EQ (parameterValues (*lv2), before);

        const auto viaLv2 = lv2HostState (lv2Template, c.bytes);
        const auto viaVst3 = vst3HostState (c.bytes);
        lv2->plugin().setStateInformation (viaLv2.getData(), static_cast<int> (viaLv2.getSize()));
        vst3->plugin().setStateInformation (viaVst3.getData(), static_cast<int> (viaVst3.getSize()));
        runOnce (*lv2);
        runOnce (*vst3);
        EXPECT_EQ (parameterValues (*lv2), parameterValues (*vst3));
        EXPECT_EQ (parameterValues (*vst3) != before, c.taken);
    }
}

// The registry is per process: an LV2 and a VST3 instance sit on one console together.
TEST (Lv2Host, Lv2AndVst3ShareOneConsole)
{
    q::ConsoleRegistry observer (q::systemPlatform());
    ASSERT_TRUE (observer.isShared());
    const auto key = q::makeConsoleKey ("A", 1);
    const auto before = observer.census (key).channels;
    {
        auto lv2 = prepared (lv2Bundle);
        auto vst3 = prepared (vst3Bundle);
        ASSERT_TRUE (lv2 != nullptr && vst3 != nullptr);
        EXPECT_EQ (observer.census (key).channels, before + 2);
    }
    EXPECT_EQ (observer.census (key).channels, before);
}

// The host's bypass reaches the LV2 through its "enabled" port: the input, delayed by the
// latency, sample for sample.
TEST (Lv2Host, BypassThroughTheEnabledPortKeepsTime)
{
    auto lv2 = prepared (lv2Bundle);
    ASSERT_NE (lv2, nullptr);
    setPlain (*lv2, "drive", "12");
    auto* bypass = lv2->plugin().getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);
    // Switching fades over 5 ms; silence first lets the fade end before the signal comes.
    for (int block = 0; block < 4; ++block)
        runOnce (*lv2);
    juce::AudioBuffer<float> audio (2, 4096);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            audio.setSample (c, i, static_cast<float> (0.7 * std::sin (0.05 * i + c)));
    const auto input = audio;
    lv2->renderFloat (audio);
    const int latency = lv2->plugin().getLatencySamples();
    ASSERT_EQ (latency, 6);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (audio.getSample (c, i), i < latency ? 0.0f : input.getSample (c, i - latency)) << c << " " << i;
}
