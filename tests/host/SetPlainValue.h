#pragma once

#include "HostedChannel.h"

#include <gtest/gtest.h>

namespace brint::quorin47::testing
{
// Sets a hosted parameter to a plain value given as text ("7.25", "-20 dBFS"), as the command
// line does; fails the test when the parameter is missing or the text is not a value of it.
inline void setPlain (hosting::HostedChannel& channel, const char* id, const char* value)
{
    juce::String error;
    auto* parameter = channel.findParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    const auto normalised = hosting::HostedChannel::normalisedValueFor (*parameter, value, error);
    ASSERT_TRUE (normalised.has_value()) << error;
    parameter->setValueNotifyingHost (*normalised);
}
} // namespace brint::quorin47::testing
