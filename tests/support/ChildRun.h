#pragma once

#include <juce_core/juce_core.h>

namespace brint::quorin47::testing
{
// What a program the tests ran printed (standard output and error) and its exit code (-1 when it
// could not start).
struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run runProgram (const juce::StringArray& command, int timeoutMs = 180000);
} // namespace brint::quorin47::testing
