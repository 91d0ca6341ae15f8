/*
 * Builds the host-facing parameters from the parameter table: one float parameter for each
 * continuous entry and one choice parameter for the choice entry. All of them share one version
 * hint and are gathered into a layout in the table's listing order.
 */
#include "core/ParameterLayout.h"

namespace brint::quorin47
{
namespace
{
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const parameterTable::Continuous& p, int versionHint)
{
    // The range is linear (skew 1, not symmetric) and snaps to the table's step, so drive, for
    // example, moves in 0.01 dB steps from -12 to 12.
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{ p.id, versionHint }, p.name,
        juce::NormalisableRange<float>{ p.minimum, p.maximum, p.step, 1.0f, false }, p.defaultValue,
        juce::AudioParameterFloatAttributes{}.withLabel (p.unit));
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const parameterTable::Choice& p, int versionHint)
{
    juce::StringArray labels;
    for (const auto* label : p.labels)
        labels.add (label);
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{ p.id, versionHint }, p.name, labels,
                                                         p.defaultIndex, juce::AudioParameterChoiceAttributes{});
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    constexpr int versionHint = 1;
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.push_back (makeParameter (parameterTable::drive, versionHint));
    parameters.push_back (makeParameter (parameterTable::operatingLevel, versionHint));
    parameters.push_back (makeParameter (parameterTable::dnaAmount, versionHint));
    return { parameters.begin(), parameters.end() };
}
} // namespace brint::quorin47
