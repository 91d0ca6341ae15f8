#include "core/ChannelProcessor.h"

#include "core/ParameterLayout.h"
#include "core/StateKeys.h"

namespace brint::quorin47
{
namespace
{
std::atomic<float>* rawValue (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    auto* value = tree.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}
} // namespace

ChannelProcessor::ChannelProcessor()
    : juce::AudioProcessor (BusesProperties{}
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, stateKeys::stateType, createParameterLayout())
{
    driveValue = rawValue (parameters, parameterIds::drive);
    referenceLevelValue = rawValue (parameters, parameterIds::referenceLevel);
    dnaAmountValue = rawValue (parameters, parameterIds::dnaAmount);

    parameters.state.setProperty (stateKeys::stateVersion, stateKeys::currentStateVersion, nullptr);
}

ChannelProcessor::~ChannelProcessor() = default;

const juce::String ChannelProcessor::getName() const
{
    return "Quorin47 Channel";
}

void ChannelProcessor::prepareToPlay (double, int) {}

void ChannelProcessor::releaseResources() {}

void ChannelProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

void ChannelProcessor::processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) {}

void ChannelProcessor::reset() {}

juce::AudioProcessorEditor* ChannelProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

const juce::String ChannelProcessor::getProgramName (int index)
{
    return index == 0 ? "Default" : juce::String();
}

void ChannelProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    parameters.state.setProperty (stateKeys::stateVersion, stateKeys::currentStateVersion, nullptr);
    auto copy = parameters.copyState();
    copy.setProperty (stateKeys::stateVersion, stateKeys::currentStateVersion, nullptr);
    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destination);
}

void ChannelProcessor::setStateInformation (const void*, int) {}

bool ChannelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    return input == output && (input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo());
}
} // namespace brint::quorin47
