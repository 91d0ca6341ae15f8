// Saving and restoring a channel with its project: the parameter tree as XML in the framework's
// binary wrapper, taken over all or nothing.
#include "core/ChannelProcessor.h"
#include "core/ParameterLayout.h"
#include "core/StateKeys.h"
#include "core/StateReader.h"

#include <charconv>
#include <cstring>

namespace brint::quorin47
{
namespace
{
constexpr std::uint32_t stateMagic = 0x21324356; // "VC2!" little-endian

std::uint32_t readLittleEndian32 (const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t> (bytes[0]) | (static_cast<std::uint32_t> (bytes[1]) << 8) |
           (static_cast<std::uint32_t> (bytes[2]) << 16) | (static_cast<std::uint32_t> (bytes[3]) << 24);
}

// The tree a saved state holds, or nothing when the wrapper is not there or its text is not a
// state's.
std::optional<juce::ValueTree> wrappedTree (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (readLittleEndian32 (bytes) != stateMagic)
        return std::nullopt;
    const auto length = static_cast<std::int32_t> (readLittleEndian32 (bytes + 4));
    if (length <= 0)
        return std::nullopt;

    const auto available = static_cast<std::size_t> (std::min (length, sizeInBytes - 8));
    const auto* text = reinterpret_cast<const char*> (bytes + 8);
    // Like the framework's own reader, the text ends at its first zero byte.
    return StateReader::read (text, strnlen (text, available));
}

std::optional<std::int64_t> readStateVersion (const juce::ValueTree& tree)
{
    if (! tree.hasProperty (stateKeys::stateVersion))
        return 0;
    const auto& value = tree.getProperty (stateKeys::stateVersion);
    if (! value.isInt() && ! value.isInt64() && ! value.isString())
        return std::nullopt;
    const auto text = value.toString().trim();
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return std::nullopt;

    std::uint64_t number = 0;
    for (const auto c : text)
    {
        number = number * 10 + static_cast<std::uint64_t> (c - '0');
        if (number > 2147483647u)
            return std::nullopt; // also stops the saturating read long before it could wrap
    }
    return static_cast<std::int64_t> (number);
}

std::optional<double> parseFiniteNumber (const juce::var& value)
{
    const auto text = value.toString().trim();
    if (text.isEmpty())
        return std::nullopt;
    const std::string utf8 = text.toStdString();

    // A decimal number, read in full and independently of the C locale; a leading plus is allowed.
    const char* first = utf8.data();
    const char* last = first + utf8.size();
    if (*first == '+' && last - first > 1 && *(first + 1) != '-')
        ++first;
    double number = 0.0;
    const auto [end, error] = std::from_chars (first, last, number, std::chars_format::general);
    if (error != std::errc() || end != last || ! std::isfinite (number))
        return std::nullopt;

    // The parameter will take the framework's reading of the same text: the two must agree,
    // so no form one reader knows and the other does not can slip through as another value.
    if (! juce::exactlyEqual (text.getDoubleValue(), number))
        return std::nullopt;
    return number;
}

// Each parameter once, as a finite number in its range; each value is then written as the
// parameter will hold it (snapped to its steps, in its precision), in the form the framework
// writes, so the state saves the same whichever values the channel held before.
bool takeParameterChildren (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameterTree)
{
    for (const auto* id : { parameterTable::drive.id, parameterTable::operatingLevel.id, parameterTable::dnaAmount.id })
    {
        int count = 0;
        std::optional<double> number;
        juce::ValueTree found;
        for (auto child : tree)
        {
            if (child.getProperty ("id").toString() != id)
                continue;
            if (child.getType().toString() != "PARAM" || ! child.hasProperty ("value"))
                return false;
            ++count;
            number = parseFiniteNumber (child.getProperty ("value"));
            found = child;
        }
        auto* parameter = parameterTree.getParameter (id);
        if (count != 1 || ! number || parameter == nullptr)
            return false;
        const auto& range = parameter->getNormalisableRange();
        if (*number < static_cast<double> (range.start) || *number > static_cast<double> (range.end))
            return false;
        const auto held = parameter->convertFrom0to1 (parameter->convertTo0to1 (static_cast<float> (*number)));
        found.setProperty ("value", static_cast<double> (held), nullptr);
    }
    return true;
}
} // namespace

void ChannelProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    parameters.state.setProperty (stateKeys::stateVersion, stateKeys::currentStateVersion, nullptr);
    auto copy = parameters.copyState();
    copy.setProperty (stateKeys::stateVersion, stateKeys::currentStateVersion, nullptr);
    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destination);
}

void ChannelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto read = wrappedTree (data, sizeInBytes);
    if (! read)
        return;
    auto tree = *read;
    if (! tree.isValid() || tree.getType() != parameters.state.getType())
        return;
    const auto version = readStateVersion (tree);
    if (! version || *version > stateKeys::currentStateVersion || ! takeParameterChildren (tree, parameters))
        return;
    if (*version == 0)
        tree.setProperty (stateKeys::stateVersion, stateKeys::currentStateVersion, nullptr);

    parameters.replaceState (tree);
    applyIdentity();
}
} // namespace brint::quorin47
