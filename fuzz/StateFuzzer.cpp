// Any bytes a host hands the channel as its saved state: taken all or nothing. A refused state
// leaves the saved bytes exactly as they were; a taken one, saved and loaded into a channel that
// held other values, saves to the same bytes again, and so does the channel that took it.
#include "ChannelWorld.h"
#include "FuzzEntry.h"

#include <cstdint>
#include <cstdlib>

using brint::quorin47::ChannelProcessor;

namespace
{
juce::MemoryBlock savedState (ChannelProcessor& channel)
{
    juce::MemoryBlock bytes;
    channel.getStateInformation (bytes);
    return bytes;
}

void load (ChannelProcessor& channel, const juce::MemoryBlock& bytes)
{
    channel.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
}

// The two starting points, made once: a new channel's state, and one with every value moved.
struct Starts
{
    juce::MemoryBlock fresh, used;

    explicit Starts (ChannelProcessor& channel)
    {
        fresh = savedState (channel);
        for (auto* parameter : channel.getParameters())
            parameter->setValueNotifyingHost (0.3f);
        channel.setConsoleId ("Used");
        used = savedState (channel);
        load (channel, fresh);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& world = brint::quorin47::fuzzing::ChannelWorld::get();
    auto& channel = world.channel;
    static const Starts starts (channel);

    // Each input starts from the same place, so a finding replays alone.
    load (channel, starts.fresh);
    load (world.other, starts.used);
    const auto before = savedState (channel);
    channel.setStateInformation (data, static_cast<int> (size));
    const auto after = savedState (channel);
    if (after == before)
        return 0;

    // Taken: the same state travels on unchanged.
    load (world.other, after);
    if (savedState (world.other) != after)
        std::abort();
    load (channel, after);
    if (savedState (channel) != after)
        std::abort();
    return 0;
}
