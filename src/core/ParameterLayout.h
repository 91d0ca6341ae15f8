#pragma once

#include "core/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace brint::quorin47
{
// The three automatable parameters of the table, in the order hosts list them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace brint::quorin47
