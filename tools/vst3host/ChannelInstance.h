#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <string>
#include <vector>

namespace brint::quorin47::vst3host
{
struct ParameterDescription
{
    Steinberg::Vst::ParamID id = 0;
    std::string title, units, defaultText;
    double defaultValue = 0.0;
    Steinberg::int32 flags = 0;
};

// One instance of the module's first audio effect class as a host drives it: processor component
// and edit controller created, initialised and connected; prepared; fed planar audio in blocks.
class ChannelInstance
{
public:
    explicit ChannelInstance (Steinberg::IPluginFactory& factory);
    ~ChannelInstance();

    ChannelInstance (const ChannelInstance&) = delete;
    ChannelInstance& operator= (const ChannelInstance&) = delete;

    Steinberg::Vst::IEditController& editController() const { return *controller; }
    bool isValid() const { return component != nullptr && processor != nullptr && controller != nullptr; }
    const std::string& error() const { return failure; }

    std::vector<ParameterDescription> parameters() const;
    std::vector<char> getState() const;
    // Loads a state as the host's stream hands it over: telling its size, or not (the framework
    // reads the two along different paths).
    bool setState (const std::vector<char>& state, bool streamTellsSize = false);

    bool prepare (double sampleRate, int maximumBlock, int channels, bool doublePrecision);
    Steinberg::uint32 latency() const { return processor->getLatencySamples(); }
    // Processes interleaved samples in place, in blocks of at most the prepared size.
    bool process (std::vector<double>& interleaved);

private:
    void stop();

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    std::string failure;
    int blockSize = 0, channelCount = 0;
    bool wide = false, active = false;
};
} // namespace brint::quorin47::vst3host
