/*
 * Loads one VST3 or LV2 plug-in through JUCE's hosting code, prepares it and renders audio through
 * it, and reads parameters and a seed out of it. load must come first: it creates the instance and
 * records the rate and block size that prepare and every render then reuse. prepare sets the
 * layout and precision and feeds a silent lead-in, so it must run before any render.
 * normalisedValueFor is static and needs only a parameter, and dnaSeed reads the instance's
 * current saved state.
 */
#include "HostedChannel.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace brint::quorin47::hosting
{
std::unique_ptr<HostedChannel> HostedChannel::load (const juce::File& bundle, double sampleRate, int blockSize,
                                                    juce::String& error)
{
    if (! bundle.exists())
    {
        error = "plug-in not found: " + bundle.getFullPathName();
        return nullptr;
    }

    // The bundle's extension says the format: an .lv2 folder, otherwise a VST3.
    const bool lv2 = bundle.hasFileExtension ("lv2");
    // The format is made here and then handed to the manager, which owns it from then on; it is
    // the only format added, so index 0 at the next lines is always this one.
    std::unique_ptr<juce::AudioPluginFormat> chosen;
    if (lv2)
        chosen = std::make_unique<juce::LV2PluginFormat>();
    else
        chosen = std::make_unique<juce::VST3PluginFormat>();
    std::unique_ptr<HostedChannel> channel (new HostedChannel());
    channel->formats.addFormat (chosen.release());
    auto& format = *channel->formats.getFormat (0);

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        error = juce::String (lv2 ? "no LV2" : "no VST3") + " plug-in could be loaded from " + bundle.getFullPathName();
        // JUCE's LV2 hosting always reads the standard folders first; a plug-in with the same URI
        // there hides this bundle.
        if (lv2)
            error << " (a copy of the same plug-in in ~/.lv2 or a system LV2 folder takes its place; "
                     "remove that copy to load this one)";
        return nullptr;
    }

    // Only the first description found is used, so a bundle holding several plug-ins always yields
    // its first.
    channel->pluginDescription = *found.getFirst();
    // createPluginInstance writes its own reason into error, which is then prefixed below rather
    // than replaced.
    channel->instance =
        channel->formats.createPluginInstance (channel->pluginDescription, sampleRate, blockSize, error);
    if (channel->instance == nullptr)
    {
        error = "the plug-in could not be instantiated: " + error;
        return nullptr;
    }
    // Kept for prepare and render, which take no rate or block size of their own.
    channel->preparedRate = sampleRate;
    channel->preparedBlockSize = blockSize;
    return channel;
}

bool HostedChannel::prepare (int channels, bool doublePrecision, juce::String& error)
{
    // Mono for one channel, stereo for anything else; the range test below runs before
    // setBusesLayout, so a count such as 0 or 3 fails without the stereo layout ever being
    // offered.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (channels < 1 || channels > 2 || ! instance->setBusesLayout (layout))
    {
        error = "the plug-in does not accept " + juce::String (channels) + " channel(s)";
        return false;
    }
    if (doublePrecision && ! instance->supportsDoublePrecisionProcessing())
    {
        error = "the plug-in does not process double precision";
        return false;
    }
    instance->setProcessingPrecision (doublePrecision ? juce::AudioProcessor::doublePrecision
                                                      : juce::AudioProcessor::singlePrecision);
    // Precision is set before prepareToPlay, so the plug-in prepares for the precision it will be
    // given.
    instance->prepareToPlay (preparedRate, preparedBlockSize);

    // Values set before this reach a plug-in with its first block (an LV2's as patch:Set messages),
    // and the channel then ramps to them. A lead-in of silence longer than its ramps and fades
    // (20 ms) lets every render start from the settled values, in either format alike; silence in
    // leaves no history behind.
    const int leadIn = juce::roundToInt (preparedRate * 0.05);
    // At 44100 Hz the lead-in is roundToInt (2205.0) = 2205 frames; the max keeps at least one
    // frame if the rate is 0.
    juce::AudioBuffer<float> silence (channels, std::max (leadIn, 1));
    silence.clear();
    renderIn (doublePrecision, silence);
    return true;
}

// A failed load returns before an instance exists, so the pointer can be null when the object is
// destroyed.
HostedChannel::~HostedChannel()
{
    if (instance != nullptr)
        instance->releaseResources();
}

juce::AudioProcessorParameter* HostedChannel::findParameter (const juce::String& identifier) const
{
    // The wrapper's own bypass (the LV2's "enabled" port) has no identifier of the plug-in's; it
    // answers to its name.
    if (identifier.equalsIgnoreCase ("Bypass"))
        return instance->getBypassParameter();
    // A JUCE VST3 publishes each parameter under a number derived from its identifier, a JUCE
    // LV2 under the plug-in's URI, a colon and the identifier.
    const auto vstId = juce::String (juce::VST3ClientExtensions::convertJuceParameterId (identifier, true));
    // Parameters that are not HostedAudioProcessorParameter have no identifier to compare and are
    // skipped.
    for (auto* parameter : instance->getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
        {
            const auto id = withId->getParameterID();
            // Three forms match: the identifier itself, the VST3 number made from it, or an LV2
            // identifier ending in a colon and the identifier.
            if (id == identifier || id == vstId || id.endsWith (":" + identifier))
                return parameter;
        }
    return nullptr;
}

std::optional<float> HostedChannel::normalisedValueFor (const juce::AudioProcessorParameter& parameter,
                                                        const juce::String& text, juce::String& error)
{
    const auto trimmed = text.trim();
    const auto name = parameter.getName (64);

    // Choices map to evenly spaced values: with 3 steps, index 0, 1 and 2 give 0, 0.5 and 1. The
    // text is matched against each choice's label first, then read as an index.
    if (parameter.isDiscrete() && parameter.getNumSteps() > 1)
    {
        const int steps = parameter.getNumSteps();
        for (int index = 0; index < steps; ++index)
        {
            const auto normalised = static_cast<float> (index) / static_cast<float> (steps - 1);
            if (trimmed.equalsIgnoreCase (parameter.getText (normalised, 64).trim()))
                return normalised;
        }
        // Only digits pass, so a sign is refused; "2" with 3 steps gives 1.0, while "7" falls
        // through to the error.
        if (trimmed.containsOnly ("0123456789") && trimmed.isNotEmpty())
        {
            const auto index = trimmed.getLargeIntValue();
            if (index >= 0 && index < steps)
                return static_cast<float> (index) / static_cast<float> (steps - 1);
        }
        juce::StringArray choices;
        for (int index = 0; index < steps; ++index)
            choices.add ("\"" + parameter.getText (static_cast<float> (index) / static_cast<float> (steps - 1), 64) +
                         "\"");
        error = "value '" + text + "' for " + name + " is not one of " + choices.joinIntoString (", ") +
                " or an index 0 to " + juce::String (steps - 1);
        return std::nullopt;
    }

    // The whole text must be one decimal number ("1-2" or "3dB" are not).
    const auto isNumber = [] (const juce::String& t)
    {
        const auto utf8 = t.toStdString();
        // A leading '+' is skipped because from_chars does not accept one.
        const char* first = utf8.data() + (utf8.starts_with ('+') ? 1 : 0);
        double value = 0.0;
        const auto [end, failure] = std::from_chars (first, utf8.data() + utf8.size(), value);
        // The empty test matters because an empty string would otherwise leave end at the string's
        // end; "+" alone fails inside from_chars.
        return ! utf8.empty() && failure == std::errc() && end == utf8.data() + utf8.size() && std::isfinite (value);
    };
    if (! isNumber (trimmed))
    {
        error = "value '" + text + "' for " + name + " is not a number";
        return std::nullopt;
    }

    // The range comes from the parameter's own text at both ends, which may run downwards, hence
    // the min and max below.
    const auto low = parameter.getText (0.0f, 64).getDoubleValue();
    const auto high = parameter.getText (1.0f, 64).getDoubleValue();
    const auto value = trimmed.getDoubleValue();
    if (value < std::min (low, high) || value > std::max (low, high))
    {
        error = "value " + trimmed + " for " + name + " is out of range (" + juce::String (low) + " to " +
                juce::String (high) + ")";
        return std::nullopt;
    }
    // Clamped to 0 to 1 in case getValueForText answers outside that range.
    return juce::jlimit (0.0f, 1.0f, parameter.getValueForText (trimmed));
}

template <typename Sample>
void HostedChannel::render (juce::AudioBuffer<Sample>& audio, const Progress& progress)
{
    // A report is due every fiftieth of the buffer, so about fifty calls per render.
    int nextReport = 0;
    juce::MidiBuffer midi;
    const int channels = audio.getNumChannels();
    // Allocated once at the full block size; setSize with avoidReallocating shrinks it only for
    // the last short block, e.g. 11025 frames in blocks of 333 end with 36.
    juce::AudioBuffer<Sample> block (channels, preparedBlockSize);
    for (int start = 0; start < audio.getNumSamples(); start += preparedBlockSize)
    {
        const int length = std::min (preparedBlockSize, audio.getNumSamples() - start);
        block.setSize (channels, length, false, false, true);
        for (int channel = 0; channel < channels; ++channel)
            block.copyFrom (channel, 0, audio, channel, start, length);
        // No MIDI goes in; the buffer is cleared after each block so anything the plug-in wrote to
        // it does not reach the next.
        instance->processBlock (block, midi);
        for (int channel = 0; channel < channels; ++channel)
            audio.copyFrom (channel, start, block, channel, 0, length);
        midi.clear();
        if (progress && start >= nextReport)
        {
            // The first block always reports, since start 0 meets nextReport 0, giving a call with
            // 0.
            progress (static_cast<double> (start) / audio.getNumSamples());
            nextReport = start + audio.getNumSamples() / 50;
        }
    }
    // The render always ends with a report of 1.0, even on an empty buffer.
    if (progress)
        progress (1.0);
}

void HostedChannel::renderFloat (juce::AudioBuffer<float>& audio, const Progress& progress)
{
    render (audio, progress);
}

void HostedChannel::renderIn (bool doublePrecision, juce::AudioBuffer<float>& audio, const Progress& progress)
{
    if (! doublePrecision)
    {
        renderFloat (audio, progress);
        return;
    }
    // Double precision goes through a converted copy, processed and then converted back into the
    // caller's float buffer.
    juce::AudioBuffer<double> wide;
    wide.makeCopyOf (audio);
    renderDouble (wide, progress);
    audio.makeCopyOf (wide);
}

void HostedChannel::renderDouble (juce::AudioBuffer<double>& audio, const Progress& progress)
{
    render (audio, progress);
}

std::optional<std::uint32_t> HostedChannel::dnaSeed()
{
    // The host's saved state wraps the component's own state, base64-encoded, in XML.
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    // A null result means the saved data was not in the XML form this method reads.
    const auto hostState = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    if (hostState == nullptr)
        return std::nullopt;
    const auto* component = hostState->getChildByName ("IComponent");
    juce::MemoryBlock channelState;
    if (component == nullptr || ! channelState.fromBase64Encoding (component->getAllSubText()))
        return std::nullopt;
    const std::string raw (static_cast<const char*> (channelState.getData()), channelState.getSize());
    // The 9 added below is the length of the searched text dnaSeed=", so parsing starts at the
    // first digit.
    const auto at = raw.find ("dnaSeed=\"");
    if (at == std::string::npos)
        return std::nullopt;
    // strtoull stops at the closing quote; text with no digits there reads as 0.
    return static_cast<std::uint32_t> (std::strtoull (raw.c_str() + at + 9, nullptr, 10));
}
} // namespace brint::quorin47::hosting
