#include "core/ParameterLayout.h"

namespace brint::quorin47
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    constexpr int versionHint = 1;
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{ parameterIds::drive, versionHint }, "Drive",
        juce::NormalisableRange<float>{ -12.0f, 12.0f, 0.01f, 1.0f, false }, 0.0f,
        juce::AudioParameterFloatAttributes{}.withLabel ("dB")));

    parameters.push_back (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID{ parameterIds::referenceLevel, versionHint }, "Operating Level",
        juce::StringArray{ "-20 dBFS", "-18 dBFS", "-16 dBFS" }, 1, juce::AudioParameterChoiceAttributes{}));

    parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{ parameterIds::dnaAmount, versionHint }, "Channel DNA",
        juce::NormalisableRange<float>{ 0.0f, 100.0f, 0.1f, 1.0f, false }, 35.0f,
        juce::AudioParameterFloatAttributes{}.withLabel ("%")));

    return { parameters.begin(), parameters.end() };
}
} // namespace brint::quorin47
