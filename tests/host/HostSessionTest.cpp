// A host session with several channels: saved state moving between instances, and channels
// meeting on one console through the process's shared registry.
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
std::unique_ptr<HostedChannel> preparedChannel (const juce::File& bundle = juce::File (QUORIN47_VST3_BUNDLE))
{
    juce::String error;
    auto channel = HostedChannel::load (bundle, 48000.0, 256, error);
    if (channel == nullptr || ! channel->prepare (2, false, error))
    {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return channel;
}

// Renders a block so that parameter changes reach the processor, and returns the output.
juce::AudioBuffer<float> renderTone (HostedChannel& channel)
{
    juce::AudioBuffer<float> audio (2, 2048);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2048; ++i)
            audio.setSample (c, i, static_cast<float> (0.4 * std::sin (0.07 * i)));
    channel.renderFloat (audio);
    return audio;
}

std::uint64_t consoleKey (const char* name)
{
    return q::makeConsoleKey (name, std::strlen (name));
}
} // namespace

TEST (HostSession, StateSavedByOneInstanceRestoresAnother)
{
    auto source = preparedChannel();
    ASSERT_NE (source, nullptr);
    setPlain (*source, "drive", "7.25");
    setPlain (*source, "referenceLevel", "-20 dBFS");
    setPlain (*source, "dnaAmount", "64.5");
    renderTone (*source);
    juce::MemoryBlock saved;
    source->plugin().getStateInformation (saved);

    auto target = preparedChannel();
    ASSERT_NE (target, nullptr);
    target->plugin().setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (target->findParameter ("drive")->getCurrentValueAsText(), "7.25");
    EXPECT_EQ (target->findParameter ("referenceLevel")->getCurrentValueAsText(), "-20 dBFS");
    EXPECT_EQ (target->findParameter ("dnaAmount")->getCurrentValueAsText(), "64.5");

    // The identity came along too: same seed, so the very same sound from here on.
    source->plugin().reset();
    target->plugin().reset();
    const auto a = renderTone (*source);
    const auto b = renderTone (*target);
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
}

TEST (HostSession, TwoInstancesMeetOnOneConsole)
{
    q::ConsoleRegistry observer (q::systemPlatform()); // this process's view of the same table
    ASSERT_TRUE (observer.isShared());
    const auto key = consoleKey ("A");
    const auto before = observer.census (key).channels;
    {
        auto first = preparedChannel();
        auto second = preparedChannel();
        ASSERT_TRUE (first != nullptr && second != nullptr);
        EXPECT_EQ (observer.census (key).channels, before + 2);
        renderTone (*first);
        EXPECT_GT (observer.census (key).maxPeak, 0.1f);
        EXPECT_EQ (observer.lowestFreeChannel (key), 2u); // both sit on channel 1
    }
    EXPECT_EQ (observer.census (key).channels, before);
}

TEST (HostSession, TwoCopiesOfTheModuleShareTheRegistry)
{
    // A second copy of the bundle in another folder is a second module in this process.
    const juce::File original (QUORIN47_VST3_BUNDLE);
    const auto folder = juce::File::createTempFile ("modules");
    ASSERT_TRUE (folder.createDirectory());
    const auto copy = folder.getChildFile (original.getFileName());
    ASSERT_TRUE (original.copyDirectoryTo (copy));

    q::ConsoleRegistry observer (q::systemPlatform());
    ASSERT_TRUE (observer.isShared());
    const auto& header = observer.activeTable()->header;
    const auto key = consoleKey ("A");
    const auto channelsBefore = observer.census (key).channels;
    const auto attachedBefore = header.attachCount;
    {
        auto fromOriginal = preparedChannel (original);
        auto fromCopy = preparedChannel (copy);
        ASSERT_TRUE (fromOriginal != nullptr && fromCopy != nullptr);
        // Both modules attached to the one table (a host unloads a module whose last instance is gone).
        EXPECT_EQ (header.attachCount, attachedBefore + 2);
        EXPECT_EQ (observer.census (key).channels, channelsBefore + 2);
    }
    EXPECT_EQ (observer.census (key).channels, channelsBefore);
    EXPECT_EQ (header.attachCount, attachedBefore);
    folder.deleteRecursively();
}
