// Any text a user types into the console field or a screen reader sets there: stored normalised
// (the first 16 characters of the trimmed text, trimmed again, "A" for a blank one), with the
// console key of the stored text; storing the stored text again (as loading a project does)
// changes nothing.
#include "ChannelWorld.h"
#include "FuzzEntry.h"
#include "core/StateReader.h"
#include "registry/ConsoleKey.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The field hands over text the framework decoded: bytes that are not UTF-8 never reach it.
    const auto* text = reinterpret_cast<const char*> (data);
    if (! brint::quorin47::StateReader::isValidUtf8 (text, size))
        return 0;
    auto& world = brint::quorin47::fuzzing::ChannelWorld::get();
    auto& channel = world.channel;
    channel.setConsoleId (juce::String::fromUTF8 (text, static_cast<int> (size)));

    const auto typed = juce::String::fromUTF8 (text, static_cast<int> (size)).trim();
    const auto stored = channel.getConsoleId();
    const bool prefix = typed.isEmpty() ? stored == "A" : typed.startsWith (stored);
    if (stored.isEmpty() || stored.length() > 16 || ! prefix || stored != stored.trim())
        std::abort();
    const auto key = channel.getConsoleKey();
    if (key == 0 || key != brint::quorin47::makeConsoleKey (stored.toRawUTF8(), stored.getNumBytesAsUTF8()))
        std::abort();
    channel.setConsoleId (stored);
    if (channel.getConsoleId() != stored || channel.getConsoleKey() != key)
        std::abort();
    return 0;
}
