// The channel's console identity: identifier, channel number and DNA seed, kept in step between
// the state tree, the working copies and the registry slot.
#include "core/ChannelProcessor.h"
#include "core/DnaSeed.h"
#include "core/StateKeys.h"
#include "registry/ConsoleKey.h"
#include "registry/ConsoleRegistry.h"

namespace brint::quorin47
{
namespace
{
juce::var seedProperty (std::uint32_t seed)
{
    return juce::var (static_cast<juce::int64> (seed));
}
} // namespace

void ChannelProcessor::setConsoleId (const juce::String& text)
{
    // Characters, not bytes, are counted; the cut follows the trim. White space the cut leaves at
    // the end goes too: loading a saved state trims the identifier again, so a channel saved with
    // it would come back on another console.
    auto normalised = text.trim().substring (0, maximumConsoleIdLength).trimEnd();
    if (normalised.isEmpty())
        normalised = defaultConsoleId;

    parameters.state.setProperty (stateKeys::consoleId, normalised, nullptr);
    const auto* utf8 = normalised.toRawUTF8();
    consoleKey.store (makeConsoleKey (utf8, normalised.getNumBytesAsUTF8()), std::memory_order_relaxed);
    updateSlot (slotHandle, getConsoleKey(), getLogicalId());
}

juce::String ChannelProcessor::getConsoleId() const
{
    return parameters.state.getProperty (stateKeys::consoleId, defaultConsoleId).toString();
}

void ChannelProcessor::setLogicalId (std::uint32_t channelNumber)
{
    const auto clamped = std::clamp (channelNumber, 1u, kMaximumChannel);
    logicalId.store (clamped, std::memory_order_relaxed);
    parameters.state.setProperty (stateKeys::logicalId, static_cast<int> (clamped), nullptr);
    updateSlot (slotHandle, getConsoleKey(), clamped);
}

void ChannelProcessor::autoAssign()
{
    // The channel's own slot stops counting its number, so a number it alone holds stays free.
    updateSlot (slotHandle, getConsoleKey(), 0);
    setLogicalId (lowestFreeChannel (getConsoleKey()));
}

void ChannelProcessor::applyIdentity()
{
    auto& state = parameters.state;
    setConsoleId (state.getProperty (stateKeys::consoleId, defaultConsoleId).toString());

    const int storedChannel = static_cast<int> (state.getProperty (stateKeys::logicalId, 1));
    setLogicalId (static_cast<std::uint32_t> (std::clamp (storedChannel, 1, static_cast<int> (kMaximumChannel))));

    const auto storedSeed = static_cast<juce::int64> (state.getProperty (stateKeys::dnaSeed, 1));
    const auto seed =
        storedSeed >= 1 && storedSeed <= 0xFFFFFFFFll ? static_cast<std::uint32_t> (storedSeed) : nextDnaSeed();
    dnaSeed.store (seed, std::memory_order_relaxed);
    state.setProperty (stateKeys::dnaSeed, seedProperty (seed), nullptr);
}
} // namespace brint::quorin47
