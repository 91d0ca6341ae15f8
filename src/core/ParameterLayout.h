#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brint::quorin47
{
// Identifiers hosts store automation and state under; they never change.
namespace parameterIds
{
inline constexpr const char* drive = "drive";
inline constexpr const char* referenceLevel = "referenceLevel";
inline constexpr const char* dnaAmount = "dnaAmount";
} // namespace parameterIds

// The three automatable parameters, in the order hosts list them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace brint::quorin47
