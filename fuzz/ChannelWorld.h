#pragma once

#include "core/ChannelProcessor.h"

#include <juce_events/juce_events.h>

namespace brint::quorin47::fuzzing
{
// The framework started once for a fuzz target, and two channels to feed. Made on first use and
// never torn down: libFuzzer ends the process.
struct ChannelWorld
{
    juce::ScopedJuceInitialiser_GUI juce;
    ChannelProcessor channel, other;

    static ChannelWorld& get()
    {
        static auto* world = new ChannelWorld();
        return *world;
    }
};
} // namespace brint::quorin47::fuzzing
