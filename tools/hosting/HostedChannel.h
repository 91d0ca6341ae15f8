#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace brint::quorin47::hosting
{
// A VST3 module or an LV2 bundle loaded through JUCE's own hosting code, the way a host meets it.
class HostedChannel
{
public:
    // Loads the first plug-in in the bundle. On failure returns nothing and says why in error.
    static std::unique_ptr<HostedChannel> load (const juce::File& bundle, double sampleRate, int blockSize,
                                                juce::String& error);

    juce::AudioPluginInstance& plugin() { return *instance; }
    const juce::PluginDescription& description() const { return pluginDescription; }

    // A parameter by the identifier the plug-in gave it ("drive"), or nullptr.
    juce::AudioProcessorParameter* findParameter (const juce::String& identifier) const;

    // Turns a plain value given as text ("3.5", "-16 dBFS" or a choice index) into the
    // parameter's normalised value; on failure returns nothing and says why in error.
    static std::optional<float> normalisedValueFor (const juce::AudioProcessorParameter& parameter,
                                                    const juce::String& text, juce::String& error);

    // Sets a mono or stereo layout on both sides and the precision, then prepares the plug-in.
    bool prepare (int channels, bool doublePrecision, juce::String& error);

    // Called now and then during a render with the share done, 0 to 1.
    using Progress = std::function<void (double)>;

    // Processes a whole buffer in place, in blocks of the prepared size, in the given precision.
    void renderFloat (juce::AudioBuffer<float>& audio, const Progress& progress = {});
    void renderDouble (juce::AudioBuffer<double>& audio, const Progress& progress = {});
    // Processes single-precision audio in place in the chosen precision (through a double copy
    // for double precision).
    void renderIn (bool doublePrecision, juce::AudioBuffer<float>& audio, const Progress& progress = {});

    // The channel's DNA seed as its saved state tells it, or nothing when it cannot be read.
    std::optional<std::uint32_t> dnaSeed();

    ~HostedChannel();

private:
    HostedChannel() = default;

    template <typename Sample>
    void render (juce::AudioBuffer<Sample>& audio, const Progress& progress);

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription pluginDescription;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    double preparedRate = 0.0;
    int preparedBlockSize = 0;
};
} // namespace brint::quorin47::hosting
