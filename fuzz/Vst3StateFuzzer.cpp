// Any bytes a host hands the VST3 as a saved state, through the module's own VST3 wrapper as a
// host meets it: the framework's trailer of private data (the wrapper's bypass) is read first,
// then the channel's part. Taken all or nothing: a refused state leaves the saved bytes as they
// were; a taken one, loaded into an instance that held other values, saves to the same bytes
// again. Each input goes in through a stream that tells its size and through one that does not:
// the wrapper reads the two along different paths.
#include "ChannelInstance.h"
#include "FuzzEntry.h"
#include "MovedChannelState.h"
#include "Vst3Module.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using brint::quorin47::vst3host::ChannelInstance;
using brint::quorin47::vst3host::Vst3Module;

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "vst3-state: %s\n", what);
    std::abort();
}

// The module opened once, two instances, and the two starting points; never torn down: libFuzzer
// ends the process.
struct Vst3World
{
    Vst3Module module{ QUORIN47_VST3_BUNDLE };
    std::unique_ptr<ChannelInstance> channel, other;
    std::vector<char> fresh, used;
};
Vst3World* world = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    world = new Vst3World();
    if (! world->module.isOpen())
        fail (world->module.error().c_str());
    world->channel = std::make_unique<ChannelInstance> (*world->module.getFactory());
    world->other = std::make_unique<ChannelInstance> (*world->module.getFactory());
    if (! world->channel->isValid() || ! world->other->isValid())
        fail ("no channel instance");
    world->fresh = world->channel->getState();
    if (! world->other->setState (brint::quorin47::fuzzing::movedChannelState()))
        fail ("the moved state was refused");
    world->used = world->other->getState();
    if (world->used == world->fresh)
        fail ("the moved state moved nothing");
    return 0;
}

namespace
{
// One load of the input through a stream that tells its size, or one that does not.
void checkLoad (const std::vector<char>& input, bool streamTellsSize)
{
    auto& channel = *world->channel;
    auto& other = *world->other;

    // Each input starts from the same place, so a finding replays alone.
    channel.setState (world->fresh);
    const auto before = channel.getState();
    channel.setState (input, streamTellsSize);
    const auto after = channel.getState();
    if (after == before)
        return;

    // Taken: the same state travels on unchanged.
    other.setState (world->used);
    other.setState (after);
    if (other.getState() != after)
        fail ("a taken state saves differently once loaded elsewhere");
    channel.setState (after);
    if (channel.getState() != after)
        fail ("a taken state saves differently once loaded again");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::vector<char> input (data, data + size);
    checkLoad (input, true);
    checkLoad (input, false);
    return 0;
}
